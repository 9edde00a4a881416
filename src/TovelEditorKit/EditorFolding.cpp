/*
 * Hides section bodies under their headings by marking them with an attribute in the text storage,
 * which hidesGlyph() and collapse() consult to drop glyphs and flatten lines. m_folded holds the
 * identities of the folded sections; whatever changes it calls reapply(), which works out the
 * bodies, brings the attribute in line and records them in m_painted. adjust() moves carets out of
 * hidden text and unfoldIfEdited() opens sections an edit reaches into. drawMarkers() stores the
 * pill rectangles that markerHit() tests, so clicks are judged by the last drawing.
 */
#include "TovelEditorKit/EditorFolding.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/SystemFonts.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QString ellipsis = QStringLiteral("\u2026");

bool isLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// The ranges sorted, with overlapping or touching ones joined: how the storage's runs hold them.
QList<TextRange> mergedRanges(QList<TextRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](TextRange a, TextRange b) { return a.location < b.location; });
    QList<TextRange> merged;
    for (const TextRange &range : std::as_const(ranges)) {
        // An empty body carries no attribute, so it could not appear among the storage's runs.
        if (range.isEmpty())
            continue;
        // Touching counts as overlapping: {0, 5} and {5, 3} become {0, 8}, just as one unbroken
        // run of the attribute would be reported.
        if (!merged.isEmpty() && range.location <= merged.last().end())
            merged.last() = TextRange::fromBounds(merged.last().location, std::max(merged.last().end(), range.end()));
        else
            merged.append(range);
    }
    return merged;
}

} // namespace

EditorFolding::EditorFolding(TextView *textView) : m_textView(textView) {}

// Parses again only when the text differs from the last one parsed; comparing sizes first settles
// most edits cheaply. The view must exist, which foldedSections() checks beforehand. The returned
// reference shows new contents after the next parse.
const QList<MarkdownSection> &EditorFolding::currentSections()
{
    const QString &text = m_textView->string();
    if (!m_sectionsValid || m_sectionsText.size() != text.size() || m_sectionsText != text) {
        m_sections = MarkdownSections::sections(text);
        m_sectionsText = text;
        m_sectionsValid = true;
    }
    return m_sections;
}

std::optional<MarkdownSection> EditorFolding::sectionAt(std::optional<qsizetype> caret) const
{
    if (!m_textView)
        return std::nullopt;
    // Without a given caret, the start of the selection decides the section.
    const qsizetype offset = caret.value_or(m_textView->selectedRange().location);
    return MarkdownSections::section(offset, m_textView->string());
}

bool EditorFolding::foldSection(std::optional<qsizetype> caret)
{
    const std::optional<MarkdownSection> section = sectionAt(caret);
    if (!section || !section->isFoldable() || isFolded(*section))
        return false;
    m_folded.append({section->index, section->title});
    // The caret goes to the end of the heading before the body is hidden, so it is not left inside
    // text that disappears.
    m_textView->setSelectedRange({section->heading.end(), 0});
    reapply();
    return true;
}

bool EditorFolding::unfoldSection(std::optional<qsizetype> caret)
{
    const std::optional<MarkdownSection> section = sectionAt(caret);
    if (!section)
        return false;
    // Index and title must both match here, unlike in foldedSections(), which accepts either.
    const qsizetype at = m_folded.indexOf(Identity{section->index, section->title});
    if (at < 0)
        return false;
    m_folded.removeAt(at);
    reapply();
    return true;
}

bool EditorFolding::toggleSection(std::optional<qsizetype> caret)
{
    // At most one of the two takes effect: folding is tried only when there was nothing to unfold.
    return unfoldSection(caret) || foldSection(caret);
}

bool EditorFolding::isFolded(const MarkdownSection &section) const
{
    return m_folded.contains(Identity{section.index, section.title});
}

void EditorFolding::unfoldAll()
{
    if (m_folded.isEmpty())
        return;
    m_folded.clear();
    reapply();
}

