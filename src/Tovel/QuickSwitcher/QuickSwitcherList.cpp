/*
 * Lays out, draws and handles the mouse for the switcher's result column. setEntries measures each
 * entry, maps row numbers to entry indices and hands the list to the model; the view then asks the
 * delegate for sizes and painting, and the delegate calls paintEntry. Two numberings run side by
 * side: the model's index counts every entry, while Entry::row counts only selectable rows and is
 * -1 elsewhere. The mouse handlers turn a point into an entry and emit signals, leaving the
 * highlight to whoever calls setHighlightedRow.
 */
#include "Tovel/QuickSwitcher/QuickSwitcherList.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Tovel/Overlay/OverlayPanelBackground.h"
#include "Tovel/Overlay/SearchPalette.h"
#include "Tovel/Overlay/SearchSnippetStyle.h"
#include "TovelCore/Search/TextCharacters.h"
#include "TovelText/Font.h"

#include <QAbstractListModel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr qreal rowInset = 6;
constexpr qreal paddingH = 10;
constexpr qreal glyphWidth = 18;
constexpr qreal itemSpacing = 10;
constexpr qreal occurrenceIndent = 28;

SearchPalette searchPalette()
{
    return SearchPalette(SearchPalette::tokens(overlayIsDark()));
}

// Both the measuring in setEntries and the drawing in paintEntry take line heights from here, so a
// size or weight changed in one has to be changed in the other.
qreal lineHeight(qreal size, QFont::Weight weight = QFont::Normal)
{
    return Font::systemFont(size, weight).defaultLineHeight();
}

// Draws styled runs on one line, cut at `width`.
void drawRuns(QPainter &painter, const QList<SearchSnippetStyle::StyledRun> &runs, const QPointF &origin, qreal width)
{
    if (runs.isEmpty())
        return;
    // The first run's size sets the layout's base font; what differs between runs comes from the
    // formats.
    QTextLayout layout(SearchSnippetStyle::text(runs), Font::systemFont(runs.first().size).qfont());
    layout.setFormats(SearchSnippetStyle::formats(runs));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(width);
    layout.endLayout();
    painter.save();
    // Without wrapping, a long line runs on past its line width, so the clip is what cuts it.
    // Intersecting keeps any clip the painter already has, such as the view's own.
    painter.setClipRect(QRectF(origin.x(), origin.y(), width, line.isValid() ? line.height() : 0), Qt::IntersectClip);
    layout.draw(&painter, origin);
    painter.restore();
}

void drawTitle(QPainter &painter, const QString &title, const QList<int> &offsets, const QColor &ink, const QPointF &origin,
               qreal width)
{
    const QList<bool> bold = QuickSwitcherList::titleEmphasis(title, offsets);
    QList<SearchSnippetStyle::StyledRun> runs;
    // Neighbouring characters of equal weight are joined into one run: "Note" with offsets 0 and 1
    // becomes a bold "No" and a medium "te". Stepping by TextCharacters rather than by QChar keeps
    // the positions in step with titleEmphasis.
    const TextCharacters characters(title);
    for (qsizetype i = 0; i < characters.count(); ++i) {
        const QFont::Weight weight = bold.value(i) ? QFont::Bold : QFont::Medium;
        if (!runs.isEmpty() && runs.last().weight == weight)
            runs.last().text += characters.at(i).toString();
        else
            runs.append({characters.at(i).toString(), ink, std::nullopt, weight, 13.5});
    }
    drawRuns(painter, runs, origin, width);
}

} // namespace

// The entries as rows of a model: the list view asks only for the ones it shows.
class QuickSwitcherEntryModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setEntries(QList<QuickSwitcherList::Entry> entries)
    {
        // The whole list is replaced inside a model reset, so indices, and pointers or references
        // to entries, taken before it must not be used afterwards.
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
    }
    const QList<QuickSwitcherList::Entry> &entries() const { return m_entries; }

    // A valid parent has no children, which keeps the model a flat list.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_entries.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_entries.size())
            return {};
        const QuickSwitcherList::Entry &entry = m_entries.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return entry.title;
        case Qt::SizeHintRole: return QSize(0, entry.height);
        default: return {};
        }
    }

