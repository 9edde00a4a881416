// The pointer side of the editor's text view: the click targets it takes before text selection,
// the cursor and footnote hover, focus changes for the table chrome, and the chrome's commands.
#include "Tovel/Editor/TovelNSTextView.h"

#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "Tovel/Workspace/Workspace.h"
#include "TovelCore/Editing/FootnoteEditing.h"
#include "TovelCore/Editing/MarkdownTableEditing.h"
#include "TovelCore/Markdown/MarkdownTask.h"
#include "TovelEditorKit/BlockImageEditing.h"
#include "TovelEditorKit/BlockTypography.h"
#include "TovelEditorKit/EditorFolding.h"
#include "Shared/UIComponents/Popover.h"
#include "TovelEditorKit/EditorFootnoteHover.h"
#include "TovelEditorKit/TableChrome.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>

namespace {

// Decides which links a Ctrl+click may open. Anything off the list, such as a `file:` URL or a
// relative target with its empty scheme, is refused, and openLink then reports the click as
// unhandled.
bool opensOnCtrlClick(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto" || scheme == u"tovel";
}

// Where a Ctrl+click at `point` (in the view's document) leads when it is on a footnote reference
// or a definition's label.
std::optional<TextRange> footnoteClickTarget(const TovelNSTextView &view, QPointF point)
{
    LayoutManager &manager = *view.layoutManager();
    const QString text = view.string();
    // The layout manager is asked in the container's coordinates, while
    // characterIndexForInsertionAtPoint below takes the point unshifted.
    const QPointF inContainer = point - view.textContainerOrigin();
    const qsizetype character = manager.characterIndexForPoint(inContainer, view.textContainer());
    if (const std::optional<TextRange> target = FootnoteEditing::clickTarget(text, character))
        return target;
    // Hidden marks take no room: the number drawn in the margin for a definition's hidden label
    // lies before the first character shown, so a click there means the label.
    if (character < 0 || character >= text.size())
        return std::nullopt;
    // Only a click left of the character's box can mean the margin: with the box starting at x =
    // 40, a click at x = 12 goes on and one at x = 45 ends here.
    const QRectF box = manager.boundingRectForGlyphRange({character, 1}, view.textContainer());
    if (inContainer.x() >= box.left())
        return std::nullopt;
    const qsizetype insertion = view.characterIndexForInsertionAtPoint(point);
    if (insertion >= character)
        return std::nullopt;
    return FootnoteEditing::clickTarget(text, insertion);
}

} // namespace

// The chrome's callback reaches the view through a QPointer, so a command that arrives once the
// view is gone does nothing.
void TovelNSTextView::installTableChrome()
{
    TableChrome *chrome = TableChrome::install(*this);
    const QPointer<TovelNSTextView> self(this);
    chrome->perform = [self](MarkdownTableCommand command, std::optional<qsizetype> caret) {
        if (self)
            self->runTableCommand(command, caret);
    };
}

TableChrome *TovelNSTextView::tableChrome() const
{
    return viewport()->findChild<TableChrome *>(QString(), Qt::FindDirectChildrenOnly);
}

// Builds the hover on first use. Code that must not create it, like the Leave case in
// viewportEvent, tests m_footnoteHover instead of calling this.
EditorFootnoteHover &TovelNSTextView::footnoteHover()
{
    if (!m_footnoteHover) {
        m_footnoteHover = std::make_unique<EditorFootnoteHover>(this, &mainQueue());
        m_footnoteHover->updateTrackingAreas();
    }
    return *m_footnoteHover;
}

