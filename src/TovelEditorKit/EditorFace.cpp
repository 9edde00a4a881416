/*
 * Turns a stored preference string into one of five faces, and a face into a font. Strings reach a
 * face through fromRawValue(), which compares them with rawValue(). font() takes the PostScript
 * name from bundledName(), asks named() for it and moves on to system fonts when the lookup finds
 * nothing; headingFont() builds on that result. registerFonts() feeds the process-wide registry
 * that lookups use when the caller passes none, so it belongs before the first font() call that
 * should see a bundled face.
 */
#include "TovelEditorKit/EditorFace.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace {

// The shipped Courier Prime file names itself "CourierPrime-Regular"; the face asks for the name
// its table gives, so that one entry leads from one to the other.
std::optional<QString> alias(const QString &postScriptName)
{
    if (postScriptName == QLatin1String("CourierPrime"))
        return QStringLiteral("CourierPrime-Regular");
    return std::nullopt;
}

// The exact name is tried before the alias, so a registry that knows "CourierPrime" itself wins.
// With one that knows only "CourierPrime-Regular", the first find misses and the second succeeds.
std::optional<Font> named(const QString &postScriptName, qreal size, const FontRegistry::Lookup &lookup)
{
    const FontRegistry::Lookup find = lookup ? lookup : FontRegistry::standardLookup();
    if (std::optional<Font> font = find(postScriptName, size))
        return font;
    if (const std::optional<QString> other = alias(postScriptName))
        return find(*other, size);
    return std::nullopt;
}

} // namespace

const QList<EditorFace> &EditorFace::allCases()
{
    // Built at the first call and kept until exit, so the returned reference stays valid. A face
    // left out of this list could not be read back from its raw value.
    static const QList<EditorFace> cases{sans, serif, monoSans, monoSerif, duo};
    return cases;
}

// Changing one of these strings turns a choice already saved under the old one into sans, by way
// of stored().
QString EditorFace::rawValue() const
{
    // The switch has no default, so a compiler that checks enum switches can warn about a face
    // added without a case here.
    switch (m_case) {
    case serif:
        return QStringLiteral("serif");
    case monoSans:
        return QStringLiteral("monoSans");
    case monoSerif:
        return QStringLiteral("monoSerif");
    case duo:
        return QStringLiteral("duo");
    case sans:
        break;
    }
    return QStringLiteral("sans");
}

// Searching through rawValue() keeps both directions in step without a second table. "monoSans"
// finds its face, "monosans" finds none.
std::optional<EditorFace> EditorFace::fromRawValue(const QString &rawValue)
{
    for (EditorFace face : allCases())
        if (face.rawValue() == rawValue)
            return face;
    return std::nullopt;
}

EditorFace EditorFace::stored(const std::optional<QString> &rawValue)
{
    if (!rawValue)
        return sans;
    return fromRawValue(*rawValue).value_or(sans);
}

QString EditorFace::label() const
{
    switch (m_case) {
    case serif:
        return QStringLiteral("Serif");
    case monoSans:
        return QStringLiteral("Mono sans");
    case monoSerif:
        return QStringLiteral("Mono serif");
    case duo:
        return QStringLiteral("Duo");
    case sans:
        break;
    }
    return QStringLiteral("Sans");
}

QString EditorFace::caption() const
{
    switch (m_case) {
    case serif:
        return QStringLiteral("Noto Serif, the system serif.");
    case monoSans:
        return QStringLiteral("iA Writer Mono S. Every character the same width, for alignment.");
    case monoSerif:
        return QStringLiteral("Courier Prime. A typewriter serif, every character the same width.");
    case duo:
        return QStringLiteral("iA Writer Duo S. A duospace for drafts.");
    case sans:
        break;
    }
    return QStringLiteral("Inter, the system face.");
}

// font() names its designs itself, so a change here does not alter the fonts it returns.
FontDesign EditorFace::systemDesign() const
{
    switch (m_case) {
    case serif:
        return FontDesign::serif;
    case monoSans:
    case monoSerif:
        return FontDesign::monospaced;
    case sans:
    case duo:
        break;
    }
    return FontDesign::standard;
}

// font() dereferences this unchecked for monoSans, monoSerif and duo, so those three must keep a
// name.
std::optional<QString> EditorFace::bundledName() const
{
    switch (m_case) {
    case monoSans:
        return QStringLiteral("iAWriterMonoS-Regular");
    case monoSerif:
        return QStringLiteral("CourierPrime");
    case duo:
        return QStringLiteral("iAWriterDuoS-Regular");
    case sans:
    case serif:
        break;
    }
    return std::nullopt;
}

bool EditorFace::typesetsHeadingsInFace() const
{
    return m_case == monoSans || m_case == monoSerif;
}

// Each face has its own chain: monoSerif goes from the bundled font to Courier to the system
// monospaced font, while duo goes straight to the standard system font.
Font EditorFace::font(qreal size, const FontRegistry::Lookup &lookup) const
{
    const std::optional<QString> bundled = bundledName();
    switch (m_case) {
    case sans:
        break;
    case serif:
        // Qt silently substitutes another family for one that is not installed, so the family is
        // checked before it is asked for.
        if (QFontDatabase::hasFamily(SystemFonts::family(FontDesign::serif)))
            return SystemFonts::font(size, QFont::Normal, FontDesign::serif);
        break;
    case monoSans:
        return named(*bundled, size, lookup)
            .value_or(SystemFonts::font(size, QFont::Normal, FontDesign::monospaced));
    case monoSerif:
        if (std::optional<Font> font = named(*bundled, size, lookup))
            return *font;
        return named(QStringLiteral("Courier"), size, lookup)
            .value_or(SystemFonts::font(size, QFont::Normal, FontDesign::monospaced));
    case duo:
        if (std::optional<Font> font = named(*bundled, size, lookup))
            return *font;
        break;
    }
    return Font::systemFont(size);
}

std::optional<Font> EditorFace::headingFont(qreal size, const FontRegistry::Lookup &lookup) const
{
    if (!typesetsHeadingsInFace())
        return std::nullopt;
    // The weight is set on whatever font() found, so a fallback font turns bold as well.
    return font(size, lookup).withWeight(QFont::Bold);
}

bool EditorFace::registerFonts(const QString &folder)
{
    const QDir dir(folder);
    // An empty path needs its own test, because QDir reads it as the current directory, which
    // would pass exists().
    if (folder.isEmpty() || !dir.exists())
        return false;
    bool kept = false;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // The suffix is what follows the last dot: "Face.TTF" passes, "Face.ttf.bak" does not.
        if (entry.suffix().toLower() != QLatin1String("ttf"))
            continue;
        kept = true;
        // A file registered before fails quietly: what counts is that the folder held one.
        FontRegistry::registerFile(entry.absoluteFilePath());
    }
    return kept;
}