private:
    QList<QuickSwitcherList::Entry> m_entries;
};

namespace {

// Draws and measures straight from the model's entries, since the item roles carry only the title
// and the height. The padding is held by pointer so that painting sees the value of the latest
// setEntries; the list must therefore outlive the delegate, which it does as its parent.
class EntryDelegate : public QStyledItemDelegate {
public:
    EntryDelegate(const QuickSwitcherList *list, const QuickSwitcherEntryModel *model, const int *padding)
        : QStyledItemDelegate(const_cast<QuickSwitcherList *>(list)), m_list(list), m_model(model), m_padding(padding)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(option.rect.width(), m_model->entries().at(index.row()).height);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QList<QuickSwitcherList::Entry> &entries = m_model->entries();
        const QuickSwitcherList::Entry &entry = entries.at(index.row());
        // The first and last entries' heights include the column's padding, which is taken off
        // again so that the content is drawn in its own height. A single entry is both first and
        // last and loses it at both ends.
        QRectF box = option.rect;
        if (index.row() == 0)
            box.setTop(box.top() + *m_padding);
        if (index.row() == entries.size() - 1)
            box.setBottom(box.bottom() - *m_padding);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Headers and buttons have row -1, and so does the highlight when nothing is highlighted;
        // without the test for a non-negative row they would all count as lit.
        QuickSwitcherList::paintEntry(*painter, entry, box, entry.row >= 0 && entry.row == m_list->highlightedRow());
        painter->restore();
    }

private:
    const QuickSwitcherList *m_list;
    const QuickSwitcherEntryModel *m_model;
    const int *m_padding;
};

} // namespace

QuickSwitcherList::QuickSwitcherList(QWidget *parent) : QListView(parent), m_model(new QuickSwitcherEntryModel(this))
{
    setModel(m_model);
    // A view does not take ownership of its delegate; the list frees this one as its QObject
    // parent.
    setItemDelegate(new EntryDelegate(this, m_model, &m_padding));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The query field keeps the keys; the list follows the highlight it moves.
    setFocusPolicy(Qt::NoFocus);
    // Tracking delivers moves with no button held, which rowHovered depends on.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // A transparent base and window colour let whatever lies behind the list show through between
    // the entries.
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    clear.setColor(QPalette::Window, Qt::transparent);
    setPalette(clear);
}

QList<bool> QuickSwitcherList::titleEmphasis(const QString &title, const QList<int> &matchedOffsets)
{
    const TextCharacters characters(title);
    QList<bool> bold(characters.count(), false);
    // Offsets outside the title are skipped, and a repeated one changes nothing.
    for (int offset : matchedOffsets) {
        if (offset >= 0 && offset < bold.size())
            bold[offset] = true;
    }
    return bold;
}

