#pragma once

#include "TovelEditorKit/BlockPicture.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

// The small modal sheet that edits the source of a formula or a diagram with a live preview.
namespace MathSheet {

using Render = std::function<std::shared_ptr<const BlockPicture>(const QString &source)>;

// Object names of the sheet and its parts, for finding them from outside.
inline constexpr const char *sheetName = "tovelMathSheet";
inline constexpr const char *fieldName = "tovelMathSheetField";
inline constexpr const char *previewName = "tovelMathSheetPreview";

// Shows the sheet, window-modal on `window` or application-modal without one, and returns at
// once. On Done, `then` receives the field's text trimmed, unless it is empty or unchanged.
void present(const QString &latex, Render render, QWidget *window, const QString &title, const QString &info,
             std::function<void(const QString &)> then);

} // namespace MathSheet