// A left single click without Shift is offered to handleSingleClick and then, with Ctrl held, to a
// footnote jump and to openLink. The first to take it ends the press; a click none of them wants
// goes to the base class and may start a text selection, as double clicks and Shift clicks do at
// once.
void TovelNSTextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        TextView::mousePressEvent(event);
        return;
    }
    const QPointF point = documentPoint(event->position());
    const bool single = clickCountForPress(*event) == 1;
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (single && !event->modifiers().testFlag(Qt::ShiftModifier)) {
        bool handled = handleSingleClick(point);
        if (!handled && ctrl && textStorage() && layoutManager()) {
            if (const std::optional<TextRange> target = footnoteClickTarget(*this, point)) {
                setSelectedRange(target->clamped(string().size()));
                scrollRangeToVisible(selectedRange());
                handled = true;
            }
        }
        if (!handled && ctrl)
            handled = openLink(point);
        if (handled) {
            countHandledPress(*event);
            event->accept();
            return;
        }
    }
    // The final selection of a drag arrives inside the release handler, which clears the flag.
    pointerIsSelecting = true;
    TextView::mousePressEvent(event);
}

// Tries its targets in order and stops at the first that takes the click. A checkbox that is found
// but cannot be toggled falls through to the next test. Only block images need the coordinator, so
// folding and tasks work without one.
bool TovelNSTextView::handleSingleClick(QPointF point)
{
    if (folding().markerHit(point))
        return true;
    if (const std::optional<qsizetype> box = BlockTypography::taskCheckboxLocation(*this, point);
        box && BlockTypography::toggleTask(*box, *this))
        return true;
    if (toggleTask(point))
        return true;
    TovelTextViewCoordinator *c = coordinator();
    if (!c)
        return false;
    const QPointer<TovelNSTextView> self(this);
    Preferences *preferences = &defaults();
    return BlockImageEditing::click(
        point, *this,
        [preferences](const QString &latex, bool display) { return TovelTextViewCoordinator::mathImage(latex, display, *preferences); },
        [self, preferences](const QString &source) {
            return TovelTextViewCoordinator::diagramImage(source, self.data(), *preferences);
        },
        [self](const QString &target) {
            // The coordinator is looked up when the link is followed, not captured, since the view
            // may be gone by then.
            TovelTextViewCoordinator *coordinator = self ? self->coordinator() : nullptr;
            if (!coordinator)
                return;
            if (const std::optional<QUrl> url = TovelTextViewCoordinator::linkURL(target))
                coordinator->clickedOnLink(*self, *url, self->selectedRange().location);
        });
}

// Finds the line under the click in the source text, parses its task marker and swaps the single
// state character between a space and an x. A click elsewhere in the line returns false, which
// leaves the press to the other targets.
bool TovelNSTextView::toggleTask(QPointF point)
{
    const QString text = string();
    const qsizetype offset = characterIndexForInsertionAtPoint(point);
    if (offset > text.size() || text.isEmpty())
        return false;
    const qsizetype probe = std::min(offset, text.size() - 1);
    // Searching back from probe - 1 keeps a click on a line's own newline in that line. A probe of
    // 0 is handled apart because lastIndexOf reads -1 as the last character and would search the
    // whole text.
    const qsizetype lineStart = probe == 0 ? 0 : text.lastIndexOf(u'\n', probe - 1) + 1;
    qsizetype lineEnd = text.indexOf(u'\n', probe);
    if (lineEnd < 0)
        lineEnd = text.size();
    const std::optional<MarkdownTask::Marker> marker = MarkdownTask::marker(text.mid(lineStart, lineEnd - lineStart));
    if (!marker || marker->stateIndex < 1)
        return false;
    // stateIndex counts from the line's start to the character between the brackets. For a line
    // starting at 20 with stateIndex 3, the box starts at 22, offsets 22 to 25 are hits, and
    // character 23 is replaced.
    const qsizetype boxStart = lineStart + marker->stateIndex - 1;
    if (offset < boxStart || offset > boxStart + 3)
        return false;
    if (!guardedReplace({boxStart + 1, 1}, marker->done ? QStringLiteral(" ") : QStringLiteral("x")))
        return false;
    didChangeText();
    return true;
}

