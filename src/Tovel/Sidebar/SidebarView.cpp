/*
 * Assembles the sidebar column and keeps it in step with the VaultStore. The constructor builds
 * the widgets from top to bottom, wires dragging, dropping and menus, then listens to the store's
 * changed signal and refreshes just the parts a property affects. User actions go the other way:
 * callbacks write to the store, and the display follows when the store reports the change. Row
 * painting and the goal's help tag both go through SidebarRow::look(), so they describe the same
 * goal at the same place.
 */
#include "Tovel/Sidebar/SidebarView.h"

#include "Shared/CanvasBoardKit/NoteDragItem.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/HoverHighlight.h"
#include "Tovel/Overlay/OverlayControlStyle.h"
#include "Tovel/Sidebar/FolderRowDropZone.h"
#include "Tovel/Sidebar/LinkedFolderPrompts.h"
#include "Tovel/Sidebar/OutlineTreeModel.h"
#include "Tovel/Sidebar/RowDragSource.h"
#include "Tovel/Sidebar/SidebarRow.h"
#include "Tovel/Sidebar/TovelOutlineSidebar.h"
#include "Tovel/Workspace/TovelExternalAccess.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/Font.h"

#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

QLabel *symbolLabel(const QString &symbol, qreal pointSize, const Color &colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The label sits inside the clickable chip; without this it would take the clicks meant for
    // the chip. The parent must not be null, since its pixel ratio sizes the image.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setPixmap(QPixmap::fromImage(SymbolIcon::named(symbol).image(pointSize, colour.resolved(), parent->devicePixelRatioF())));
    return label;
}

// A folder's path without its last component; "" for the vault root.
QString folderOf(const QString &noteID)
{
    // "Work/Plans/a.md" gives "Work/Plans"; "a.md" has no slash, so the result is empty, which is
    // how the root compares in the drop test.
    const qsizetype slash = noteID.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : noteID.left(slash);
}

} // namespace

