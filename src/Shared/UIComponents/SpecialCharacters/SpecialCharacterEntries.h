#pragma once

#include "Shared/UIComponents/SpecialCharacters/SpecialCharacterTile.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <functional>

// The entries of one set laid out as the palette's grid or list. Every entry has a place, but
// only the entries near the part the scroll area shows have a tile: a set of thousands scrolls
// and redraws at the cost of a screenful. Tiles are kept by their entry, so that a reordered set
// moves the same tiles (sliding them when asked) instead of making new ones.
class SpecialCharacterEntries : public QWidget {
    Q_OBJECT
public:
    static constexpr int gridMinimumColumn = 38;
    static constexpr int gridMaximumColumn = 52;
    static constexpr int gridSpacing = 2;
    static constexpr int gridPadding = 6;
    static constexpr int listPadding = 4;
    static constexpr int slideMilliseconds = 200;

    // Sets up a tile (new or kept) for the entry at a position.
    using Configure = std::function<void(SpecialCharacterTile &, const QString &, int)>;

    explicit SpecialCharacterEntries(QWidget *parent = nullptr);

    // Shows `entries` in order; with `slide`, kept tiles ease to their new places.
    void show(const QStringList &entries, SpecialCharacterTile::Style style, const Configure &configure, bool slide);
    // The part of this widget that can be seen; tiles are built for it and a row either side.
    void setVisibleArea(const QRect &area);
    void setContentWidth(int width);

    // The built tiles in entry order, the first of them at `firstBuiltIndex()`.
    const QList<SpecialCharacterTile *> &tiles() const { return m_built; }
    int firstBuiltIndex() const { return m_first; }
    qsizetype count() const { return m_entries.size(); }
    // The entry position of a built tile, -1 for any other widget.
    int indexOf(const QWidget *tile) const;
    // The place of the entry at `index` for a given width.
    QRect frame(int index, int width) const;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

private:
    struct Grid {
        int columns = 1;
        int column = gridMinimumColumn;
        int left = gridPadding;
    };
    Grid grid(int width) const;
    int rowHeight() const;
    int padding() const;
    int perRow(int width) const;
    // Builds tiles for the entries near the visible area and lets go of the others.
    void build(bool slide, bool reconfigureKept);
    void place(bool slide);

    QStringList m_entries;
    SpecialCharacterTile::Style m_style = SpecialCharacterTile::Style::tile;
    Configure m_configure;
    QRect m_area;
    QHash<QString, SpecialCharacterTile *> m_tiles;
    QList<SpecialCharacterTile *> m_built;
    int m_first = 0;
};
