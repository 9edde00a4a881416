/*
 * Draws the squares and caption, and turns pointer and key input into a table size. Moves, presses
 * and arrow keys all go through show, which stores the two counts, repaints and tells
 * accessibility clients; painting, the caption and the accessible value read the same counts back.
 * Choosing passes them to the choose callback, and either callback may be unset. The accessible
 * interface asks the widget for its value at each query, so it holds no copy that could go stale.
 */
#include "TovelEditorKit/TableSizeGrid.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelText/Font.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

QString count(int number, const char *singular, const char *plural)
{
    return QStringLiteral("%1 %2").arg(number).arg(QLatin1String(number == 1 ? singular : plural));
}

// A group named "Table size" whose value is the size shown.
class AccessibleTableSizeGrid : public QAccessibleWidget {
public:
    explicit AccessibleTableSizeGrid(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Grouping, QStringLiteral("Table size")) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<const TableSizeGrid *>(widget())->accessibleValue();
        if (t == QAccessible::Name)
            return QStringLiteral("Table size");
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *accessibleFactory(const QString &, QObject *object)
{
    // Qt offers a factory objects of other classes too; null for those lets it try other ways to
    // make an interface.
    if (auto *grid = dynamic_cast<TableSizeGrid *>(object))
        return new AccessibleTableSizeGrid(grid);
    return nullptr;
}

} // namespace

TableSizeGrid::TableSizeGrid(QWidget *parent) : QWidget(parent)
{
    // The static initialiser runs once, with the first grid made, so later grids rely on the
    // factory already registered.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // The hint's width of 189 is 8 squares of 18, 7 gaps of 3 and two margins of 12, so a change
    // to those constants needs a new hint.
    setFixedSize(sizeHint());
    // Without tracking, Qt sends moves only while a button is held, and the size would not follow
    // a hovering pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Table size"));
}

std::optional<std::pair<int, int>> TableSizeGrid::cellAt(QPointF point)
{
    const qreal x = point.x() - margin;
    const qreal y = point.y() - margin;
    // Tested before the division because int() truncates toward zero: x = -2 would give 0 and so
    // count as column 1.
    if (x < 0 || y < 0)
        return std::nullopt;
    // The step is 18 + 3 = 21, so x = 20 still falls in column 1 and x = 21 starts column 2; x =
    // 168 gives 9 and is rejected below.
    const int column = int(x / (cell + gap)) + 1;
    const int row = int(y / (cell + gap)) + 1;
    if (column > maximum || row > maximum)
        return std::nullopt;
    // Pointing at the top line of squares gives 2 rows, so the filled area then reaches one square
    // below the pointer.
    return std::pair{column, std::max(row, 2)};
}

QString TableSizeGrid::caption() const
{
    return count(m_columns, "column", "columns") + QStringLiteral(" \u00d7 ") + QStringLiteral("%1 rows").arg(m_rows);
}

QString TableSizeGrid::accessibleValue() const
{
    return count(m_columns, "column", "columns") + QStringLiteral(", ") + QStringLiteral("%1 rows").arg(m_rows);
}

void TableSizeGrid::show(int columns, int rows)
{
    // Moves within one square and arrow keys at a limit end here, without a repaint or a repeated
    // announcement.
    if (columns == m_columns && rows == m_rows)
        return;
    m_columns = columns;
    m_rows = rows;
    update();
    // Built after the counts are stored, since accessibleValue reads them.
    QAccessibleValueChangeEvent changed(this, accessibleValue());
    QAccessible::updateAccessibility(&changed);
}

void TableSizeGrid::mouseMoveEvent(QMouseEvent *event)
{
    // Outside the squares the last size stays, and Return would still choose it.
    if (const auto size = cellAt(event->position()))
        show(size->first, size->second);
}

void TableSizeGrid::mousePressEvent(QMouseEvent *event)
{
    const auto size = cellAt(event->position());
    if (!size)
        return;
    // A press may come without a move before it, so the pressed size is stored first and choose
    // gets that one.
    show(size->first, size->second);
    if (choose)
        choose(m_columns, m_rows);
}

void TableSizeGrid::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (choose)
            choose(m_columns, m_rows);
        break;
    case Qt::Key_Escape:
        if (cancel)
            cancel();
        break;
    case Qt::Key_Left:
        // The arrows keep columns within 1 to 8 and rows within 2 to 8, the same limits as cellAt.
        show(std::max(m_columns - 1, 1), m_rows);
        break;
    case Qt::Key_Right:
        show(std::min(m_columns + 1, maximum), m_rows);
        break;
    case Qt::Key_Down:
        show(m_columns, std::min(m_rows + 1, maximum));
        break;
    case Qt::Key_Up:
        show(m_columns, std::max(m_rows - 1, 2));
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TableSizeGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor header = SystemColors::controlAccent().resolved();
    QColor body = header;
    header.setAlphaF(0.85);
    body.setAlphaF(0.45);
    const QColor empty = SystemColors::quaternaryLabel().resolved();
    for (int r = 0; r < maximum; ++r) {
        for (int c = 0; c < maximum; ++c) {
            QPainterPath square;
            // Uses the same step as cellAt, so what is drawn is what is hit: the third square
            // starts at 12 + 2 × 21 = 54.
            square.addRoundedRect(QRectF(margin + c * (cell + gap), margin + r * (cell + gap), cell, cell), 3, 3);
            const bool chosen = c < m_columns && r < m_rows;
            painter.fillPath(square, chosen ? (r == 0 ? header : body) : empty);
        }
    }
    const Font font = Font::systemFont(Font::smallSystemFontSize());
    painter.setFont(font.qfont());
    painter.setPen(SystemColors::secondaryLabel().resolved());
    // drawText takes a baseline, so the ascender is added to put the text's top at 182, 5 below
    // the last squares, which end at 12 + 7 × 21 + 18 = 177.
    painter.drawText(QPointF(12, 182 + font.ascender()), caption());
}
