/*
 * Replaces each chosen object of a note with a single character and converts positions, ranges and
 * edits between the source and that shorter display. The constructor scans the source once and
 * stores the objects from left to right without overlap, in both texts alike; the binary searches
 * behind every conversion depend on that order. Range conversions build on the two position maps,
 * and edits build on the ranges. A change typed into the display goes through edit to become a
 * source edit, and applyingProseEdit then carries the projection forward without another scan.
 */
#include "Shared/MarkdownRichContent/MarkdownRichProjection.h"

#include <algorithm>

namespace {

// An empty range at the very end is inside, so text can be appended.
bool inside(TextRange range, qsizetype textLength)
{
    return range.location >= 0 && range.length >= 0 && range.location <= textLength - range.length;
}

} // namespace

const MarkdownRichProjection::Kinds &MarkdownRichProjection::defaultKinds()
{
    // Kinds missing here, such as callouts and task items, stay in the display as their plain
    // source.
    static const Kinds kinds{Kind::table, Kind::equation, Kind::mermaidDiagram, Kind::image};
    return kinds;
}

MarkdownRichProjection::MarkdownRichProjection(const QString &source, const Kinds &kinds) : m_source(source), m_kinds(kinds)
{
    const qsizetype length = source.size();
    qsizetype cursor = 0;
    m_display.reserve(length);
    if (!kinds.empty()) {
        // The scan sorts ties by the kinds' raw values, so of two objects at one place the one
        // whose name sorts first wins; anything starting inside a taken object is dropped.
        for (const MarkdownRichContent::Occurrence &found : MarkdownRichContent::scan(source)) {
            const TextRange range = found.range;
            // A found object that is passed over leaves the cursor alone, so a chosen object
            // inside one of an unchosen kind can still be taken.
            if (!kinds.contains(found.kind) || range.length < 1 || range.location < cursor || range.end() > length)
                continue;
            m_display += QStringView(source).sliced(cursor, range.location - cursor);
            // The size before the append is the place the object character is about to fill. An
            // image of 7 units at 2 in a note of 11 has the source range [2, 9) and the display
            // range [2, 3), and the display is 5 units long.
            const TextRange displayRange{m_display.size(), 1};
            m_display += objectCharacter;
            m_objects.append({found.kind, range, displayRange, range.of(source)});
            cursor = range.end();
        }
    }
    // Without any objects the cursor is still 0 and the display equals the source.
    m_display += QStringView(source).sliced(cursor);
}

QList<MarkdownRichProjection::Object>::const_iterator MarkdownRichProjection::firstDisplayEndingAfter(qsizetype location) const
{
    return std::partition_point(m_objects.cbegin(), m_objects.cend(),
                                [location](const Object &object) { return object.displayRange.end() <= location; });
}

QList<MarkdownRichProjection::Object>::const_iterator MarkdownRichProjection::firstSourceEndingAtOrAfter(qsizetype location) const
{
    return std::partition_point(m_objects.cbegin(), m_objects.cend(),
                                [location](const Object &object) { return object.sourceRange.end() < location; });
}

// Both maps look only at the nearest object: every object before it has shifted the offset by
// its source length less one, which is exactly the gap between its source end and display end.

std::optional<qsizetype> MarkdownRichProjection::sourceLocation(qsizetype displayLocation) const
{
    if (displayLocation < 0 || displayLocation > m_display.size())
        return std::nullopt;
    // Objects whose character ends before the position lie wholly before it.
    const auto next = firstDisplayEndingAfter(displayLocation - 1);
    if (next != m_objects.cend()) {
        if (next->displayRange.location == displayLocation)
            return next->sourceRange.location;
        // Between two objects side by side the earlier one answers; its source end is also the
        // start of the later one, so both would give the same position.
        if (next->displayRange.end() == displayLocation)
            return next->sourceRange.end();
    }
    if (next == m_objects.cbegin())
        return displayLocation;
    // With the image at source [2, 9) and display [2, 3), the gap is 9 - 3 = 6, so display
    // position 4 maps to source 10.
    const Object &previous = *std::prev(next);
    return displayLocation + (previous.sourceRange.end() - previous.displayRange.end());
}

