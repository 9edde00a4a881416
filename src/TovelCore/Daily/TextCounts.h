#pragma once

#include "TovelCore/Support/TextEdit.h"

#include <QString>
#include <vector>

// The words and characters of a text as the status bar shows them, kept line by line so that an
// edit costs only the lines it touched: the bar asks after every keystroke, and a pass over a long
// note each time would make typing cost the whole note. It keeps no copy of the text.
class TextCounts {
public:
    struct Counts {
        int words = 0;
        qsizetype characters = 0;
        bool operator==(const Counts &) const = default;
    };

    // Both counts of `text`, counted afresh; what was kept is forgotten.
    Counts recount(const QString &text);
    // Takes `edit` of the text counted last, `text` being the text it gave. False, with nothing
    // kept any more, when the edit does not fit the text counted last (recount then).
    bool apply(const QString &text, TextEdit edit);
    Counts counts() const;

    // The counts of `text` from `from` to `to`, counted afresh.
    static Counts counted(const QString &text, qsizetype from, qsizetype to);

private:
    // A line with the line feed that ends it (the last line has none and may be empty): a word
    // never runs over a line feed and a character never holds one with what follows, so the
    // counts of the lines add up to the counts of the text.
    struct Line {
        qsizetype length = 0;
        int words = 0;
        qsizetype characters = 0;
    };
    // Lines in runs of a bounded number, with their sums, so that finding the line at an offset
    // walks the runs, not every line of the note.
    struct Run {
        std::vector<Line> lines;
        qsizetype length = 0;
        qsizetype words = 0;
        qsizetype characters = 0;
    };
    static constexpr std::size_t linesPerRun = 256;

    // The lines from `from`, a line's start, to `to`, a line's end (after its line feed, or the
    // text's end, where the last line may be empty).
    static std::vector<Line> linesOf(const QString &text, qsizetype from, qsizetype to);
    void replaceRuns(std::size_t first, std::size_t last, std::vector<Line> lines);
    // The run and the line within it that holds `offset` (the last line holds the end).
    std::pair<std::size_t, std::size_t> lineAt(qsizetype offset, qsizetype &lineStart) const;

    std::vector<Run> m_runs;
    qsizetype m_length = 0;
    qsizetype m_words = 0;
    qsizetype m_characters = 0;
    bool m_known = false;
};
