#pragma once

#include "TovelCore/Editing/EditorEdit.h"

#include <QList>
#include <QString>
#include <optional>

// Footnotes on plain text: a reference "[^label]" in the running text and a definition line
// "[^label]: text". Inserts numbered footnotes, jumps between reference and definition and gives
// a definition's text for hovering. It reads no Markdown structure: a footnote-shaped text inside
// code counts too.
namespace FootnoteEditing {

struct Reference {
    QString label;
    TextRange range; // from "[^" through "]"

    friend bool operator==(const Reference &, const Reference &) = default;
};

struct Definition {
    QString label;
    TextRange markerRange; // from the "[" at the line start through the ":"
    qsizetype textStart = 0; // where the definition's text begins, after the marker and its blanks

    friend bool operator==(const Definition &, const Definition &) = default;
};

// What the "Footnote" command does: apply an edit, or move the selection.
struct Action {
    enum class Kind { edit, move };

    Kind kind = Kind::edit;
    EditorEdit edit;     // for `edit`
    TextRange selection; // for `move`

    static Action makeEdit(EditorEdit edit) { return {Kind::edit, std::move(edit), {}}; }
    static Action makeMove(TextRange selection) { return {Kind::move, {}, selection}; }

    friend bool operator==(const Action &, const Action &) = default;
};

QList<Definition> definitions(const QString &text);
// Every reference, without the markers of definitions.
QList<Reference> references(const QString &text);
// One more than the largest label that reads as an integer, or "1".
QString nextLabel(const QString &text);
// Inserts a reference after the selection and its definition at the end of the note, leaving the
// caret ready for the footnote's text.
EditorEdit insert(const QString &text, TextRange selection);
// The reference under `offset`; absent on a definition's marker.
std::optional<Reference> reference(qsizetype offset, const QString &text);
// A definition's text, continuation lines included, as one line.
std::optional<QString> words(const QString &label, const QString &text);
// Where a click at `offset` leads: from a reference to its definition's text, from a definition's
// marker to just after its first reference.
std::optional<TextRange> clickTarget(const QString &text, qsizetype offset);
// Where the "Footnote" command leads from the caret.
std::optional<TextRange> target(const QString &text, qsizetype caret);
std::optional<TextRange> definitionTarget(const QString &label, const QString &text);
std::optional<TextRange> referenceTarget(const QString &label, const QString &text);
Action insertOrNavigate(const QString &text, TextRange selection);
// True when the last line of `text` is a footnote definition.
bool lastLineIsDefinition(const QString &text);

} // namespace FootnoteEditing
