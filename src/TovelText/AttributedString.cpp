/*
 * Holds a text together with its attributes as a list of runs, each run reaching from its start to
 * the start of the next or to the end of the text. The runs are sorted, the first starts at 0,
 * neighbours differ in their attributes and an empty text has no runs. An edit cuts runs at the
 * edges of its range with splitAt, changes what lies between, restores the rule about neighbours
 * with mergeAround and then reports through edited. Lookups and enumerations rely on that rule. A
 * string without characters keeps length and runs but no text, so edits skip its string and
 * attachment count.
 */
#include "TovelText/AttributedString.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

qsizetype attachmentsIn(QStringView text)
{
    return text.count(QChar(attachmentCharacter));
}

} // namespace

// Lengths and positions count QChar units, as QString does, so a character outside the basic plane
// takes two.
AttributedString::AttributedString(const QString &string, const TextAttributes &attributes)
    : m_string(string), m_length(string.size()), m_attachments(attachmentsIn(string))
{
    if (!string.isEmpty())
        m_runs.append({0, attributes});
}

// A negative length counts as 0, and then there is no run, as in any empty text.
AttributedString AttributedString::withoutCharacters(qsizetype length)
{
    AttributedString mirror;
    mirror.m_withoutCharacters = true;
    mirror.m_length = std::max<qsizetype>(length, 0);
    if (mirror.m_length > 0)
        mirror.m_runs.append({0, {}});
    return mirror;
}

AttributedString::AttributedString(const AttributedString &other)
    : m_string(other.m_string), m_length(other.m_length), m_withoutCharacters(other.m_withoutCharacters),
      m_attachments(other.m_attachments), m_runs(other.m_runs)
{
}

// Assignment replaces the content without calling willReplaceCharacters or edited;
// setAttributedString is the way that reports the change.
AttributedString &AttributedString::operator=(const AttributedString &other)
{
    if (this != &other) {
        m_string = other.m_string;
        m_length = other.m_length;
        m_withoutCharacters = other.m_withoutCharacters;
        m_attachments = other.m_attachments;
        m_runs = other.m_runs;
    }
    return *this;
}

// Each field of the source is reset, not just the string and the runs: a length left behind
// without runs would make later lookups search an empty list.
AttributedString::AttributedString(AttributedString &&other)
    : m_string(std::exchange(other.m_string, QString())), m_length(std::exchange(other.m_length, 0)),
      m_withoutCharacters(std::exchange(other.m_withoutCharacters, false)), m_attachments(std::exchange(other.m_attachments, 0)),
      m_runs(std::exchange(other.m_runs, RunList()))
{
}

AttributedString &AttributedString::operator=(AttributedString &&other)
{
    if (this != &other) {
        m_string = std::exchange(other.m_string, QString());
        m_length = std::exchange(other.m_length, 0);
        m_withoutCharacters = std::exchange(other.m_withoutCharacters, false);
        m_attachments = std::exchange(other.m_attachments, 0);
        m_runs = std::exchange(other.m_runs, RunList());
    }
    return *this;
}

// Makes a run begin at position and returns its index, or the number of runs when position is at
// or past the end. With one run over 0 to 10, splitAt(4) adds a run at 4 with the same attributes
// and returns 1. The two equal neighbours break the rule about runs until the caller merges them.
qsizetype AttributedString::splitAt(qsizetype position)
{
    if (position >= length())
        return m_runs.size();
    const qsizetype run = runIndex(position);
    if (m_runs.start(run) == position)
        return run;
    m_runs.insert(run + 1, Run{position, std::as_const(m_runs).attributes(run)});
    return run + 1;
}

