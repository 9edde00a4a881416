// What the writing text view does with the mouse: the cursor, the hover reports over links,
// mentions and footnotes, and the clicks it offers its host before the text view's own handling.
#include "TovelEditorKit/WritingTextView.h"

#include "TovelEditorKit/BlockTypography.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QMouseEvent>

namespace {

// How far each kind of target reaches beyond its glyph: left and right, top and bottom.
constexpr qreal linkGrowX = 2, linkGrowY = 2;
constexpr qreal mentionGrowX = 1, mentionGrowY = 2;
constexpr qreal footnoteGrowX = 2, footnoteGrowY = 3;
constexpr qreal noteLabelGrowX = 4, noteLabelGrowY = 3;

// A link attribute may hold a URL or plain text. Text counts only when it isn't empty and QUrl can
// parse it.
std::optional<QUrl> urlOf(const AttributeValue &value)
{
    if (std::optional<QUrl> url = value.url())
        return url;
    if (std::optional<QString> text = value.string()) {
        const QUrl url(*text);
        if (url.isValid() && !text->isEmpty())
            return url;
    }
    return std::nullopt;
}

} // namespace

// A scheduler set on the view takes precedence; the view's own timer is created on first need and
// then kept.
Scheduler &WritingTextView::hoverScheduler()
{
    if (m_scheduler)
        return *m_scheduler;
    if (!m_ownScheduler)
        m_ownScheduler = std::make_unique<TimerScheduler>();
    return *m_ownScheduler;
}

// -- Hit tests ------------------------------------------------------------------------------------

std::optional<qsizetype> WritingTextView::characterUnderPoint(QPointF point, qreal growX, qreal growY) const
{
    LayoutManager *manager = layoutManager();
    const TextStorage *storage = textStorage();
    if (!manager || !textContainer() || !storage || storage->length() == 0)
        return std::nullopt;
    // Callers pass document coordinates while the layout manager works in those of the container.
    // The box below is in container coordinates too, so it is compared with this point and not
    // with the original one.
    const QPointF inContainer = point - textContainerOrigin();
    const qsizetype glyph = manager->glyphIndexForPoint(inContainer, textContainer());
    // The layout's answer alone doesn't prove that the point is on the glyph, so the grown box
    // decides. With growX 2, a glyph from x 100 to 110 is hit from 98 to 112.
    const QRectF box = manager->boundingRectForGlyphRange({glyph, 1}, textContainer()).adjusted(-growX, -growY, growX, growY);
    if (!box.contains(inContainer))
        return std::nullopt;
    const qsizetype character = manager->characterIndexForGlyph(glyph);
    if (character < 0 || character >= storage->length())
        return std::nullopt;
    return character;
}

std::optional<QUrl> WritingTextView::link(QPointF point) const
{
    const std::optional<qsizetype> character = characterUnderPoint(point, linkGrowX, linkGrowY);
    // A character is found only when there is a storage, so textStorage() needs no further check
    // here.
    return character ? urlOf(textStorage()->attribute(TextAttribute::link, *character)) : std::nullopt;
}

std::optional<QString> WritingTextView::footnoteLabel(QPointF point) const
{
    const std::optional<qsizetype> character = characterUnderPoint(point, footnoteGrowX, footnoteGrowY);
    return character ? textStorage()->attribute(EditorAttribute::tovelFootnoteLabel, *character).string() : std::nullopt;
}

