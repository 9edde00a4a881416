#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Sidebar/OutlineSidebarCoordinator.h"
#include "Tovel/Sidebar/OutlineTreeModel.h"
#include "Tovel/Sidebar/RowDragSource.h"
#include "Tovel/Sidebar/TovelOutlineSidebar.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "TovelCore/Support/Preferences.h"

#include "TovelTestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TovelTreeNode note(const QString &id)
{
    return TovelTreeNode::note(TovelNote(id, QStringLiteral("/vault/") + id, {}, {}));
}

TovelTreeNode folder(const QString &path, QList<TovelTreeNode> children)
{
    return TovelTreeNode::folder(path, path.section(QLatin1Char('/'), -1), std::move(children));
}

// A/ (Sub/ (deep.md), a.md), B/ (b.md), top.md
QList<TovelTreeNode> standardTree(const QStringList &extraInB = {})
{
    QList<TovelTreeNode> inB{note(QStringLiteral("B/b.md"))};
    for (const QString &id : extraInB)
        inB.append(note(id));
    return {folder(QStringLiteral("A"), {folder(QStringLiteral("A/Sub"), {note(QStringLiteral("A/Sub/deep.md"))}),
                                         note(QStringLiteral("A/a.md"))}),
            folder(QStringLiteral("B"), inB), note(QStringLiteral("top.md"))};
}

QStringList set(QStringList ids)
{
    ids.sort();
    return ids;
}

// The tree on its own over a list of nodes, with the binding and the reports recorded.
struct TreeFixture {
    QTemporaryDir dir;
    Preferences preferences{dir.filePath(QStringLiteral("prefs.json"))};
    std::optional<QString> binding;
    QList<std::optional<QString>> folderReports;
    QStringList doubleClicked;
    QWidget window;
    TovelOutlineSidebar *tree = nullptr;

    explicit TreeFixture(const QStringList &stored = {}, const QString &key = QStringLiteral("Vault"))
    {
        if (!stored.isEmpty())
            preferences.setValue(OutlineSidebarCoordinator::expansionPreferenceKey(key), stored);
    }

    void build(const QList<TovelTreeNode> &nodes, const QString &key = QStringLiteral("Vault"), int height = 400)
    {
        tree = new TovelOutlineSidebar(preferences, inputs(nodes, key), &window);
        tree->setGeometry(0, 0, 260, height);
        window.resize(260, height);
        window.show();
        QApplication::processEvents();
    }

    OutlineSidebarInputs inputs(const QList<TovelTreeNode> &nodes, const QString &key)
    {
        OutlineSidebarInputs in;
        in.nodes = nodes;
        in.selection = [this] { return binding; };
        in.setSelection = [this](const std::optional<QString> &id) { binding = id; };
        in.expansionKey = key;
        in.onDoubleClick = [this](const TovelTreeNode &node) { doubleClicked.append(node.id()); };
        in.onFolderSelected = [this](const std::optional<QString> &path) { folderReports.append(path); };
        return in;
    }

    void update(const QList<TovelTreeNode> &nodes, const QString &key = QStringLiteral("Vault"))
    {
        tree->updateInputs(inputs(nodes, key));
    }

    QModelIndex index(const QString &id) const { return tree->outlineModel().indexOf(id); }
    bool isExpanded(const QString &id) const { return tree->isExpanded(index(id)); }
    QStringList stored(const QString &key = QStringLiteral("Vault")) const
    {
        return set(preferences.stringListValue(OutlineSidebarCoordinator::expansionPreferenceKey(key)).value_or(QStringList()));
    }
    QStringList expanded() const
    {
        QStringList ids;
        for (const QString &id : {QStringLiteral("folder:A"), QStringLiteral("folder:A/Sub"), QStringLiteral("folder:B")}) {
            if (index(id).isValid() && isExpanded(id))
                ids.append(id);
        }
        return ids;
    }
    QString selected() const
    {
        const QModelIndexList rows = tree->selectionModel()->selectedIndexes();
        return rows.isEmpty() ? QString() : tree->outlineModel().idAt(rows.first());
    }
    // A point on the row's content, right of its indentation.
    QPoint content(const QString &id) const
    {
        const QRect rect = tree->visualRect(index(id));
        return QPoint(rect.left() + 30, rect.center().y());
    }
    // The pointer moving over the tree without a button down.
    void hover(const QPoint &at)
    {
        QMouseEvent event(QEvent::MouseMove, at, tree->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &event);
    }
    void click(const QString &id, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(tree->viewport(), button, {}, content(id));
    }
};

