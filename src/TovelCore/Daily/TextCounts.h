#pragma once

#include <QString>

// The words and characters of a text as the status bar shows them, kept for the last text seen
// so that the next one costs only the lines that changed between them: the bar asks after every
// keystroke, and a pass over a long note each time would make typing cost the whole note.
class TextCounts {
public:
    struct Counts {
        int words = 0;
        qsizetype characters = 0;
        bool operator==(const Counts &) const = default;
    };

    // Both counts as a full pass over `text` would give them.
    Counts of(const QString &text);
    // The counts of `text` from `from` to `to`, counted afresh.
    static Counts counted(const QString &text, qsizetype from, qsizetype to);

private:
    QString m_text;
    Counts m_counts;
    bool m_known = false;
};
