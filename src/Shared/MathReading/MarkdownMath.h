#pragma once

#include "Shared/MarkdownSyntax/MarkdownMathSyntax.h"
#include "Shared/MathReading/MathTypesetter.h"
#include "TovelText/AttributedString.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// TeX formulas written in a note turned into images: one at a time for the editor, every formula of
// an attributed string for the reading view and the paged PDF, and every formula of an HTML text as
// embedded PNG images for the HTML export. A formula that cannot be drawn always stays as its
// source, dollar signs included.
namespace MarkdownMath {

// What typesets one formula. The real one is `MathTypesetter::typeset`; tests hand in others.
using Typesetter = std::function<MathTypesetResult(const QString &latex, qreal fontSize, const QColor &colour,
                                                   MathStyle style)>;

// The log line written, once per process, when the math fonts' bundle is nowhere to be found.
inline constexpr auto missingBundleMessage = "[MarkdownMath] TovelMath resource bundle not found; maths will not render";

// The pixel scale of the formula images put into text.
inline constexpr qreal textImageScale = 2;

QList<MarkdownMathSyntax::Span> spans(const QString &text);

// Whether the math fonts' bundle exists; looked for once per process, from any thread. The
// typesetter is never called while this is false.
bool fontsAvailable();

// Whether every "{" not escaped by a backslash has its "}" (and no more): the typesetter is only
// given balanced sources.
bool bracesBalanced(const QString &latex);

// One formula: its drawing with its descent, or absent when the fonts are missing, the braces do
// not balance or the typesetter refuses it.
std::optional<MathImage> rendered(const QString &latex, qreal fontSize, const QColor &color, bool isDisplay,
                                  const Typesetter &typesetter = &MathTypesetter::typeset);

// The formula's bitmap at `textImageScale`, or a null image when `rendered` gives nothing. The real
// typesetter's bitmaps are kept in a small process-wide cache, keyed by all four arguments.
QImage image(const QString &latex, qreal fontSize, const QColor &color, bool isDisplay,
             const Typesetter &typesetter = &MathTypesetter::typeset);

// The text with each formula that renders replaced by one attachment character carrying its image
// (and the paragraph style of the formula's first character). A formula touching inline code stays
// as written. Text without formulas comes back as the same value, its storage shared.
AttributedString substituting(const AttributedString &text, qreal fontSize, const QColor &color,
                              const Typesetter &typesetter = &MathTypesetter::typeset);

// The HTML with each formula in its text replaced by an <img> holding a PNG data URI. Only text
// between tags is searched, never tags, attribute values or the inside of code, pre, svg, script and
// style elements; entities are decoded before typesetting. Text without formulas comes back as is.
QString html(const QString &embedding, qreal fontSize, const QColor &color,
             const Typesetter &typesetter = &MathTypesetter::typeset);

} // namespace MarkdownMath
