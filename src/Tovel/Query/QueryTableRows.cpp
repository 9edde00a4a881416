/*
 * Paints a query's notes as a grid and turns one property cell at a time into a text field. The
 * constructor copies titles, links and values into m_rows, and painting, hit testing and
 * accessibility read from there. Mouse presses go through cellAt() to beginEditing(), or for a
 * link to activate() on release. m_editor and m_editing belong together: the pair means something
 * only while the pointer is set. When a table is replaced, takeEdit() on the old one and
 * resumeEdit() on the new one carry an unfinished draft across.
 */
#include "Tovel/Query/QueryTableRows.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Inspector/InspectorWidgets.h"
#include "Tovel/Query/EditablePropertyCell.h"
#include "Tovel/Query/QueryResultView.h"
#include "Tovel/Query/QueryTableAccessibility.h"
#include "TovelCore/Query/NoteQueryEngine.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Case does not matter, but the whole name must match: "Title" and "NOTE" are link columns,
// "titles" is a property.
bool namesTitle(const QString &column)
{
    const QString lower = column.toLower();
    return lower == QLatin1String("title") || lower == QLatin1String("note");
}

} // namespace

QueryTableRows::QueryTableRows(VaultStore &store, QStringList columns, const QList<QueryNote> &notes, OpenAction open,
                               QWidget *parent)
    : QWidget(parent), m_store(&store), m_columns(std::move(columns)), m_open(std::move(open)),
      m_linkFont(InspectorWidgets::systemFont(12.5)), m_valueFont(InspectorWidgets::systemFont(12))
{
    QueryTableAccessibility::install();
    setObjectName(QStringLiteral("QueryRows"));
    // The layout may give any width, which the columns then share; the height stays at what
    // sizeHint() computes from the rows.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change on hover.
    setMouseTracking(true);
    bool anyLink = false;
    m_linkColumns.reserve(m_columns.size());
    for (const QString &column : std::as_const(m_columns)) {
        m_linkColumns.append(namesTitle(column));
        anyLink = anyLink || m_linkColumns.back();
    }
    // Every row is one line of the tallest font it shows, so a row's place is a multiplication.
    m_rowHeight = QFontMetrics(m_valueFont).height();
    if (anyLink)
        m_rowHeight = std::max(m_rowHeight, QFontMetrics(m_linkFont).height());
    m_rows.reserve(notes.size());
    for (const QueryNote &note : notes) {
        Row row{note.id, note.title, std::nullopt, {}};
        if (anyLink)
            row.link = QueryResultView::noteLink(note.title);
        row.values.reserve(m_columns.size());
        // Link columns get an empty entry too, so that values can be indexed by the column number
        // directly.
        for (qsizetype c = 0; c < m_columns.size(); ++c)
            row.values.append(m_linkColumns[c] ? QString() : NoteQueryEngine::value(m_columns[c], note).value_or(QString()));
        m_rows.append(std::move(row));
    }
}

EditablePropertyCell *QueryTableRows::editor() const
{
    return m_editor;
}

QString QueryTableRows::cellText(int row, int column) const
{
    return m_linkColumns[column] ? m_rows[row].title : m_rows[row].values[column];
}

std::optional<QUrl> QueryTableRows::cellLink(int row, int column) const
{
    return m_linkColumns[column] ? m_rows[row].link : std::nullopt;
}

qreal QueryTableRows::columnWidth() const
{
    const int count = columnCount();
    // The clamp covers a widget narrower than its gaps: three columns need 36 for spacing alone,
    // so at width 30 each column is 0 wide rather than negative.
    return count == 0 ? 0 : std::max(0.0, qreal(width() - columnSpacing * (count - 1)) / count);
}

qreal QueryTableRows::columnX(int column) const
{
    return column * (columnWidth() + columnSpacing);
}

QRect QueryTableRows::cellRect(int row, int column) const
{
    // Both edges are rounded, not the width, so rounding errors do not add up across columns. At
    // width 400 with three columns each is 121.33 wide: column 1 runs from 139.33 to 260.67,
    // giving 139 to 261, and column 2 still ends at 400.
    const int left = int(std::round(columnX(column)));
    const int right = int(std::round(columnX(column) + columnWidth()));
    return QRect(left, row * (m_rowHeight + rowSpacing), right - left, m_rowHeight);
}

std::optional<std::pair<int, int>> QueryTableRows::cellAt(QPoint point) const
{
    if (point.y() < 0 || point.x() < 0 || columnCount() == 0)
        return std::nullopt;
    const int row = point.y() / (m_rowHeight + rowSpacing);
    const int column = int(point.x() / (columnWidth() + columnSpacing));
    // The divisions count a gap as part of the cell before it, and the rectangle test rejects it.
    // With rows 15 high the pitch is 22, so y = 18 gives row 0, which covers 0 to 14, and no cell
    // is returned.
    if (row >= rowCount() || column >= columnCount() || !cellRect(row, column).contains(point))
        return std::nullopt;
    return std::pair{row, column};
}

QSize QueryTableRows::sizeHint() const
{
    const int rows = rowCount();
    // There is one gap fewer than there are rows: three rows of 15 need 45 + 14 = 59.
    const int height = rows == 0 ? 0 : rows * m_rowHeight + (rows - 1) * rowSpacing;
    return {200, height};
}

