#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRgba64>
#include <QTransform>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class QImage;
class QPainter;
class QRawFont;
class QColorTrcLut;

// Label glyphs blended straight into the picture's pixels. Qt's raster engine takes the same glyph
// bitmaps from the font engine's own cache and puts them at the same pixels; what it spends most of
// its time on is turning each partly covered pixel into linear light and back (its gamma-corrected
// text blending), pixel by pixel. Labels sit on a handful of flat colours, so the blended value of
// a coverage over a colour is worked out once, by the same arithmetic, and looked up after that.
//
// Works only where the raster engine would draw cached glyphs onto an image this code may write:
// see `on`. Everywhere else the caller draws the glyph run with the painter.
class MermaidGlyphInk {
public:
    // The ink for the painter, or none when the painter does not qualify.
    static std::optional<MermaidGlyphInk> on(QPainter &painter);

    // Draws the glyphs exactly as the painter's drawGlyphRun(baseline, run) would with a solid
    // pen of `colour`. False, having drawn nothing, when it cannot: the caller draws the run.
    bool draw(const QRawFont &font, const QList<quint32> &indexes, const QList<QPointF> &positions, QPointF baseline,
              const QColor &colour);

private:
    // The blending of one opaque text colour, with the results over recurring destination colours kept.
    class Blend {
    public:
        Blend(QRgba64 colour, const QColorTrcLut *profile);
        QRgba64 colour() const { return m_colour; }
        const QColorTrcLut *profile() const { return m_profile; }
        void row(quint32 *dest, const uchar *coverage, int width);

    private:
        using Table = std::array<quint32, 256>;
        quint32 exact(quint32 dest, int coverage) const;
        const Table *tableFor(quint32 dest);

        QRgba64 m_colour;
        quint32 m_source;
        QRgba64 m_sourceLinear;
        const QColorTrcLut *m_profile;
        std::vector<std::pair<quint32, std::unique_ptr<Table>>> m_tables;
        quint32 m_lastDest = 0;
        const Table *m_lastTable = nullptr;
        // A destination colour seen over and over earns a table.
        quint32 m_candidate = 0;
        int m_candidateSeen = 0;
    };

    MermaidGlyphInk(QImage *target, QTransform transform, bool gamma)
        : m_target(target), m_transform(transform), m_gamma(gamma)
    {
    }

    Blend &blendFor(QRgba64 source, const QColorTrcLut *profile);

    QImage *m_target;
    QTransform m_transform;
    bool m_gamma;
    std::vector<std::unique_ptr<Blend>> m_blends;
};
