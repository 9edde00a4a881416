#pragma once

#include "TovelCore/Support/TextRange.h"
#include "TovelEditorKit/BlockImageSource.h"
#include "TovelEditorKit/BlockPicture.h"
#include "TovelText/Color.h"
#include "TovelText/Font.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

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

// `source` is the storage's text; `scope`, whole lines of it, the stretch a restyle reset (absent:
// all of it): only the pictures whose source reaches into it are marked. Math that starts on a
// code-block background stays text.
// `known`, when given, is pairedSources() of `source`, already at hand: the sources that reach the
// scope are then read from their own ranges instead of being searched for through the whole text.
void markMath(TextStorage &storage, const QString &source, const MathRender &render, std::optional<TextRange> scope = std::nullopt,
              const QList<TextRange> *known = nullptr);
// Fences of three backticks opened with the word "mermaid"; a drawn one loses its background.
void markDiagrams(TextStorage &storage, const QString &source, const TextRender &render,
                  std::optional<TextRange> scope = std::nullopt, const QList<TextRange> *known = nullptr);
// Lines holding nothing but one embed; `render` gets the target as written, alias included.
void markEmbeds(TextStorage &storage, const QString &source, const TextRender &render, std::optional<TextRange> scope = std::nullopt);

// Where the formulas and diagrams of `source` stand, in text order. Each is found by pairing
// delimiters through the whole text, so an edit can move one far from itself: a restyle of part
// of the text holds only while these stay put outside it.
QList<TextRange> pairedSources(const QString &source);
// pairedSources() of `now` from those of the text before an edit, without reading the whole text,
// when the edit cannot have moved a delimiter: it put or removed no "$", "\\", "`" or "~", and the
// lines it touched (split or joined ones too) hold none, before or after. Absent otherwise.
// `changed` is the edited range of `now`, `delta` the change of length.
std::optional<QList<TextRange>> pairedSourcesAcross(const QList<TextRange> &before, const QString &now, TextRange changed,
                                                    qsizetype delta, QStringView removed);
// Whether restyling only `restyled` (ranges of the new text) after an edit marks the pictures a
// full pass would: every source the edit left alone stands where it stood (moved by the change of
// length `delta`), and every source it touched, before or after, lies inside one restyled range.
// `changed` is the edited range of the new text; `before` and `after` are pairedSources() of the
// texts before and after the edit.
bool restyleKeepsPictures(const QList<TextRange> &before, const QList<TextRange> &after, TextRange changed, qsizetype delta,
                          const QList<TextRange> &restyled);
// The sources that share a character with a restyled range without lying inside one. A display
// formula across a blank line stands in more than one restyle part, and whether it is drawn is
// decided at its start (an edit above can put it inside a code block): styled in part, its other
// part would keep the picture or the plain text it had.
QList<TextRange> sourcesCutBy(const QList<TextRange> &sources, const QList<TextRange> &restyled);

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
