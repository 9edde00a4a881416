#pragma once

#include "TovelText/Font.h"

#include <QString>
#include <QStringList>

#include <optional>

// The font database as the toolbar's font pop-ups ask it. Qt names no PostScript faces, so a
// family member is known by its family and style names.
namespace ToolbarFontLookup {

// The installed families in plain code-unit order, not the user's collation.
QStringList sortedFamilies();
// The family at the size and weight, when the database has a family of that name.
std::optional<Font> family(const QString &name, qreal size, QFont::Weight weight, bool italic = false);
// A font whose matched family is exactly the name.
std::optional<Font> named(const QString &name, qreal size);
// True for a family that writes nothing but symbols.
bool isSymbolic(const QString &family);
// The family's members as style names, in the database's order; none for an unknown family.
QStringList memberStyles(const QString &family);
// The member's own face at the size.
std::optional<Font> member(const QString &family, const QString &style, qreal size);

} // namespace ToolbarFontLookup