SidebarView::SidebarView(VaultStore &store, QWidget *parent)
    : QWidget(parent), m_store(store), m_painter(std::make_unique<SidebarRow::Painter>())
{
    setObjectName(QStringLiteral("SidebarView"));
    // The layout has to exist before buildHeader() and buildChipRow(), which append to it through
    // layout(). Their call order is the order on screen.
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    buildHeader();
    buildChipRow();
    // inputs() hands out the raw painter pointer, so m_painter must be set by now; the initialiser
    // list takes care of that.
    m_tree = new TovelOutlineSidebar(store.defaults(), inputs(), this);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_rowMenu = [this](const TovelTreeNode &node, const QPoint &at) { showRowMenu(node, at); };
    connect(m_tree, &QWidget::customContextMenuRequested, this, &SidebarView::openRowMenu);
    // Tooltip events for the rows arrive at the viewport rather than at the tree, so the filter
    // goes there.
    m_tree->viewport()->installEventFilter(this);
    m_linked = new LinkedFolderPrompts(store, this);
    stack->addWidget(m_tree, 1);
    stack->addWidget(m_linked);

    // Describes a row for dragging and clicking. The callbacks hold copies of the path, name, URL
    // or id instead of the node, so they stay usable after the tree has been given new nodes.
    m_dragSource = new RowDragSource(m_tree, [this](const TovelTreeNode &node) -> std::optional<RowDragSource::Row> {
        VaultStore *s = &m_store;
        RowDragSource::Row row;
        if (node.isFolder()) {
            const QString path = node.path();
            const QString name = node.name();
            row.item = [s, path]() -> std::unique_ptr<QMimeData> {
                // The check runs when the drag item is requested, because the vault can be gone by
                // then. A folder's path is the root joined with its relative path plus a slash:
                // root "/v" and "Work" give "/v/Work/".
                if (!s->vault())
                    return nullptr;
                return NoteDragItem::pasteboardItem(QDir(s->vault()->rootUrl()).filePath(path) + QLatin1Char('/'));
            };
            row.preview = [name] { return NoteDragItem::previewImage(name); };
            row.onClick = [s, path] { s->folderClicked(path); };
            row.togglesFolderOnDoubleClick = true;
            return row;
        }
        const TovelNote note = *node.noteValue();
        row.item = [fileUrl = note.fileUrl] { return NoteDragItem::pasteboardItem(fileUrl); };
        row.preview = [title = QFileInfo(note.fileUrl).completeBaseName()] { return NoteDragItem::previewImage(title); };
        row.onClick = [s, id = note.id()] { s->setSelectedNoteID(id); };
        // Only documents get a double-click action here: they open outside the app, and a failure
        // message ends up in the store. Double clicks on other notes are served by onDoubleClick
        // in inputs().
        if (note.isDocument()) {
            row.onDoubleClick = [s, fileUrl = note.fileUrl] {
                TovelExternalAccess::open(fileUrl, [s](const QString &message) { s->setErrorMessage(message); });
            };
        }
        return row;
    });

    // The first callback decides whether a folder accepts a URL, the second carries out the drop.
    // Each looks the note up afresh, so the drop does not rely on the earlier answer still being
    // true.
    m_dropZone = new FolderRowDropZone(
        m_tree,
        [this](const QString &folder, const QUrl &url) {
            const std::optional<TovelNote> note = url.isLocalFile() ? m_store.noteAt(url.toLocalFile()) : std::nullopt;
            // Accepts only a file the store knows as a note, and refuses the folder it is already
            // in: "Work/a.md" can go to "Plans" but not to "Work".
            return note && folderOf(note->id()) != folder;
        },
        [this](const QString &folder, const QUrl &url) {
            const std::optional<TovelNote> note = url.isLocalFile() ? m_store.noteAt(url.toLocalFile()) : std::nullopt;
            if (!note)
                return false;
            m_store.moveNote(*note, folder, false);
            return true;
        });

    connect(&store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        using P = VaultStore::Prop;
        switch (prop) {
        case P::notes:
            // Boards count no words and their rows show only their names: a board's own save
            // leaves every row as it is.
            if (!m_store.boardSaveBeingAnnounced())
                refresh();
            break;
        case P::vault:
        case P::treeNodes:
        case P::selectedNoteID:
        case P::sidebarTagFilter:
        case P::folderAppearance:
        case P::folderGoalsGeneration:
            refresh();
            break;
        // The order only changes the check mark here; rows that move as a result are a matter for
        // the treeNodes or notes cases.
        case P::sortOrder:
            refreshSortMenu();
            break;
        case P::linkedFolders:
            m_linked->refresh();
            break;
        default:
            break;
        }
    });
    // Comes last because it touches the title, chip and tree, all of which must exist. It also
    // decides for the first time whether the chip row is visible.
    refresh();
}

SidebarView::~SidebarView() = default;

QString SidebarView::expansionKey(const VaultStore &store)
{
    QString key = store.vault() ? store.vaultFolderName() : QStringLiteral("none");
    if (store.sidebarTagFilter())
        key += QStringLiteral("#tag:") + *store.sidebarTagFilter();
    return key;
}

