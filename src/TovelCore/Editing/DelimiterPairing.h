#pragma once

#include "TovelCore/Editing/EditorEdit.h"

#include <QChar>
#include <QString>
#include <optional>

// What typing a bracket, a quote or a Markdown mark does, and what Backspace does between an
// empty pair: wrap the selection, type the closing partner along, step over a closer that is
// already there, double an empty pair, or delete an empty pair at once. Nothing (an absent
// result) lets the key do its plain work.
namespace DelimiterPairing {

struct Outcome {
    enum class Kind { edit, moveCaret };

    Kind kind = Kind::edit;
    EditorEdit edit;      // the change to apply, for `edit`
    qsizetype caret = 0;  // where to put an empty selection without changing text, for `moveCaret`

    static Outcome makeEdit(EditorEdit edit) { return {Kind::edit, std::move(edit), 0}; }
    static Outcome makeMoveCaret(qsizetype caret) { return {Kind::moveCaret, {}, caret}; }

    friend bool operator==(const Outcome &, const Outcome &) = default;
};

// "*", "_", "`", "~", "=": each is its own partner.
bool isMarkdownMark(QChar c);
// The closing partner of an opening bracket or the double quote.
std::optional<QChar> bracketPartner(QChar c);
// ")", "]", "}".
bool isCloser(QChar c);

std::optional<Outcome> typed(const QString &typedText, const QString &text, TextRange selection);
std::optional<EditorEdit> backspace(const QString &text, TextRange selection);

// The character of the one UTF-16 unit at `offset`; absent outside the text or on a surrogate.
std::optional<QChar> character(const QString &text, qsizetype offset);
// True when the run of `c` that ends at the caret may open a pair: it starts the text, follows a
// surrogate, or follows a character that is neither a letter nor a number.
bool runBeforeCaretOpens(const QString &text, qsizetype caret, QChar c);
// True when only spaces and tabs stand between the start of the caret's line and the caret.
bool onlyWhitespaceBeforeCaretOnLine(const QString &text, qsizetype caret);

} // namespace DelimiterPairing