bool TovelNSTextView::openLink(QPointF point)
{
    if (string().isEmpty() || !textStorage() || !layoutManager())
        return false;
    const qsizetype character = layoutManager()->characterIndexForPoint(point - textContainerOrigin(), textContainer());
    if (character < 0 || character >= string().size())
        return false;
    const AttributeValue value = textStorage()->attribute(TextAttribute::link, character);
    std::optional<QUrl> url = value.url();
    // The link attribute may hold a URL or a string, so a string is converted before the scheme is
    // checked.
    if (!url) {
        if (const std::optional<QString> text = value.string())
            url = QUrl(*text);
    }
    if (!url || !opensOnCtrlClick(*url))
        return false;
    if (url->scheme().compare(u"tovel", Qt::CaseInsensitive) == 0) {
        // The application's own links are routed in this process, as a click on them would be.
        if (TovelTextViewCoordinator *c = coordinator())
            return c->clickedOnLink(*this, *url, character);
        return false;
    }
    Desktop::workspace().openUrl(*url);
    return true;
}

// True when the topmost widget under the pointer is neither this view nor inside it. The viewport
// and its children count as the view, and a point over none of the application's widgets gives
// false.
bool TovelNSTextView::somethingInFront(const QMouseEvent &event) const
{
    if (!window())
        return false;
    QWidget *hit = QApplication::widgetAt(event.globalPosition().toPoint());
    return hit && hit != this && !isAncestorOf(hit);
}

void TovelNSTextView::mouseMoveEvent(QMouseEvent *event)
{
    TextView::mouseMoveEvent(event);
    if (event->buttons() != Qt::NoButton)
        return;
    if (somethingInFront(*event)) {
        // This comes after the base handler, so the arrow replaces whatever cursor that handler
        // set for the text beneath.
        viewport()->setCursor(Qt::ArrowCursor);
        footnoteHover().hide();
    } else {
        footnoteHover().mouseMoved(*event);
    }
}

// When paintBlinkStep takes a paint event, the base painting and afterPaint are both skipped.
// Otherwise paintingRegion holds the event's region only while the base class handles it; for
// other events it is empty.
bool TovelNSTextView::viewportEvent(QEvent *event)
{
    const bool paint = event->type() == QEvent::Paint;
    const QRegion region = paint ? static_cast<QPaintEvent *>(event)->region() : QRegion();
    if (paint && paintBlinkStep(region))
        return true;
    paintingRegion = region;
    const bool handled = TextView::viewportEvent(event);
    paintingRegion = QRegion();
    if (paint)
        afterPaint(region);
    if (event->type() == QEvent::Leave && m_footnoteHover)
        m_footnoteHover->mouseExited();
    return handled;
}

void TovelNSTextView::focusInEvent(QFocusEvent *event)
{
    if (TableChrome *chrome = tableChrome())
        chrome->refreshSoon();
    TextView::focusInEvent(event);
}

void TovelNSTextView::focusOutEvent(QFocusEvent *event)
{
    if (TableChrome *chrome = tableChrome())
        chrome->refreshSoon();
    TextView::focusOutEvent(event);
}

void TovelNSTextView::runTableCommand(const MarkdownTableCommand &command, std::optional<qsizetype> caret)
{
    if (!isEditable())
        return;
    setFocus(Qt::OtherFocusReason);
    // The caret is placed first because the command works on the selection. One outside 0 to the
    // text's length is ignored, and the present selection stands.
    if (caret && *caret >= 0 && *caret <= string().size())
        setSelectedRange({*caret, 0});
    applyTableEdit([command](const QString &text, TextRange selection) -> std::optional<TableEditResult> {
        const std::optional<MarkdownTableEditing::Result> result = MarkdownTableCommands::apply(command, text, selection);
        if (!result)
            return std::nullopt;
        return TableEditResult{result->text, result->selection};
    });
}

void TovelNSTextView::tovelCompleteWikilink()
{
    if (!pendingWikilinkTitle)
        return;
    // The title is taken out before the coordinator is called, so a repeated or nested call finds
    // nothing pending.
    const QString title = *std::exchange(pendingWikilinkTitle, std::nullopt);
    if (TovelTextViewCoordinator *c = coordinator())
        c->completeWikilink(title);
}
