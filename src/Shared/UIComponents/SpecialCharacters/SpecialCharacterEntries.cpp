#include "Shared/UIComponents/SpecialCharacters/SpecialCharacterEntries.h"

#include <QEasingCurve>
#include <QPropertyAnimation>

SpecialCharacterEntries::SpecialCharacterEntries(QWidget *parent)
    : QWidget(parent)
{
}

void SpecialCharacterEntries::show(const QStringList &entries, SpecialCharacterTile::Style style,
                                   const std::function<void(SpecialCharacterTile &, const QString &, int)> &configure,
                                   bool slide)
{
    if (style != m_style)
        slide = false;
    m_style = style;
    QHash<QString, SpecialCharacterTile *> kept;
    m_order.clear();
    for (int i = 0; i < entries.size(); ++i) {
        const QString &entry = entries[i];
        SpecialCharacterTile *tile = m_tiles.take(entry);
        if (!tile) {
            tile = new SpecialCharacterTile(this);
            tile->setProperty("fresh", true);
        }
        configure(*tile, entry, i);
        kept.insert(entry, tile);
        m_order.append(tile);
    }
    // A tile may be in the middle of its own drag: leave its deletion to the event loop.
    for (SpecialCharacterTile *gone : std::as_const(m_tiles)) {
        gone->hide();
        gone->onHover = nullptr;
        gone->deleteLater();
    }
    m_tiles = kept;
    setFixedHeight(heightForWidth(width()));
    place(slide);
}

QList<QRect> SpecialCharacterEntries::frames(int width) const
{
    QList<QRect> result;
    result.reserve(m_order.size());
    if (m_style == SpecialCharacterTile::Style::row) {
        int y = listPadding;
        const int rowWidth = std::max(0, width - 2 * listPadding);
        for (SpecialCharacterTile *tile : m_order) {
            const int height = std::max(tile->minimumHeight(), SpecialCharacterTile::rowMinimumHeight);
            result.append(QRect(listPadding, y, rowWidth, height));
            y += height;
        }
        return result;
    }
    const int available = std::max(gridMinimumColumn, width - 2 * gridPadding);
    const int columns = std::max(1, (available + gridSpacing) / (gridMinimumColumn + gridSpacing));
    const int column = std::min(gridMaximumColumn, (available - gridSpacing * (columns - 1)) / columns);
    const int used = columns * column + gridSpacing * (columns - 1);
    const int left = gridPadding + std::max(0, (available - used) / 2);
    for (int i = 0; i < m_order.size(); ++i) {
        const int row = i / columns;
        const int col = i % columns;
        result.append(QRect(left + col * (column + gridSpacing),
                            gridPadding + row * (SpecialCharacterTile::tileHeight + gridSpacing), column,
                            SpecialCharacterTile::tileHeight));
    }
    return result;
}

int SpecialCharacterEntries::heightForWidth(int width) const
{
    if (m_order.isEmpty())
        return 0;
    const QList<QRect> all = frames(width);
    const int padding = m_style == SpecialCharacterTile::Style::row ? listPadding : gridPadding;
    return all.last().bottom() + 1 + padding;
}

void SpecialCharacterEntries::setContentWidth(int width)
{
    if (width == this->width())
        return;
    resize(width, heightForWidth(width));
    setFixedHeight(heightForWidth(width));
    place(false);
}

void SpecialCharacterEntries::place(bool slide)
{
    const QList<QRect> all = frames(width());
    for (int i = 0; i < m_order.size(); ++i) {
        SpecialCharacterTile *tile = m_order[i];
        const bool fresh = tile->property("fresh").toBool();
        tile->setProperty("fresh", false);
        auto *running = tile->findChild<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly);
        if (running) {
            running->stop();
            delete running;
        }
        if (slide && !fresh && tile->geometry() != all[i] && tile->isVisible()) {
            auto *animation = new QPropertyAnimation(tile, "geometry", tile);
            animation->setDuration(slideMilliseconds);
            animation->setEasingCurve(QEasingCurve::OutCubic);
            animation->setStartValue(tile->geometry());
            animation->setEndValue(all[i]);
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            tile->setGeometry(all[i]);
        }
        tile->show();
    }
}
