/*
 * Answers what a formatting-bar item is called, which symbol and shortcut it shows, and which
 * block or inline format it stands for. Each function is a plain lookup on the enum value without
 * state. title and symbol first ask blockFormat and use their own switch only for the items it
 * does not know, so block texts are kept in one place.
 */
#include "TovelCore/Editing/FormatItemTable.h"

namespace FormatItems {

// Relies on the enum's order: the block items come first and divider is the last of them. An item
// added on the wrong side of divider would be misjudged here, and blockFormat has to agree with
// the answer.
bool isBlock(FormatItem item)
{
    return item <= FormatItem::divider;
}

std::optional<BlockFormat> blockFormat(FormatItem item)
{
    switch (item) {
    case FormatItem::heading1: return BlockFormat::heading1;
    case FormatItem::heading2: return BlockFormat::heading2;
    case FormatItem::heading3: return BlockFormat::heading3;
    case FormatItem::bulletList: return BlockFormat::bulletList;
    case FormatItem::numberedList: return BlockFormat::numberedList;
    case FormatItem::task: return BlockFormat::task;
    case FormatItem::quote: return BlockFormat::quote;
    case FormatItem::codeBlock: return BlockFormat::codeBlock;
    case FormatItem::table: return BlockFormat::table;
    case FormatItem::divider: return BlockFormat::divider;
    default: return std::nullopt;
    }
}

std::optional<InlineFormattingKind> inlineKind(FormatItem item)
{
    switch (item) {
    case FormatItem::bold: return InlineFormattingKind::bold;
    case FormatItem::italic: return InlineFormattingKind::italic;
    case FormatItem::underline: return InlineFormattingKind::underline;
    case FormatItem::strikethrough: return InlineFormattingKind::strikethrough;
    case FormatItem::highlight: return InlineFormattingKind::highlight;
    case FormatItem::inlineCode: return InlineFormattingKind::code;
    case FormatItem::link: return InlineFormattingKind::link;
    default: return std::nullopt;
    }
}

// For block items the switch is not reached. Of the others only clearFormatting falls to the
// default, so a new item without a case of its own would be shown as "Clear Formatting".
QString title(FormatItem item)
{
    if (const auto format = blockFormat(item))
        return format->title();
    switch (item) {
    case FormatItem::bold: return QStringLiteral("Bold");
    case FormatItem::italic: return QStringLiteral("Italic");
    case FormatItem::underline: return QStringLiteral("Underline");
    case FormatItem::strikethrough: return QStringLiteral("Strikethrough");
    case FormatItem::highlight: return QStringLiteral("Highlight");
    case FormatItem::inlineCode: return QStringLiteral("Inline Code");
    case FormatItem::link: return QStringLiteral("Link");
    case FormatItem::wikilink: return QStringLiteral("Link to Note");
    case FormatItem::image: return QStringLiteral("Insert Image");
    default: return QStringLiteral("Clear Formatting");
    }
}

// Falls back as title does: the default stands for clearFormatting alone.
QString symbol(FormatItem item)
{
    if (const auto format = blockFormat(item))
        return format->symbol();
    switch (item) {
    case FormatItem::bold: return QStringLiteral("bold");
    case FormatItem::italic: return QStringLiteral("italic");
    case FormatItem::underline: return QStringLiteral("underline");
    case FormatItem::strikethrough: return QStringLiteral("strikethrough");
    case FormatItem::highlight: return QStringLiteral("highlighter");
    case FormatItem::inlineCode: return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case FormatItem::link: return QStringLiteral("link");
    case FormatItem::wikilink: return QStringLiteral("doc.text");
    case FormatItem::image: return QStringLiteral("photo");
    default: return QStringLiteral("eraser");
    }
}

std::optional<QString> shortcutHint(FormatItem item)
{
    switch (item) {
    case FormatItem::heading1: return QStringLiteral("\u2303\u23181");
    case FormatItem::heading2: return QStringLiteral("\u2303\u23182");
    case FormatItem::heading3: return QStringLiteral("\u2303\u23183");
    case FormatItem::bulletList: return QStringLiteral("\u2303\u2318U");
    case FormatItem::numberedList: return QStringLiteral("\u2303\u2318O");
    case FormatItem::task: return QStringLiteral("\u2318L");
    case FormatItem::quote: return QStringLiteral("\u2303\u2318'");
    case FormatItem::codeBlock: return QStringLiteral("\u2303\u2318C");
    case FormatItem::bold: return QStringLiteral("\u2318B");
    case FormatItem::italic: return QStringLiteral("\u2318I");
    case FormatItem::underline: return QStringLiteral("\u2318U");
    default: return std::nullopt;
    }
}

// Numbers rise from block formats to insertions and clearing. The default, 3, takes the six text
// styles from bold to inlineCode. The link item is in group 4 with wikilink and image, although
// inlineKind treats it as a format.
int group(FormatItem item)
{
    switch (item) {
    case FormatItem::heading1:
    case FormatItem::heading2:
    case FormatItem::heading3: return 0;
    case FormatItem::bulletList:
    case FormatItem::numberedList:
    case FormatItem::task: return 1;
    case FormatItem::quote:
    case FormatItem::codeBlock:
    case FormatItem::table:
    case FormatItem::divider: return 2;
    case FormatItem::link:
    case FormatItem::wikilink:
    case FormatItem::image: return 4;
    case FormatItem::clearFormatting: return 5;
    default: return 3;
    }
}

} // namespace FormatItems