// Finds the section each stored identity means in the present text and rewrites m_folded to match,
// so calling it can change state. The index is tried first, which keeps a fold when its heading is
// renamed. The title is the second try, for when no unclaimed section has that index.
QList<MarkdownSection> EditorFolding::foldedSections()
{
    if (!m_textView || m_folded.isEmpty())
        return {};
    const QList<MarkdownSection> &sections = currentSections();
    QList<MarkdownSection> result;
    QList<Identity> kept;
    const auto unused = [&](auto matches) -> const MarkdownSection * {
        for (const MarkdownSection &section : sections) {
            // A section already claimed is passed over, so two identities cannot end up on the
            // same one.
            if (matches(section) && !result.contains(section))
                return &section;
        }
        return nullptr;
    };
    for (const Identity &identity : std::as_const(m_folded)) {
        const MarkdownSection *match = unused([&](const MarkdownSection &s) { return s.index == identity.index; });
        if (!match)
            match = unused([&](const MarkdownSection &s) { return s.title == identity.title; });
        // An identity that finds no section, or one with nothing to fold, is forgotten for good at
        // this point.
        if (match && match->isFoldable()) {
            result.append(*match);
            kept.append({match->index, match->title});
        }
    }
    m_folded = kept;
    return result;
}

// Brings the storage attribute in line with m_folded, touching the text only when the two differ.
// Callers change m_folded first and then call this.
void EditorFolding::reapply()
{
    if (!m_textView)
        return;
    TextStorage *storage = m_textView->textStorage();
    // An empty m_folded alone is no reason to stop: after the last section is opened, m_painted
    // still names text whose attribute must go.
    if (!storage || (m_folded.isEmpty() && m_painted.isEmpty()))
        return;
    const qsizetype length = storage->length();
    QList<TextRange> bodies;
    for (const MarkdownSection &section : foldedSections()) {
        if (!section.body.isEmpty() && section.body.end() <= length)
            bodies.append(section.body);
    }

    // Only where the attribute is: a removal over the whole text would report every character as
    // restyled and lay the whole note out again.
    QList<TextRange> present;
    if (length > 0) {
        storage->enumerateAttribute(attribute, {0, length}, [&](const AttributeValue &value, TextRange range, bool &) {
            // Stretches without the attribute are reported too, with an invalid value, and are
            // skipped.
            if (value.isValid())
                present.append(range);
        });
    }
    // While typing elsewhere the storage already holds exactly these bodies (the attribute moves
    // with the text): rewriting them would lay every folded body out again at each keystroke.
    if (present == mergedRanges(bodies)) {
        // The storage is already right, but an edit may have moved the bodies, so their new
        // positions are still recorded.
        m_painted = bodies;
        return;
    }
    // Removing the old marks and adding the new ones form a single editing group.
    storage->beginEditing();
    for (const TextRange &range : std::as_const(present))
        storage->removeAttribute(attribute, range);
    for (const TextRange &body : std::as_const(bodies))
        storage->addAttribute(attribute, true, body);
    storage->endEditing();

    // Old and new bodies both need fresh glyphs and layout: the old ones may have to reappear, the
    // new ones to vanish.
    const QList<TextRange> previous = std::exchange(m_painted, bodies);
    if (LayoutManager *manager = m_textView->layoutManager()) {
        for (const QList<TextRange> &list : {previous, m_painted}) {
            for (const TextRange &range : list) {
                // A range painted before a deletion may reach past the present end of the text and
                // is left out.
                if (range.end() > length)
                    continue;
                manager->invalidateGlyphsForCharacterRange(range, 0);
                manager->invalidateLayoutForCharacterRange(range);
            }
        }
    }
    m_textView->viewport()->update();
}

// Line breaks keep their glyphs, so the lines of a folded body still end where they did and each
// can be flattened by itself. Of "abc\n" the three letters are hidden and the break is not.
bool EditorFolding::hidesGlyph(qsizetype index, const TextStorage &storage)
{
    if (index < 0 || index >= storage.length())
        return false;
    return storage.attribute(attribute, index).isValid() && !isLineBreak(storage.string().at(index));
}

