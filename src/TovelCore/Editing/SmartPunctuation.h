#pragma once

#include "TovelCore/Editing/EditorEdit.h"

#include <QString>
#include <optional>

// Where typed straight quotes and hyphens may become typographic quotes and an em dash, and the
// substitution itself. Markdown syntax keeps its straight characters: frontmatter, fenced and
// inline code, link destinations, wiki links, angle-bracket spans, table rows, and the hyphens of
// list markers and rules.
namespace SmartPunctuation {

// The double quote, the apostrophe and the hyphen-minus.
bool isTrigger(const QString &typed);
bool allowsSubstitution(const QString &text, qsizetype offset);
// `offset` is that of the hyphen that would become the dash.
bool allowsDash(const QString &text, qsizetype offset);
// The substitution for typing `typed` at an empty selection; absent where nothing is substituted.
std::optional<EditorEdit> edit(const QString &typed, TextRange selection, const QString &text);

// Whether a quote typed after `previous` (one user-perceived character, absent at the start of
// the text) opens rather than closes.
bool opens(const std::optional<QString> &previous);
// True inside the frontmatter block at the top of the note, its closing line included; an
// unclosed block runs to the end of the text.
bool isInFrontmatter(const QString &text, qsizetype caret);

} // namespace SmartPunctuation
