#pragma once

#include "Shared/CanvasKit/CanvasNumberText.h"

#include <QByteArray>
#include <QJsonObject>

// Writes board JSON in the layout every board file gets: two spaces of indentation per level,
// `"key" : value`, the keys of every object in ascending code-point order, empty arrays and
// objects as `[]` and `{}`, no final line break. Texts are UTF-8 with `"`, `\`, `/` and control
// characters escaped (a lone surrogate is written as its `\u` escape so that it reads back the
// same). Whole numbers are written as integers; other numbers in their shortest form that reads
// back to the same value, unless `spellings` holds the file's own spelling of that double
// (CanvasNumberText). A text is always written as a text.
namespace CanvasJsonWriter {

// Throws CanvasDocument::JsonError for a value JSON can't hold (a number that is not finite, or
// an undefined value).
QByteArray write(const QJsonObject &object, const CanvasNumberText::Spellings &spellings = {});

} // namespace CanvasJsonWriter
