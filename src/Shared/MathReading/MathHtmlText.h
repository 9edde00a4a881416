#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QString>

// The parts of an HTML text where formulas may be looked for, and the entity handling around them.
namespace MathHtmlText {

// The runs of text between tags, in order, leaving out comments, declarations, and everything
// inside code, pre, svg, script and style elements. Tags and their attribute values are never part
// of a run, so nothing found in one run reaches into a tag.
QList<TextRange> searchableRuns(const QString &html);

// The text with the character references an HTML renderer writes ("&amp;", "&lt;", "&gt;",
// "&quot;", "&apos;", decimal and hexadecimal numbers) turned back into characters; anything else
// stays as written.
QString decodedEntities(const QString &text);

// "&", "<", ">" and the double quote written as entities, in that order, for an attribute value.
QString escapedAttribute(const QString &text);

} // namespace MathHtmlText