const QString A = QStringLiteral("folder:A");
const QString Sub = QStringLiteral("folder:A/Sub");
const QString B = QStringLiteral("folder:B");

} // namespace

TEST(OutlineSidebar, RebuildsRestoreTheExpansionOfTheirKey)
{
    // The first build opens the stored folders it reaches: Sub's parent is not stored.
    TreeFixture f({Sub, B, QStringLiteral("top.md"), QStringLiteral("folder:Gone")});
    f.preferences.setValue(OutlineSidebarCoordinator::expansionPreferenceKey(QStringLiteral("Other")), QStringList{A});
    f.build(standardTree());
    EXPECT_EQ(f.expanded(), QStringList{B});

    // Another key restores its own set, not what was open under the previous one.
    f.update(standardTree(), QStringLiteral("Other"));
    EXPECT_EQ(f.expanded(), QStringList{A});

    // Same key, one note more: the folders open just before stay open, Sub included.
    f.tree->expand(f.index(Sub));
    EXPECT_EQ(f.stored(QStringLiteral("Other")), set({A, Sub}));
    f.update(standardTree({QStringLiteral("B/c.md")}), QStringLiteral("Other"));
    EXPECT_EQ(f.expanded(), (QStringList{A, Sub}));

    // The same ids under the same key reload nothing.
    QSignalSpy resets(&f.tree->outlineModel(), &QAbstractItemModel::modelReset);
    f.update(standardTree({QStringLiteral("B/c.md")}), QStringLiteral("Other"));
    EXPECT_EQ(resets.count(), 0);
    // A changed key with the same ids does.
    f.update(standardTree({QStringLiteral("B/c.md")}), QStringLiteral("Vault"));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(f.expanded(), QStringList{B});
}

TEST(OutlineSidebar, CollapsingTheLastFolderKeepsTheStoredSet)
{
    TreeFixture f({B});
    f.build(standardTree());
    f.tree->collapse(f.index(B));
    EXPECT_EQ(f.stored(), QStringList{B});
    // So the next rebuild under the key opens it again.
    f.update(standardTree({QStringLiteral("B/c.md")}));
    EXPECT_EQ(f.expanded(), QStringList{B});

    // Expanding everything rewrites the key's set with every folder.
    OutlineSidebarInputs all = f.inputs(standardTree(), QStringLiteral("Vault#tag:x"));
    all.expandsEverything = true;
    f.tree->updateInputs(all);
    EXPECT_EQ(f.expanded(), (QStringList{A, Sub, B}));
    EXPECT_EQ(f.stored(QStringLiteral("Vault#tag:x")), set({A, Sub, B}));
    EXPECT_EQ(f.stored(), QStringList{B});
}

TEST(OutlineSidebar, TheBindingSelectsShownNotesOnlyAndNeverOverridesAFolder)
{
    TreeFixture f({B});
    f.binding = QStringLiteral("top.md");
    f.build(standardTree());
    EXPECT_EQ(f.selected(), QStringLiteral("top.md"));

    // A note under a closed folder is not revealed; the previous row stays selected.
    f.binding = QStringLiteral("A/a.md");
    f.update(standardTree());
    EXPECT_EQ(f.selected(), QStringLiteral("top.md"));
    EXPECT_FALSE(f.isExpanded(A));
    f.binding = QStringLiteral("B/b.md");
    f.update(standardTree());
    EXPECT_EQ(f.selected(), QStringLiteral("B/b.md"));

    // The user selects a folder: its path is reported, the binding keeps its value, and later
    // bindings leave the folder selected, across a rebuild too.
    f.click(B);
    EXPECT_EQ(f.folderReports, (QList<std::optional<QString>>{QStringLiteral("B")}));
    EXPECT_EQ(f.binding, QStringLiteral("B/b.md"));
    f.binding = QStringLiteral("top.md");
    f.update(standardTree());
    f.update(standardTree({QStringLiteral("B/c.md")}));
    EXPECT_EQ(f.selected(), B);

    // Selecting a note row reports none, then writes the binding; the binding leads again.
    f.click(QStringLiteral("top.md"));
    EXPECT_EQ(f.folderReports.last(), std::nullopt);
    EXPECT_EQ(f.binding, QStringLiteral("top.md"));
    f.binding = QStringLiteral("B/b.md");
    f.update(standardTree({QStringLiteral("B/c.md")}));
    EXPECT_EQ(f.selected(), QStringLiteral("B/b.md"));

    // A nil binding clears the tree's selection.
    f.binding.reset();
    f.update(standardTree({QStringLiteral("B/c.md")}));
    EXPECT_EQ(f.selected(), QString());
    EXPECT_EQ(f.folderReports.size(), 2);
}