QSize QueryTableRows::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void QueryTableRows::paintEvent(QPaintEvent *event)
{
    if (rowCount() == 0)
        return;
    QPainter painter(this);
    const QRect dirty = event->rect();
    const int pitch = m_rowHeight + rowSpacing;
    // Only rows touching the dirty area are drawn, which keeps long tables cheap. At a pitch of
    // 22, an area from y = 50 to 100 needs rows 2 to 4.
    const int first = std::max(0, dirty.top() / pitch);
    const int last = std::min(rowCount() - 1, dirty.bottom() / pitch);
    const QColor link = SystemColors::controlAccent().resolved();
    const QColor value = ZanthTheme::textPrimary().resolved();
    const QFontMetrics linkMetrics(m_linkFont);
    const QFontMetrics valueMetrics(m_valueFont);
    // Columns form the outer loop because font and pen depend on the column alone and so are set
    // once for each.
    for (int c = 0; c < columnCount(); ++c) {
        const bool isLink = m_linkColumns[c];
        painter.setFont(isLink ? m_linkFont : m_valueFont);
        painter.setPen(isLink ? link : value);
        const QFontMetrics &metrics = isLink ? linkMetrics : valueMetrics;
        for (int r = first; r <= last; ++r) {
            // The text field stands in this cell's place; painting here would put the old value
            // beneath it.
            if (m_editor && m_editing == std::pair{r, c})
                continue;
            const QRect cell = cellRect(r, c);
            const QString shown = metrics.elidedText(cellText(r, c), Qt::ElideRight, cell.width());
            painter.drawText(cell, Qt::AlignLeading | Qt::AlignTop | Qt::TextSingleLine, shown);
        }
    }
}

void QueryTableRows::mousePressEvent(QMouseEvent *event)
{
    m_pressedLink.reset();
    const auto cell = cellAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !cell) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A link waits for the release, so the press can still be called off by moving away; a
    // property opens for editing at once.
    if (m_linkColumns[cell->second])
        m_pressedLink = cell;
    else
        beginEditing(cell->first, cell->second);
    event->accept();
}

void QueryTableRows::mouseReleaseEvent(QMouseEvent *event)
{
    // The remembered press is cleared whatever follows, so it cannot pair with a later release.
    // The link opens only when the button comes up over the same cell.
    const auto pressed = std::exchange(m_pressedLink, std::nullopt);
    if (event->button() == Qt::LeftButton && pressed && cellAt(event->position().toPoint()) == pressed)
        activate(pressed->first, pressed->second);
    event->accept();
}

void QueryTableRows::mouseMoveEvent(QMouseEvent *event)
{
    const auto cell = cellAt(event->position().toPoint());
    if (!cell)
        unsetCursor();
    else if (m_linkColumns[cell->second])
        m_rows[cell->first].link ? setCursor(Qt::PointingHandCursor) : unsetCursor();
    else
        setCursor(Qt::IBeamCursor);
    QWidget::mouseMoveEvent(event);
}

void QueryTableRows::resizeEvent(QResizeEvent *event)
{
    // No layout manages the text field, so it has to follow its cell by hand when the columns
    // change width.
    if (m_editor)
        m_editor->setGeometry(cellRect(m_editing.first, m_editing.second));
    QWidget::resizeEvent(event);
}

void QueryTableRows::activate(int row, int column)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    if (!m_linkColumns[column]) {
        beginEditing(row, column);
        return;
    }
    if (m_rows[row].link && m_open)
        m_open(*m_rows[row].link);
}

void QueryTableRows::beginEditing(int row, int column)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount() || m_linkColumns[column])
        return;
    if (m_editor && m_editing == std::pair{row, column})
        return;
    // The earlier edit is committed while m_editor and m_editing still describe it, since the
    // handler below uses both to find the cell that takes the draft.
    if (m_editor)
        m_editor->commit();
    auto *editor = new EditablePropertyCell(*m_store, m_rows[row].id, m_columns[column], m_rows[row].values[column], this);
    m_editor = editor;
    m_editing = {row, column};
    connect(editor, &EditablePropertyCell::editingFinished, this, [this, editor] {
        // A signal from an editor that is no longer current must not write its draft into the cell
        // m_editing names now.
        if (editor != m_editor)
            return;
        // The draft is the new value once written and the old one after a refused write.
        m_rows[m_editing.first].values[m_editing.second] = editor->draft();
        editor->hide();
        // This runs inside the editor's own signal, so deletion waits for the event loop; hiding
        // it first makes it vanish at once.
        editor->deleteLater();
        m_editor = nullptr;
        update(cellRect(m_editing.first, m_editing.second));
    });
    editor->setGeometry(cellRect(row, column));
    editor->show();
    editor->beginEditing();
    update(cellRect(row, column));
}

std::optional<QueryTableRows::Edit> QueryTableRows::takeEdit()
{
    if (!m_editor || !m_editor->isEditing())
        return std::nullopt;
    // Draft and cursor are copied out before abandon() ends the edit.
    Edit edit{m_editor->noteID(), m_editor->column(), m_editor->draft(), m_editor->field()->cursorPosition()};
    m_editor->abandon();
    return edit;
}

void QueryTableRows::resumeEdit(const Edit &edit)
{
    const int column = int(m_columns.indexOf(edit.column));
    if (column < 0)
        return;
    // The row is found by note id, since the new table may order its notes differently. If the
    // note or the column is gone, the draft is dropped.
    for (int row = 0; row < rowCount(); ++row) {
        if (m_rows[row].id != edit.noteID)
            continue;
        beginEditing(row, column);
        // beginEditing() refuses link columns, so there may be no editor to resume.
        if (m_editor)
            m_editor->resumeEditing(edit.draft, edit.cursor);
        return;
    }
}