// Joins equal neighbours among the runs firstRun to lastRun, both included. Indexes outside the
// list are clamped, so callers may pass first - 1 and the index after their last run without
// checking.
void AttributedString::mergeAround(qsizetype firstRun, qsizetype lastRun)
{
    lastRun = std::min(lastRun, m_runs.size() - 1);
    const qsizetype from = std::max<qsizetype>(firstRun, 0);
    if (lastRun <= from)
        return;
    // One compacting pass: removing merged runs one at a time would move the tail of the list once
    // per run, which a change over a whole text of many runs cannot afford.
    const RunList &runs = m_runs;
    // The run at kept is the last one that stays. For attributes A A B B it stays 0 at the second
    // A, becomes 1 when the first B moves there, and the last two slots are removed. A joined run
    // needs no new end, since its end is the start of the run after it.
    qsizetype kept = from;
    for (qsizetype i = from + 1; i <= lastRun; ++i) {
        if (runs.attributes(i) == runs.attributes(kept))
            continue;
        if (++kept != i)
            m_runs.set(kept, m_runs.take(i));
    }
    m_runs.remove(kept + 1, lastRun - kept);
}

// Swaps the runs of range for the inserted ones, whose starts count from 0. It does not touch
// m_length, and splitAt compares with the length, so callers must update the length after this
// call and not before.
void AttributedString::replaceRuns(TextRange range, qsizetype newLength, const RunList &inserted)
{
    // The start is split first: a split at the end inserts behind it and leaves first valid, while
    // the other order could make last one too small.
    const qsizetype first = splitAt(range.location);
    const qsizetype last = splitAt(range.end());
    m_runs.remove(first, last - first);
    qsizetype at = first;
    for (qsizetype i = 0; i < inserted.size(); ++i)
        m_runs.insert(at++, Run{inserted.start(i) + range.location, inserted.attributes(i)});
    // Runs behind the range move by the difference in length: replacing 2 characters at 4 by 5
    // takes the run at 6 to 9.
    m_runs.shiftFrom(at, newLength - range.length);
    // The range covers both seams, the run before the inserted ones and the run after them.
    mergeAround(first - 1, at);
}

// Plain text takes the attributes of the first character it replaces. A pure insertion takes those
// of the character before it, or at the very start those of the character after it; in an empty
// text it gets none.
void AttributedString::replaceCharacters(TextRange range, const QString &string)
{
    const TextRange r = range.clamped(length());
    willReplaceCharacters(r);
    TextAttributes inherited;
    if (!r.isEmpty())
        inherited = attributes(r.location);
    else if (r.location > 0)
        inherited = attributes(r.location - 1);
    else if (length() > 0)
        inherited = attributes(0);
    RunList inserted;
    if (!string.isEmpty())
        inserted.append(Run{0, inherited});
    replaceRuns(r, string.size(), inserted);
    m_length += string.size() - r.length;
    if (!m_withoutCharacters) {
        // The removed attachments are counted before the text is replaced, while r still points at
        // the old characters.
        m_attachments += attachmentsIn(string) - attachmentsIn(QStringView(m_string).mid(r.location, r.length));
        m_string.replace(r.location, r.length, string);
    }
    // The reported range is that of the new text, together with the change in length; the old
    // range was announced by willReplaceCharacters.
    edited(editedCharacters, {r.location, string.size()}, string.size() - r.length);
}

void AttributedString::replaceCharacters(TextRange range, const QString &string, const TextAttributes &attributes)
{
    replaceCharacters(range, AttributedString(string, attributes));
}

void AttributedString::replaceCharacters(TextRange range, const AttributedString &string)
{
    const TextRange r = range.clamped(length());
    willReplaceCharacters(r);
    replaceRuns(r, string.length(), string.m_runs);
    m_length += string.length() - r.length;
    if (!m_withoutCharacters) {
        m_attachments += string.m_attachments - attachmentsIn(QStringView(m_string).mid(r.location, r.length));
        // A string without characters brings blanks of its length.
        m_string.replace(r.location, r.length, string.m_withoutCharacters ? QString(string.length(), QLatin1Char(' ')) : string.m_string);
    }
    // Attributes are reported as edited too, because the new text brings its own instead of
    // inheriting them.
    edited(editedCharacters | editedAttributes, {r.location, string.length()}, string.length() - r.length);
}

void AttributedString::setAttributedString(const AttributedString &string)
{
    replaceCharacters({0, length()}, string);
}

