#pragma once

#include "TovelText/Font.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// A face's OpenType features, read from its glyph substitution table, and variants of a family
// with some features always on. Qt's line layout applies no feature a font does not apply by
// default, so a feature is switched on by a variant of the font files whose character map already
// leads to the feature's glyphs.
namespace FontFeatures {

// The feature tags ("onum", "cv11") of the face's glyph substitution table, each once, in the
// table's order; empty for a face without one.
QStringList tagsOf(const Font &font);

// The font file `font` (a whole TrueType or OpenType file) with the single substitutions of the
// features' lookups applied to its character map, and its names renamed from the family `family`
// to `renamed`. Empty when the bytes are no font or carry no character map.
QByteArray frozen(const QByteArray &font, const QStringList &tags, const QString &family, const QString &renamed);

// The name of a family that draws as `family` with the features on: every installed file of the
// family made into a variant with `frozen` on first use, kept in `folder` (made again when the
// installed file is newer) and registered for this process. Nothing when the family has no
// installed files or none could be made.
std::optional<QString> variantFamily(const QString &family, const QStringList &tags, const QString &folder);

} // namespace FontFeatures
