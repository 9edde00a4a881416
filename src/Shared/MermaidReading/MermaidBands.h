#pragma once

#include "Shared/MermaidReading/MermaidScene.h"
#include "TovelText/Font.h"

#include <QList>
#include <QStringList>
#include <optional>

// Pieces shared by the diagrams drawn as a row of equal columns under an optional title.
namespace MermaidBands {

// The bold title label at the top left margin.
MermaidScene::Label title(const QString &text);

// One rounded, tinted band per maximal run of neighbouring columns in the same section (columns
// without a section get none), at `top`, one column `columnWidth` wide and the next `step` further
// right from `left`; labels wrapped in `bold` to the band's width less 16.
QList<MermaidScene::Box> sections(const QList<std::optional<int>> &columns, const QStringList &titles, qreal left,
                                  qreal step, qreal columnWidth, qreal top, qreal height, const Font &bold);

} // namespace MermaidBands