// An index outside the text gives no attributes and an empty range at the nearest valid position.
TextAttributes AttributedString::attributes(qsizetype index, TextRange *effectiveRange) const
{
    if (index < 0 || index >= length()) {
        if (effectiveRange)
            *effectiveRange = {std::clamp<qsizetype>(index, 0, length()), 0};
        return {};
    }
    const qsizetype run = runIndex(index);
    if (effectiveRange)
        *effectiveRange = TextRange::fromBounds(m_runs.start(run), runEnd(run));
    return m_runs.attributes(run);
}

TextAttributes AttributedString::attributes(qsizetype index, TextRange *longestEffectiveRange, TextRange inRange) const
{
    const TextRange limit = inRange.clamped(length());
    if (index < 0 || index >= length()) {
        if (longestEffectiveRange)
            *longestEffectiveRange = {std::clamp<qsizetype>(index, 0, length()), 0};
        return {};
    }
    const qsizetype run = runIndex(index);
    // Runs are merged, so a run's neighbours always differ: the run itself is the longest range.
    if (longestEffectiveRange) {
        // The run is cut to the requested range; when the two do not meet, the result is an empty
        // range at index.
        const TextRange whole = TextRange::fromBounds(m_runs.start(run), runEnd(run));
        *longestEffectiveRange = whole.intersection(limit).value_or(TextRange{index, 0});
    }
    return m_runs.attributes(run);
}

// The range given back is that of the run, so it can end where another key changes although this
// key's value goes on. The overload with inRange looks past such borders.
AttributeValue AttributedString::attribute(const QString &key, qsizetype index, TextRange *effectiveRange) const
{
    if (index < 0 || index >= length()) {
        if (effectiveRange)
            *effectiveRange = {std::clamp<qsizetype>(index, 0, length()), 0};
        return {};
    }
    const qsizetype run = runIndex(index);
    if (effectiveRange)
        *effectiveRange = TextRange::fromBounds(m_runs.start(run), runEnd(run));
    return m_runs.attributes(run).value(key);
}

// Widens the range over neighbouring runs as long as they hold the same value for key. With bold
// and red on 0 to 3 and bold alone on 3 to 6, asking for bold at 4 gives 0 to 6, where the
// overload above gives 3 to 6.
AttributeValue AttributedString::attribute(const QString &key, qsizetype index, TextRange *longestEffectiveRange,
                                           TextRange inRange) const
{
    const TextRange limit = inRange.clamped(length());
    if (index < 0 || index >= length()) {
        if (longestEffectiveRange)
            *longestEffectiveRange = {std::clamp<qsizetype>(index, 0, length()), 0};
        return {};
    }
    const qsizetype run = runIndex(index);
    const AttributeValue value = m_runs.attributes(run).value(key);
    if (longestEffectiveRange) {
        qsizetype first = run;
        // Stopping at the limit keeps the walk from crossing a long text whose runs all share the
        // value; the overshoot within the last run is cut off below.
        while (first > 0 && m_runs.start(first) > limit.location && m_runs.attributes(first - 1).value(key) == value)
            --first;
        qsizetype last = run;
        while (last + 1 < m_runs.size() && runEnd(last) < limit.end() && m_runs.attributes(last + 1).value(key) == value)
            ++last;
        const TextRange whole = TextRange::fromBounds(m_runs.start(first), runEnd(last));
        *longestEffectiveRange = whole.intersection(limit).value_or(TextRange{index, 0});
    }
    return value;
}

// Calls body once for each longest stretch with one value of key, from front to back and cut to
// range. Stretches without the key are visited too. The run index is kept across calls, so body
// must not split or merge the runs of this string.
void AttributedString::enumerateAttribute(const QString &key, TextRange range, const AttributeVisitor &body) const
{
    const TextRange r = range.clamped(length());
    if (r.isEmpty())
        return;
    qsizetype run = runIndex(r.location);
    qsizetype start = r.location;
    AttributeValue value = m_runs.attributes(run).value(key);
    for (;;) {
        const qsizetype next = run + 1;
        const bool atEnd = next >= m_runs.size() || m_runs.start(next) >= r.end();
        AttributeValue nextValue;
        if (!atEnd) {
            // An equal value extends the current stretch without a call; start stays where the
            // stretch began.
            nextValue = m_runs.attributes(next).value(key);
            if (nextValue == value) {
                run = next;
                continue;
            }
        }
        const qsizetype stopAt = atEnd ? r.end() : m_runs.start(next);
        bool stop = false;
        body(value, TextRange::fromBounds(start, stopAt), stop);
        if (stop || atEnd)
            return;
        run = next;
        start = stopAt;
        value = nextValue;
    }
}

