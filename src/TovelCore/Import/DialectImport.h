#pragma once

#include <QString>
#include <utility>

// Rewrites the house syntax of other Markdown editors into this application's own: "::x::"
// highlights become "==x==", "~x~" underlines become "<u>x</u>", "++x++" annotations become
// "%%x%%" comments, and inline "(fn)…(fn)" footnotes become numbered footnotes with their
// definitions at the end. Code spans, fenced blocks and indented code are left alone (inline
// footnotes excepted, which are converted everywhere).
namespace DialectImport {

struct Report {
    int footnotes = 0;
    int comments = 0;
    int highlights = 0;
    int underlines = 0;

    Report &operator+=(const Report &other);
    // "Converted 2 inline footnotes, 1 annotation, 3 underlines." or, with nothing converted,
    // "No house syntax found; the files were already portable."
    QString summary() const;

    friend bool operator==(const Report &, const Report &) = default;
};

struct Converted {
    QString text;
    Report report;
    friend bool operator==(const Converted &, const Converted &) = default;
};

// All four conversions in turn: highlights, underlines, annotations, footnotes.
Converted convert(const QString &text);

// One conversion each, with the number of replacements.
std::pair<QString, int> bearHighlights(const QString &text);
std::pair<QString, int> bearUnderlines(const QString &text);
std::pair<QString, int> annotations(const QString &text);
std::pair<QString, int> ulyssesFootnotes(const QString &text);

} // namespace DialectImport
