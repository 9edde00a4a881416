#include "TovelCore/Markdown/IncrementalRestyle.h"

#include "TovelCore/Markdown/IncrementalHighlightScope.h"
#include "TovelCore/Markdown/TovelMarkdown.h"

#include <QSet>
#include <algorithm>

namespace {

using Type = MarkdownNode::Type;

// A label longer than this is no label (the CommonMark limit).
constexpr qsizetype longestLabel = 999;

bool isBlankCharacter(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r';
}

qsizetype lineStartOf(const QString &text, qsizetype position)
{
    if (position <= 0)
        return 0;
    return text.lastIndexOf(QLatin1Char('\n'), std::min(position, text.size()) - 1) + 1;
}

// Whether the line start `at` follows a blank line or starts the text.
bool followsBlankLine(const QString &text, qsizetype at)
{
    if (at == 0)
        return true;
    if (at > text.size() || text.at(at - 1) != u'\n')
        return false;
    for (qsizetype i = at - 2; i >= 0 && text.at(i) != u'\n'; --i)
        if (!isBlankCharacter(text.at(i)))
            return false;
    return true;
}

// The restart points among the line starts of `blocks` (top-level nodes, whole-text positions)
// that lie strictly between `after` and `before`.
QList<qsizetype> restartsAmong(const QString &text, const QList<MarkdownNode> &blocks, qsizetype after, qsizetype before)
{
    QList<qsizetype> points;
    for (const MarkdownNode &block : blocks) {
        const qsizetype at = lineStartOf(text, block.range.location);
        if (at > after && at < before && followsBlankLine(text, at))
            points.append(at);
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

// Labels match after case folding and with runs of white space as one space; matching a little
// more than the parser does only styles a few more blocks.
QString normalisedLabel(QStringView label)
{
    QString folded = label.toString().simplified().toCaseFolded();
    folded.replace(QChar(0x00DF), QLatin1String("ss"));
    return folded;
}

// Every bracketed run without brackets inside: the labels that full, collapsed and shortcut
// references, and footnote references, may use.
QStringList bracketLabels(QStringView text)
{
    QStringList labels;
    qsizetype open = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\') {
            ++i;
        } else if (c == u'[') {
            open = i;
        } else if (c == u']' && open >= 0) {
            const qsizetype length = i - open - 1;
            if (length > 0 && length <= longestLabel)
                labels.append(normalisedLabel(text.mid(open + 1, length)));
            open = -1;
        }
    }
    labels.removeDuplicates();
    return labels;
}

// The labels of everything in `text` that may be a reference or footnote definition.
QSet<QString> definitionLabels(QStringView text)
{
    QSet<QString> labels;
    for (qsizetype close = text.indexOf(QLatin1String("]:")); close >= 0; close = text.indexOf(QLatin1String("]:"), close + 1)) {
        for (qsizetype i = close - 1; i >= 0 && close - i <= longestLabel + 1; --i) {
            if (text.at(i) == u']')
                break;
            if (text.at(i) == u'[') {
                if (i + 1 < close)
                    labels.insert(normalisedLabel(text.mid(i + 1, close - i - 1)));
                break;
            }
        }
    }
    return labels;
}

// Where an edit stops being inside the frontmatter of `text`: up to the end of its closing line
// mark, or of the text when it is not closed; none without frontmatter.
std::optional<qsizetype> frontmatterReach(QStringView text)
{
    if (!text.startsWith(QLatin1String("---")))
        return std::nullopt;
    const qsizetype close = text.indexOf(QLatin1String("\n---"), 3);
    return close >= 0 ? close + 4 : text.size();
}

// A stretch of the parsed input and where it stands in the whole text.
struct Slice {
    qsizetype inputStart = 0;
    qsizetype textStart = 0;
    qsizetype length = 0;
    qsizetype piece = -1; // -1 for context
};

// Parses the `pieces` of `text` (ascending, apart) with the `context` stretches (ascending, apart
// from the pieces) in text order, and answers each piece's top-level nodes in whole-text
// positions. Each stretch runs from one restart point to another, so a paragraph line between
// stretches, after a blank line, closes whatever the stretch before left open, and blocks never
// run from one stretch into the next.
QList<QList<MarkdownNode>> parseBeside(const QString &text, const QList<TextRange> &pieces, const QList<TextRange> &context)
{
    static const QString separator = QStringLiteral("\n\nx\n\n");
    QString input;
    QList<Slice> slices;
    auto add = [&](TextRange range, qsizetype piece) {
        if (range.isEmpty())
            return;
        if (!input.isEmpty())
            input += separator;
        slices.append({input.size(), range.location, range.length, piece});
        input += QStringView(text).mid(range.location, range.length);
    };
    qsizetype p = 0;
    qsizetype c = 0;
    while (p < pieces.size() || c < context.size()) {
        if (c >= context.size() || (p < pieces.size() && pieces[p].location < context[c].location)) {
            add(pieces[p], p);
            ++p;
        } else {
            add(context[c++], -1);
        }
    }
    QList<QList<MarkdownNode>> result(pieces.size());
    const MarkdownNode tree = TovelMarkdown::parse(input);
    for (const MarkdownNode &block : tree.children) {
        const qsizetype at = block.range.location;
        auto after = std::upper_bound(slices.cbegin(), slices.cend(), at,
                                      [](qsizetype position, const Slice &slice) { return position < slice.inputStart; });
        if (after == slices.cbegin())
            continue;
        const Slice &slice = *(after - 1);
        if (slice.piece < 0 || at >= slice.inputStart + slice.length)
            continue;
        result[slice.piece].append(block.shifted(slice.textStart - slice.inputStart));
    }
    return result;
}

MarkdownNode documentOf(TextRange range, QList<MarkdownNode> blocks)
{
    return MarkdownNode(Type::document, QString(), range, std::move(blocks));
}

} // namespace

