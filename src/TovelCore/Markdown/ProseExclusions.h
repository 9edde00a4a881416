#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QString>
#include <optional>

// The ranges of a note that are not prose (code, links, tags, raw HTML, frontmatter, URLs...), so
// that the writing aids leave them alone, and the prose ranges (headings, table rows) that must
// not count in sentence-length checks.
namespace ProseExclusions {

struct Options {
    bool excludeBlockquotes = false; // block quotes and callouts excluded as a whole
    friend bool operator==(const Options &, const Options &) = default;
};

struct Result {
    QList<TextRange> excluded;               // not checked at all
    QList<TextRange> sentenceLengthExcluded; // checked, but not for sentence length
    friend bool operator==(const Result &, const Result &) = default;
};

Result ranges(const QString &text, const Options &options, const QList<TextRange> &extra = {});

// The frontmatter block at the top of the text, closing line and its line break included.
std::optional<TextRange> frontmatterRange(const QString &text);

} // namespace ProseExclusions
