/*
 * Lays out a long list of entries while keeping widgets only for those near the visible area. A
 * change of entries, area or width leads to build(), which works out the range of entries needed,
 * reuses their tiles, makes the missing ones and retires the rest. It ends in place(), which moves
 * each tile to the rectangle frame() computes, at once or with an animation. The height covers all
 * entries, so scrolling works as if every tile existed.
 */
#include "Shared/UIComponents/SpecialCharacters/SpecialCharacterEntries.h"

#include <QEasingCurve>
#include <QPropertyAnimation>

SpecialCharacterEntries::SpecialCharacterEntries(QWidget *parent)
    : QWidget(parent)
{
}

void SpecialCharacterEntries::show(const QStringList &entries, SpecialCharacterTile::Style style,
                                   const Configure &configure, bool slide)
{
    // Grid and list places have different shapes, so a change of style is never animated.
    if (style != m_style)
        slide = false;
    m_style = style;
    m_entries = entries;
    // Kept because scrolling creates tiles long after this call; whatever it captures must stay
    // valid until the next show().
    m_configure = configure;
    // heightForWidth() reads the style and entries, so both must be set before this.
    setFixedHeight(heightForWidth(width()));
    build(slide, true);
}

void SpecialCharacterEntries::setVisibleArea(const QRect &area)
{
    if (area == m_area)
        return;
    m_area = area;
    build(false, false);
}

void SpecialCharacterEntries::setContentWidth(int width)
{
    if (width == this->width())
        return;
    // build() reads width(), so the new width has to be in place first.
    resize(width, heightForWidth(width));
    setFixedHeight(heightForWidth(width));
    build(false, false);
    place(false);
}

int SpecialCharacterEntries::indexOf(const QWidget *tile) const
{
    for (int i = 0; i < m_built.size(); ++i)
        if (m_built[i] == tile)
            return m_first + i;
    return -1;
}

SpecialCharacterEntries::Grid SpecialCharacterEntries::grid(int width) const
{
    Grid result;
    const int available = std::max(gridMinimumColumn, width - 2 * gridPadding);
    // Each column takes its width plus one gap, and the last needs no gap, hence the added
    // spacing. For width 320, 308 is available: (308 + 2) / 40 gives 7 columns of 42, using 306,
    // and the left edge is 6 + 1 = 7.
    result.columns = std::max(1, (available + gridSpacing) / (gridMinimumColumn + gridSpacing));
    result.column = std::min(gridMaximumColumn, (available - gridSpacing * (result.columns - 1)) / result.columns);
    const int used = result.columns * result.column + gridSpacing * (result.columns - 1);
    result.left = gridPadding + std::max(0, (available - used) / 2);
    return result;
}

int SpecialCharacterEntries::rowHeight() const
{
    return m_style == SpecialCharacterTile::Style::row ? SpecialCharacterTile::rowMinimumHeight
                                                       : SpecialCharacterTile::tileHeight + gridSpacing;
}

int SpecialCharacterEntries::padding() const
{
    return m_style == SpecialCharacterTile::Style::row ? listPadding : gridPadding;
}

int SpecialCharacterEntries::perRow(int width) const
{
    return m_style == SpecialCharacterTile::Style::row ? 1 : grid(width).columns;
}

QRect SpecialCharacterEntries::frame(int index, int width) const
{
    if (m_style == SpecialCharacterTile::Style::row)
        return QRect(listPadding, listPadding + index * rowHeight(), std::max(0, width - 2 * listPadding),
                     SpecialCharacterTile::rowMinimumHeight);
    const Grid layout = grid(width);
    const int row = index / layout.columns;
    const int col = index % layout.columns;
    return QRect(layout.left + col * (layout.column + gridSpacing), gridPadding + row * rowHeight(), layout.column,
                 SpecialCharacterTile::tileHeight);
}

int SpecialCharacterEntries::heightForWidth(int width) const
{
    if (m_entries.isEmpty())
        return 0;
    // QRect's bottom() is the last row of pixels inside, so 1 is added to get the height.
    return frame(int(m_entries.size()) - 1, width).bottom() + 1 + padding();
}

void SpecialCharacterEntries::build(bool slide, bool reconfigureKept)
{
    const int columns = perRow(width());
    // Rounds up so that a partly filled last row counts: 20 entries in 7 columns make 3 rows.
    const int rows = int((m_entries.size() + columns - 1) / columns);
    // A row either side of the visible area: the tile the pointer moves onto while scrolling is
    // there already.
    const int firstRow = std::max(0, (m_area.top() - padding()) / rowHeight() - 1);
    const int lastRow = std::min(rows - 1, (m_area.bottom() - padding()) / rowHeight() + 1);
    const int first = std::min<int>(firstRow * columns, int(m_entries.size()));
    // The clamp yields an empty range when there are no entries or the area lies beyond the last
    // row.
    const int end = std::clamp<int>((lastRow + 1) * columns, first, int(m_entries.size()));

    QHash<QString, SpecialCharacterTile *> kept;
    kept.reserve(end - first);
    QList<SpecialCharacterTile *> built;
    built.reserve(end - first);
    for (int i = first; i < end; ++i) {
        const QString &entry = m_entries[i];
        // Taking the tile out of the map leaves only unneeded tiles in it when the loop ends.
        SpecialCharacterTile *tile = m_tiles.take(entry);
        const bool fresh = !tile;
        if (fresh) {
            tile = new SpecialCharacterTile(this);
            tile->setProperty("fresh", true);
        }
        // Scrolling and resizing leave entries and positions as they were, so kept tiles are set
        // up again only by show().
        if (fresh || reconfigureKept)
            m_configure(*tile, entry, i);
        kept.insert(entry, tile);
        built.append(tile);
    }
    for (SpecialCharacterTile *gone : std::as_const(m_tiles))
        gone->retire();
    m_tiles = std::move(kept);
    m_built = std::move(built);
    m_first = first;
    place(slide);
}

void SpecialCharacterEntries::place(bool slide)
{
    const int width = this->width();
    for (int i = 0; i < m_built.size(); ++i) {
        SpecialCharacterTile *tile = m_built[i];
        const QRect target = frame(m_first + i, width);
        // A new tile has no earlier place to slide from, so it is put straight at its target, and
        // the mark is cleared for later calls.
        const bool fresh = tile->property("fresh").toBool();
        tile->setProperty("fresh", false);
        auto *running = tile->findChild<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly);
        if (running) {
            // Already on its way to this place: scrolling during a slide must not cut it short.
            if (running->endValue().toRect() == target)
                continue;
            running->stop();
            // Deleted at once, so that the next search of the tile's children cannot find the old
            // animation.
            delete running;
        }
        if (slide && !fresh && tile->geometry() != target && tile->isVisible()) {
            auto *animation = new QPropertyAnimation(tile, "geometry", tile);
            animation->setDuration(slideMilliseconds);
            animation->setEasingCurve(QEasingCurve::OutCubic);
            // Starts from where the tile is now, which may be midway through an interrupted slide.
            animation->setStartValue(tile->geometry());
            animation->setEndValue(target);
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            tile->setGeometry(target);
        }
        tile->show();
    }
}
