#pragma once

#include "TovelCore/Daily/WritingGoal.h"
#include "TovelCore/Vault/TovelTreeNode.h"
#include "TovelText/Color.h"

#include <QString>
#include <memory>
#include <optional>

class QPainter;
class QRect;
class VaultStore;
class WritingGoalRing;

// How one sidebar row looks: its title, symbol and colours, and the goal ring when the note or
// folder has a word goal.
struct SidebarRowLook {
    QString title;
    QString symbol;
    Color titleColor;
    Color iconColor;
    std::optional<WritingGoalProgress> goal;
    // Drawn after the title in the secondary colour: why a note's file could not be read.
    QString detail;
    Color detailColor;
};

namespace SidebarRow {

// Every row's content is inset by this much on both sides.
inline constexpr qreal chromePadding = 8;
inline constexpr qreal iconSize = 15;
inline constexpr qreal iconSpacing = 6;
inline constexpr qreal ringSize = 12;
inline constexpr qreal ringTrailingPadding = 10;

// The ink on the selection pill.
Color selectedInk();
// The symbol of a note by its kind.
QString noteSymbol(const TovelNote &note);
// A note's title: documents keep their extension.
QString noteTitle(const TovelNote &note);
SidebarRowLook look(VaultStore &store, const TovelTreeNode &node, bool selected);

// Draws rows; keeps one ring to draw goals with.
class Painter {
public:
    Painter();
    ~Painter();
    void paint(QPainter &painter, const QRect &rect, const SidebarRowLook &look) const;
    // Where the ring goes in a row's content rectangle.
    static QRectF ringRect(const QRect &rect);

private:
    std::unique_ptr<WritingGoalRing> m_ring;
};

} // namespace SidebarRow
