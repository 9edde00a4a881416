/*
 * Asks HarfBuzz for glyph metrics, math table values and shaped text, and scales the lengths to a
 * requested size. Each object creates its own two fonts and destroys them, while the MathFonts it
 * refers to must outlive it. Formula characters go through glyph to an id, which glyphBox,
 * variants, assembly and kerning then take; textBox instead shapes a whole string with the text
 * face.
 */
#include "Shared/MathReading/MathGlyphs.h"

#include <algorithm>

MathGlyphs::MathGlyphs(const MathFonts &fonts)
    : m_fonts(fonts), m_math(fonts.createFont(MathFonts::math)), m_text(fonts.createFont(MathFonts::text)),
      m_upem(fonts.unitsPerEm(MathFonts::math))
{
}

MathGlyphs::~MathGlyphs()
{
    hb_font_destroy(m_math);
    hb_font_destroy(m_text);
}

std::optional<quint32> MathGlyphs::glyph(char32_t c) const
{
    hb_codepoint_t id = 0;
    // Glyph 0 is the font's missing-glyph shape, so it counts as not found.
    if (!hb_font_get_nominal_glyph(m_math, c, &id) || id == 0)
        return std::nullopt;
    return id;
}

double MathGlyphs::constant(hb_ot_math_constant_t which, double size) const
{
    return hb_ot_math_get_constant(m_math, which) * scale(size);
}

double MathGlyphs::percent(hb_ot_math_constant_t which) const
{
    // Left unscaled, since a percentage does not depend on the font size.
    return hb_ot_math_get_constant(m_math, which);
}

double MathGlyphs::minConnectorOverlap(bool vertical, double size) const
{
    return hb_ot_math_get_min_connector_overlap(m_math, vertical ? HB_DIRECTION_BTT : HB_DIRECTION_LTR) * scale(size);
}

MathBox MathGlyphs::glyphBox(quint32 glyph, double size) const
{
    const double f = scale(size);
    hb_glyph_extents_t extents{};
    hb_font_get_glyph_extents(m_math, glyph, &extents);
    const double top = extents.y_bearing * f;
    // HarfBuzz extents run downwards from the top edge, so their height is normally negative: a
    // bearing of 700 and a height of -900 put the bottom at -200, a depth of 200 units.
    const double bottom = (extents.y_bearing + extents.height) * f;
    MathBox box;
    box.width = hb_font_get_glyph_h_advance(m_math, glyph) * f;
    box.height = std::max(0.0, top);
    // A glyph wholly above the baseline gets depth 0, while its ink rectangle keeps the true lower
    // edge.
    box.depth = std::max(0.0, -bottom);
    box.italic = hb_ot_math_get_glyph_italics_correction(m_math, glyph) * f;
    box.glyph = glyph;
    box.glyphSize = size;
    // An attachment of exactly zero is treated as none, leaving topAccent unset.
    if (hb_ot_math_get_glyph_top_accent_attachment(m_math, glyph) != 0)
        box.topAccent = hb_ot_math_get_glyph_top_accent_attachment(m_math, glyph) * f;
    MathGlyphItem item;
    item.glyph = glyph;
    item.size = size;
    item.ink = QRectF(extents.x_bearing * f, bottom, extents.width * f, top - bottom);
    box.glyphs.push_back(item);
    return box;
}

double MathGlyphs::kerning(quint32 glyph, hb_ot_math_kern_t corner, double height, double size) const
{
    const double f = scale(size);
    // The height goes back to whole design units for the lookup, dropping any fraction, and the
    // kern found is scaled again. The size must not be zero.
    return hb_ot_math_get_glyph_kerning(m_math, glyph, corner, hb_position_t(height / f)) * f;
}

std::vector<MathGlyphs::Variant> MathGlyphs::variants(quint32 glyph, bool vertical, double size) const
{
    std::vector<Variant> result;
    const hb_direction_t direction = vertical ? HB_DIRECTION_BTT : HB_DIRECTION_LTR;
    hb_ot_math_glyph_variant_t buffer[16];
    unsigned offset = 0;
    // Reads pages of 16 until the total is reached: 40 variants arrive as 16, 16 and 8. An empty
    // page also ends the loop, and the limit of 256 bounds it.
    while (offset < 256) {
        unsigned count = 16;
        const unsigned total = hb_ot_math_get_glyph_variants(m_math, glyph, direction, offset, &count, buffer);
        for (unsigned i = 0; i < count; ++i)
            result.push_back({buffer[i].glyph, buffer[i].advance * scale(size)});
        offset += count;
        if (count == 0 || offset >= total)
            break;
    }
    return result;
}

std::vector<hb_ot_math_glyph_part_t> MathGlyphs::assembly(quint32 glyph, bool vertical) const
{
    const hb_direction_t direction = vertical ? HB_DIRECTION_BTT : HB_DIRECTION_LTR;
    unsigned count = 0;
    // With a count of zero this call only reports how many parts exist; the second one fills at
    // most 32. No size is taken, so the part lengths stay in design units.
    const unsigned total = hb_ot_math_get_glyph_assembly(m_math, glyph, direction, 0, &count, nullptr, nullptr);
    std::vector<hb_ot_math_glyph_part_t> parts(std::min(total, 32u));
    count = unsigned(parts.size());
    hb_ot_math_get_glyph_assembly(m_math, glyph, direction, 0, &count, parts.data(), nullptr);
    parts.resize(count);
    return parts;
}

std::optional<MathBox> MathGlyphs::textBox(const QString &text, double size) const
{
    MathBox box;
    // Empty text succeeds with a box of zero size, unlike text that cannot be set.
    if (text.isEmpty())
        return box;
    hb_buffer_t *buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t *>(text.utf16()), int(text.size()), 0,
                        int(text.size()));
    // Guessing fills in only what is still unset, so fixing the direction first keeps every string
    // left to right.
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(m_text, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t *infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t *positions = hb_buffer_get_glyph_positions(buffer, &count);
    // The text face has its own units per em: at size 12 with 1000 units, an advance of 500
    // becomes 6.
    const double f = size / double(m_fonts.unitsPerEm(MathFonts::text));
    bool complete = true;
    double x = 0;
    for (unsigned i = 0; i < count; ++i) {
        // After shaping, codepoint holds a glyph id, and 0 means the face lacks the character. One
        // such glyph refuses the whole string; breaking out instead of returning lets the buffer
        // be destroyed below.
        if (infos[i].codepoint == 0) {
            complete = false;
            break;
        }
        hb_glyph_extents_t extents{};
        hb_font_get_glyph_extents(m_text, infos[i].codepoint, &extents);
        MathGlyphItem item;
        item.face = MathFonts::text;
        item.glyph = infos[i].codepoint;
        item.x = x + positions[i].x_offset * f;
        item.y = positions[i].y_offset * f;
        item.size = size;
        const double top = extents.y_bearing * f;
        const double bottom = (extents.y_bearing + extents.height) * f;
        item.ink = QRectF(item.x + extents.x_bearing * f, item.y + bottom, extents.width * f, top - bottom);
        box.height = std::max(box.height, item.y + top);
        box.depth = std::max(box.depth, -(item.y + bottom));
        box.glyphs.push_back(item);
        // Offsets move one glyph only; the advance moves the pen for those after it.
        x += positions[i].x_advance * f;
    }
    hb_buffer_destroy(buffer);
    if (!complete)
        return std::nullopt;
    box.width = x;
    return box;
}