std::optional<qsizetype> MarkdownRichProjection::displayLocation(qsizetype sourceLocation, Affinity affinity) const
{
    if (sourceLocation < 0 || sourceLocation > m_source.size())
        return std::nullopt;
    const auto next = firstSourceEndingAtOrAfter(sourceLocation);
    if (next != m_objects.cend() && sourceLocation >= next->sourceRange.location) {
        if (sourceLocation == next->sourceRange.location)
            return next->displayRange.location;
        if (sourceLocation == next->sourceRange.end())
            return next->displayRange.end();
        // Only here does the affinity matter: source position 5 inside the image at [2, 9) maps to
        // 2 with before and to 3 with after.
        return affinity == Affinity::before ? next->displayRange.location : next->displayRange.end();
    }
    if (next == m_objects.cbegin())
        return sourceLocation;
    const Object &previous = *std::prev(next);
    return sourceLocation - (previous.sourceRange.end() - previous.displayRange.end());
}

std::optional<TextRange> MarkdownRichProjection::displayRange(TextRange sourceRange) const
{
    if (!inside(sourceRange, m_source.size()))
        return std::nullopt;
    const auto start = displayLocation(sourceRange.location, Affinity::before);
    // Opposite affinities at the two ends make a cut into an object widen: source [4, 6) inside
    // that image becomes display [2, 3). An empty range uses the same side twice and so stays
    // empty.
    const auto end = displayLocation(sourceRange.end(), sourceRange.length > 0 ? Affinity::after : Affinity::before);
    if (!start || !end)
        return std::nullopt;
    return TextRange(*start, std::max<qsizetype>(*end - *start, 0));
}

std::optional<TextRange> MarkdownRichProjection::sourceRange(TextRange displayRange) const
{
    if (!inside(displayRange, m_display.size()))
        return std::nullopt;
    // No affinity is needed in this direction, because a display position cannot fall inside an
    // object one unit long. Display [1, 3) takes in the image and gives source [1, 9).
    const auto start = sourceLocation(displayRange.location);
    const auto end = sourceLocation(displayRange.end());
    if (!start || !end)
        return std::nullopt;
    return TextRange::fromBounds(*start, *end);
}

std::optional<MarkdownRichProjection::SourceEdit> MarkdownRichProjection::editText(TextRange displayRange, const QString &replacement) const
{
    // An object character in the replacement would look like a rich object in the display with no
    // source behind it.
    if (!inside(displayRange, m_display.size()) || replacement.contains(objectCharacter))
        return std::nullopt;
    // An empty range beside an object character is fine; one that takes in any of it is not.
    const auto next = firstDisplayEndingAfter(displayRange.location);
    if (next != m_objects.cend() && next->displayRange.location < displayRange.end())
        return std::nullopt;
    const auto start = sourceLocation(displayRange.location);
    const auto end = sourceLocation(displayRange.end());
    if (!start || !end)
        return std::nullopt;
    return SourceEdit(TextRange::fromBounds(*start, *end), replacement);
}

std::optional<MarkdownRichProjection::SourceEdit> MarkdownRichProjection::editObject(qsizetype displayLocation, const QString &replacementSource) const
{
    // The search may return an object further right, so its start must match exactly; the position
    // just after an object does not select it. The replacement is not examined here, and
    // replacingObject does that by building anew.
    const auto found = firstDisplayEndingAfter(displayLocation);
    if (found == m_objects.cend() || found->displayRange.location != displayLocation)
        return std::nullopt;
    return SourceEdit(found->sourceRange, replacementSource);
}