TEST(OutlineSidebar, KeyboardMovesReportLikeClicks)
{
    TreeFixture f({B});
    f.binding = QStringLiteral("top.md");
    f.build(standardTree());
    f.window.activateWindow();
    f.tree->setFocus();
    QTest::keyClick(f.tree, Qt::Key_Up); // B/b.md
    EXPECT_EQ(f.binding, QStringLiteral("B/b.md"));
    QTest::keyClick(f.tree, Qt::Key_Up); // folder B
    EXPECT_EQ(f.selected(), B);
    EXPECT_EQ(f.binding, QStringLiteral("B/b.md"));
    EXPECT_EQ(f.folderReports, (QList<std::optional<QString>>{std::nullopt, QStringLiteral("B")}));
}

TEST(OutlineSidebar, DoubleClickReportsNotesOnly)
{
    TreeFixture f;
    f.build(standardTree());
    QTest::mouseDClick(f.tree->viewport(), Qt::LeftButton, {}, f.content(QStringLiteral("top.md")));
    EXPECT_EQ(f.doubleClicked, QStringList{QStringLiteral("top.md")});
    QTest::mouseDClick(f.tree->viewport(), Qt::LeftButton, {}, f.content(A));
    EXPECT_EQ(f.doubleClicked.size(), 1);
    EXPECT_FALSE(f.isExpanded(A)); // the tree's own expand-on-double-click is off
}

TEST(OutlineSidebar, HoverFollowsTheContentUnderAStillPointerAndClearsOnLeaving)
{
    QList<TovelTreeNode> many;
    for (int i = 0; i < 30; ++i)
        many.append(note(QStringLiteral("n%1.md").arg(i, 2, 10, QLatin1Char('0'))));
    TreeFixture f;
    f.build(many, QStringLiteral("Vault"), 200);
    const QPoint pointer = f.content(QStringLiteral("n01.md"));
    f.hover(pointer);
    EXPECT_EQ(f.tree->coordinator().hoveredID(), QStringLiteral("n01.md"));

    f.tree->verticalScrollBar()->setValue(OutlineTreeModel::rowHeight * 3);
    EXPECT_EQ(f.tree->coordinator().hoveredID(), QStringLiteral("n04.md"));

    leave(f.tree->viewport());
    EXPECT_EQ(f.tree->coordinator().hoveredID(), std::nullopt);
}

TEST(OutlineSidebar, TheSelectedRowDrawsTheAccentPillInAnInactiveWindow)
{
    TreeFixture f;
    f.binding = QStringLiteral("top.md");
    f.build(standardTree());
    QWidget active;
    active.show();
    active.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&active));
    ASSERT_FALSE(f.window.isActiveWindow());
    const QRect row = f.tree->rowRect(f.index(QStringLiteral("top.md")));
    const QImage image = paintedImage(*f.tree->viewport());
    const QColor accent = TovelThemeManager::accentNSColor().resolved();
    // Inside the pill, at its left end and under the content; outside its inset, nothing.
    EXPECT_TRUE(near(image.pixelColor(12, row.center().y()), accent)) << rgba(image.pixelColor(12, row.center().y())).toStdString();
    EXPECT_TRUE(near(image.pixelColor(row.width() - 20, row.top() + 3), accent));
    EXPECT_EQ(image.pixelColor(5, row.center().y()).alpha(), 0);
    EXPECT_EQ(image.pixelColor(row.width() / 2, row.top() + 1).alpha(), 0);

    // The hover plate: faint, under the pointer's row only.
    const QRect other = f.tree->rowRect(f.index(B));
    EXPECT_EQ(image.pixelColor(12, other.center().y()).alpha(), 0);
    f.hover(f.content(B));
    const QImage hovered = paintedImage(*f.tree->viewport());
    const QColor plate = hovered.pixelColor(12, other.center().y());
    EXPECT_NEAR(plate.alphaF(), TovelOutlineSidebar::hoverAlpha, 0.02);
}

