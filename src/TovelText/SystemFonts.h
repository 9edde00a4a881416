#pragma once

#include "TovelText/Font.h"

#include <QString>

// The families behind the platform's font designs. One process-wide table, so that the interface
// and the editor look the same on every machine (QFontDatabase's general and fixed fonts differ per
// desktop), and tests can swap in faces whose metrics they know.
enum class FontDesign { standard, serif, monospaced, rounded };

namespace SystemFonts {

struct Faces {
    QString standard = QStringLiteral("Inter");
    QString serif = QStringLiteral("Noto Serif");
    QString monospaced = QStringLiteral("JetBrains Mono");
    // Emoji are drawn as pictures in this colour face wherever it is installed.
    QString emoji = QStringLiteral("Noto Color Emoji");
    // The rounded design has no face of its own here: it is the standard one.
    friend bool operator==(const Faces &, const Faces &) = default;
};

Faces faces();
void setFaces(const Faces &faces);

QString family(FontDesign design);

// A font of the design at the size (in text-system points) and weight.
Font font(qreal pointSize, QFont::Weight weight = QFont::Normal, FontDesign design = FontDesign::standard);

} // namespace SystemFonts