void SidebarView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(12, 10, 12, 6);
    line->setSpacing(8);
    m_title = new QLabel(header);
    m_title->setFont(Font::systemFont(12.5, QFont::DemiBold).qfont());
    bindForeground(m_title, [] { return ZanthTheme::textPrimary().withAlpha(0.78); });
    // The stretch gives the title all spare width, which keeps the sort button at the right edge.
    line->addWidget(m_title, 1);

    m_sortButton = new QToolButton(header);
    m_sortButton->setFixedSize(28, 28);
    m_sortButton->setAutoRaise(true);
    m_sortButton->setIcon(SymbolIcon::named(QStringLiteral("arrow.up.arrow.down")).icon(ZanthTheme::textPrimary().withAlpha(0.7).resolved()));
    m_sortButton->setIconSize(QSize(14, 14));
    m_sortButton->setPopupMode(QToolButton::InstantPopup);
    m_sortButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                               "QToolButton::menu-indicator { image: none; width: 0; }"));
    m_sortButton->setToolTip(QStringLiteral("Change Sort Order"));
    m_sortButton->setAccessibleName(QStringLiteral("Change Sort Order"));
    hoverHighlight(m_sortButton, 6);
    m_sortMenu = new QMenu(m_sortButton);
    auto *group = new QActionGroup(m_sortMenu);
    group->setExclusive(true);
    for (const NoteSortOrder order : NoteSortOrder::allCases()) {
        QAction *action = m_sortMenu->addAction(order.label());
        action->setCheckable(true);
        // refreshSortMenu() finds the current order by comparing this value, so it must be the
        // same rawValue() the store's order yields.
        action->setData(order.rawValue());
        group->addAction(action);
        // triggered fires when the user picks an item, not on setChecked(), so refreshSortMenu()
        // can move the check mark without writing the order back to the store.
        connect(action, &QAction::triggered, this, [this, order] { m_store.setSortOrder(order); });
    }
    m_sortButton->setMenu(m_sortMenu);
    line->addWidget(m_sortButton);
    layout()->addWidget(header);
    // refresh() does not touch the menu, so the first check mark has to be set here.
    refreshSortMenu();
}

void SidebarView::buildChipRow()
{
    m_chipRow = new QWidget(this);
    auto *line = new QHBoxLayout(m_chipRow);
    line->setContentsMargins(12, 0, 12, 6);
    line->setSpacing(6);

    // Created without a parent because it is passed to the StyledLabel below as its content.
    auto *label = new QWidget;
    auto *content = new QHBoxLayout(label);
    content->setContentsMargins(10, 0, 10, 0);
    content->setSpacing(5);
    m_chipText = new QLabel(label);
    m_chipText->setFont(Font::systemFont(12, QFont::Medium).qfont());
    bindForeground(m_chipText, [] { return ZanthTheme::textPrimary(); });
    content->addWidget(m_chipText);
    content->addWidget(symbolLabel(QStringLiteral("xmark"), 9, ZanthTheme::textPrimary().withAlpha(0.6), label));
    label->setFixedHeight(24);
    OverlayControlStyle style{ZanthTheme::textPrimary(), OverlayControlStyle::capsule(), 0.055, 0, 0};
    auto *chip = new OverlayControlStyle::StyledLabel(style, label, m_chipRow);
    chip->setToolTip(QStringLiteral("Show All Notes"));
    // Clicking only clears the filter in the store; the chip row is hidden by refreshChip() once
    // the changed filter is reported.
    connect(chip, &QAbstractButton::clicked, this, [this] { m_store.setSidebarTagFilter(std::nullopt); });
    m_chip = chip;
    line->addWidget(chip);
    line->addStretch(1);
    m_noNotes = new QLabel(QStringLiteral("No notes"), m_chipRow);
    m_noNotes->setFont(Font::systemFont(11.5).qfont());
    bindForeground(m_noNotes, [] { return ZanthTheme::textPrimary().withAlpha(0.55); });
    line->addWidget(m_noNotes);
    layout()->addWidget(m_chipRow);
}

// Mixes a snapshot with live callbacks. The nodes, expansion key and expand-everything flag are
// fixed at the time of the call, so a change to them needs a new set through updateInputs(); the
// selection and row contents are read from the store whenever the tree asks.
OutlineSidebarInputs SidebarView::inputs()
{
    VaultStore *s = &m_store;
    OutlineSidebarInputs in;
    in.nodes = m_store.treeNodes();
    in.selection = [s] { return s->selectedNoteID(); };
    in.setSelection = [s](const std::optional<QString> &id) { s->setSelectedNoteID(id); };
    in.expansionKey = expansionKey(m_store);
    in.expandsEverything = m_store.sidebarTagFilter().has_value();
    in.onDoubleClick = [s](const TovelTreeNode &node) {
        if (node.isFolder())
            return;
        // The id is copied before the store is changed, since a new selection triggers refresh()
        // and gives the tree fresh inputs while this callback is still running.
        const QString id = node.noteValue()->id();
        s->setPreviewTabID(std::nullopt);
        s->setSelectedNoteID(id);
        s->promoteTab(id);
    };
    in.onFolderSelected = [s](const std::optional<QString> &path) {
        if (path)
            s->folderClicked(*path);
        else
            s->setSelectedFolderPath(std::nullopt);
    };
    // The tree keeps this raw pointer inside rowContent, so the painter must stay alive for as
    // long as rows can be painted.
    SidebarRow::Painter *painter = m_painter.get();
    in.rowContent = [s, painter](QPainter &p, const QRect &rect, const TovelTreeNode &node, bool selected) {
        painter->paint(p, rect, SidebarRow::look(*s, node, selected));
    };
    return in;
}