namespace {

// The tree with a drag source whose rows record what they are asked to do.
struct DragFixture : TreeFixture {
    RowDragSource *source = nullptr;
    QStringList actions;
    QList<QString> dragged; // the text of each payload
    bool draggable = true;

    explicit DragFixture(const QStringList &stored = {}) : TreeFixture(stored)
    {
        build(standardTree());
        source = new RowDragSource(tree, [this](const TovelTreeNode &node) -> std::optional<RowDragSource::Row> {
            RowDragSource::Row row;
            const QString id = node.id();
            row.item = [this, id]() -> std::unique_ptr<QMimeData> {
                if (!draggable)
                    return nullptr;
                auto data = std::make_unique<QMimeData>();
                data->setText(id);
                return data;
            };
            row.onClick = [this, id] { actions.append(QStringLiteral("click ") + id); };
            if (!node.isFolder())
                row.onDoubleClick = [this, id] { actions.append(QStringLiteral("double ") + id); };
            row.togglesFolderOnDoubleClick = node.isFolder();
            return row;
        });
        source->setBeginDrag([this](std::unique_ptr<QMimeData> item, const QImage &image, const QPoint &) {
            EXPECT_FALSE(image.isNull());
            dragged.append(item->text());
        });
    }

    void send(QEvent::Type type, const QPointF &at, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                      : type == QEvent::MouseMove       ? Qt::MouseButtons(Qt::LeftButton)
                                                                        : Qt::MouseButtons(button);
        QMouseEvent event(type, at, tree->viewport()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                          held, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &event);
    }
    void doubleClick(const QString &id)
    {
        const QPointF at = content(id);
        send(QEvent::MouseButtonPress, at);
        send(QEvent::MouseButtonRelease, at);
        send(QEvent::MouseButtonDblClick, at);
        send(QEvent::MouseButtonRelease, at);
    }
};

} // namespace

TEST(RowDragSource, ADragStartsFourPointsFromThePress)
{
    struct Case {
        qreal distance;
        bool drags;
    };
    for (const Case c : {Case{3.9, false}, Case{4.0, true}}) {
        DragFixture f;
        const QPointF at = f.content(QStringLiteral("top.md"));
        f.send(QEvent::MouseButtonPress, at);
        f.send(QEvent::MouseMove, at + QPointF(c.distance, 0));
        EXPECT_EQ(f.dragged.size(), c.drags ? 1 : 0) << c.distance;
        f.send(QEvent::MouseButtonRelease, at);
        // A press that became a drag runs nothing on release; one that did not is a click.
        EXPECT_EQ(f.selected(), c.drags ? QString() : QStringLiteral("top.md")) << c.distance;
        EXPECT_TRUE(f.actions.isEmpty());
    }
}

TEST(RowDragSource, ClicksSelectFirstAndThenRunTheRowsAction)
{
    DragFixture f;
    f.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    f.click(QStringLiteral("top.md"));
    EXPECT_EQ(f.selected(), QStringLiteral("top.md"));
    EXPECT_TRUE(f.actions.isEmpty());
    f.click(QStringLiteral("top.md"));
    EXPECT_EQ(f.selected(), QStringLiteral("top.md"));
    EXPECT_EQ(f.actions, QStringList{QStringLiteral("click top.md")});

    // The tree took the keyboard: arrows move its selection.
    EXPECT_TRUE(f.tree->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(f.selected(), B);

    // A right click reaches the tree, which opens the context menu; the press state stays alone.
    QSignalSpy menus(f.tree, &QWidget::customContextMenuRequested);
    f.tree->setContextMenuPolicy(Qt::CustomContextMenu);
    f.send(QEvent::MouseButtonPress, f.content(A), Qt::RightButton);
    EXPECT_EQ(f.source->pressedAt(), std::nullopt);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, f.content(A), f.tree->viewport()->mapToGlobal(f.content(A)));
    QApplication::sendEvent(f.tree->viewport(), &menu);
    f.send(QEvent::MouseButtonRelease, f.content(A), Qt::RightButton);
    ASSERT_EQ(menus.count(), 1);
    EXPECT_EQ(menus.first().first().toPoint(), f.content(A));
    EXPECT_EQ(f.source->pressedAt(), std::nullopt);
}

