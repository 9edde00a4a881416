#pragma once

#include "TovelCore/Editing/EditorViewMode.h"

#include <QList>
#include <QString>
#include <optional>

// The buttons of the editor's formatting bar. Raw values are the case names; the bar's list is
// kept in the preferences as those texts.
enum class FormatItem {
    heading1, heading2, heading3, bulletList, numberedList, task, quote, codeBlock, table, divider,
    bold, italic, underline, strikethrough, highlight, inlineCode, link, wikilink, image, clearFormatting,
};

namespace FormatItems {
const QList<FormatItem> &allCases();
QString rawValue(FormatItem item);
// Exactly one of the twenty case names; any other text gives nothing.
std::optional<FormatItem> fromRawValue(const QString &raw);
// The bar a new user sees.
const QList<FormatItem> &defaultBar();
} // namespace FormatItems
