#pragma once

#include "TovelEditorKit/BlockPicture.h"

#include <QPointF>
#include <QString>
#include <functional>
#include <memory>

class TextView;

// What a single click on a block picture does: a formula or a diagram opens the edit sheet,
// whose Done writes the new source back as one undoable edit; an embed card opens its note.
namespace BlockImageEditing {

using Picture = std::shared_ptr<const BlockPicture>;

inline const QString equationTitle = QStringLiteral("Edit Equation");
inline const QString equationInfo = QStringLiteral("LaTeX. The equation is drawn below as you type.");
inline const QString diagramTitle = QStringLiteral("Edit Diagram");
inline const QString diagramInfo = QStringLiteral("Mermaid. The diagram is drawn below as you type.");

// `point` is in the view's document coordinates. True when the click was used up; false when no
// picture is there, the source no longer fits the text, or a diagram has no `diagram` closure.
bool click(QPointF point, TextView &view, const std::function<Picture(const QString &latex, bool display)> &render,
           const std::function<Picture(const QString &body)> &diagram, const std::function<void(const QString &target)> &open);

} // namespace BlockImageEditing
