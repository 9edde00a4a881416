#pragma once

#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <memory>

// Label lines shaped once for the life of the process, whichever thread asks. Drawing a label as
// text shapes it again on every picture; the glyphs of a line depend only on its text and font.
namespace MermaidGlyphs {

struct Line {
    // Glyph indices into the font and their positions from the start of the baseline.
    QList<quint32> indexes;
    QList<QPointF> positions;
};

// The glyphs of a line of text set in `font` on a 96-dpi device; none when the line takes glyphs
// from another font than `font` itself (a fallback for characters it lacks), holds a tab, a line
// separator or right-to-left text: such a line must be drawn as text.
std::shared_ptr<const Line> shaped(const QString &text, const QFont &font);

} // namespace MermaidGlyphs