TEST(RowDragSource, DoubleClicksToggleFoldersAndRunTheDoubleAction)
{
    DragFixture f;
    f.doubleClick(A);
    EXPECT_TRUE(f.isExpanded(A));
    // The first release selected the row, the second found it selected.
    EXPECT_EQ(f.actions, QStringList{QStringLiteral("click folder:A")});
    f.doubleClick(A);
    EXPECT_FALSE(f.isExpanded(A));
    EXPECT_EQ(f.actions.size(), 3);

    f.doubleClick(QStringLiteral("top.md"));
    EXPECT_EQ(f.actions.mid(3), (QStringList{QStringLiteral("click top.md"), QStringLiteral("double top.md")}));

    // A drag in between: the release toggles nothing.
    const QPointF at = f.content(A);
    f.send(QEvent::MouseButtonPress, at);
    f.send(QEvent::MouseButtonRelease, at);
    f.send(QEvent::MouseButtonDblClick, at);
    f.send(QEvent::MouseMove, at + QPointF(0, 6));
    f.send(QEvent::MouseButtonRelease, at + QPointF(0, 6));
    EXPECT_FALSE(f.isExpanded(A));
    EXPECT_EQ(f.dragged, QStringList{A});
}

TEST(RowDragSource, ARowWithoutPayloadEndsItsPressAsAClick)
{
    DragFixture f;
    f.draggable = false;
    const QPointF at = f.content(B);
    f.send(QEvent::MouseButtonPress, at);
    f.send(QEvent::MouseMove, at + QPointF(20, 0));
    f.send(QEvent::MouseButtonRelease, at + QPointF(20, 0));
    EXPECT_TRUE(f.dragged.isEmpty());
    EXPECT_EQ(f.selected(), B);

    // Presses on the indentation belong to the tree: the triangle opens the folder.
    const QRect rect = f.tree->visualRect(f.index(B));
    QTest::mouseClick(f.tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() - 7, rect.center().y()));
    EXPECT_TRUE(f.isExpanded(B));
    EXPECT_EQ(f.source->pressedAt(), std::nullopt);
}

namespace {

// Every row's id in row order, folders before their children.
QStringList rowIDs(const OutlineTreeModel &model, const QModelIndex &parent = {})
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        ids.append(model.idAt(index));
        ids += rowIDs(model, index);
        EXPECT_EQ(model.parent(index), parent) << model.idAt(index).toStdString();
    }
    return ids;
}

} // namespace