void IncrementalRestyle::learn(const QString &text, const MarkdownNode &tree)
{
    m_length = text.size();
    m_frontmatterReach = frontmatterReach(text);
    m_known = true;
    m_parts.clear();
    clearShift();
    QList<qsizetype> starts{0};
    starts.append(restartsAmong(text, tree.children, 0, text.size() + 1));
    m_parts.reserve(starts.size());
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        const QStringView body = QStringView(text).mid(starts[i], end - starts[i]);
        Part part;
        part.storedStart = starts[i];
        part.notes = body.contains(QLatin1String("[^"));
        part.definitions = body.contains(QLatin1String("]:"));
        m_parts.append(std::move(part));
    }
}

void IncrementalRestyle::forget()
{
    m_known = false;
    m_length = 0;
    m_parts.clear();
    clearShift();
}

void IncrementalRestyle::clearShift()
{
    m_shiftFrom = 0;
    m_shift = 0;
}

void IncrementalRestyle::moveShiftTo(qsizetype index)
{
    if (m_shift != 0) {
        for (qsizetype i = m_shiftFrom; i < index; ++i)
            m_parts[i].storedStart += m_shift;
        for (qsizetype i = index; i < m_shiftFrom; ++i)
            m_parts[i].storedStart -= m_shift;
    }
    m_shiftFrom = index;
    if (index >= m_parts.size())
        m_shift = 0;
}