std::optional<MarkdownRichProjection> MarkdownRichProjection::replacingObject(qsizetype displayLocation, const QString &source) const
{
    const auto edit = editObject(displayLocation, source);
    if (!edit)
        return std::nullopt;
    QString changed = m_source;
    changed.replace(edit->range.location, edit->range.length, source);
    // The new source is scanned in full, since it may parse as something else or change how the
    // text around it parses.
    MarkdownRichProjection replaced(changed, m_kinds);
    if (replaced.m_display != m_display)
        return std::nullopt;
    const auto old = firstDisplayEndingAfter(displayLocation);
    const auto now = replaced.firstDisplayEndingAfter(displayLocation);
    // An equal display is not proof enough: a literal object character in the source looks the
    // same without being an object, and an image turned into a table also shows one character.
    if (now == replaced.m_objects.cend() || now->displayRange.location != displayLocation || now->kind != old->kind)
        return std::nullopt;
    return replaced;
}

std::optional<MarkdownRichProjection::SourceEdit> MarkdownRichProjection::edit(const QString &changedDisplay) const
{
    // Nothing is returned both for an unchanged display and for a change that editText refuses, so
    // a caller that must tell them apart compares with display() first.
    if (changedDisplay == m_display)
        return std::nullopt;
    const qsizetype oldLength = m_display.size();
    const qsizetype newLength = changedDisplay.size();
    const qsizetype shorter = std::min(oldLength, newLength);
    const QChar *was = m_display.constData();
    const QChar *now = changedDisplay.constData();
    qsizetype prefix = 0;
    while (prefix < shorter && was[prefix] == now[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The suffix may use only what the prefix left over. From "aa" to "aaa" the prefix is 2 and
    // the suffix 0, an insertion at 2; unbounded, the suffix would count the same letters again
    // and the replaced length would be negative.
    while (suffix < shorter - prefix && was[oldLength - 1 - suffix] == now[newLength - 1 - suffix])
        ++suffix;
    return editText({prefix, oldLength - prefix - suffix}, changedDisplay.sliced(prefix, newLength - prefix - suffix));
}

std::optional<MarkdownRichProjection> MarkdownRichProjection::applyingProseEdit(const SourceEdit &edit, const QString &changedDisplay) const
{
    const TextRange range = edit.range;
    if (!inside(range, m_source.size()))
        return std::nullopt;
    // Adding 1 finds the first object that ends after the edit's start, so an edit that begins
    // right at an object's end does not touch it.
    const auto touched = firstSourceEndingAtOrAfter(range.location + 1);
    if (touched != m_objects.cend() && touched->sourceRange.location < range.end())
        return std::nullopt;
    const auto display = displayRange(range);
    if (!display)
        return std::nullopt;
    // Mapping back must give the very same edit: an insertion strictly inside an object's source
    // comes back at the object's edge and is refused here.
    if (editText(*display, edit.replacement) != std::optional(edit))
        return std::nullopt;
    // The size is compared first because the slices below need it to stay in bounds. Together the
    // tests demand the old display with this one replacement and no other difference.
    const qsizetype displayLength = m_display.size() - display->length + edit.replacement.size();
    if (changedDisplay.size() != displayLength ||
        QStringView(changedDisplay).first(display->location) != QStringView(m_display).first(display->location) ||
        QStringView(changedDisplay).sliced(display->location, edit.replacement.size()) != edit.replacement ||
        QStringView(changedDisplay).sliced(display->location + edit.replacement.size()) != QStringView(m_display).sliced(display->end()))
        return std::nullopt;

    MarkdownRichProjection result;
    result.m_kinds = m_kinds;
    result.m_source = m_source;
    result.m_source.replace(range.location, range.length, edit.replacement);
    result.m_display = changedDisplay;
    result.m_objects = m_objects;
    // No object lies in the edited range, so it is equally long in both texts and the two shifts
    // agree. Replacing 1 unit before the image with 4 moves it by 3, to source [5, 12) and display
    // [5, 6).
    const qsizetype sourceShift = edit.replacement.size() - range.length;
    const qsizetype displayShift = edit.replacement.size() - display->length;
    for (Object &object : result.m_objects) {
        // An object starting right at the edit's end counts as later, so text inserted at its
        // front edge pushes it along. Objects before the edit stay put, which keeps the list in
        // order for the binary searches.
        if (object.sourceRange.location >= range.end()) {
            object.sourceRange = object.sourceRange.shifted(sourceShift);
            object.displayRange = object.displayRange.shifted(displayShift);
        }
    }
    return result;
}
