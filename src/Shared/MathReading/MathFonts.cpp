/*
 * Loads the two faces from Qt resources and gives out HarfBuzz and Qt fonts made from the same
 * bytes. The first call to shared runs load, and its outcome is kept for the process, so a failure
 * is not retried. The byte arrays must live unchanged as long as the faces that read them.
 */
#include "Shared/MathReading/MathFonts.h"

#include "Shared/MathReading/MathBundle.h"

#include <QResource>

#include <hb-ot.h>
#include <hb.h>

namespace {

const char *const facePaths[2] = {":/TovelMath/latinmodern-math.otf", ":/TovelMath/lmroman10-regular.otf"};

QByteArray resourceBytes(const QString &path)
{
    QResource resource(path);
    if (!resource.isValid() || resource.size() <= 0)
        return {};
    // Packed uncompressed: the bytes live in the registered bundle for the rest of the process.
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
    return resource.uncompressedData();
}

} // namespace

const MathFonts *MathFonts::shared()
{
    static const MathFonts *const fonts = [] {
        auto *loaded = new MathFonts;
        if (loaded->load())
            return static_cast<const MathFonts *>(loaded);
        // The destructor releases whichever face was created before the failure.
        delete loaded;
        return static_cast<const MathFonts *>(nullptr);
    }();
    return fonts;
}

bool MathFonts::load()
{
    // The bundle file is looked for only when the math face is not already among the registered
    // resources.
    if (QResource(QString::fromLatin1(facePaths[math])).isValid() == false) {
        const QString bundle = MathBundle::path();
        if (bundle.isEmpty() || !QResource::registerResource(bundle))
            return false;
    }
    for (int face = 0; face < 2; ++face) {
        m_data[face] = resourceBytes(QString::fromLatin1(facePaths[face]));
        if (m_data[face].isEmpty())
            return false;
        // The blob borrows the bytes without copying and has no release callback; m_data keeps
        // ownership.
        hb_blob_t *blob = hb_blob_create(m_data[face].constData(), static_cast<unsigned>(m_data[face].size()),
                                         HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        m_faces[face] = hb_face_create(blob, 0);
        // The face holds its own reference to the blob, so the local one can go.
        hb_blob_destroy(blob);
        m_upem[face] = hb_face_get_upem(m_faces[face]);
        if (m_upem[face] == 0)
            return false;
    }
    // Make the shared face's lazily read tables ready before other threads reach them.
    hb_face_make_immutable(m_faces[math]);
    hb_face_make_immutable(m_faces[text]);
    // A math face without a MATH table fails the whole load.
    return hb_ot_math_has_data(m_faces[math]);
}

MathFonts::~MathFonts()
{
    for (hb_face_t *face : m_faces) {
        if (face)
            hb_face_destroy(face);
    }
}

hb_font_t *MathFonts::createFont(Face face) const
{
    hb_font_t *font = hb_font_create(m_faces[face]);
    // With the scale equal to the units per em, HarfBuzz answers in design units.
    hb_font_set_scale(font, static_cast<int>(m_upem[face]), static_cast<int>(m_upem[face]));
    return font;
}

QRawFont MathFonts::rawFont(Face face, qreal pixelSize) const
{
    return QRawFont(m_data[face], pixelSize, QFont::PreferNoHinting);
}