qsizetype IncrementalRestyle::firstAfter(qsizetype position) const
{
    qsizetype low = 0;
    qsizetype high = m_parts.size();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (startOf(middle) <= position)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

qsizetype IncrementalRestyle::firstAtOrAfter(qsizetype position) const
{
    qsizetype low = 0;
    qsizetype high = m_parts.size();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (startOf(middle) < position)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool IncrementalRestyle::knows(qsizetype length) const
{
    return m_known && m_length == length;
}

QList<qsizetype> IncrementalRestyle::restartPoints() const
{
    QList<qsizetype> points;
    points.reserve(m_parts.size());
    for (qsizetype i = 0; i < m_parts.size(); ++i)
        points.append(startOf(i));
    return points;
}

QList<TextRange> IncrementalRestyle::definitionsFor(const QString &text, TextRange range) const
{
    QList<TextRange> found;
    const QStringList used = bracketLabels(QStringView(text).mid(range.location, range.length));
    if (used.isEmpty())
        return found;
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        if (!m_parts[i].definitions)
            continue;
        const TextRange part = TextRange::fromBounds(startOf(i), partEnd(i));
        if (part.end() > range.location && part.location < range.end())
            continue;
        if (sharesLabel(text, i, used))
            found.append(part);
    }
    return found;
}

qsizetype IncrementalRestyle::partEnd(qsizetype index) const
{
    return index + 1 < m_parts.size() ? startOf(index + 1) : m_length;
}

const QStringList &IncrementalRestyle::labelsOf(QStringView text, qsizetype index, qsizetype shift) const
{
    const Part &part = m_parts[index];
    if (!part.labels)
        part.labels = bracketLabels(text.mid(startOf(index) + shift, partEnd(index) - startOf(index)));
    return *part.labels;
}

const QStringList &IncrementalRestyle::reachingLabelsOf(QStringView text, qsizetype index, qsizetype shift) const
{
    const Part &part = m_parts[index];
    if (!part.reaching) {
        // A part beside the parse matters only through a definition or a footnote: every other
        // label it brackets (a link, a wikilink, a task box) leaves the parse of the others alone,
        // and parsing such parts beside every edit cost more than the edit.
        const QStringView body = text.mid(startOf(index) + shift, partEnd(index) - startOf(index));
        QSet<QString> reaching = definitionLabels(body);
        for (const QString &label : labelsOf(text, index, shift)) {
            if (label.startsWith(u'^'))
                reaching.insert(label);
        }
        part.reaching = QStringList(reaching.cbegin(), reaching.cend());
    }
    return *part.reaching;
}

bool IncrementalRestyle::sharesLabel(QStringView text, qsizetype index, const QStringList &labels, qsizetype shift) const
{
    const QStringList &own = reachingLabelsOf(text, index, shift);
    return std::any_of(labels.cbegin(), labels.cend(), [&own](const QString &label) { return own.contains(label); });
}

std::optional<QList<IncrementalRestyle::Piece>> IncrementalRestyle::plan(const QString &now, TextRange edit, QStringView replaced)
{
    if (!m_known)
        return std::nullopt;
    const std::optional<TextRange> changed = edit;
    const qsizetype delta = now.size() - m_length;
    // The text before the edit differs from `now` inside the edit alone: a frontmatter whose reach
    // ends before the edit ends there still, and one that starts or stops starting the text was
    // edited at its start.
    const bool inFrontmatter = (m_frontmatterReach && changed->location <= *m_frontmatterReach)
                               || (changed->location < 3 && now.startsWith(QLatin1String("---")));
    if (changed->end() > now.size() || replaced.size() != changed->length - delta
        || changed->length > IncrementalHighlightScope::largestLocalEdit || replaced.size() > IncrementalHighlightScope::largestLocalEdit
        || inFrontmatter) {
        forget();
        return std::nullopt;
    }
    const qsizetype count = m_parts.size();
    auto startAt = [this](qsizetype index) { return startOf(index); };

    // From the part before the edited line's own: an edited first line may join the block above.
    const qsizetype first = std::max<qsizetype>(0, firstAtOrAfter(lineStartOf(now, changed->location)) - 1);
    const qsizetype start = startAt(first);
    qsizetype candidate = firstAtOrAfter(changed->end() - delta);
    while (candidate < count && startAt(candidate) + delta <= start)
        ++candidate;

    // The context of a parse of [start, end of the parts up to `last`): the definition-bearing parts
    // outside it, where they now stand. The parts still stand where they stood before the edit,
    // and those after it are read in `now` moved by its length.
    auto contextOutside = [&](qsizetype last, qsizetype end) {
        const QStringView parsed = QStringView(now).mid(start, end - start);
        const bool notes = parsed.contains(QLatin1String("[^"));
        const QStringList used = bracketLabels(parsed);
        QList<TextRange> context;
        for (qsizetype i = 0; i < count; ++i) {
            if (!isContext(m_parts[i], notes) || (i >= first && i < last) || !sharesLabel(now, i, used, i < first ? 0 : delta))
                continue;
            const TextRange range = TextRange::fromBounds(startAt(i), partEnd(i));
            context.append(i < first ? range : range.shifted(delta));
        }
        return context;
    };

    // Parse on from `start` until the new parse meets an old restart point after the edit; each
    // miss looks four times as far.
    qsizetype resumeIndex = count;
    qsizetype resume = now.size();
    QList<MarkdownNode> blocks;
    // An unparsed rest after the edit is first met at its own first line: parsing all of it would
    // cost what the slices that cut it spread out.
    bool peekAtRest = m_parts.constLast().unparsed && candidate < count;
    for (qsizetype batch = 2;; batch *= 4) {
        const qsizetype last = std::min(candidate + batch, count);
        qsizetype end = last < count ? startAt(last) + delta : now.size();
        const bool peeking = last == count && peekAtRest;
        if (peeking) {
            const qsizetype feed = now.indexOf(QLatin1Char('\n'), startAt(count - 1) + delta);
            end = feed < 0 ? now.size() : feed + 1;
            peekAtRest = false;
        }
        blocks = parseBeside(now, {TextRange::fromBounds(start, end)}, contextOutside(last, end)).first();
        const QList<qsizetype> restarts = restartsAmong(now, blocks, start, end);
        for (qsizetype i = candidate; i < last && resumeIndex == count; ++i) {
            if (std::binary_search(restarts.cbegin(), restarts.cend(), startAt(i) + delta)) {
                resumeIndex = i;
                resume = startAt(i) + delta;
            }
        }
        if (resumeIndex < count || (last == count && !peeking))
            break;
    }
    blocks.removeIf([resume](const MarkdownNode &block) { return block.range.location >= resume; });

    // The parts the edit's region is cut into now; the others are kept where they are.
    QList<Part> parts;
    QList<qsizetype> starts{start};
    starts.append(restartsAmong(now, blocks, start, resume));
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : resume;
        const QStringView body = QStringView(now).mid(starts[i], end - starts[i]);
        Part part;
        part.storedStart = starts[i];
        part.notes = body.contains(QLatin1String("[^"));
        part.definitions = body.contains(QLatin1String("]:"));
        parts.append(std::move(part));
    }

    // What the edit did to what reaches across the note: footnotes and reference definitions.
    // Outside the edit the old region reads as the new one.
    QString oldRegion = QStringView(now).mid(start, changed->location - start).toString();
    oldRegion += replaced;
    oldRegion += QStringView(now).mid(changed->end(), resume - changed->end());
    const QStringView newRegion = QStringView(now).mid(start, resume - start);
    QSet<QString> labels = definitionLabels(oldRegion);
    labels.unite(definitionLabels(newRegion));
    // Footnotes are numbered through the note, and a definition the parser keeps only while some
    // reference uses it may sit inside a list or a quote: an edit of a footnote mark restyles all.
    if (oldRegion.contains(QLatin1String("[^")) || newRegion.contains(QLatin1String("[^"))) {
        forget();
        return std::nullopt;
    }

    m_length = now.size();
    // The list is changed in place: copying every part of a long note at each key cost more than
    // the region's parse. The parts after the region take the edit's move through the pending
    // shift, which first comes to stand where they start.
    moveShiftTo(resumeIndex);
    const qsizetype replacedParts = resumeIndex - first;
    const qsizetype common = std::min(replacedParts, parts.size());
    std::move(parts.begin(), parts.begin() + common, m_parts.begin() + first);
    if (replacedParts > common)
        m_parts.remove(first + common, replacedParts - common);
    if (parts.size() > common) {
        m_parts.insert(first + common, parts.size() - common, Part());
        std::move(parts.begin() + common, parts.end(), m_parts.begin() + first + common);
    }
    m_shiftFrom = first + parts.size();
    m_shift = m_shiftFrom < m_parts.size() ? m_shift + delta : 0;

    const TextRange region = TextRange::fromBounds(start, resume);
    QList<TextRange> ranges;
    if (!labels.isEmpty()) {
        for (qsizetype i = 0; i < m_parts.size(); ++i) {
            const Part &part = m_parts[i];
            const qsizetype partStart = startOf(i);
            // The unparsed rest is styled later, beside whatever its parts then need.
            if ((partStart >= start && partStart < resume) || part.unparsed)
                continue;
            const QStringList &used = labelsOf(now, i);
            if (std::none_of(used.cbegin(), used.cend(), [&](const QString &label) { return labels.contains(label); }))
                continue;
            const TextRange range = TextRange::fromBounds(partStart, partEnd(i));
            if (!ranges.isEmpty() && ranges.last().end() == range.location)
                ranges.last() = TextRange::fromBounds(ranges.last().location, range.end());
            else
                ranges.append(range);
        }
    }
    if (ranges.isEmpty())
        return QList<Piece>{{region, documentOf(region, std::move(blocks))}};

    // The parts that use a changed definition, parsed together with the edited region.
    auto at = std::lower_bound(ranges.begin(), ranges.end(), region,
                               [](const TextRange &a, const TextRange &b) { return a.location < b.location; });
    ranges.insert(at, region);
    QList<TextRange> merged;
    for (const TextRange &range : ranges) {
        if (!merged.isEmpty() && merged.last().end() == range.location)
            merged.last() = TextRange::fromBounds(merged.last().location, range.end());
        else
            merged.append(range);
    }
    const bool piecesHoldNotes = std::any_of(merged.cbegin(), merged.cend(), [&](const TextRange &range) {
        return QStringView(now).mid(range.location, range.length).contains(QLatin1String("[^"));
    });
    QStringList piecesUse;
    for (const TextRange &range : merged)
        piecesUse += bracketLabels(QStringView(now).mid(range.location, range.length));
    QList<TextRange> context;
    qsizetype next = 0;
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        const Part &part = m_parts[i];
        const qsizetype partStart = startOf(i);
        while (next < merged.size() && merged[next].end() <= partStart)
            ++next;
        const bool inside = next < merged.size() && merged[next].contains(partStart);
        if (isContext(part, piecesHoldNotes) && !inside && sharesLabel(now, i, piecesUse))
            context.append(TextRange::fromBounds(partStart, partEnd(i)));
    }
    const QList<QList<MarkdownNode>> trees = parseBeside(now, merged, context);
    QList<Piece> pieces;
    for (qsizetype i = 0; i < merged.size(); ++i)
        pieces.append({merged[i], documentOf(merged[i], trees[i])});
    return pieces;
}