bool EditorFolding::collapse(LayoutManager &layoutManager, QRectF &lineFragmentRect, QRectF &lineFragmentUsedRect,
                             qreal &baselineOffset, TextRange glyphRange)
{
    const TextStorage *storage = layoutManager.textStorage();
    if (!storage || storage->length() == 0 || glyphRange.length <= 0)
        return false;
    // The first glyph decides for the whole line. An index at the very end is pulled back to the
    // last character: in a text of 10, index 10 becomes 9.
    const qsizetype character = std::min(layoutManager.characterIndexForGlyph(glyphRange.location), storage->length() - 1);
    if (!storage->attribute(attribute, character).isValid())
        return false;
    collapseLine(lineFragmentRect, lineFragmentUsedRect, baselineOffset);
    return true;
}

void EditorFolding::collapseLine(QRectF &lineFragmentRect, QRectF &lineFragmentUsedRect, qreal &baselineOffset)
{
    // The fragment keeps its position and width and loses only its height, so a folded line takes
    // up no vertical space.
    lineFragmentRect.setHeight(0);
    lineFragmentUsedRect.setSize(QSizeF(0, 0));
    baselineOffset = 0;
}

// Moves a caret that lands in a folded body out of it in the direction of travel. With a body {20,
// 30}, going from 19 to 20 lands on 50, and going from 50 to 49 lands on 19. Ranges that select
// text pass unchanged and may span a body.
QList<TextRange> EditorFolding::adjust(const QList<TextRange> &ranges)
{
    if (m_painted.isEmpty()) {
        // The caret is remembered even without folds, so the first move after folding already
        // knows its direction.
        if (!ranges.isEmpty())
            m_lastCaret = ranges.first().location;
        return ranges;
    }
    // The bodies as the storage holds them now: its attribute moves with edits, while `painted`
    // waits for the next reapply and would send a caret typed just before a body to its end.
    const TextStorage *storage = m_textView ? m_textView->textStorage() : nullptr;
    const auto bodyAt = [&](qsizetype location) -> std::optional<TextRange> {
        if (!storage) {
            for (const TextRange &body : std::as_const(m_painted)) {
                if (body.contains(location))
                    return body;
            }
            return std::nullopt;
        }
        if (location < 0 || location >= storage->length())
            return std::nullopt;
        TextRange run;
        // Bodies that touch form one run of the attribute, so the caret passes them in one step.
        if (!storage->attribute(attribute, location, &run, {0, storage->length()}).isValid())
            return std::nullopt;
        return run;
    };
    QList<TextRange> result;
    result.reserve(ranges.size());
    for (const TextRange &range : ranges) {
        TextRange adjusted = range;
        if (range.isEmpty()) {
            if (const std::optional<TextRange> body = bodyAt(range.location)) {
                // m_lastCaret still holds the caret from the previous call here; it is updated
                // only after all ranges are done.
                const bool backwards = range.location < m_lastCaret;
                adjusted = {backwards ? std::max<qsizetype>(0, body->location - 1) : body->end(), 0};
            }
        }
        result.append(adjusted);
    }
    if (!result.isEmpty())
        m_lastCaret = result.first().location;
    return result;
}

void EditorFolding::unfoldIfEdited(TextRange range)
{
    if (m_painted.isEmpty())
        return;
    QList<Identity> touched;
    for (const MarkdownSection &section : foldedSections()) {
        const TextRange body = section.body;
        // An insertion point counts only strictly inside, a range as soon as it overlaps. For a
        // body {20, 30}, typing at 20 or 50 leaves it folded and typing at 35 opens it; the range
        // {15, 5} stops short of it, {15, 6} reaches in.
        const bool hit = range.isEmpty() ? body.location < range.location && body.end() > range.location
                                         : body.end() > range.location && body.location < range.end();
        if (hit)
            touched.append({section.index, section.title});
    }
    if (touched.isEmpty())
        return;
    // foldedSections() has just refreshed the index and title of each entry in m_folded, so the
    // touched identities compare equal to them.
    m_folded.removeIf([&](const Identity &identity) { return touched.contains(identity); });
    reapply();
}

