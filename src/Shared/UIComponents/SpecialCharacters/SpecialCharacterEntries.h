#pragma once

#include "Shared/UIComponents/SpecialCharacters/SpecialCharacterTile.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>

class QPropertyAnimation;

// The tiles of one set laid out as the palette's grid or list. Tiles are kept by their entry, so
// that a reordered set moves the same tiles (sliding them when asked) instead of making new ones.
class SpecialCharacterEntries : public QWidget {
    Q_OBJECT
public:
    static constexpr int gridMinimumColumn = 38;
    static constexpr int gridMaximumColumn = 52;
    static constexpr int gridSpacing = 2;
    static constexpr int gridPadding = 6;
    static constexpr int listPadding = 4;
    static constexpr int slideMilliseconds = 200;

    explicit SpecialCharacterEntries(QWidget *parent = nullptr);

    // Shows `entries` in order; `configure` sets up each tile (new or kept) with its position.
    // With `slide`, kept tiles ease to their new places.
    void show(const QStringList &entries, SpecialCharacterTile::Style style,
              const std::function<void(SpecialCharacterTile &, const QString &, int)> &configure, bool slide);

    const QList<SpecialCharacterTile *> &tiles() const { return m_order; }
    // Where each tile goes for a given width.
    QList<QRect> frames(int width) const;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

    void setContentWidth(int width);

private:
    void place(bool slide);

    QHash<QString, SpecialCharacterTile *> m_tiles;
    QList<SpecialCharacterTile *> m_order;
    SpecialCharacterTile::Style m_style = SpecialCharacterTile::Style::tile;
};