IncrementalRestyle::Part IncrementalRestyle::partOf(QStringView text, qsizetype start, qsizetype end) const
{
    const QStringView body = text.mid(start, end - start);
    Part part;
    part.storedStart = start;
    part.notes = body.contains(QLatin1String("[^"));
    part.definitions = body.contains(QLatin1String("]:"));
    return part;
}

qsizetype IncrementalRestyle::learnStart(const QString &text, qsizetype through)
{
    m_length = text.size();
    m_frontmatterReach = frontmatterReach(text);
    m_known = true;
    m_parts.clear();
    clearShift();
    Part rest;
    rest.unparsed = true;
    m_parts.append(rest);
    refine(text, through);
    return unparsedStart();
}

qsizetype IncrementalRestyle::unparsedStart() const
{
    return hasUnparsed() ? startOf(m_parts.size() - 1) : m_length;
}

QList<TextRange> IncrementalRestyle::partsTouching(TextRange range) const
{
    QList<TextRange> found;
    for (qsizetype i = std::max<qsizetype>(0, firstAfter(range.location) - 1); i < m_parts.size() && startOf(i) < range.end(); ++i) {
        const TextRange part = TextRange::fromBounds(startOf(i), partEnd(i));
        if (part.end() > range.location)
            found.append(part);
    }
    return found;
}

