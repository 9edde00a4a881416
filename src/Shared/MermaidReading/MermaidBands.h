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

// The body lines (after the header) trimmed of spaces and tabs, without blank and "%%" lines.
QStringList statements(const QStringList &lines);

// Takes a line beginning "title " or "section " in any case into the title (a later one wins) or
// the sections; false for any other line.
bool heading(const QString &line, std::optional<QString> &title, QStringList &sections);

// The index of the last section read so far, or none before the first.
std::optional<int> lastSection(const QStringList &sections);

// Draws a title that is present and not empty; the top of the content below it.
qreal placeTitle(MermaidScene &scene, const std::optional<QString> &title, qreal pitch);

// Columns fit their widest wrapped text with 12 to spare a side, never below `minimum`; text that
// reaches the wrap width makes them the widest.
qreal columnWidth(qreal widest, qreal wrapWidth, qreal minimum);

// One rounded, tinted band per maximal run of neighbouring columns in the same section (columns
// without a section get none), at `top`, one column `columnWidth` wide and the next `step` further
// right from `left`; labels wrapped in `bold` to the band's width less 16.
QList<MermaidScene::Box> sections(const QList<std::optional<int>> &columns, const QStringList &titles, qreal left,
                                  qreal step, qreal columnWidth, qreal top, qreal height, const Font &bold);

} // namespace MermaidBands
