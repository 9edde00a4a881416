/*
 * Puts the text view on a text stack of its own and ties folding, focus, typewriter scrolling,
 * caret blinking and the selection bar to the base view's hooks. A selection change is adjusted
 * first, then given to the base, and the slower followers run only once selecting has ended. Edits
 * unfold what they touch before the base is asked for permission.
 */
#include "Tovel/Editor/TovelNSTextView.h"

#include "Shared/Themes/AppearanceFollower.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelEditorKit/EditorFolding.h"
#include "Shared/UIComponents/Popover.h"
#include "TovelEditorKit/EditorFootnoteHover.h"
#include "TovelEditorKit/EditorLayoutManager.h"
#include "TovelEditorKit/HiddenMarkCaret.h"
#include "TovelEditorKit/MarkdownSmartPunctuation.h"
#include "TovelEditorKit/VimController.h"
#include "TovelText/Pasteboard.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QApplication>
#include <QMouseEvent>

struct TovelNSTextView::Stack : QObject {
    // Members go in reverse: the container first, then the layout manager, then the storage.
    std::unique_ptr<TextStorage> storage = std::make_unique<TextStorage>();
    std::unique_ptr<EditorLayoutManager> layoutManager = std::make_unique<EditorLayoutManager>();
    // The zero width is only a start, since the container tracks the view's width.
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

// The base class is initialised first, while the smart pointer still owns the stack. Then
// release() hands the stack to m_stack, and setParent() makes the view its owner.
TovelNSTextView::TovelNSTextView(std::unique_ptr<Stack> stack, QWidget *parent)
    : TextView(stack->container.get(), parent), focusPainter(this), m_stack(stack.release())
{
    // A child is deleted after the text view's own destructor has run.
    m_stack->setParent(this);
    overtypesHiddenMark = [this](const QString &typed, qsizetype caret) { return overtypesHiddenMarkAt(typed, caret); };
    publishBlockFormat = [this] { reportBlockFormat(); };
    caretBlinker.drawnCaret = [this] { return lastDrawnCaretRect; };
    caretBlinker.repaintStep = [this](const QRect &area) {
        // The paint's region is what the update asked for within the page.
        const QRect onPage = area & viewport()->rect();
        // A caret scrolled out of sight needs no step, and any pending one is left as it was.
        if (onPage.isEmpty())
            return;
        // Drawn here, between paints: a widget cannot be drawn again while it paints.
        if (!caretBackdrop.holds(onPage, documentPoint({0, 0}), lastDrawnCaretRect))
            keepCaretBackdrop(onPage);
        // Set before the update is requested, so that the coming paint can tell a blink step from
        // a usual paint.
        pendingBlinkStep = onPage;
        viewport()->update(onPage);
    };
    makeVimController = [this] {
        auto controller = std::make_unique<VimController>(this);
        controller->openFindBar = [this] {
            CommandRouter::sendFrom(this, CommandRouter::textFinderCommand, CommandRouter::showFindBar);
        };
        return controller;
    };
    installTableChrome();
    followApplicationAppearance(*m_stack->layoutManager, viewport());
}

TovelNSTextView::~TovelNSTextView()
{
    emit aboutToGo();
}

EditorLayoutManager *TovelNSTextView::editorLayoutManager() const
{
    return m_stack->layoutManager.get();
}

EditorFolding &TovelNSTextView::folding()
{
    if (!m_folding)
        m_folding = std::make_unique<EditorFolding>(this);
    return *m_folding;
}

Preferences &TovelNSTextView::defaults() const
{
    return m_defaults ? *m_defaults : Preferences::standard();
}

void TovelNSTextView::tovelFoldSection()
{
    if (!folding().toggleSection())
        QApplication::beep();
}

void TovelNSTextView::tovelUnfoldSection()
{
    if (!folding().unfoldSection())
        QApplication::beep();
}

void TovelNSTextView::tovelUnfoldAll()
{
    folding().unfoldAll();
}

void TovelNSTextView::setSelectedRanges(const QList<TextRange> &ranges, SelectionAffinity affinity, bool stillSelecting)
{
    // Folding moves the ranges first, so the hidden-mark check below sees a position outside
    // folded bodies.
    QList<TextRange> adjusted = folding().adjust(ranges);
    // Only a lone caret at the end of a selection change is settled; ranges and a drag under way
    // keep their places.
    if (!stillSelecting && adjusted.size() == 1 && adjusted.first().isEmpty() && textStorage()) {
        const qsizetype settled = HiddenMarkCaret::settled(adjusted.first().location, *textStorage());
        if (settled != adjusted.first().location)
            adjusted.first() = {settled, 0};
    }
    TextView::setSelectedRanges(adjusted, affinity, stillSelecting);
    // Compared after the base has taken the selection. Marks armed at 12 survive a caret that
    // stays at 12, but go when it moves to 13 or a range is selected.
    if (!typingMarks.isEmpty()) {
        const TextRange selection = selectedRange();
        if (!selection.isEmpty() || selection.location != typingMarks.location)
            typingMarks.clear();
    }
    // Everything below would otherwise run on each step of a drag.
    if (stillSelecting)
        return;
    // After a pointer selection the bar is scheduled; any other change updates it at once.
    if (pointerIsSelecting)
        scheduleSelectionBar();
    else
        updateSelectionBar();
    applyFocus(true);
    if ((defaults().boolValue(QStringLiteral("TovelTypewriterMode")).value_or(false) || focusViewTypewriter) && verticalScrollBar())
        typewriter.centre(*this, 8, true, true);
    if (publishBlockFormat)
        publishBlockFormat();
    writingAids.selectionDidChange();
}

void TovelNSTextView::scrollContentsBy(int dx, int dy)
{
    TextView::scrollContentsBy(dx, dy);
    // The bar floats over the viewport; it travels with the selection it belongs to.
    if (selectionBar && !selectionBar->isHidden())
        selectionBar->move(selectionBar->pos() + QPoint(dx, dy));
}

bool TovelNSTextView::shouldChangeTextInRange(TextRange range, const std::optional<QString> &replacement)
{
    // Runs before permission is asked, so the section stays open even when the edit is refused.
    folding().unfoldIfEdited(range);
    return TextView::shouldChangeTextInRange(range, replacement);
}

void TovelNSTextView::drawBackground(QPainter &painter, const QRectF &rect)
{
    // Later calls paint over earlier ones: the background, then the tints, then the fold markers.
    TextView::drawBackground(painter, rect);
    writingAids.drawTints(painter, rect);
    folding().drawMarkers(painter, rect);
}

bool TovelNSTextView::showsFormatBar(const Preferences &defaults)
{
    return defaults.boolValue(QStringLiteral("TovelFormatBar")).value_or(false);
}

QList<QUrl> TovelNSTextView::fileURLs(const Pasteboard &pasteboard)
{
    QList<QUrl> files;
    for (const QUrl &url : pasteboard.fileUrlList()) {
        // URLs that don't name a local file are dropped; the others keep their order.
        if (url.isLocalFile())
            files.append(url);
    }
    return files;
}
