#include "TovelEditorKit/ReadModeRichCopy.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelCore/Url/AppSignals.h"
#include "TovelEditorKit/BlockTypography.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/MarkdownHighlighter.h"
#include "TovelEditorKit/MarkdownRichText.h"
#include "TovelText/Pasteboard.h"
#include "TovelText/SystemFonts.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

constexpr qreal bodySize = 13;

// A copy from a field the user types in is that field's own business.
bool isEditableText(const QWidget *widget)
{
    if (!widget)
        return false;
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *view = qobject_cast<const TextView *>(widget))
        return view->isEditable();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return false;
}

// Which UTF-16 positions of the source the live editor hides, styled with fixed options so that
// no preference changes the answer.
QList<bool> hiddenPositions(const QString &source)
{
    const Font body = SystemFonts::font(bodySize);
    const Color label = SystemColors::label();
    TextStorage storage(source, {{TextAttribute::font, body}, {TextAttribute::foregroundColor, label}});
    MarkdownHighlighter::Options options;
    options.renderMarkdown = true;
    options.linkAttributesAreSafe = false;
    options.accent = label;
    options.tiers = {SystemColors::secondaryLabel(), SystemColors::tertiaryLabel(), SystemColors::quaternaryLabel()};
    options.heading = {{24, 19, 16}, {18, 14, 10}, 6, 6};
    options.bodyFont = body;
    options.followsBodyFamily = false;
    options.link = [](const QString &destination) -> std::optional<QUrl> {
        const QUrl url(destination);
        return url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
    };
    options.typesetInBodyFace = false;
    storage.beginEditing();
    MarkdownHighlighter::apply(TovelMarkdown::parse(source), storage, source, options);
    BlockTypography::apply(storage, source, {0, source.size()}, body, label, label, label, label, false,
                           BlockTypography::Profile::markdownEditor);
    storage.endEditing();

    QList<bool> hidden(source.size(), false);
    storage.enumerateAttribute(EditorAttribute::tovelHiddenMarker, {0, source.size()},
                               [&](const AttributeValue &value, TextRange run, bool &) {
                                   if (value.isValid())
                                       for (qsizetype i = run.location; i < run.end(); ++i)
                                           hidden[i] = true;
                               });
    return hidden;
}

} // namespace

ReadModeRichCopy &ReadModeRichCopy::shared()
{
    static ReadModeRichCopy instance;
    return instance;
}

ReadModeRichCopyAnchor *ReadModeRichCopy::attach(QWidget *view, SourceProvider source)
{
    return new ReadModeRichCopyAnchor(view, std::move(source));
}

int ReadModeRichCopy::registerWindow(WindowProvider window, SourceProvider source, const ReadModeRichCopyAnchor *anchor)
{
    installIfNeeded();
    m_providers.append({std::move(window), std::move(source), anchor});
    return int(m_providers.size() - 1);
}

void ReadModeRichCopy::unregister(const ReadModeRichCopyAnchor *anchor)
{
    m_providers.removeIf([anchor](const Provider &provider) { return provider.anchor == anchor || !provider.window(); });
}

void ReadModeRichCopy::installIfNeeded()
{
    if (m_observing)
        return;
    m_observing = true;
    // Kept for the life of the process, as the shared instance is.
    QObject::connect(&AppSignals::instance(), &AppSignals::copyMenuItemDidRun, &AppSignals::instance(),
                     [] { ReadModeRichCopy::shared().upgradeAfterCopy(); });
}

void ReadModeRichCopy::upgradeAfterCopy()
{
    QWidget *key = keyWindow ? keyWindow() : QApplication::activeWindow();
    if (!key)
        return;
    // With two reading views side by side the copy comes from the one holding the focus; when
    // the window has no focus, the most recently registered one of the window answers.
    QWidget *focus = key->focusWidget();
    const Provider *match = nullptr;
    bool focusInReading = false;
    for (auto it = m_providers.crbegin(); it != m_providers.crend(); ++it) {
        if (it->window() != key)
            continue;
        const QWidget *view = it->anchor ? it->anchor->parentWidget() : nullptr;
        if (focus && view && view->isAncestorOf(focus)) {
            match = &*it;
            focusInReading = true;
            break;
        }
        if (!match)
            match = &*it;
    }
    if (!match || isEditableText(focus))
        return;
    // A copy from another pane of the window (a board's cards beside a note in reading mode) is
    // not rendered text of the note, even when its words occur there.
    if (focus && !focusInReading)
        return;
    Pasteboard &board = pasteboard ? *pasteboard : Pasteboard::general();
    const QString copied = board.string();
    if (copied.isEmpty())
        return;
    const std::optional<QString> source = markdown(copied, match->source());
    if (!source)
        return;
    MarkdownRichText::copy(*source, board);
}

std::optional<QString> ReadModeRichCopy::markdown(const QString &copied, const QString &source)
{
    const QString wanted = copied.trimmed();
    if (wanted.isEmpty() || source.isEmpty())
        return std::nullopt;
    const QList<bool> hidden = hiddenPositions(source);
    QString visible;
    QList<qsizetype> sourceIndex;
    visible.reserve(source.size());
    sourceIndex.reserve(source.size());
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (!hidden[i]) {
            visible.append(source.at(i));
            sourceIndex.append(i);
        }
    }
    const qsizetype found = visible.indexOf(wanted);
    if (found < 0)
        return std::nullopt;
    qsizetype start = sourceIndex.at(found);
    qsizetype end = sourceIndex.at(found + wanted.size() - 1);
    while (start > 0 && hidden[start - 1] && source.at(start - 1) != u'\n')
        --start;
    while (end + 1 < source.size() && hidden[end + 1] && source.at(end + 1) != u'\n')
        ++end;
    return source.mid(start, end - start + 1);
}

ReadModeRichCopyAnchor::ReadModeRichCopyAnchor(QWidget *view, ReadModeRichCopy::SourceProvider source)
    : QWidget(view), source(std::move(source))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(0, 0);
    // The window is looked up at each copy, so that the registration follows the view when it
    // moves to another window; it ends with the anchor.
    const QPointer<ReadModeRichCopyAnchor> self(this);
    ReadModeRichCopy::shared().registerWindow([self]() -> QWidget * { return self ? self->window() : nullptr; },
                                              [self] { return self && self->source ? self->source() : QString(); }, this);
}

ReadModeRichCopyAnchor::~ReadModeRichCopyAnchor()
{
    ReadModeRichCopy::shared().unregister(this);
}