// A note or folder in or out changes those rows only, and a new order moves the rows in place: the
// open folders stay open, and a removed selected row never hands the selection to its neighbour.
TEST(OutlineSidebar, RowsInOrOutOrInANewOrderChangeInPlace)
{
    const auto with = [](QList<TovelTreeNode> tree, const std::function<void(QList<TovelTreeNode> &)> &edit) {
        edit(tree);
        return tree;
    };
    struct Case {
        const char *name;
        QList<TovelTreeNode> nodes;
    };
    const QList<Case> cases{
        {"a note in", standardTree({QStringLiteral("B/c.md")})},
        {"a note out", with(standardTree(), [](auto &t) { t.removeLast(); })},
        {"the selected note renamed", standardTree({QStringLiteral("B/renamed.md")})},
        {"a folder in, with its note",
         with(standardTree(), [](auto &t) { t.insert(2, folder(QStringLiteral("C"), {note(QStringLiteral("C/c.md"))})); })},
        {"a folder out", with(standardTree(), [](auto &t) { t.removeFirst(); })},
        {"a new order at the top", with(standardTree({QStringLiteral("B/selected.md")}), [](auto &t) { std::reverse(t.begin(), t.end()); })},
        {"a new order at the top and a note in below",
         with(standardTree({QStringLiteral("B/selected.md"), QStringLiteral("B/c.md")}), [](auto &t) { std::reverse(t.begin(), t.end()); })},
        {"a new order in every folder",
         [] {
             // Z to A: the top level, A, A/Sub's neighbour and B's notes all turn round.
             return QList<TovelTreeNode>{note(QStringLiteral("top.md")),
                                         folder(QStringLiteral("B"), {note(QStringLiteral("B/selected.md")), note(QStringLiteral("B/b.md"))}),
                                         folder(QStringLiteral("A"), {note(QStringLiteral("A/a.md")),
                                                                      folder(QStringLiteral("A/Sub"), {note(QStringLiteral("A/Sub/deep.md"))})})};
         }()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeFixture f({A, B});
        f.build(standardTree({QStringLiteral("B/selected.md")}));
        f.binding = QStringLiteral("B/selected.md");
        f.update(standardTree({QStringLiteral("B/selected.md")}));
        ASSERT_EQ(f.selected(), QStringLiteral("B/selected.md"));
        QSignalSpy resets(&f.tree->outlineModel(), &QAbstractItemModel::modelReset);

        f.update(c.nodes);
        OutlineTreeModel rebuilt;
        rebuilt.reset(c.nodes);
        EXPECT_EQ(rowIDs(f.tree->outlineModel()), rowIDs(rebuilt));
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(f.binding, QStringLiteral("B/selected.md"));
        const bool selectedStays = rowIDs(rebuilt).contains(QStringLiteral("B/selected.md"));
        EXPECT_EQ(f.selected(), selectedStays ? QStringLiteral("B/selected.md") : QString());
        for (const QString &open : {A, B}) {
            if (f.index(open).isValid())
                EXPECT_TRUE(f.isExpanded(open)) << open.toStdString();
        }
        // The rows are drawn in the model's order, one below the other.
        QApplication::processEvents();
        int above = -1;
        for (const QString &id : rowIDs(rebuilt)) {
            const QModelIndex index = f.index(id);
            bool shown = true;
            for (QModelIndex ancestor = index.parent(); ancestor.isValid(); ancestor = ancestor.parent())
                shown = shown && f.tree->isExpanded(ancestor);
            if (!shown)
                continue;
            const int top = f.tree->visualRect(index).top();
            EXPECT_GT(top, above) << id.toStdString() << " is not drawn below the row before it";
            above = top;
        }
    }
}

// The same rows handed back with notes read anew (a whole read adopted over the listed notes):
// each row carries its note as it now is, and nothing is inserted, removed or rebuilt.
TEST(OutlineSidebar, TheSameRowsReadAnewCarryTheirNewNotes)
{
    const QList<TovelTreeNode> before = standardTree({QStringLiteral("B/selected.md")});
    TreeFixture f({A, B});
    f.build(before);
    TovelNote read = *before[1].childNodes()[0].noteValue();
    read.body = QStringLiteral("read since");
    const QList<TovelTreeNode> after{folder(QStringLiteral("A"), before[0].childNodes()),
                                     folder(QStringLiteral("B"), {TovelTreeNode::note(read), before[1].childNodes()[1]}), before[2]};
    QSignalSpy resets(&f.tree->outlineModel(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&f.tree->outlineModel(), &QAbstractItemModel::rowsInserted);

    f.update(after);

    const OutlineTreeModel::Item *row = f.tree->outlineModel().item(read.id());
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->node.noteValue().has_value());
    EXPECT_EQ(row->node.noteValue()->body, QStringLiteral("read since"));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 0);
}

