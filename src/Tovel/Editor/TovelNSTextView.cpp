#include "Tovel/Editor/TovelNSTextView.h"

#include "TovelCore/Support/Preferences.h"
#include "TovelEditorKit/EditorLayoutManager.h"
#include "TovelText/Pasteboard.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

struct TovelNSTextView::Stack : QObject {
    // Members go in reverse: the container first, then the layout manager, then the storage.
    std::unique_ptr<TextStorage> storage = std::make_unique<TextStorage>();
    std::unique_ptr<EditorLayoutManager> layoutManager = std::make_unique<EditorLayoutManager>();
    std::unique_ptr<TextContainer> container = std::make_unique<TextContainer>(QSizeF(0, TextContainer::unboundedHeight));

    Stack()
    {
        layoutManager->setPaintsCodeBackgrounds(true);
        storage->addLayoutManager(layoutManager.get());
        container->setWidthTracksTextView(true);
        layoutManager->addTextContainer(container.get());
    }
};

TovelNSTextView *TovelNSTextView::withTovelLayoutManager(QWidget *parent)
{
    return new TovelNSTextView(std::make_unique<Stack>(), parent);
}

TovelNSTextView::TovelNSTextView(std::unique_ptr<Stack> stack, QWidget *parent)
    : TextView(stack->container.get(), parent), focusPainter(this), m_stack(stack.release())
{
    // A child is deleted after the text view's own destructor has run.
    m_stack->setParent(this);
}

TovelNSTextView::~TovelNSTextView() = default;

EditorLayoutManager *TovelNSTextView::editorLayoutManager() const
{
    return m_stack->layoutManager.get();
}

void TovelNSTextView::applyFocus(bool animated)
{
    focusPainter.apply(focusViewDimsSentence, animated);
}

void TovelNSTextView::applyBlockResult(const BlockFormatCommand::Result &result)
{
    const TextRange edited = result.editedRange.clamped(string().size());
    if (!shouldChangeTextInRange(edited, result.replacement))
        return;
    replaceCharacters(edited, result.replacement);
    didChangeText();
    setSelectedRange(result.selection.clamped(string().size()));
}

bool TovelNSTextView::showsFormatBar(const Preferences &defaults)
{
    return defaults.boolValue(QStringLiteral("TovelFormatBar")).value_or(false);
}

QList<QUrl> TovelNSTextView::fileURLs(const Pasteboard &pasteboard)
{
    QList<QUrl> files;
    for (const QUrl &url : pasteboard.fileUrlList()) {
        if (url.isLocalFile())
            files.append(url);
    }
    return files;
}