// The label is drawn beside the paragraph and isn't a glyph of the text, so characterUnderPoint()
// can't find it. Its rectangle is rebuilt for each labelled run from the layout, the font and the
// indent, until one holds the point.
std::optional<QString> WritingTextView::footnoteNoteLabel(QPointF point) const
{
    LayoutManager *manager = layoutManager();
    const TextStorage *storage = textStorage();
    if (!manager || !textContainer() || !storage || storage->length() == 0)
        return std::nullopt;
    const QPointF inContainer = point - textContainerOrigin();
    std::optional<QString> hit;
    storage->enumerateAttribute(EditorAttribute::tovelFootnoteNoteLabel, {0, storage->length()},
                                [&](const AttributeValue &value, TextRange run, bool &stop) {
                                    const std::optional<QString> label = value.string();
                                    const std::optional<QString> drawn =
                                        label ? storage->attribute(EditorAttribute::tovelListGlyph, run.location).string() : std::nullopt;
                                    // A run counts only when it has both a label and a drawn
                                    // string: the string gives the width, the label is what is
                                    // returned.
                                    if (!drawn)
                                        return;
                                    const qsizetype glyph = manager->glyphIndexForCharacter(run.location);
                                    const QRectF fragment = manager->lineFragmentRectForGlyph(glyph);
                                    const QPointF location = manager->locationForGlyph(glyph);
                                    const Font font = storage->attribute(TextAttribute::font, run.location)
                                                          .font()
                                                          .value_or(Font::systemFont(Font::systemFontSize()));
                                    const qreal head = storage->attribute(TextAttribute::paragraphStyle, run.location)
                                                           .paragraphStyle()
                                                           .value_or(ParagraphStyle())
                                                           .firstLineHeadIndent;
                                    const QSizeF size(font.width(*drawn), font.defaultLineHeight());
                                    // The label's right edge lies half a point size before the
                                    // first line's indent. With the fragment at 0, an indent of
                                    // 24, a 16 point font and a label 10 wide, it spans 24 - 8 -
                                    // 10 = 6 to 16, and 2 to 20 once grown. Its top is one
                                    // ascender above the glyph's location.
                                    const QRectF rect(fragment.left() + head - 0.5 * font.pointSize() - size.width(),
                                                      fragment.top() + location.y() - font.ascender(), size.width(), size.height());
                                    if (rect.adjusted(-noteLabelGrowX, -noteLabelGrowY, noteLabelGrowX, noteLabelGrowY).contains(inContainer)) {
                                        hit = label;
                                        stop = true;
                                    }
                                });
    return hit;
}

std::optional<WritingTextView::Mention> WritingTextView::mention(QPointF point) const
{
    if (!mentionAt)
        return std::nullopt;
    const std::optional<qsizetype> character = characterUnderPoint(point, mentionGrowX, mentionGrowY);
    if (!character)
        return std::nullopt;
    const std::optional<std::pair<TextRange, QUrl>> found = mentionAt(*character);
    // The range comes from the host's callback, so it is checked against the storage before the
    // layout is asked about it.
    if (!found || found->first.location < 0 || found->first.length < 0 || found->first.end() > textStorage()->length())
        return std::nullopt;
    LayoutManager *manager = layoutManager();
    const QRectF frame = manager->boundingRectForGlyphRange(manager->glyphRangeForCharacterRange(found->first), textContainer())
                             .translated(textContainerOrigin());
    // The index is that of the character under the point, which need not be the first of the
    // mention.
    return Mention{found->second, frame, *character};
}

// Gives the frame of the whole link run in document coordinates, with the character found at the
// point. Unlike characterUnderPoint() it makes no box test, so a point beside the link may still
// yield a frame; pointerMoved() calls link() on the same point before it schedules this.
std::optional<std::pair<QRectF, qsizetype>> WritingTextView::linkFrame(QPointF point) const
{
    LayoutManager *manager = layoutManager();
    const TextStorage *storage = textStorage();
    if (!manager || !textContainer() || !storage || storage->length() == 0)
        return std::nullopt;
    const qsizetype glyph = manager->glyphIndexForPoint(point - textContainerOrigin(), textContainer());
    const qsizetype character = manager->characterIndexForGlyph(glyph);
    if (character < 0 || character >= storage->length())
        return std::nullopt;
    TextRange whole;
    if (!storage->attribute(TextAttribute::link, character, &whole, {0, storage->length()}).isValid())
        return std::nullopt;
    const QRectF frame = manager->boundingRectForGlyphRange(manager->glyphRangeForCharacterRange(whole), textContainer());
    return std::pair{frame.translated(textContainerOrigin()), character};
}

