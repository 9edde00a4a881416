#pragma once

#include <QString>
#include <QStringList>

// The custom text attributes of the editor's text storage: the one channel between the styling
// passes, which decide, and the layout, drawing and text-view rules, which read back. A key's
// value is its name; most readers test only presence, and a reader that uses the value treats a
// value of another type as absent. Flags are stored as true.
namespace EditorAttribute {

// A Markdown mark hidden in live preview: its glyphs take no room.
inline const QString tovelHiddenMarker = QStringLiteral("tovelHiddenMarker");
// Color: a rounded background behind a whole block (code, query, picture blocks).
inline const QString tovelBlockBackground = QStringLiteral("tovelBlockBackground");
// String: the callout kind as written.
inline const QString tovelCalloutKind = QStringLiteral("tovelCalloutKind");
// Bool, the value matters: the node is a task item, checked or not.
inline const QString tovelTaskChecked = QStringLiteral("tovelTaskChecked");
inline const QString tovelDefinitionDescription = QStringLiteral("tovelDefinitionDescription");
inline const QString tovelQuoteBlock = QStringLiteral("tovelQuoteBlock");
inline const QString tovelListItem = QStringLiteral("tovelListItem");
// String, on one character: the faint text shown in an empty block ("Heading 2").
inline const QString tovelEmptyBlockPlaceholder = QStringLiteral("tovelEmptyBlockPlaceholder");
// Color, on a line's last content character: the line is drawn as a horizontal rule.
inline const QString tovelThematicRule = QStringLiteral("tovelThematicRule");
// A zig-zag underline in the underline colour (unresolved wikilinks).
inline const QString wavyUnderline = QStringLiteral("tovel.wavyUnderline");
// Color with its alpha: a rounded pill behind an inline run, one box per line fragment.
inline const QString tovelInlineBackground = QStringLiteral("tovelInlineBackground");
// Color: the bar beside a quote or callout paragraph.
inline const QString tovelQuoteBar = QStringLiteral("tovelQuoteBar");
// String, on one character: bullet, number, task box or footnote number drawn for a hidden mark.
inline const QString tovelListGlyph = QStringLiteral("tovelListGlyph");
// On the last character of a hidden run that leaves its line without visible text: that
// character keeps a line-high glyph, so the line keeps its height.
inline const QString tovelEmptyBlockAnchor = QStringLiteral("tovelEmptyBlockAnchor");
inline const QString tovelSceneBreakGlyph = QStringLiteral("tovelSceneBreakGlyph");
inline const QString tovelFootnoteReferenceGlyph = QStringLiteral("tovelFootnoteReferenceGlyph");
inline const QString tovelFootnoteLabel = QStringLiteral("tovelFootnoteLabel");
inline const QString tovelFootnoteNoteLabel = QStringLiteral("tovelFootnoteNoteLabel");
// Number: the indent from which the quote bar's position is derived.
inline const QString tovelQuoteBarIndent = QStringLiteral("tovelQuoteBarIndent");
inline const QString tovelCalloutGlyph = QStringLiteral("tovelCalloutGlyph");
inline const QString tovelFootnoteRule = QStringLiteral("tovelFootnoteRule");
inline const QString tovelNotesSummary = QStringLiteral("tovelNotesSummary");
// BlockPicture object, on its anchor character: a rendered picture drawn for a block.
inline const QString tovelBlockImage = QStringLiteral("tovelBlockImage");
// What that picture stands for.
inline const QString tovelBlockImageSource = QStringLiteral("tovelBlockImageSource");
// Number: the width a hidden character after a table cell takes, so that columns line up.
inline const QString tovelTableCellPad = QStringLiteral("tovelTableCellPad");
inline const QString tovelTableRow = QStringLiteral("tovelTableRow");
inline const QString tovelTableHeaderRule = QStringLiteral("tovelTableHeaderRule");
// The body of a folded section: null glyphs and lines without height.
inline const QString foldedBody = QStringLiteral("tovelFoldedBody");
// The writing aids' own marks and tints; nothing here reads them, but they share the storage.
inline const QString writingAidMark = QStringLiteral("tovelWritingAidMark");
inline const QString writingAidTint = QStringLiteral("tovelWritingAidTint");
// The Markdown source of an inline image shown as an attachment character.
inline const QString tovelImageSource = QStringLiteral("tovelImageSource");

// Every key above, in declaration order; a new key must not repeat any of their values.
const QStringList &all();

} // namespace EditorAttribute