bool IncrementalRestyle::hasUnparsed() const
{
    return m_known && !m_parts.isEmpty() && m_parts.constLast().unparsed;
}

bool IncrementalRestyle::refine(const QString &text, qsizetype characters)
{
    if (!hasUnparsed())
        return false;
    // The rest is cut at the end of the list: the stored starts there take any pending move first.
    moveShiftTo(m_parts.size());
    const qsizetype start = startOf(m_parts.size() - 1);
    const qsizetype length = m_length;
    for (qsizetype reach = std::max<qsizetype>(characters, 1);; reach *= 2) {
        const qsizetype feed = start + reach >= length ? -1 : text.indexOf(QLatin1Char('\n'), start + reach);
        const qsizetype end = feed < 0 ? length : feed + 1;
        const MarkdownNode tree = TovelMarkdown::parse(text.mid(start, end - start));
        QList<MarkdownNode> blocks;
        blocks.reserve(tree.children.size());
        for (const MarkdownNode &block : tree.children)
            blocks.append(block.shifted(start));
        const QList<qsizetype> restarts = restartsAmong(text, blocks, start, end);
        if (restarts.isEmpty() && end < length)
            continue;
        m_parts.removeLast();
        QList<qsizetype> starts{start};
        starts.append(restarts);
        for (qsizetype i = 0; i < starts.size(); ++i) {
            const bool last = i + 1 == starts.size();
            if (last && end < length) {
                // The block at the last restart point may run on past what was parsed.
                Part rest;
                rest.storedStart = starts[i];
                rest.unparsed = true;
                m_parts.append(rest);
            } else {
                m_parts.append(partOf(text, starts[i], last ? length : starts[i + 1]));
            }
        }
        return end < length;
    }
}