void EditorFolding::drawMarkers(QPainter &painter, const QRectF &rect)
{
    // Cleared before the early returns, so no pill stays clickable once nothing is folded.
    m_markers.clear();
    if (!m_textView || m_painted.isEmpty())
        return;
    LayoutManager *manager = m_textView->layoutManager();
    TextContainer *container = m_textView->textContainer();
    if (!manager || !container)
        return;
    const std::optional<Font> viewFont = m_textView->typingAttributes().value(TextAttribute::font).font();
    // The ellipsis is set at 0.7 of the text size but not below 9: 16 points give 11.2, while 12
    // points would give 8.4 and are raised to 9.
    const qreal size = viewFont ? std::max(0.7 * viewFont->pointSize(), 9.0) : 9.1;
    const Font font = SystemFonts::font(size, QFont::DemiBold);
    const QColor quiet = manager->resolvedColor(SystemColors::secondaryLabel());
    const QSizeF textSize(font.width(ellipsis), font.defaultLineHeight());
    const QPointF origin = m_textView->textContainerOrigin();

    // Pills can only be seen and clicked in the visible part: measuring a heading elsewhere would
    // lay out text far away at every redraw.
    const QRectF visible = m_textView->visibleDocumentRect().united(rect).translated(-origin);
    const TextRange shown = manager->characterRangeForGlyphRange(manager->glyphRangeForBoundingRect(visible, container));
    for (const MarkdownSection &section : foldedSections()) {
        // Headings are compared in characters before any rectangle is measured, since measuring is
        // what would force the layout.
        if (section.heading.location > shown.end() || section.heading.end() < shown.location)
            continue;
        const QRectF heading = manager->boundingRectForGlyphRange(manager->glyphRangeForCharacterRange(section.heading), container)
                                   .translated(origin);
        const qreal height = textSize.height() + 2;
        // The pill sits 8 to the right of the heading and is centred on its height. The extra 12
        // in width and 2 in height are the margins of 6 and 1 that the text is offset by when
        // drawn below.
        const QRectF pill(heading.right() + 8, heading.center().y() - height / 2, textSize.width() + 12, height);
        // Recorded before the test against the redrawn area, because a partial redraw must not
        // make the other visible pills unclickable.
        m_markers.append({pill, section.index});
        if (!pill.intersects(rect))
            continue;
        // Saving and restoring keeps the pen, brush, font and render hint from leaking into the
        // caller's painting.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = quiet;
        fill.setAlphaF(0.14f);
        painter.setBrush(fill);
        painter.drawRoundedRect(pill, height / 2, height / 2);
        painter.setFont(font.qfont());
        painter.setPen(quiet);
        painter.drawText(QRectF(QPointF(pill.x() + 6, pill.y() + 1), textSize), Qt::AlignLeft | Qt::AlignTop, ellipsis);
        painter.restore();
    }
}

bool EditorFolding::markerHit(QPointF point)
{
    for (const Marker &marker : std::as_const(m_markers)) {
        // Clicks up to 2 outside the pill still count. The point must be in the same coordinates
        // as the pills, which include the text container's origin.
        if (!marker.rect.adjusted(-2, -2, 2, 2).contains(point))
            continue;
        // The marker knows only the index of its section. If that fold has gone since the last
        // drawing, the click is reported as not handled.
        const auto at = std::find_if(m_folded.begin(), m_folded.end(), [&](const Identity &i) { return i.index == marker.index; });
        if (at == m_folded.end())
            return false;
        m_folded.erase(at);
        reapply();
        return true;
    }
    return false;
}