// A new sort hands back the same notes in another order, some of them changed meanwhile: every
// level turns round in one layout change, the open folders stay open, and each row carries its
// note as it now is, whether its text was copied from the old tree or read anew.
TEST(OutlineSidebar, ANewSortMovesEveryLevelAtOnceAndKeepsEachRowsNoteCurrent)
{
    const QList<TovelTreeNode> before = standardTree({QStringLiteral("B/selected.md")});
    TreeFixture f({A, B, Sub});
    f.build(before);
    f.binding = QStringLiteral("B/selected.md");
    f.update(before);
    ASSERT_EQ(f.selected(), QStringLiteral("B/selected.md"));

    // B's first note written since; A/a.md read again into new strings; the rest shared.
    TovelNote written = *before[1].childNodes()[0].noteValue();
    written.body = QStringLiteral("written since");
    const QList<TovelTreeNode> folderA = before[0].childNodes();
    const QList<TovelTreeNode> after{before[2],
                                     folder(QStringLiteral("B"), {before[1].childNodes()[1], TovelTreeNode::note(written)}),
                                     folder(QStringLiteral("A"), {note(QStringLiteral("A/a.md")), folderA[0]})};
    QSignalSpy resets(&f.tree->outlineModel(), &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&f.tree->outlineModel(), &QAbstractItemModel::layoutChanged);
    QSignalSpy inserted(&f.tree->outlineModel(), &QAbstractItemModel::rowsInserted);
    f.update(after);

    OutlineTreeModel rebuilt;
    rebuilt.reset(after);
    const QStringList ids = rowIDs(rebuilt);
    EXPECT_EQ(rowIDs(f.tree->outlineModel()), ids);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(layouts.count(), 1);
    for (const QString &id : ids)
        EXPECT_EQ(f.tree->outlineModel().item(id)->node, rebuilt.item(id)->node) << id.toStdString();
    for (const QString &open : {A, B, Sub})
        EXPECT_TRUE(f.isExpanded(open)) << open.toStdString();
    EXPECT_EQ(f.selected(), QStringLiteral("B/selected.md"));
    EXPECT_EQ(f.binding, QStringLiteral("B/selected.md"));
}

// Closed folders make their rows only when asked for: what the tree hands over meanwhile (rows in
// below a closed folder, with or without a change above, a new sort, the same rows read anew)
// shows once the folder opens, and a row below closed folders is found by id with its folders.
TEST(OutlineSidebar, ClosedFoldersShowTheirNewestRowsWhenOpened)
{
    const auto deeper = [](const QStringList &extraInSub, bool topNoteOut) {
        QList<TovelTreeNode> sub{note(QStringLiteral("A/Sub/deep.md"))};
        for (const QString &id : extraInSub)
            sub.append(note(id));
        QList<TovelTreeNode> tree{folder(QStringLiteral("A"), {folder(QStringLiteral("A/Sub"), sub), note(QStringLiteral("A/a.md"))}),
                                  folder(QStringLiteral("B"), {note(QStringLiteral("B/b.md"))})};
        if (!topNoteOut)
            tree.append(note(QStringLiteral("top.md")));
        return tree;
    };
    struct Case {
        const char *name;
        QList<TovelTreeNode> nodes;
    };
    QList<TovelTreeNode> sorted = deeper({QStringLiteral("A/Sub/more.md")}, false);
    std::reverse(sorted.begin(), sorted.end());
    const QList<Case> cases{
        {"a note in below closed folders", deeper({QStringLiteral("A/Sub/more.md")}, false)},
        {"a note in below and one out at the top", deeper({QStringLiteral("A/Sub/more.md")}, true)},
        {"a new order at the top, a note in below", sorted},
        {"the same rows read anew", deeper({}, false)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeFixture f({B});
        f.build(deeper({}, false));
        f.update(c.nodes);

        OutlineTreeModel rebuilt;
        rebuilt.reset(c.nodes);
        const QModelIndex deep = f.index(QStringLiteral("A/Sub/deep.md"));
        ASSERT_TRUE(deep.isValid());
        EXPECT_EQ(f.tree->outlineModel().idAt(deep.parent()), Sub);
        EXPECT_EQ(f.tree->outlineModel().idAt(deep.parent().parent()), A);
        EXPECT_FALSE(f.isExpanded(A));
        f.tree->expandAll();
        QApplication::processEvents();
        EXPECT_EQ(rowIDs(f.tree->outlineModel()), rowIDs(rebuilt));
        // Shown rows are laid out one below the other in the model's order.
        int above = -1;
        for (const QString &id : rowIDs(rebuilt)) {
            const int top = f.tree->visualRect(f.index(id)).top();
            EXPECT_GT(top, above) << id.toStdString();
            above = top;
        }
        EXPECT_EQ(f.tree->outlineModel().item(QStringLiteral("folder:A/Gone")), nullptr);
        EXPECT_EQ(f.tree->outlineModel().item(QStringLiteral("Gone/deep.md")), nullptr);
    }
}