void QuickSwitcherList::setEntries(QList<Entry> entries, int padding)
{
    // Each entry starts where the one before ends. With padding 6, two entries measuring 25 and 36
    // become 31 at y 0 and 42 at y 31, for a total height of 73.
    int y = 0;
    m_rowEntries.clear();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        Entry &entry = entries[i];
        // The fixed parts are the vertical insets that paintEntry takes off, such as 7 above and 7
        // below for title and text rows. The second line, with a gap of 1, is counted only when
        // there is a subtitle or a snippet. Rounding up keeps the text from losing a fraction of a
        // point.
        switch (entry.kind) {
        case Kind::sectionHeader: entry.height = int(std::ceil(8 + lineHeight(12, QFont::DemiBold) + 3)); break;
        case Kind::titleRow:
            entry.height = int(std::ceil(14 + lineHeight(13.5, QFont::Medium) + (entry.subtitle.isEmpty() ? 0 : 1 + lineHeight(11.5))));
            break;
        case Kind::textRow:
            entry.height = int(std::ceil(14 + lineHeight(13.5, QFont::Medium) + (entry.runs.isEmpty() ? 0 : 1 + lineHeight(11.5))));
            break;
        case Kind::groupHeader: entry.height = int(std::ceil(8 + lineHeight(13, QFont::DemiBold) + 4)); break;
        case Kind::occurrenceRow: entry.height = int(std::ceil(8 + lineHeight(12.5))); break;
        case Kind::showAll: entry.height = 28; break;
        }
        // The column's padding scrolls with it, inside its first and last entries.
        if (i == 0)
            entry.height += padding;
        if (i == entries.size() - 1)
            entry.height += padding;
        if (entry.row >= 0) {
            // Row numbers may arrive in any order: the table grows as needed and gaps stay -1,
            // which rowEntry and showRow treat as no such row. If two entries share a number, the
            // later one wins.
            if (m_rowEntries.size() <= entry.row)
                m_rowEntries.resize(entry.row + 1, -1);
            m_rowEntries[entry.row] = int(i);
        }
        entry.y = y;
        y += entry.height;
    }
    m_padding = padding;
    m_height = y;
    // The entries are moved away here, so all measuring has to be finished before this point.
    m_model->setEntries(std::move(entries));
    // sizeHint depends on m_height, so the layout around the list is told to ask again.
    updateGeometry();
}

const QList<QuickSwitcherList::Entry> &QuickSwitcherList::entries() const
{
    return m_model->entries();
}

void QuickSwitcherList::setHighlightedRow(int row)
{
    // The number is not checked against the entries: one that no entry carries simply lights
    // nothing. setEntries leaves the highlight as it is, so a caller with new results sets it anew
    // if the row should change.
    if (m_highlighted == row)
        return;
    m_highlighted = row;
    // The highlight is not part of the model, so no model signal would cause this repaint.
    viewport()->update();
}

const QuickSwitcherList::Entry *QuickSwitcherList::rowEntry(int row) const
{
    if (row < 0 || row >= m_rowEntries.size() || m_rowEntries.at(row) < 0)
        return nullptr;
    // The pointer leads into the model's list and is good only until the next setEntries.
    return &m_model->entries().at(m_rowEntries.at(row));
}

void QuickSwitcherList::showRow(int row)
{
    // The first and last entries include the padding, so scrolling to them brings the column's
    // margin into view as well.
    if (row >= 0 && row < m_rowEntries.size() && m_rowEntries.at(row) >= 0)
        scrollTo(m_model->index(m_rowEntries.at(row)), QAbstractItemView::EnsureVisible);
}

QSize QuickSwitcherList::sizeHint() const
{
    return QSize(400, m_height);
}

int QuickSwitcherList::entryAt(const QPoint &position) const
{
    // indexAt expects viewport coordinates, which is what the mouse handlers receive from a scroll
    // area.
    const QModelIndex index = indexAt(position);
    return index.isValid() ? index.row() : -1;
}

void QuickSwitcherList::mousePressEvent(QMouseEvent *event)
{
    // Rows are chosen on release; the press neither selects nor scrolls.
    event->accept();
}

void QuickSwitcherList::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void QuickSwitcherList::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    const int at = entryAt(event->position().toPoint());
    if (at < 0)
        return;
    const Entry &entry = m_model->entries().at(at);
    // Only a row other than the highlighted one is reported. The highlight does not change here,
    // so the signal repeats with each move until setHighlightedRow is given that row.
    if (entry.row >= 0 && entry.row != m_highlighted)
        emit rowHovered(entry.row);
}

void QuickSwitcherList::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The entry under the release counts, wherever the press was. Headers fall through both
    // branches below and do nothing.
    const int at = entryAt(event->position().toPoint());
    if (at < 0)
        return;
    const Entry &entry = m_model->entries().at(at);
    if (entry.kind == Kind::showAll) {
        const QRect drawn = visualRect(m_model->index(at));
        // The button begins at the indent, so in a viewport 400 wide it spans 28 to 400 and a
        // click to the left of it is ignored.
        const QRectF button(occurrenceIndent, drawn.top(), viewport()->width() - occurrenceIndent, drawn.height());
        if (button.contains(event->position()))
            emit showAllClicked(entry.groupId);
    } else if (entry.row >= 0) {
        emit rowClicked(entry.row);
    }
}

