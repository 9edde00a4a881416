/*
 * Answers assistive technology from the live board and its document. The factory gives Qt an
 * interface for a board, that interface hands out an element per node on request, and each element
 * looks its node up again by id whenever it is queried. Edits to the document therefore show in
 * the next answer without the elements being updated.
 */
#include "Shared/CanvasBoardKit/CanvasBoardAccessible.h"

#include "Shared/CanvasBoardKit/CanvasBoardGeometry.h"
#include "Shared/CanvasBoardKit/CanvasBoardView.h"

namespace {

QAccessibleInterface *boardFactory(const QString &className, QObject *object)
{
    // Qt asks with each class name up the inheritance chain, so a subclass of the board still
    // matches once its base name comes round.
    if (className != QLatin1StringView(CanvasBoardView::staticMetaObject.className()))
        return nullptr;
    auto *board = qobject_cast<CanvasBoardView *>(object);
    return board ? new CanvasBoardAccessible(board) : nullptr;
}

} // namespace

CanvasBoardAccessible::CanvasBoardAccessible(CanvasBoardView *board) : QAccessibleWidget(board, QAccessible::Grouping) {}

CanvasBoardAccessible::~CanvasBoardAccessible()
{
    // The ids were registered by child(), and entries stay in the hash even after their card
    // leaves the document, so this also releases elements whose cards are long gone.
    for (QAccessible::Id id : std::as_const(m_elements))
        QAccessible::deleteAccessibleInterface(id);
}

void CanvasBoardAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(boardFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

CanvasBoardView *CanvasBoardAccessible::board() const
{
    return static_cast<CanvasBoardView *>(widget());
}

QString CanvasBoardAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Name)
        return namePrefix + board()->document().summary();
    return QAccessibleWidget::text(kind);
}

int CanvasBoardAccessible::childCount() const
{
    return int(board()->document().nodes().size());
}

QAccessibleInterface *CanvasBoardAccessible::child(int index) const
{
    const QList<CanvasDocument::Node> &nodes = board()->document().nodes();
    if (index < 0 || index >= nodes.size())
        return nullptr;
    const QString &id = nodes[index].id();
    // Keyed by card id, not by index, so a reader keeps the same object when the order changes: if
    // a card moves from index 3 to index 0, child(0) returns the element first made for child(3).
    if (const auto known = m_elements.constFind(id); known != m_elements.cend())
        return QAccessible::accessibleInterface(*known);
    auto *element = new CanvasCardAccessible(board(), id);
    m_elements.insert(id, QAccessible::registerAccessibleInterface(element));
    return element;
}

int CanvasBoardAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *card = dynamic_cast<const CanvasCardAccessible *>(child);
    if (!card)
        return -1;
    const QList<CanvasDocument::Node> &nodes = board()->document().nodes();
    for (qsizetype i = 0; i < nodes.size(); ++i)
        if (nodes[i].id() == card->id())
            return int(i);
    return -1;
}

QAccessibleInterface *CanvasBoardAccessible::childAt(int x, int y) const
{
    const CanvasBoardView *b = board();
    const QPointF point = b->toView(b->mapFromGlobal(QPoint(x, y)));
    const QList<CanvasDocument::Node> &nodes = b->document().nodes();
    // Searched from the end, so where frames overlap the node later in the document is the one
    // reported.
    for (qsizetype i = nodes.size() - 1; i >= 0; --i)
        if (b->viewRect(nodes[i]).contains(point))
            return child(int(i));
    return nullptr;
}

bool CanvasCardAccessible::isValid() const
{
    // The guarded pointer turns null when the board is destroyed, so an element that outlives its
    // board reports itself invalid instead of reaching into freed memory.
    return m_board && m_board->document().node(m_id).has_value();
}

QWindow *CanvasCardAccessible::window() const
{
    return m_board && m_board->window() ? m_board->window()->windowHandle() : nullptr;
}

QAccessibleInterface *CanvasCardAccessible::parent() const
{
    return m_board ? QAccessible::queryAccessibleInterface(m_board.data()) : nullptr;
}

QString CanvasCardAccessible::text(QAccessible::Text kind) const
{
    if (kind != QAccessible::Name || !m_board)
        return {};
    const std::optional<CanvasDocument::Node> card = m_board->document().node(m_id);
    return card ? CanvasBoardGeometry::accessibilityDescription(*card) : QString();
}

QRect CanvasCardAccessible::rect() const
{
    if (!m_board)
        return {};
    const std::optional<CanvasDocument::Node> card = m_board->document().node(m_id);
    if (!card)
        return {};
    const QRectF view = m_board->viewRect(*card);
    // Both corners are mapped, not just the origin, so that the size is converted to widget units
    // along with the position.
    const QRectF local(m_board->toWidget(view.topLeft()), m_board->toWidget(view.bottomRight()));
    return QRect(m_board->mapToGlobal(local.topLeft().toPoint()), local.size().toSize());
}

QAccessible::Role CanvasCardAccessible::role() const
{
    if (m_board)
        if (const std::optional<CanvasDocument::Node> card = m_board->document().node(m_id);
            card && card->type() == CanvasDocument::NodeType::file)
            return QAccessible::Link;
    return QAccessible::StaticText;
}

QAccessible::State CanvasCardAccessible::state() const
{
    QAccessible::State state;
    state.selectable = true;
    state.selected = m_board && m_board->selectedIDs().contains(m_id);
    state.invalid = !isValid();
    return state;
}