TextRange IncrementalRestyle::wholeParts(TextRange range) const
{
    if (m_parts.isEmpty())
        return range;
    const qsizetype first = std::max<qsizetype>(0, firstAfter(range.location) - 1);
    const qsizetype beyond = firstAtOrAfter(range.end());
    const qsizetype end = beyond == m_parts.size() ? m_length : startOf(beyond);
    return TextRange::fromBounds(startOf(first), std::max(end, startOf(first)));
}

QList<TextRange> IncrementalRestyle::contextFor(const QString &text, TextRange range) const
{
    const QStringView parsed = QStringView(text).mid(range.location, range.length);
    const bool notes = parsed.contains(QLatin1String("[^"));
    const QStringList used = bracketLabels(parsed);
    QList<TextRange> context;
    if (used.isEmpty())
        return context;
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        const TextRange part = TextRange::fromBounds(startOf(i), partEnd(i));
        if (!isContext(m_parts[i], notes) || (part.location >= range.location && part.location < range.end()))
            continue;
        if (sharesLabel(text, i, used))
            context.append(part);
    }
    return context;
}

QList<IncrementalRestyle::Piece> IncrementalRestyle::piecesFor(const QString &text, const QList<TextRange> &ranges) const
{
    QList<TextRange> context;
    for (const TextRange &range : ranges)
        context += contextFor(text, range);
    std::sort(context.begin(), context.end(), [](const TextRange &a, const TextRange &b) { return a.location < b.location; });
    context.erase(std::unique(context.begin(), context.end()), context.end());
    context.removeIf([&ranges](const TextRange &part) {
        return std::any_of(ranges.cbegin(), ranges.cend(), [&part](const TextRange &range) { return range.contains(part.location); });
    });
    const QList<QList<MarkdownNode>> trees = parseBeside(text, ranges, context);
    QList<Piece> pieces;
    for (qsizetype i = 0; i < ranges.size(); ++i)
        pieces.append({ranges[i], documentOf(ranges[i], trees[i])});
    return pieces;
}

void IncrementalRestyle::prepareLabels(const QString &text) const
{
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        if (m_parts[i].definitions || m_parts[i].notes)
            reachingLabelsOf(text, i);
    }
}