// Leaves the painter's font and pen changed, so the caller saves and restores it, as the delegate
// does. Only title, text and occurrence rows look at `lit`.
void QuickSwitcherList::paintEntry(QPainter &painter, const Entry &entry, const QRectF &box, bool lit)
{
    const SearchPalette colours = searchPalette();
    switch (entry.kind) {
    case Kind::sectionHeader: {
        const QRectF text = box.adjusted(14, 8, -14, -3);
        painter.setFont(Font::systemFont(12, QFont::DemiBold).qfont());
        painter.setPen(colours.secondary.color());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, entry.title);
        if (!entry.trailing.isEmpty()) {
            painter.setFont(Font::systemFont(11).qfont());
            painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, entry.trailing);
        }
        break;
    }
    case Kind::titleRow:
    case Kind::textRow: {
        const QRectF plate = box.adjusted(rowInset, 0, -rowInset, 0);
        if (lit) {
            QPainterPath path;
            path.addRoundedRect(plate, 8, 8);
            painter.fillPath(path, colours.highlight.color());
        }
        const QRectF inner = plate.adjusted(paddingH, 7, -paddingH, -7);
        QColor glyphInk = (lit ? colours.onHighlight : colours.secondary).color();
        glyphInk.setAlphaF(0.85f);
        const QString symbol = entry.kind == Kind::titleRow ? QStringLiteral("note.text") : QStringLiteral("text.magnifyingglass");
        SymbolIcon::named(symbol).paint(painter, QRectF(inner.left(), inner.center().y() - 8, glyphWidth, 16), glyphInk);
        // `right` moves leftwards as the return glyph and then the trailing label take their room;
        // the title gets what is left. In a box from 0 to 400, a lit row has inner edges 16 and
        // 384; the glyph brings `right` to 361, and a label 40 wide, drawn from 321, brings it to
        // 311.
        qreal right = inner.right();
        if (lit) {
            QColor ink = colours.onHighlight.color();
            ink.setAlphaF(0.9f);
            SymbolIcon::named(QStringLiteral("return")).paint(painter, QRectF(right - 13, inner.center().y() - 6.5, 13, 13), ink);
            right -= 13 + itemSpacing;
        }
        if (!entry.trailing.isEmpty()) {
            const Font font = Font::systemFont(11);
            const qreal w = font.metrics().horizontalAdvance(entry.trailing);
            painter.setFont(font.qfont());
            painter.setPen((lit ? colours.onHighlightSecondary : colours.secondary).color());
            painter.drawText(QRectF(right - w, inner.top(), w, inner.height()), Qt::AlignRight | Qt::AlignVCenter, entry.trailing);
            right -= w + itemSpacing;
        }
        const qreal left = inner.left() + glyphWidth + itemSpacing;
        // Turns the item spacing already taken off into a gap of 8. In the example above, left is
        // 44 and the width 269, so the title stops at 313, 8 before the label. Narrow boxes give 0
        // rather than a negative width.
        const qreal width = std::max<qreal>(0, right - 8 + itemSpacing - left);
        const QColor ink = (lit ? colours.onHighlight : colours.primary).color();
        const qreal titleHeight = lineHeight(13.5, QFont::Medium);
        drawTitle(painter, entry.title, entry.matchedOffsets, ink, QPointF(left, inner.top()), width);
        // A subtitle that is too long ends in an ellipsis, whereas a snippet is cut off by the
        // clip in drawRuns.
        if (entry.kind == Kind::titleRow && !entry.subtitle.isEmpty()) {
            const Font font = Font::systemFont(11.5);
            painter.setFont(font.qfont());
            painter.setPen((lit ? colours.onHighlightSecondary : colours.secondary).color());
            painter.drawText(QRectF(left, inner.top() + titleHeight + 1, width, lineHeight(11.5)), Qt::AlignLeft | Qt::AlignVCenter,
                             font.metrics().elidedText(entry.subtitle, Qt::ElideRight, width));
        } else if (entry.kind == Kind::textRow && !entry.runs.isEmpty()) {
            drawRuns(painter, SearchSnippetStyle::styled(entry.runs, 11.5, colours, lit), QPointF(left, inner.top() + titleHeight + 1), width);
        }
        break;
    }
    case Kind::groupHeader: {
        const QRectF inner = box.adjusted(14, 8, -14, -4);
        SymbolIcon::named(QStringLiteral("note.text")).paint(painter, QRectF(inner.left(), inner.center().y() - 7, 14, 14), colours.secondary.color());
        qreal x = inner.left() + 14 + 8;
        // The count is measured first so that it keeps its full width; the title is elided into
        // the rest and the folder gets what the title leaves. In a box from 0 to 400 with a count
        // 20 wide, the title has 322 from x 36; if it uses 100, the folder has 214 from x 144.
        const Font countFont = Font::systemFont(11);
        const qreal countWidth = countFont.metrics().horizontalAdvance(entry.trailing);
        painter.setFont(countFont.qfont());
        painter.setPen(colours.secondary.color());
        painter.drawText(QRectF(inner.right() - countWidth, inner.top(), countWidth, inner.height()), Qt::AlignRight | Qt::AlignVCenter, entry.trailing);
        const Font titleFont = Font::systemFont(13, QFont::DemiBold);
        const qreal room = inner.right() - countWidth - 8 - x;
        const QString title = titleFont.metrics().elidedText(entry.title, Qt::ElideRight, room);
        painter.setFont(titleFont.qfont());
        painter.setPen(colours.primary.color());
        painter.drawText(QRectF(x, inner.top(), room, inner.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
        x += titleFont.metrics().horizontalAdvance(title) + 8;
        // Once the title has filled its room there is no width left for the folder, and it is left
        // out.
        if (!entry.subtitle.isEmpty() && x < inner.right() - countWidth - 8) {
            painter.setFont(countFont.qfont());
            painter.setPen(colours.secondary.color());
            const qreal rest = inner.right() - countWidth - 8 - x;
            painter.drawText(QRectF(x, inner.top(), rest, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             countFont.metrics().elidedText(entry.subtitle, Qt::ElideRight, rest));
        }
        break;
    }
    case Kind::occurrenceRow: {
        const QRectF plate = box.adjusted(occurrenceIndent, 0, -6, 0);
        if (lit) {
            QPainterPath path;
            path.addRoundedRect(plate, 7, 7);
            painter.fillPath(path, colours.highlight.color());
        }
        const QRectF inner = plate.adjusted(10, 4, -10, -4);
        painter.setFont(Font::monospacedFont(11).qfont());
        painter.setPen((lit ? colours.onHighlightSecondary : colours.secondary).color());
        // Line numbers are right-aligned in a column 26 wide so that their last digits line up. In
        // a box from 0 to 400 the column spans 38 to 64, and the line's text runs from 74 to 384.
        painter.drawText(QRectF(inner.left(), inner.top(), 26, inner.height()), Qt::AlignRight | Qt::AlignVCenter, entry.title);
        const qreal left = inner.left() + 26 + 10;
        drawRuns(painter, SearchSnippetStyle::styled(entry.runs, 12.5, colours, lit), QPointF(left, inner.top()), inner.right() - left);
        break;
    }
    case Kind::showAll: {
        const Font font = Font::systemFont(11.5, QFont::Medium);
        painter.setFont(font.qfont());
        painter.setPen(colours.accentText.color());
        // The left edge is counted from zero, not from the box, as is the click area in
        // mouseReleaseEvent. In a box starting at 0 the label begins at 38, in line with the
        // number column of the occurrence rows.
        painter.drawText(QRectF(occurrenceIndent + 10, box.top(), box.width(), box.height()), Qt::AlignLeft | Qt::AlignVCenter, entry.title);
        break;
    }
    }
}
