/*
 * Answers font questions from Qt's font database, mostly by guarding against substitution: Qt
 * hands back some font even for a name it does not know, so the lookups check the family before
 * they return a Font. The functions keep no state and query the database on each call.
 */
#include "Shared/UIComponents/ToolbarFontLookup.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <algorithm>

namespace ToolbarFontLookup {

QStringList sortedFamilies()
{
    QStringList families = QFontDatabase::families();
    // Code-unit order puts capitals before small letters, so "Zeta" comes before "alpha".
    std::sort(families.begin(), families.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return families;
}

std::optional<Font> family(const QString &name, qreal size, QFont::Weight weight, bool italic)
{
    if (name.isEmpty() || !QFontDatabase::families().contains(name))
        return std::nullopt;
    Font font(name, size, weight);
    if (italic)
        font = font.withItalic(true);
    return font;
}

std::optional<Font> named(const QString &name, qreal size)
{
    if (name.isEmpty())
        return std::nullopt;
    // QFontInfo reports the family really used, so a different name there means that Qt
    // substituted another font.
    const Font font(name, size);
    // A family the database lists matches itself; only other names need the (slow) matching.
    if (!QFontDatabase::families().contains(name) && QFontInfo(font.qfont()).family() != name)
        return std::nullopt;
    return font;
}

bool isSymbolic(const QString &family)
{
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    // all_of is true for an empty list, so without the first test a family with no reported
    // writing systems would count as symbolic.
    return !systems.isEmpty() && std::all_of(systems.begin(), systems.end(), [](QFontDatabase::WritingSystem system) {
        return system == QFontDatabase::Symbol;
    });
}

QStringList memberStyles(const QString &family)
{
    if (family.isEmpty() || !QFontDatabase::families().contains(family))
        return {};
    return QFontDatabase::styles(family);
}

std::optional<Font> member(const QString &family, const QString &style, qreal size)
{
    if (family.isEmpty() || style.isEmpty())
        return std::nullopt;
    // The 12 is only a placeholder, as this call takes whole point sizes; withSize() then sets the
    // requested, possibly fractional, size.
    const QFont face = QFontDatabase::font(family, style, 12);
    // A family that cannot be matched comes back as some other font, which this comparison
    // rejects.
    if (QFontInfo(face).family() != family)
        return std::nullopt;
    return Font(face).withSize(size);
}

} // namespace ToolbarFontLookup
