/*
 * Turns a right-click on the board into a menu and carries out what is picked from it. The click
 * is converted to view coordinates and tested against cards, then edges; a host's own menu is
 * preferred, and otherwise one of three menus is built for a card, an edge or empty board. The
 * entries carry no card or edge id: their handlers read the board's selection, selected edge and
 * last mouse point when they run, so the menu has to set these before it is shown. Choices such as
 * a colour, a direction or a note path travel as a string in the action's data and are parsed
 * again by the handler.
 */
#include "Shared/CanvasBoardKit/CanvasBoardView.h"

#include "Shared/CanvasBoardKit/CanvasColor.h"
#include "Shared/CanvasBoardKit/ColourDot.h"
#include "TovelCore/Canvas/CanvasFileKind.h"
#include "TovelText/Pasteboard.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPixmap>

namespace {

using Node = CanvasDocument::Node;
using NodeType = CanvasDocument::NodeType;
using EndShape = CanvasDocument::EndShape;

// One entry of the Direction submenu: the shapes it gives the two ends of an edge. The same pair
// is used to build the entry's value and to decide whether it is ticked.
struct Direction {
    const char *title;
    EndShape from;
    EndShape to;
};
constexpr Direction directions[] = {
    {"Forwards", EndShape::none, EndShape::arrow},
    {"Backwards", EndShape::arrow, EndShape::none},
    {"Both Ways", EndShape::arrow, EndShape::arrow},
    {"No Arrows", EndShape::none, EndShape::none},
};

// The menu is the connection's context object, so the connection ends with the menu. The action is
// returned so that a caller can disable it, as Cut and Copy do.
QAction *item(QMenu &menu, const QString &title, std::function<void()> action)
{
    QAction *added = menu.addAction(title);
    QObject::connect(added, &QAction::triggered, &menu, std::move(action));
    return added;
}

// An item whose action reads the string it carries.
QAction *carrying(QMenu &menu, const QString &title, const QString &value, std::function<void(const QVariant &)> action)
{
    QAction *added = menu.addAction(title);
    added->setData(value);
    // The raw pointer to the action is sound here because the menu owns the action and is also the
    // context of the connection: neither outlives the menu.
    QObject::connect(added, &QAction::triggered, &menu, [added, action = std::move(action)] { action(added->data()); });
    return added;
}

// "No Colour", a separator and the presets with their dots; checked only when `current` is given.
void addColourItems(QMenu &menu, const std::function<void(const QVariant &)> &action,
                    const std::optional<std::optional<QString>> &current)
{
    QAction *none = carrying(menu, QStringLiteral("No Colour"), QString(), action);
    if (current) {
        none->setCheckable(true);
        // The outer optional says whether to show ticks at all, the inner one whether there is a
        // colour. A colour that matches no preset leaves every entry unticked, including this one.
        none->setChecked(!current->has_value());
    }
    menu.addSeparator();
    for (const CanvasColor::Preset &preset : CanvasColor::presets()) {
        QAction *entry = carrying(menu, preset.name, preset.value, action);
        if (const std::optional<Color> colour = CanvasColor::color(preset.value))
            entry->setIcon(QIcon(QPixmap::fromImage(CanvasBoardKit::ColourDot::image(*colour))));
        if (current) {
            entry->setCheckable(true);
            entry->setChecked(*current == preset.value);
        }
    }
}

// A represented value that is a string, else nothing.
std::optional<QString> stringOf(const QVariant &represented)
{
    // The type is tested exactly because toString() would also turn a number or an invalid variant
    // into a string.
    if (represented.typeId() != QMetaType::QString)
        return std::nullopt;
    return represented.toString();
}

// The "No Colour" entry carries an empty string, which becomes nothing here, just as a value that
// is not a string does. The colour handlers pass that on as the absence of a colour.
std::optional<QString> colourOf(const QVariant &represented)
{
    const std::optional<QString> value = stringOf(represented);
    if (!value || value->isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

void CanvasBoardView::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu lives until this function returns, so a showMenu hook may use the reference only
    // during its call. exec() blocks until the menu closes, which keeps it alive while the chosen
    // action runs.
    std::unique_ptr<QMenu> menu = menuFor(event->pos());
    if (!menu)
        return;
    event->accept();
    if (showMenu)
        showMenu(*menu, event->globalPos());
    else
        menu->exec(event->globalPos());
}

std::unique_ptr<QMenu> CanvasBoardView::menuFor(QPointF widgetPoint)
{
    const QPointF point = toView(widgetPoint);
    // Remembered because New Card Here and Add Note from Vault run later and place their card at
    // this point.
    m_lastMousePoint = point;
    const std::optional<Node> card = node(point);
    // A card wins over an edge at the same point: edges are tested only when no card was hit.
    const std::optional<CanvasDocument::Edge> line = card ? std::nullopt : edge(point);
    // The floating toolbar follows the selection the right-click made, so that its buttons act on
    // the card the menu is for.
    const auto selectAlone = [this, &card] {
        // A right-click on a card that is already selected leaves the whole selection as it is, so
        // that Delete or Duplicate acts on all of it.
        if (card && !m_selection.contains(card->id())) {
            storeSelection({card->id()});
            QWidget::update();
            showPopoverForSelection();
        }
    };

    if (menuProvider) {
        // Done before the host is asked, so that its menu already finds the clicked card selected.
        // For an edge or empty board the selection is left alone here.
        selectAlone();
        CanvasBoardMenuTarget target{CanvasBoardMenuTarget::Empty{point}};
        if (card)
            target.value = CanvasBoardMenuTarget::Node{card->id()};
        else if (line)
            target.value = CanvasBoardMenuTarget::Edge{line->id()};
        // The board takes ownership of the returned menu and deletes it after use, so the host
        // must hand over a heap-allocated menu it does not delete itself. Null falls through to
        // the built-in menu.
        if (QMenu *given = menuProvider(target))
            return std::unique_ptr<QMenu>(given);
    }

    auto menu = std::make_unique<QMenu>(this);
    QMenu &m = *menu;
    if (card) {
        selectAlone();
        const NodeType type = card->type();
        const bool group = type == NodeType::group;
        if (group) {
            item(m, QStringLiteral("Rename Group"), [this] { menuEdit(); });
            item(m, QStringLiteral("Select the Cards Inside"), [this] { menuSelectContents(); });
        } else if (type == NodeType::text) {
            item(m, QStringLiteral("Edit"), [this] { menuEdit(); });
        }
        if (type == NodeType::file) {
            const QString file = card->file().value_or(QString());
            item(m, CanvasFileKind::isFilePath(file) ? QStringLiteral("Open File") : QStringLiteral("Open Note"),
                 [this] { menuOpenNote(); });
            if (card->isImage())
                item(m, card->caption() ? QStringLiteral("Edit Caption") : QStringLiteral("Add Caption"),
                     [this] { menuEdit(); });
        }
        if (type == NodeType::link) {
            item(m, QStringLiteral("Open Link"), [this] { menuOpenLink(); });
            item(m, QStringLiteral("Copy Link Address"), [this] { menuCopyLink(); });
        }
        if (!group)
            item(m, QStringLiteral("Connect to Another Card"), [this] { menuConnect(); });
        QMenu *colours = m.addMenu(QStringLiteral("Colour"));
        // Without a current colour no entry is ticked, even when a single card is selected.
        addColourItems(*colours, [this](const QVariant &v) { menuColour(v); }, std::nullopt);
        m.addSeparator();
        item(m, QStringLiteral("Bring to Front"), [this] { menuBringToFront(); });
        item(m, QStringLiteral("Send to Back"), [this] { menuSendToBack(); });
        m.addSeparator();
        item(m, QStringLiteral("Cut"), [this] { cut(); })->setEnabled(validateCommand(QStringLiteral("cut:")));
        item(m, QStringLiteral("Copy"), [this] { copy(); })->setEnabled(validateCommand(QStringLiteral("copy:")));
        item(m, QStringLiteral("Duplicate"), [this] { menuDuplicate(); });
        item(m, QStringLiteral("Group Selection"), [this] { menuGroup(); });
        item(m, QStringLiteral("Zoom to Selection"), [this] { menuZoomSelection(); });
        m.addSeparator();
        item(m, group ? QStringLiteral("Delete Group (Its Cards Stay)") : QStringLiteral("Delete"),
             [this] { menuDelete(); });
        return menu;
    }

    if (line) {
        // The edge replaces the card selection before the entries are added, since the handlers
        // below find their edge through m_selectedEdge.
        selectNothing();
        m_selectedEdge = line->id();
        QWidget::update();
        item(m, QStringLiteral("Edit Label"), [this] { menuEditEdgeLabel(); });
        QMenu *colours = m.addMenu(QStringLiteral("Colour"));
        // An edge without a colour still sets the outer optional, so "No Colour" is ticked for it.
        addColourItems(*colours, [this](const QVariant &v) { menuEdgeColour(v); }, line->color());
        QMenu *direction = m.addMenu(QStringLiteral("Direction"));
        for (const Direction &choice : directions) {
            // Both end shapes go into one string joined by a comma, which menuEdgeDirection splits
            // again. "Backwards", for example, carries the raw value of arrow, a comma and the raw
            // value of none.
            const QString value = CanvasDocument::rawValue(choice.from) + u',' + CanvasDocument::rawValue(choice.to);
            QAction *entry = carrying(*direction, QString::fromLatin1(choice.title), value,
                                      [this](const QVariant &v) { menuEdgeDirection(v); });
            entry->setCheckable(true);
            entry->setChecked(line->fromEnd() == choice.from && line->toEnd() == choice.to);
        }
        m.addSeparator();
        item(m, QStringLiteral("Go to Source"), [this] { menuGoToSource(); });
        item(m, QStringLiteral("Go to Target"), [this] { menuGoToTarget(); });
        m.addSeparator();
        item(m, QStringLiteral("Delete Edge"), [this] { menuDeleteEdge(); });
        return menu;
    }

    item(m, QStringLiteral("New Card Here"), [this] { menuNewCard(); });
    QMenu *notes = m.addMenu(QStringLiteral("Add Note from Vault"));
    const QList<std::pair<QString, QString>> listed = vaultNotes ? vaultNotes() : QList<std::pair<QString, QString>>();
    if (listed.isEmpty())
        notes->addAction(QStringLiteral("No notes"))->setEnabled(false);
    // first() requires a count no greater than the list's size, hence the minimum. Notes past the
    // limit get no entry.
    for (const auto &[title, path] : listed.first(std::min<qsizetype>(listed.size(), vaultNotesShown)))
        carrying(*notes, title, path, [this](const QVariant &v) { menuAddNote(v); });
    m.addSeparator();
    item(m, QStringLiteral("Select All"), [this] { menuSelectAll(); });
    item(m, QStringLiteral("Zoom to Fit"), [this] { menuZoomFit(); });
    item(m, QStringLiteral("Actual Size"), [this] { menuActualSize(); });
    m.addSeparator();
    item(m, QStringLiteral("Export as PDF..."), [this] { exportCanvasAsPDF(); });
    item(m, QStringLiteral("Export as Image..."), [this] { exportCanvasAsImage(); });
    return menu;
}

// Serves groups, text cards and image captions alike. With several cards selected it does nothing,
// as there is no single card to edit.
void CanvasBoardView::menuEdit()
{
    if (m_selection.size() == 1)
        beginEditing(*m_selection.cbegin());
}

void CanvasBoardView::menuSelectContents()
{
    selectGroupContents();
}

void CanvasBoardView::menuOpenNote()
{
    if (m_selection.size() != 1)
        return;
    const CanvasDocument::Node *card = findNode(*m_selection.cbegin());
    if (!card)
        return;
    if (const std::optional<QString> file = card->file(); file && onOpenFile)
        onOpenFile(*file);
}

void CanvasBoardView::menuOpenLink()
{
    if (m_selection.size() != 1)
        return;
    if (const CanvasDocument::Node *card = findNode(*m_selection.cbegin()))
        if (const std::optional<QString> url = card->url())
            openLink(*url);
}

void CanvasBoardView::menuCopyLink()
{
    if (m_selection.size() != 1)
        return;
    const CanvasDocument::Node *card = findNode(*m_selection.cbegin());
    // Checked before the pasteboard is cleared, so that a card without an address leaves its
    // contents untouched.
    if (!card || !card->url())
        return;
    Pasteboard &board = pasteboard();
    board.clearContents();
    board.setString(*card->url());
}

void CanvasBoardView::menuConnect()
{
    // Anything but a single selected card also drops a connection start set earlier.
    m_connectingFrom = m_selection.size() == 1 ? std::optional(*m_selection.cbegin()) : std::nullopt;
}

void CanvasBoardView::menuColour(const QVariant &represented)
{
    commitColor(colourOf(represented));
}

void CanvasBoardView::menuBringToFront()
{
    reorder(m_selection.values(), true, QStringLiteral("Bring to Front"));
}

void CanvasBoardView::menuSendToBack()
{
    reorder(m_selection.values(), false, QStringLiteral("Send to Back"));
}

void CanvasBoardView::menuDuplicate()
{
    // In board order, so the copies stack as the originals do.
    QList<QString> ids;
    for (const CanvasDocument::Node &n : m_document.nodes())
        if (m_selection.contains(n.id()))
            ids.append(n.id());
    const std::optional<QHash<QString, QString>> copies = duplicateForDrag(ids);
    if (!copies)
        return;
    // The offset rides on the copying step: undoing it removes the copies wherever they are.
    CanvasDocument next = m_document;
    // Iterating a QHash gives its values, here the ids of the copies. Their order does not matter,
    // as each frame moves by the same offset on its own.
    for (const QString &copy : *copies) {
        if (const std::optional<CanvasDocument::Node> made = next.node(copy))
            next.updateNodeFrame(copy, made->frame().translated(duplicateOffset, duplicateOffset));
    }
    apply(next);
    QWidget::update();
}

void CanvasBoardView::menuGroup()
{
    createGroup();
}

void CanvasBoardView::menuZoomSelection()
{
    zoomToSelection();
}

void CanvasBoardView::menuDelete()
{
    deleteNodes(m_selection.values());
}

void CanvasBoardView::menuEditEdgeLabel()
{
    if (m_selectedEdge)
        beginEditingEdge(*m_selectedEdge);
}

void CanvasBoardView::menuEdgeColour(const QVariant &represented)
{
    if (m_selectedEdge)
        commitEdgeColour(colourOf(represented), *m_selectedEdge);
}

void CanvasBoardView::menuEdgeDirection(const QVariant &represented)
{
    const std::optional<QString> value = stringOf(represented);
    if (!m_selectedEdge || !value)
        return;
    const QStringList parts = value->split(u',');
    // Anything but exactly two parts, or a part that names no end shape, leaves the edge
    // unchanged.
    if (parts.size() != 2)
        return;
    const std::optional<EndShape> from = CanvasDocument::endShapeFromRawValue(parts[0]);
    const std::optional<EndShape> to = CanvasDocument::endShapeFromRawValue(parts[1]);
    if (from && to)
        commitEdgeEnds(*from, *to, *m_selectedEdge);
}

void CanvasBoardView::menuGoToSource()
{
    goToEdgeEnd(CanvasDocument::Endpoint::from);
}

void CanvasBoardView::menuGoToTarget()
{
    goToEdgeEnd(CanvasDocument::Endpoint::to);
}

void CanvasBoardView::menuDeleteEdge()
{
    if (m_selectedEdge)
        deleteEdge(*m_selectedEdge);
}

void CanvasBoardView::menuNewCard()
{
    createCard(m_lastMousePoint.value_or(centreOfViewport()));
}

void CanvasBoardView::menuAddNote(const QVariant &represented)
{
    const std::optional<QString> path = stringOf(represented);
    if (!path)
        return;
    // centredFrame works in view coordinates, while the document stores frames without the board's
    // origin. With an origin of (120, 120), a free place at (300, 200) in the view is stored at
    // (180, 80).
    const QRectF frame = centredFrame(m_lastMousePoint.value_or(centreOfViewport())).translated(-m_origin);
    CanvasDocument next = m_document;
    const std::optional<QString> id = next.addFileNode(*path, frame);
    // The node was added to a copy, so a failure leaves the board as it was.
    if (!id)
        return;
    registerUndo([this, id = *id] { deleteNode(id); }, QStringLiteral("Add Note to Canvas"));
    // The new card is not yet in m_document here; setSelection would drop its id. apply comes
    // last, so the undo step and selection already refer to the card when the host is told of the
    // commit.
    storeSelection({*id});
    apply(next);
}

void CanvasBoardView::menuSelectAll()
{
    // Groups are included along with the cards.
    QSet<QString> all;
    for (const CanvasDocument::Node &n : m_document.nodes())
        all.insert(n.id());
    storeSelection(all);
    QWidget::update();
}

void CanvasBoardView::menuZoomFit()
{
    zoomToFit();
}

void CanvasBoardView::menuActualSize()
{
    actualSize();
}
