/*
 * Presents the cells that a QueryTableRows paints as accessible children of that widget, since the
 * cells are no widgets themselves. install() hands Qt a factory, which answers a RowsAccessible
 * for a QueryTableRows and null for other objects. RowsAccessible creates a CellAccessible when
 * its index is first asked for, registers it with QAccessible and keeps the id until its own
 * destruction. A cell stores just its position and reads text, place and state from the widget at
 * each call, so it holds no copy that could go stale.
 */
#include "Tovel/Query/QueryTableAccessibility.h"

#include "Tovel/Query/QueryTableRows.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

namespace {

class CellAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CellAccessible(QueryTableRows *rows, int row, int column) : m_rows(rows), m_row(row), m_column(column) {}

    // The QPointer turns null when the table is destroyed, so an interface still held by a client
    // reports itself invalid. The methods that index into the table ask this first, because
    // cellText() and its siblings check no bounds.
    bool isValid() const override { return m_rows && m_row < m_rows->rowCount() && m_column < m_rows->columnCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_rows ? m_rows->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return m_rows ? QAccessible::queryAccessibleInterface(m_rows.data()) : nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return m_rows->cellText(m_row, m_column);
        if (t == QAccessible::Description)
            return m_rows->columnName(m_column);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect cell = m_rows->cellRect(m_row, m_column);
        // Accessible rectangles are in screen coordinates, while cellRect() is relative to the
        // widget.
        return QRect(m_rows->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override
    {
        return isValid() && m_rows->isLinkColumn(m_column) ? QAccessible::Link : QAccessible::Cell;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.editable = isValid() && !m_rows->isLinkColumn(m_column);
        // The role follows the column but this flag follows the cell: a title that forms no URL is
        // still a Link by role, yet not linked.
        s.linked = isValid() && m_rows->cellLink(m_row, m_column).has_value();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the action interface is the second base, so a plain `this` passed
        // through void* would point at the wrong subobject.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (isValid() && name == pressAction())
            m_rows->activate(m_row, m_column);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QueryTableRows> m_rows;
    int m_row;
    int m_column;
};

// Child indexes run over the real child widgets first, then over the cells row by row. The cache
// is keyed by the cell's own index without the widgets, so its keys stay right when a text field
// comes or goes.
class RowsAccessible : public QAccessibleWidget {
public:
    explicit RowsAccessible(QueryTableRows *rows) : QAccessibleWidget(rows, QAccessible::Table) {}
    ~RowsAccessible() override
    {
        // The cells have no QObject whose end would remove them from QAccessible's registry, so
        // they are deleted here by id.
        for (QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
    }

    // The cell being edited shows its text field, a real child; the drawn cells come after it.
    int childCount() const override { return QAccessibleWidget::childCount() + cellCount(); }
    QAccessibleInterface *child(int index) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        // With one text field open and three columns, child 6 becomes cell 5: row 5 / 3 = 1,
        // column 5 % 3 = 2. A table without columns has no cells, so the check below also keeps
        // the division from meeting zero.
        index -= widgets;
        if (index < 0 || index >= cellCount())
            return nullptr;
        const auto found = m_cells.constFind(index);
        if (found != m_cells.cend())
            return QAccessible::accessibleInterface(*found);
        auto *cell = new CellAccessible(rows(), index / rows()->columnCount(), index % rows()->columnCount());
        m_cells.insert(index, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return QAccessibleWidget::childCount() + it.key();
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // An open text field lies over its cell, so real children are tried first.
        if (QAccessibleInterface *widget = QAccessibleWidget::childAt(x, y))
            return widget;
        const auto cell = rows()->cellAt(rows()->mapFromGlobal(QPoint(x, y)));
        if (!cell)
            return nullptr;
        return child(QAccessibleWidget::childCount() + cell->first * rows()->columnCount() + cell->second);
    }

private:
    QueryTableRows *rows() const { return static_cast<QueryTableRows *>(widget()); }
    int cellCount() const { return rows()->rowCount() * rows()->columnCount(); }
    mutable QHash<int, QAccessible::Id> m_cells;
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (auto *rows = qobject_cast<QueryTableRows *>(object))
        return new RowsAccessible(rows);
    return nullptr;
}

} // namespace

namespace QueryTableAccessibility {

void install()
{
    // A function-local static is initialised once, so calls from later tables do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace QueryTableAccessibility
