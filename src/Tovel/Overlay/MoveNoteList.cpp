/*
 * Supplies the rows of a folder list: a model holding the destination paths, a delegate that
 * measures and paints each row, and a view sized to its content. An empty path stands for the top
 * of the vault throughout, and becomes readable text only in title(). The highlight is kept
 * outside the view: the delegate asks a callback for the row while painting, so moving it takes a
 * repaint and no model change. Row height is one shared figure, which both the delegate's size
 * hint and the view's fitting height rely on.
 */
#include "Tovel/Overlay/MoveNoteList.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Tovel/Overlay/OverlayPanelBackground.h"
#include "Tovel/Overlay/SearchPalette.h"
#include "TovelText/Font.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal rowInset = 6;       // outside the highlight, left and right
constexpr qreal labelPaddingH = 10; // inside the highlight
constexpr qreal labelPaddingV = 8;
constexpr qreal iconWidth = 18;
constexpr qreal partSpacing = 10;
constexpr qreal highlightRadius = 8;

// Measuring, cutting and drawing all take the font from here, so a cut title matches what is
// painted.
Font titleFont()
{
    return Font::systemFont(13.5, QFont::Medium);
}

// The title takes what is left beside the icon column. A row 460 wide starts it at 6 + 10 + 18 +
// 10 = 44 and ends it at 460 - 16 = 444, so 400 remain; a row too narrow gives width 0, not a
// negative one.
QRectF titleRect(const QRectF &row)
{
    const qreal left = row.left() + rowInset + labelPaddingH + iconWidth + partSpacing;
    const qreal right = row.right() - rowInset - labelPaddingH;
    return QRectF(left, row.top() + labelPaddingV, std::max<qreal>(0, right - left), row.height() - 2 * labelPaddingV);
}

} // namespace

void MoveDestinationModel::setDestinations(QStringList destinations)
{
    // The reset brackets the swap, so the view drops what it knew of the old rows; indexes taken
    // earlier are invalid afterwards.
    beginResetModel();
    m_destinations = std::move(destinations);
    endResetModel();
}

int MoveDestinationModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : int(m_destinations.size());
}

QVariant MoveDestinationModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_destinations.size())
        return {};
    const QString &destination = m_destinations.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return title(destination);
    case destinationRole: return destination;
    default: return {};
    }
}

QString MoveDestinationModel::title(const QString &destination)
{
    return destination.isEmpty() ? QStringLiteral("Top of Vault") : destination;
}

MoveNoteRowDelegate::MoveNoteRowDelegate(std::function<int()> highlightedRow, QObject *parent)
    : QStyledItemDelegate(parent), m_highlightedRow(std::move(highlightedRow))
{
}

const SearchPalette &MoveNoteRowDelegate::palette() const
{
    // Comparing tokens is the cheap test made on each call. The returned reference lasts until a
    // call that finds different tokens, which replaces the stored palette.
    SearchPalette::Tokens tokens = SearchPalette::tokens(overlayIsDark());
    if (!m_palette || m_palette->first != tokens)
        m_palette.emplace(tokens, SearchPalette(tokens));
    return m_palette->second;
}

int MoveNoteRowDelegate::rowHeight()
{
    // Worked out once and kept for the life of the process. Rounded up so text is not clipped: a
    // tallest line of 16.4 gives 32.4 with the padding, so 33.
    static const int height = int(std::ceil(
        std::max(titleFont().defaultLineHeight(), Font::systemFont(14).defaultLineHeight()) + 2 * labelPaddingV));
    return height;
}

QString MoveNoteRowDelegate::shownTitle(const QString &destination, int rowWidth)
{
    const QRectF title = titleRect(QRectF(0, 0, rowWidth, rowHeight()));
    return titleFont().metrics().elidedText(MoveDestinationModel::title(destination), Qt::ElideRight, title.width());
}

QSize MoveNoteRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Before the view has a width the hint falls back to 1, which keeps the size valid; the height
    // is the same either way.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 1, rowHeight());
}

void MoveNoteRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const SearchPalette &palette = this->palette();
    const QString destination = index.data(MoveDestinationModel::destinationRole).toString();
    const bool highlighted = m_highlightedRow && index.row() == m_highlightedRow();
    // The painter is shared with the other rows, so its font, pen and hints are put back at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row(option.rect);
    const QRectF plate = row.adjusted(rowInset, 0, -rowInset, 0);
    if (highlighted) {
        QPainterPath path;
        path.addRoundedRect(plate, highlightRadius, highlightRadius);
        painter->fillPath(path, palette.highlight.color());
    }
    const QColor iconColor = (highlighted ? palette.onHighlight : palette.secondary).color();
    const QColor titleColor = (highlighted ? palette.onHighlight : palette.primary).color();
    const QRectF icon(plate.left() + labelPaddingH, row.top(), iconWidth, row.height());
    const qreal iconSize = 14;
    SymbolIcon::named(destination.isEmpty() ? QStringLiteral("tray") : QStringLiteral("folder"))
        .paint(*painter, QRectF(icon.center().x() - iconSize / 2, icon.center().y() - iconSize / 2, iconSize, iconSize),
               iconColor);
    painter->setFont(titleFont().qfont());
    painter->setPen(titleColor);
    painter->drawText(titleRect(row), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      shownTitle(destination, int(row.width())));
    painter->restore();
}

MoveNoteListView::MoveNoteListView(QWidget *parent) : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without focus or selection here, a click leaves the keyboard where it was and no second
    // highlight appears.
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Every row is as tall as the others: the view then lays out only what it shows.
    setUniformItemSizes(true);
    setViewportMargins(0, verticalPadding, 0, verticalPadding);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    clear.setColor(QPalette::Window, Qt::transparent);
    setPalette(clear);
}

int MoveNoteListView::fittingHeight(int maximum) const
{
    // Counted in 64 bits and capped before narrowing, so a huge list cannot overflow. With rows of
    // 33, three need 99 + 8 = 107, while twenty need 668 and get the maximum if that is 280.
    const qint64 rows = model() ? model()->rowCount() : 0;
    return int(std::min<qint64>(rows * MoveNoteRowDelegate::rowHeight() + 2 * verticalPadding, maximum));
}
