/*
 * Keeps one table of font families for the process and builds fonts from it. Readers get copies,
 * so setting new faces affects fonts built afterwards and leaves earlier ones as they were.
 */
#include "TovelText/SystemFonts.h"

namespace SystemFonts {

namespace {
Faces &table()
{
    static Faces faces;
    return faces;
}
} // namespace

Faces faces()
{
    return table();
}

void setFaces(const Faces &faces)
{
    table() = faces;
}

QString family(FontDesign design)
{
    const Faces &faces = table();
    switch (design) {
    case FontDesign::serif:
        return faces.serif;
    case FontDesign::monospaced:
        return faces.monospaced;
    case FontDesign::standard:
    case FontDesign::rounded:
        break;
    }
    return faces.standard;
}

Font font(qreal pointSize, QFont::Weight weight, FontDesign design)
{
    Font result(family(design), pointSize, weight);
    // The hint steers Qt to a substitute of the same kind when the family is not installed.
    QFont qfont = result.qfont();
    if (design == FontDesign::monospaced)
        qfont.setStyleHint(QFont::Monospace);
    else if (design == FontDesign::serif)
        qfont.setStyleHint(QFont::Serif);
    else
        qfont.setStyleHint(QFont::SansSerif);
    return Font(qfont);
}

} // namespace SystemFonts
