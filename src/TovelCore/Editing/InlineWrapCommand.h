#pragma once

#include "TovelCore/Editing/InlineMark.h"
#include "TovelCore/Support/TextRange.h"

#include <QString>

// Puts a pair of inline marks around the selection, or takes them away again.
namespace InlineWrapCommand {

struct Result {
    QString replacement;   // the text that takes the place of `editedRange`
    TextRange editedRange; // the range of the text before the change
    TextRange selection;   // the selection afterwards, in the text after the change

    friend bool operator==(const Result &, const Result &) = default;
};

// The range the marks go around: the selection clamped to the text, starting after the block
// prefix of its first line, without white space at either end.
TextRange wrapRange(const QString &text, TextRange selection);
// Wraps the wrap range in the pair; never removes marks.
Result apply(const InlineMark &mark, const QString &text, TextRange selection);
Result apply(const QString &marker, const QString &text, TextRange selection);
// Removes the pair when the wrap range is already wrapped in it (inside or around), else wraps.
Result toggle(const InlineMark &mark, const QString &text, TextRange selection);
// The length of the run of `unit` that holds `index`; 0 when the unit there is another.
qsizetype runLength(const QString &text, qsizetype containing, QChar unit);

} // namespace InlineWrapCommand

void PrintTo(const InlineWrapCommand::Result &result, std::ostream *os);
