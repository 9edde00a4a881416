#pragma once

#include "TovelCore/Support/TextRange.h"
#include "TovelText/TextAttributes.h"

#include <QList>
#include <QString>

class AttributedString;

// An inline image shown as one attachment character that carries its Markdown source. Edits that
// rewrite a range collect the range's images first and put them back afterwards, so that an image
// whose source survives the edit keeps showing as an image.
struct CarriedImage {
    QString source;
    // The picture on its character; invalid when it has none.
    AttributeValue attachment;
    friend bool operator==(const CarriedImage &, const CarriedImage &) = default;
};

namespace TovelImageSources {

// One entry per attachment character carrying a source, in text order. A source found on any
// other character is a leftover of an edit and stands for no image.
QList<CarriedImage> collect(const AttributedString &storage, TextRange range);
// Drops the sources within the range, then hands the images out in order to its attachment
// characters; a character keeps a picture it has already.
void reattach(AttributedString &storage, const QList<CarriedImage> &images, TextRange range);
// The Markdown the range stands for: every attachment character that carries a source gives that
// source, every other character itself, so text typed beside a picture is never swallowed by it.
QString markdown(const AttributedString &storage, TextRange range);
// Whether an image link can start and end within one of the ranges of `text`: the opening "!["
// is in it. Looks at the ranges alone, so a restyle of a few lines never reads the whole text.
bool mayHoldImageLink(QStringView text, const QList<TextRange> &ranges);

} // namespace TovelImageSources