void SidebarView::refresh()
{
    const std::shared_ptr<const Vault> &vault = m_store.vault();
    m_title->setText(vault ? m_store.vaultFolderName() : QStringLiteral("Tovel"));
    m_title->setToolTip(vault ? vault->rootUrl() : QStringLiteral("No vault open"));
    refreshChip();
    m_tree->updateInputs(inputs());
    // Row contents read the store as they paint: goals, colours and titles show at once.
    m_tree->viewport()->update();
}

void SidebarView::refreshChip()
{
    const std::optional<QString> &tag = m_store.sidebarTagFilter();
    m_chipRow->setVisible(tag.has_value());
    // With the row hidden, the old tag text may stay; it is replaced before the row is used again.
    if (!tag)
        return;
    m_chipText->setText(QStringLiteral("#") + *tag);
    m_chip->setAccessibleName(QStringLiteral("Remove tag filter #") + *tag);
    // The new tag can be longer or shorter than the last, so the chip is fitted to its text again.
    m_chip->adjustSize();
    // This label lives in the chip row, so it appears only for a filter that matches nothing, not
    // for an empty vault without a filter.
    m_noNotes->setVisible(m_store.treeNodes().isEmpty());
}

void SidebarView::refreshSortMenu()
{
    const QString current = m_store.sortOrder().rawValue();
    for (QAction *action : m_sortMenu->actions())
        action->setChecked(action->data().toString() == current);
}

void SidebarView::openRowMenu(const QPoint &at)
{
    // For a scroll area, Qt reports the menu position in viewport coordinates, so it suits
    // indexAt() directly and is mapped to the screen through the viewport.
    const OutlineTreeModel::Item *item = m_tree->outlineModel().item(m_tree->indexAt(at));
    if (item && m_rowMenu)
        m_rowMenu(item->node, m_tree->viewport()->mapToGlobal(at));
}

QString SidebarView::helpTag(const QPoint &at)
{
    const QModelIndex index = m_tree->indexAt(at);
    const OutlineTreeModel::Item *item = m_tree->outlineModel().item(index);
    if (!item)
        return QString();
    // Selection affects only colours, and just the goal is used here, so false will do for any
    // row.
    const SidebarRowLook look = SidebarRow::look(m_store, item->node, false);
    const QRect content = m_tree->visualRect(index);
    // Must equal the rectangle drawRow() passes to rowContent, or the help area drifts off the
    // ring. With a viewport 240 wide and content starting at 28, both are 212 wide, and the ring
    // spans x 210 to 222.
    const QRect row(content.left(), content.top(), m_tree->viewport()->width() - content.left(), content.height());
    return look.goal && SidebarRow::Painter::ringRect(row).contains(at) ? look.goal->label() : QString();
}

bool SidebarView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree->viewport() && event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tag = helpTag(help->pos());
        if (tag.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tag, m_tree->viewport());
        // Handled even when there is no tag, so the tree's own tooltip handling does not run after
        // the text was hidden.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SidebarView::paintEvent(QPaintEvent *)
{
    // Without a theme's palette the column shows whatever the window puts behind it.
    const std::optional<ZanthTheme::PaletteOverride> &palette = ZanthTheme::paletteOverride();
    if (!palette)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette->windowBg.resolved());
}
