#pragma once

#include "TovelCore/Editing/EditorEdit.h"

#include <QString>
#include <optional>

// The list and quote behaviour of Return, Tab, Shift-Tab and Backspace. Each rule takes the whole
// text and a UTF-16 selection and returns the edit to apply, or nothing when the key should do its
// plain work; only a caret (an empty selection) triggers them.
namespace ListEditing {

// What Return starts on the next line.
class Continuation {
public:
    enum class Kind { marker, end };

    static Continuation marker(QString text) { return Continuation(Kind::marker, std::move(text)); }
    static Continuation end() { return Continuation(Kind::end, QString()); }

    Kind kind() const { return m_kind; }
    bool isEnd() const { return m_kind == Kind::end; }
    // The indentation, quote prefix and list marker that begin the next line (ends in a space).
    const QString &text() const { return m_text; }

    friend bool operator==(const Continuation &, const Continuation &) = default;

private:
    Continuation(Kind kind, QString text) : m_kind(kind), m_text(std::move(text)) {}
    Kind m_kind;
    QString m_text;
};

// The continuation of one line (without its line feed); absent for a line that is neither a list
// item nor a quote line.
std::optional<Continuation> continuation(const QString &forLine);

std::optional<EditorEdit> newline(const QString &text, TextRange selection);
std::optional<EditorEdit> indent(const QString &text, TextRange selection, bool deeper);
std::optional<EditorEdit> backspace(const QString &text, TextRange selection);

enum class Key { newline, indent, outdent, backspace };
// The rule of `key`, reading only `blocks` of the text when given: a run of whole top-level blocks
// (from one of the styling's restart points to another) that holds the caret, and so the caret's
// list or quote whole. The edit is the one the whole text gives, found without reading the rest of
// a long note.
std::optional<EditorEdit> edit(Key key, const QString &text, TextRange selection, std::optional<TextRange> blocks = std::nullopt);

} // namespace ListEditing

void PrintTo(const ListEditing::Continuation &continuation, std::ostream *os);