// Another widget laid over the text (a popover, a bar) takes the pointer even where the viewport
// still hears of it.
bool WritingTextView::isUnderPointer(const QMouseEvent &event) const
{
    QWidget *top = window();
    if (!top)
        return true;
    const QWidget *hit = top->childAt(top->mapFromGlobal(event.globalPosition().toPoint()));
    // childAt() gives the topmost child at the point, or null where there is none. The viewport,
    // anything inside it and no child at all count as ours; any other widget covers the text.
    return !hit || hit == viewport() || viewport()->isAncestorOf(hit);
}

// -- Moves and hovers -------------------------------------------------------------------------

void WritingTextView::endLinkHover()
{
    // Cancelled before the state is cleared, so a waiting report can't follow the one that ends
    // the hover. A handle of 0 means that nothing is waiting.
    hoverScheduler().cancel(m_hoverWork);
    m_hoverWork = 0;
    m_hoveredUrl.reset();
    if (onHoverLink)
        onHoverLink(std::nullopt, QRectF(), 0);
}

void WritingTextView::mouseMoveEvent(QMouseEvent *event)
{
    // With a button down the move belongs to a drag, so it goes straight to the base class and
    // leaves the hover state as it is.
    if (event->buttons() != Qt::NoButton) {
        TextView::mouseMoveEvent(event);
        return;
    }
    pointerMoved(event);
}

void WritingTextView::pointerMoved(QMouseEvent *event)
{
    if (!isUnderPointer(*event)) {
        viewport()->setCursor(Qt::ArrowCursor);
        // Tested here so that moves across a covering widget report the end of the hover once, not
        // on each event.
        if (m_hoveredUrl)
            endLinkHover();
        trackFootnoteHover(std::nullopt);
        return;
    }
    // Set before the base class handles the move, so that a cursor chosen there is not
    // overwritten.
    viewport()->setCursor(Qt::IBeamCursor);
    TextView::mouseMoveEvent(event);
    const QPointF point = documentPoint(event->position());
    // Comes before the onHoverLink test, as a host may listen for footnotes without listening for
    // links.
    trackFootnoteHover(point);
    if (!onHoverLink)
        return;
    std::optional<QUrl> url = link(point);
    if (!url) {
        if (const std::optional<Mention> found = mention(point))
            url = found->url;
    }
    // Moves within the same address don't restart the delay, so it runs from the moment the
    // pointer came onto the target.
    if (url == m_hoveredUrl)
        return;
    m_hoveredUrl = url;
    hoverScheduler().cancel(m_hoverWork);
    m_hoverWork = 0;
    // Leaving is reported at once and only arriving waits. Going straight from one address to
    // another sends no empty report in between: the host hears of the new one after the delay.
    if (!url) {
        onHoverLink(std::nullopt, QRectF(), 0);
        return;
    }
    // The work may run after the view is gone, hence the guarded pointer. The address is compared
    // again when it runs, as the hover may have moved on.
    QPointer<WritingTextView> self(this);
    m_hoverWork = hoverScheduler().schedule(hoverDelayMs, [self, url, point] {
        if (!self || self->m_hoveredUrl != url)
            return;
        // Cleared before the host is called, so that a hover ended from inside the callback
        // doesn't cancel work that has already run.
        self->m_hoverWork = 0;
        if (!self->onHoverLink)
            return;
        // The frame is looked up when the delay ends, so it follows the layout of that moment at
        // the point where the hover began. If neither a link nor a mention is there any more,
        // nothing is reported.
        if (const std::optional<std::pair<QRectF, qsizetype>> frame = self->linkFrame(point))
            self->onHoverLink(url, frame->first, frame->second);
        else if (const std::optional<Mention> found = self->mention(point))
            self->onHoverLink(found->url, found->frame, found->characterIndex);
    });
}

