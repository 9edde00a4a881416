/*
 * Keeps word and character totals of a text up to date without recounting all of it after each
 * edit. Lines are stored with their counts in runs, and each run holds the sums of its lines, so a
 * search can skip whole runs. A full recount must come first; after that, apply recounts only the
 * lines an edit touches. Both paths change the totals through replaceRuns.
 */
#include "TovelCore/Daily/TextCounts.h"

#include "TovelCore/Daily/WordCount.h"
#include "TovelCore/Support/TextRules.h"

#include <algorithm>
#include <limits>

namespace {

// The running total is wider than the reported int, so it is capped only on the way out.
int clampedWords(qsizetype words)
{
    return int(std::min<qsizetype>(words, std::numeric_limits<int>::max()));
}

} // namespace

TextCounts::Counts TextCounts::counted(const QString &text, qsizetype from, qsizetype to)
{
    if (to <= from)
        return {};
    return {WordCount::count(text, TextRange{from, to - from}), TextRules::characterCount(QStringView(text).mid(from, to - from))};
}

// Each line includes its line feed, so the lengths add up to the range. Grapheme clusters never
// continue past a line feed, which lets per-line character counts be summed. The range has to
// start at a line start.
std::vector<TextCounts::Line> TextCounts::linesOf(const QString &text, qsizetype from, qsizetype to)
{
    std::vector<Line> lines;
    const auto add = [&](qsizetype start, qsizetype end) {
        const Counts part = counted(text, start, end);
        lines.push_back({end - start, part.words, part.characters});
    };
    qsizetype start = from;
    while (true) {
        const qsizetype feed = text.indexOf(u'\n', start);
        // A range that ends right after a line feed inside the text adds no empty line, since the
        // next line is already stored. A whole text "a\n" does give two lines, of lengths 2 and 0.
        if (feed < 0 || feed >= to) {
            // The rest; at the text's end it is the last line even when empty.
            if (start < to || to == text.size())
                add(start, to);
            return lines;
        }
        add(start, feed + 1);
        start = feed + 1;
    }
}

TextCounts::Counts TextCounts::recount(const QString &text)
{
    m_runs.clear();
    m_length = 0;
    m_words = 0;
    m_characters = 0;
    m_known = true;
    // The totals were zeroed because replaceRuns adds to them. Even empty text yields one line, so
    // there is at least one run afterwards.
    replaceRuns(0, 0, linesOf(text, 0, text.size()));
    return counts();
}

TextCounts::Counts TextCounts::counts() const
{
    return {clampedWords(m_words), m_characters};
}

// Needs at least one run. An offset on a boundary belongs to the later line: with lengths 2 and 1,
// offset 2 finds the second line. The end of the text stays in the last line, because neither loop
// steps past the final entry.
std::pair<std::size_t, std::size_t> TextCounts::lineAt(qsizetype offset, qsizetype &lineStart) const
{
    qsizetype start = 0;
    std::size_t run = 0;
    while (run + 1 < m_runs.size() && start + m_runs[run].length <= offset)
        start += m_runs[run++].length;
    const std::vector<Line> &lines = m_runs[run].lines;
    std::size_t line = 0;
    while (line + 1 < lines.size() && start + lines[line].length <= offset)
        start += lines[line++].length;
    lineStart = start;
    return {run, line};
}

bool TextCounts::apply(const QString &text, TextEdit edit)
{
    // The edit must lie within the old text and explain the new size exactly; otherwise the stored
    // lines no longer describe the text.
    const bool fits = m_known && !m_runs.empty() && edit.position >= 0 && edit.removed >= 0 && edit.added >= 0
        && edit.position + edit.removed <= m_length && m_length - edit.removed + edit.added == text.size();
    if (!fits) {
        // Later edits are refused too, until a recount.
        m_known = false;
        return false;
    }
    qsizetype start = 0;
    // Text before the edit is unchanged, so this line start holds in both the old and the new
    // text.
    const auto [firstRun, firstLine] = lineAt(edit.position, start);
    qsizetype lastStart = 0;
    const auto [lastRun, lastLine] = lineAt(edit.position + edit.removed, lastStart);
    // From the start of the first touched line to the end of the last, line feed included: the
    // edit ends before that line feed, so it ends a line in the new text as well.
    const qsizetype endBefore = lastStart + m_runs[lastRun].lines[lastLine].length;
    // Inserting one character at 4 in "ab\ncd\n" gives start 3 and an old end of 6, so only 3 to 7
    // is recounted.
    const qsizetype endAfter = endBefore - edit.removed + edit.added;

    // Whole runs are replaced, so the untouched lines before and after the edit in the outer runs
    // are carried over with their old counts.
    std::vector<Line> lines(m_runs[firstRun].lines.begin(), m_runs[firstRun].lines.begin() + qsizetype(firstLine));
    const std::vector<Line> added = linesOf(text, start, endAfter);
    lines.insert(lines.end(), added.begin(), added.end());
    const std::vector<Line> &after = m_runs[lastRun].lines;
    lines.insert(lines.end(), after.begin() + qsizetype(lastLine) + 1, after.end());
    replaceRuns(firstRun, lastRun + 1, std::move(lines));
    return true;
}

void TextCounts::replaceRuns(std::size_t first, std::size_t last, std::vector<Line> lines)
{
    // The old runs leave the totals before the new ones are added, and must be read before they
    // are erased below.
    for (std::size_t i = first; i < last; ++i) {
        m_length -= m_runs[i].length;
        m_words -= m_runs[i].words;
        m_characters -= m_runs[i].characters;
    }
    std::vector<Run> runs;
    // Lines are cut into runs of at most linesPerRun, so a full run that gains one line becomes
    // two. Runs that shrink are not merged with their neighbours.
    for (std::size_t from = 0; from < lines.size(); from += linesPerRun) {
        Run run;
        run.lines.assign(lines.begin() + qsizetype(from), lines.begin() + qsizetype(std::min(lines.size(), from + linesPerRun)));
        for (const Line &line : run.lines) {
            run.length += line.length;
            run.words += line.words;
            run.characters += line.characters;
        }
        m_length += run.length;
        m_words += run.words;
        m_characters += run.characters;
        runs.push_back(std::move(run));
    }
    // Erasing from first leaves that index valid as the place to insert, which keeps the runs in
    // text order.
    m_runs.erase(m_runs.begin() + qsizetype(first), m_runs.begin() + qsizetype(last));
    m_runs.insert(m_runs.begin() + qsizetype(first), std::make_move_iterator(runs.begin()), std::make_move_iterator(runs.end()));
}