// Visits the same stretches as enumerateAttribute, last one first. Here stopAt is the fixed end
// and the start is found by walking back.
void AttributedString::enumerateAttributeReverse(const QString &key, TextRange range, const AttributeVisitor &body) const
{
    const TextRange r = range.clamped(length());
    if (r.isEmpty())
        return;
    // The end of a range is exclusive, so the last run is looked up from the character before it.
    qsizetype run = runIndex(r.end() - 1);
    qsizetype stopAt = r.end();
    AttributeValue value = m_runs.attributes(run).value(key);
    for (;;) {
        const bool atStart = m_runs.start(run) <= r.location;
        AttributeValue previousValue;
        if (!atStart) {
            previousValue = m_runs.attributes(run - 1).value(key);
            if (previousValue == value) {
                --run;
                continue;
            }
        }
        const qsizetype start = atStart ? r.location : m_runs.start(run);
        bool stop = false;
        body(value, TextRange::fromBounds(start, stopAt), stop);
        if (stop || atStart)
            return;
        --run;
        stopAt = start;
        value = previousValue;
    }
}

// One call per run is enough, since neighbouring runs differ; the first and last pieces are cut to
// the range.
void AttributedString::enumerateAttributes(TextRange range, const AttributesVisitor &body) const
{
    const TextRange r = range.clamped(length());
    if (r.isEmpty())
        return;
    for (qsizetype run = runIndex(r.location); run < m_runs.size() && m_runs.start(run) < r.end(); ++run) {
        const TextRange piece = TextRange::fromBounds(std::max(m_runs.start(run), r.location), std::min(runEnd(run), r.end()));
        bool stop = false;
        body(m_runs.attributes(run), piece, stop);
        if (stop)
            return;
    }
}

AttributedString AttributedString::attributedSubstring(TextRange range) const
{
    const TextRange r = range.clamped(length());
    AttributedString result;
    result.m_withoutCharacters = m_withoutCharacters;
    result.m_length = r.length;
    if (!m_withoutCharacters) {
        result.m_string = m_string.mid(r.location, r.length);
        result.m_attachments = attachmentsIn(result.m_string);
    }
    enumerateAttributes(r, [&](const TextAttributes &attributes, TextRange piece, bool &) {
        // Starts are made relative to the cut: a piece at 7 in a substring from 5 starts at 2. The
        // pieces come from different neighbouring runs, so nothing needs merging.
        result.m_runs.append({piece.location - r.location, attributes});
    });
    return result;
}

// Shared path of the attribute setters: whole runs inside range are handed to change, one by one.
// The edit is reported even if change left the attributes as they were; an empty range reports
// nothing.
template<class Change> void AttributedString::changeAttributes(TextRange range, Change change)
{
    const TextRange r = range.clamped(length());
    if (r.isEmpty())
        return;
    const qsizetype first = splitAt(r.location);
    const qsizetype last = splitAt(r.end());
    for (qsizetype i = first; i < last; ++i)
        change(m_runs.attributes(i));
    // Index last is the run after the range, so both outer borders are compared as well as the
    // runs between.
    mergeAround(first - 1, last);
    edited(editedAttributes, r, 0);
}

void AttributedString::setAttributes(const TextAttributes &attributes, TextRange range)
{
    changeAttributes(range, [&](TextAttributes &current) { current = attributes; });
}

void AttributedString::addAttribute(const QString &key, const AttributeValue &value, TextRange range)
{
    // An invalid value means the key is to be absent, so it is never stored.
    if (!value.isValid()) {
        removeAttribute(key, range);
        return;
    }
    changeAttributes(range, [&](TextAttributes &current) { current.insert(key, value); });
}

