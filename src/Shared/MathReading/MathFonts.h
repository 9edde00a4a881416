#pragma once

#include <QByteArray>
#include <QRawFont>

struct hb_face_t;
struct hb_font_t;

// The two faces math is set in: Latin Modern Math for formulas and Latin Modern Roman for `\text`.
// Both come from the "TovelMath.rcc" bundle wherever `MathBundle` finds it, registered and parsed
// once per process and then shared read-only by every thread.
class MathFonts
{
public:
    enum Face { math = 0, text = 1 };

    // The loaded faces, or null when the bundle is missing or unreadable. Safe from any thread.
    static const MathFonts *shared();

    // The face's file bytes and its HarfBuzz face (immutable, so shareable between threads).
    const QByteArray &data(Face face) const { return m_data[face]; }
    hb_face_t *hbFace(Face face) const { return m_faces[face]; }
    unsigned unitsPerEm(Face face) const { return m_upem[face]; }

    // A HarfBuzz font over the face at design units, for one call on one thread; the caller
    // destroys it with hb_font_destroy.
    hb_font_t *createFont(Face face) const;

    // A raster font of the same file at `pixelSize`, for drawing the glyph ids HarfBuzz gave.
    QRawFont rawFont(Face face, qreal pixelSize) const;

    MathFonts(const MathFonts &) = delete;
    MathFonts &operator=(const MathFonts &) = delete;
    ~MathFonts();

private:
    MathFonts() = default;
    bool load();

    QByteArray m_data[2];
    hb_face_t *m_faces[2] = {nullptr, nullptr};
    unsigned m_upem[2] = {1000, 1000};
};