// Follows the same pattern as the link hover, with its own state and handle so that neither
// cancels the other. No point means no label, which ends a hover that was under way.
void WritingTextView::trackFootnoteHover(std::optional<QPointF> point)
{
    if (!onFootnoteHover)
        return;
    const std::optional<QString> label = point ? footnoteLabel(*point) : std::nullopt;
    // Hovers are told apart by label, so passing between two references with the same label counts
    // as staying on one.
    if (label == m_hoveredFootnote)
        return;
    m_hoveredFootnote = label;
    hoverScheduler().cancel(m_footnoteHoverWork);
    m_footnoteHoverWork = 0;
    if (!label) {
        onFootnoteHover(std::nullopt, QRectF());
        return;
    }
    QPointer<WritingTextView> self(this);
    m_footnoteHoverWork = hoverScheduler().schedule(hoverDelayMs, [self, label] {
        if (!self || self->m_hoveredFootnote != label)
            return;
        self->m_footnoteHoverWork = 0;
        if (!self->onFootnoteHover)
            return;
        // The frame is found by label and not by the pointer's position; without a frame the host
        // hears nothing.
        if (const std::optional<QRectF> frame = self->footnoteFrame(*label))
            self->onFootnoteHover(label, *frame);
    });
}

void WritingTextView::pointerLeft()
{
    endLinkHover();
    trackFootnoteHover(std::nullopt);
}

bool WritingTextView::viewportEvent(QEvent *event)
{
    // The event still goes on to the base class, which may have its own work to do on leaving.
    if (event->type() == QEvent::Leave)
        pointerLeft();
    return TextView::viewportEvent(event);
}

// The pointer is followed only while the window is active, as the platform's tracking areas do.
void WritingTextView::changeEvent(QEvent *event)
{
    // Without mouse tracking Qt delivers moves only while a button is held, and mouseMoveEvent()
    // doesn't treat those as hovers. An inactive window therefore starts none.
    if (event->type() == QEvent::ActivationChange)
        viewport()->setMouseTracking(isActiveWindow());
    TextView::changeEvent(event);
}

// -- Clicks -----------------------------------------------------------------------------------

void WritingTextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        TextView::mousePressEvent(event);
        return;
    }
    const QPointF point = documentPoint(event->position());
    // Read before any offer is made, as the double click offer below depends on it.
    const int clicks = clickCountForPress(*event);
    // A press taken by the host never reaches the base class handler, so it is counted here
    // instead. Accepting the event keeps it from passing to the parent widget.
    const auto handled = [&] {
        countHandledPress(*event);
        event->accept();
    };
    // The offers run in a fixed order: task box, footnote reference, note label, repeated click,
    // followed link. The first one taken ends the press, and a callback that returns false lets
    // the next have its turn.
    if (onTaskClick) {
        if (const std::optional<qsizetype> box = BlockTypography::taskCheckboxLocation(*this, point); box && onTaskClick(*box))
            return handled();
    }
    if (onFootnoteClick) {
        if (const std::optional<QString> label = footnoteLabel(point)) {
            // This callback has no say in the matter: a press on a footnote reference counts as
            // handled once it has been called.
            onFootnoteClick(*label);
            return handled();
        }
    }
    if (onFootnoteNoteClick) {
        if (const std::optional<QString> label = footnoteNoteLabel(point); label && onFootnoteNoteClick(*label))
            return handled();
    }
    // Any count above one is offered, so a triple click comes here as well. The layout is checked
    // first because the character index is worked out from it.
    if (clicks > 1 && onDoubleClickCharacter && layoutManager() && textContainer()
        && onDoubleClickCharacter(characterIndexForInsertionAtPoint(point), point))
        return handled();
    // On macOS Qt reports the Command key as ControlModifier by default, so the same test serves
    // there.
    if ((event->modifiers() & Qt::ControlModifier) && onFollowLink) {
        std::optional<QUrl> url = link(point);
        if (!url) {
            if (const std::optional<Mention> found = mention(point))
                url = found->url;
        }
        if (url && onFollowLink(*url))
            return handled();
    }
    // Reached when nothing was hit or the host declined each offer; the base class then handles
    // the press as usual.
    TextView::mousePressEvent(event);
}
