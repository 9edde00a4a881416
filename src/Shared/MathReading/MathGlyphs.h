#pragma once

#include "Shared/MathReading/MathBox.h"
#include "Shared/MathReading/MathFonts.h"

#include <hb-ot.h>
#include <hb.h>

#include <QString>

#include <optional>
#include <vector>

// What the layout asks of the fonts: glyphs, their metrics and the MATH table's constants, variants,
// assemblies, italic corrections, accent attachments and kerning, all in points at a given size.
// Owns one HarfBuzz font per face, so one object serves one call on one thread.
class MathGlyphs
{
public:
    explicit MathGlyphs(const MathFonts &fonts);
    ~MathGlyphs();
    MathGlyphs(const MathGlyphs &) = delete;
    MathGlyphs &operator=(const MathGlyphs &) = delete;

    std::optional<quint32> glyph(char32_t c) const;

    // A MATH constant in points at `size`; the two percentages come through `percent`.
    double constant(hb_ot_math_constant_t which, double size) const;
    double percent(hb_ot_math_constant_t which) const;
    double minConnectorOverlap(bool vertical, double size) const;

    // A box holding one glyph of the math face at `size`, with its single-glyph facts.
    MathBox glyphBox(quint32 glyph, double size) const;
    // The math kerning of `glyph` at one corner for a script whose edge is `height` points up.
    double kerning(quint32 glyph, hb_ot_math_kern_t corner, double height, double size) const;

    struct Variant
    {
        quint32 glyph;
        double advance; // points
    };
    std::vector<Variant> variants(quint32 glyph, bool vertical, double size) const;
    std::vector<hb_ot_math_glyph_part_t> assembly(quint32 glyph, bool vertical) const;
    double scale(double size) const { return size / double(m_upem); }

    // `text` shaped in the text face at `size`; none when the face lacks one of its characters.
    std::optional<MathBox> textBox(const QString &text, double size) const;

private:
    const MathFonts &m_fonts;
    hb_font_t *m_math = nullptr;
    hb_font_t *m_text = nullptr;
    unsigned m_upem = 1000;
};
