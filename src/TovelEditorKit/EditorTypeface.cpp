/*
 * Turns a built-in face and an optional family name into fonts and labels. The choice between the
 * two goes through installedFamily, which asks the font database afresh each time, so the answers
 * follow a family that is installed or removed while the object lives.
 */
#include "TovelEditorKit/EditorTypeface.h"

#include "TovelCore/Support/CustomFontPreference.h"
#include "TovelCore/Support/LocalizedCompare.h"

#include <QFontDatabase>
#include <algorithm>

// The name is normalised here, so equality compares cleaned names.
EditorTypeface::EditorTypeface(EditorFace face, const std::optional<QString> &family)
    : m_face(face), m_family(CustomFontPreference::stored(family))
{
}

std::optional<QString> EditorTypeface::installedFamily() const
{
    return CustomFontPreference::effective(m_family, &EditorTypeface::isInstalled);
}

QString EditorTypeface::label() const
{
    return installedFamily().value_or(m_face.label());
}

Font EditorTypeface::font(qreal size) const
{
    // The static font checks the installation again; if it finds nothing, the face's font is used.
    if (const std::optional<QString> family = installedFamily())
        if (std::optional<Font> custom = font(*family, size))
            return *custom;
    return m_face.font(size);
}

std::optional<Font> EditorTypeface::headingFont(qreal size) const
{
    // A custom family sets headings in its own bold, whatever the face would do.
    if (isCustom())
        return font(size).withWeight(QFont::Bold);
    return m_face.headingFont(size);
}

bool EditorTypeface::typesetsHeadingsInFace() const
{
    return isCustom() || m_face.typesetsHeadingsInFace();
}

FontDesign EditorTypeface::systemDesign() const
{
    return isCustom() ? FontDesign::standard : m_face.systemDesign();
}

bool EditorTypeface::isInstalled(const QString &family)
{
    return !family.isEmpty() && !QFontDatabase::styles(family).isEmpty();
}

std::optional<Font> EditorTypeface::font(const QString &family, qreal size)
{
    if (!isInstalled(family))
        return std::nullopt;
    return Font(family, size, QFont::Normal);
}

QStringList EditorTypeface::availableFamilies()
{
    return availableFamilies(QFontDatabase::families());
}

QStringList EditorTypeface::availableFamilies(const QStringList &installed)
{
    QStringList families;
    // From "Zeta", ".Hidden" and "alpha" the result is "alpha", "Zeta".
    for (const QString &family : installed)
        if (!family.startsWith(QLatin1Char('.')))
            families.append(family);
    // Names that compare equal without case keep the order they came in.
    std::stable_sort(families.begin(), families.end(), [](const QString &a, const QString &b) {
        return LocalizedCompare::caseInsensitiveTextCompare(a, b) < 0;
    });
    return families;
}

void EditorTypeface::requestInstalledFamily(const std::optional<QString> &)
{
}
