#pragma once

#include "TovelText/Font.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Fonts by PostScript name, which Qt cannot look up: the faces of font files this process
// registered, and the fonts fontconfig knows as installed. Registrations last until the process
// ends and are shared by every window.
namespace FontRegistry {

// Registers the font file (a path on disk or a ":/" resource) for this process and records the
// PostScript names of its faces. False when the file cannot be read, is not a font, or this path
// was registered before.
bool registerFile(const QString &path);

// The font whose PostScript name is exactly `postScriptName`, at the size: a registered file's
// face first, then an installed font. Nothing when neither has that name.
std::optional<Font> fontNamed(const QString &postScriptName, qreal pointSize);

// The PostScript names in a font file's name table (name ID 6), first the Windows (UTF-16)
// records, then the Macintosh (Roman) ones; empty for anything that is not a name table.
QStringList postScriptNames(const QByteArray &nameTable);

// What a font file says of its first face, read from its tables as the text system reads them
// (bold and italic from the OS/2 table's selection flags, else the head table's style bits).
struct FaceTraits {
    QStringList postScriptNames;
    bool bold = false;
    bool italic = false;
};
// Nothing for data that is not a TrueType or OpenType font (or collection).
std::optional<FaceTraits> faceTraits(const QByteArray &fontData);

// A lookup by PostScript name; tests hand in their own so that what is installed is a case.
using Lookup = std::function<std::optional<Font>(const QString &postScriptName, qreal pointSize)>;
// fontNamed.
Lookup standardLookup();

} // namespace FontRegistry