void AttributedString::addAttributes(const TextAttributes &attributes, TextRange range)
{
    changeAttributes(range, [&](TextAttributes &current) {
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
            if (it.value().isValid())
                current.insert(it.key(), it.value());
            else
                current.remove(it.key());
        }
    });
}

void AttributedString::removeAttribute(const QString &key, TextRange range)
{
    changeAttributes(range, [&](TextAttributes &current) { current.remove(key); });
}

void AttributedString::addAttributeSpans(const QString &key, const QList<Span> &spans)
{
    addAttributeSpans(QList<KeySpans>{{key, spans}});
}

// Sets several keys in one sweep and, inside the cleared ranges, removes those keys where no span
// of theirs applies. The cleared ranges and each key's spans must be sorted and must not overlap,
// because the sweep's cursors only move forward. Returns the bounds of what really changed, which
// may include untouched stretches between changes, or an empty range.
TextRange AttributedString::addAttributeSpans(const QList<KeySpans> &keys, const QList<TextRange> &cleared)
{
    const qsizetype total = length();
    qsizetype from = total;
    qsizetype to = 0;
    // Cleared ranges take away the listed keys and no others, so without keys they have no effect.
    if (!keys.isEmpty()) {
        for (const TextRange &range : cleared) {
            const TextRange r = range.clamped(total);
            if (!r.isEmpty()) {
                from = std::min(from, r.location);
                to = std::max(to, r.end());
            }
        }
    }
    for (const KeySpans &keySpans : keys) {
        for (const Span &span : keySpans.spans) {
            const TextRange r = span.range.clamped(total);
            if (!r.isEmpty()) {
                from = std::min(from, r.location);
                to = std::max(to, r.end());
            }
        }
    }
    if (from >= to)
        return {std::min(from, total), 0};

    // Only the runs the spans reach are rebuilt; the rest of a long text keeps its runs.
    const qsizetype firstRun = runIndex(from);
    const qsizetype lastRun = runIndex(to - 1);
    // The window consists of whole runs and may reach beyond from and to; what lies outside the
    // spans is put back unchanged.
    const qsizetype windowEnd = runEnd(lastRun);
    QList<Run> rebuilt;
    rebuilt.reserve(lastRun - firstRun + 1);
    std::vector<qsizetype> next(keys.size(), 0);
    qsizetype nextCleared = 0;
    qsizetype changedFrom = windowEnd;
    qsizetype changedTo = 0;
    qsizetype run = firstRun;
    const RunList &runs = m_runs;
    qsizetype position = runs.start(firstRun);
    // Each step handles the longest piece over which the run, the cleared state and the span of
    // each key stay the same. For a run over 0 to 10 and one span over 2 to 5 the pieces are 0 to
    // 2, 2 to 5 and 5 to 10, so one run becomes three if the value is new.
    while (position < windowEnd) {
        while (runEnd(run) <= position)
            ++run;
        qsizetype end = runEnd(run);
        while (nextCleared < cleared.size() && std::min(cleared.at(nextCleared).end(), total) <= position)
            ++nextCleared;
        bool inCleared = false;
        if (nextCleared < cleared.size()) {
            const TextRange &range = cleared.at(nextCleared);
            inCleared = range.location <= position;
            end = std::min(end, inCleared ? range.end() : range.location);
        }
        bool covered = inCleared;
        for (qsizetype k = 0; k < keys.size(); ++k) {
            const QList<Span> &spans = keys.at(k).spans;
            qsizetype &span = next[k];
            while (span < spans.size() && std::min(spans.at(span).range.end(), total) <= position)
                ++span;
            if (span == spans.size())
                continue;
            const TextRange &range = spans.at(span).range;
            if (range.location > position) {
                // A span that starts later ends the piece at its start, so no piece is partly
                // covered.
                end = std::min(end, range.location);
            } else {
                covered = true;
                end = std::min(end, std::min(range.end(), total));
            }
        }
        if (!covered) {
            // Between spans the runs stay as they are. The first piece may continue a changed
            // one; the whole runs after it differ from their neighbours already and are moved over.
            if (rebuilt.isEmpty() || !(rebuilt.constLast().attributes == runs.attributes(run)))
                rebuilt.append({position, runs.attributes(run)});
            position = end;
            // The piece stopped inside the run, so a span or cleared range begins here and the
            // run's attributes are still needed.
            if (end < runEnd(run))
                continue;
            // The nearest start of a coming span or cleared range. Runs that end by then can be
            // moved as they are.
            qsizetype gapEnd = windowEnd;
            if (nextCleared < cleared.size())
                gapEnd = std::min(gapEnd, cleared.at(nextCleared).location);
            for (qsizetype k = 0; k < keys.size(); ++k) {
                if (next[k] < keys.at(k).spans.size())
                    gapEnd = std::min(gapEnd, keys.at(k).spans.at(next[k]).range.location);
            }
            // The run in which the next span begins is left to the sweep. A moved run gives up its
            // attributes, which is fine because position is already at its end and the sweep does
            // not read them again.
            while (run + 1 <= lastRun && runEnd(run + 1) <= gapEnd) {
                ++run;
                position = runEnd(run);
                rebuilt.append(m_runs.take(run));
            }
            continue;
        }
        TextAttributes attributes = runs.attributes(run);
        bool changed = false;
        for (qsizetype k = 0; k < keys.size(); ++k) {
            const QList<Span> &spans = keys.at(k).spans;
            const qsizetype span = next[k];
            const QString &key = keys.at(k).key;
            const Span *current = span < spans.size() ? &spans.at(span) : nullptr;
            // No span of this key covers the piece: a cleared range removes the key, and otherwise
            // it stays. A span therefore wins over a cleared range at the same place.
            if (!current || current->range.location > position) {
                if (inCleared && attributes.contains(key)) {
                    attributes.remove(key);
                    changed = true;
                }
                continue;
            }
            // Touching the dictionary only when the value differs keeps it shared with the old run.
            const AttributeValue &value = current->value;
            if (value.isValid()) {
                const auto found = std::as_const(attributes).constFind(key);
                if (found == attributes.cend() || !(*found == value)) {
                    attributes.insert(key, value);
                    changed = true;
                }
            } else if (attributes.contains(key)) {
                attributes.remove(key);
                changed = true;
            }
        }
        // Pieces that already had the wanted values do not count, so applying the same spans again
        // reports no edit.
        if (changed) {
            changedFrom = std::min(changedFrom, position);
            changedTo = std::max(changedTo, end);
        }
        // Equal pieces are joined while the list is built. This keeps a run whole when a span
        // inside it changes nothing.
        if (rebuilt.isEmpty() || !(rebuilt.constLast().attributes == attributes))
            rebuilt.append({position, std::move(attributes)});
        position = end;
    }
    // The window goes back even when nothing changed: runs were moved out of it above, and the
    // rebuilt runs are then the same runs.
    const qsizetype oldCount = lastRun - firstRun + 1;
    const qsizetype newCount = rebuilt.size();
    // The number of slots is adjusted in one go before the runs are written. Starts are absolute
    // and the text keeps its length, so the runs after the window need no shift.
    if (newCount > oldCount)
        m_runs.insertEmpty(firstRun, newCount - oldCount);
    else if (newCount < oldCount)
        m_runs.remove(firstRun, oldCount - newCount);
    for (qsizetype i = 0; i < newCount; ++i)
        m_runs.set(firstRun + i, std::move(rebuilt[i]));
    if (changedFrom >= changedTo)
        return {from, 0};
    // The rebuilt runs differ from one another already; only the window's edges can merge.
    mergeAround(firstRun + newCount - 1, firstRun + newCount);
    // The left edge is merged after the right one: a merge here first would move the right edge
    // down by one index.
    mergeAround(firstRun - 1, firstRun);
    const TextRange changed = TextRange::fromBounds(changedFrom, changedTo);
    // Reported last, when the runs are whole again and can be read by whoever is told.
    edited(editedAttributes, changed, 0);
    return changed;
}
