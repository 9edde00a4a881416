#pragma once

#include "TovelEditorKit/BlockImageSource.h"
#include "TovelEditorKit/BlockPicture.h"
#include "TovelText/Color.h"
#include "TovelText/Font.h"

#include <QPointF>
#include <QString>
#include <functional>
#include <memory>

class TextStorage;
class TextView;

// Math, Mermaid diagrams and note embeds shown as pictures in place of their source. Each pass
// finds its sources over the whole text and asks the host's closure for a picture; with one, the
// source is hidden and the picture and its source record hang on the source's last character,
// whose paragraph grows to fit. Without one the source stays visible text.
namespace BlockImages {

using Picture = std::shared_ptr<const BlockPicture>;
using MathRender = std::function<Picture(const QString &latex, bool display)>;
using TextRender = std::function<Picture(const QString &text)>;

// Extra line height over the picture's: inline math, and every other picture.
inline constexpr qreal inlineMathAir = 2;
inline constexpr qreal blockAir = 12;

// `source` is the storage's text. Math that starts on a code-block background stays text.
void markMath(TextStorage &storage, const QString &source, const MathRender &render);
// Fences of three backticks opened with the word "mermaid"; a drawn one loses its background.
void markDiagrams(TextStorage &storage, const QString &source, const TextRender &render);
// Lines holding nothing but one embed; `render` gets the target as written, alias included.
void markEmbeds(TextStorage &storage, const QString &source, const TextRender &render);

// The card drawn for an embedded note: its title over the first lines of its text as they read,
// at most `maximumTextHeight` of text. Colours resolve each time the card is drawn.
inline constexpr qreal maximumTextHeight = 180;
inline constexpr qreal cardInset = 12;
Picture embedCard(const QString &title, const QString &body, qreal width, const Font &font, const Color &ink,
                  const Color &quiet, const Color &fill);
// What the card shows of a note: no frontmatter, marks read as they look, the first 8 lines.
QString embedExcerpt(const QString &body);

// The source of the picture under `point` (document coordinates of the view), or null.
std::shared_ptr<const BlockImageSource> hit(QPointF point, const TextView &view);

} // namespace BlockImages
