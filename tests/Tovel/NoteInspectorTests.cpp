/*
 * Runs the note inspector against a vault of real files and checks what each tab lists and what
 * its rows do. An InspectorVault writes the files and builds the store's indexes, a Shown opens
 * the view on one note and tab, and shape() turns the column into short strings that can be
 * compared whole. Clicks and menu actions go through the real widgets, and their effect is read
 * from the store or from the files. Anything that depends on background work, such as unlinked
 * mentions, is checked only after settle().
 */
#include "Tovel/Inspector/NoteInspectorModel.h"
#include "Tovel/Inspector/NoteInspectorView.h"
#include "Tovel/Inspector/NotePreview.h"

#include "Tovel/Panels/TovelIconSegments.h"
#include "Tovel/Panels/TovelPanelGroup.h"
#include "Tovel/Panels/TovelPanelRow.h"
#include "Tovel/Panels/TovelPanelSectionTitle.h"
#include "TovelCore/Index/NoteIndex.h"
#include "TovelText/SystemFonts.h"
#include "common/DiskVault.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using Tab = VaultStore::InspectorTab;
using Files = QList<std::pair<QString, QByteArray>>;

// A vault on disk whose derived indexes are ready before a view is built, so that backlinks, tags
// and counts are there from the first layout.
struct InspectorVault : DiskVault {
    explicit InspectorVault(const QList<std::pair<QString, QByteArray>> &files) : DiskVault(files)
    {
        store->rebuildDerivedIndexes();
    }
    // Lets the store's background work (the mentions scan) finish and report.
    void settle()
    {
        // One round isn't taken as enough, because work run by the executor may schedule more.
        // Each round lets timers fall due, runs the queued jobs and then delivers their results,
        // so the order inside the loop matters.
        for (int i = 0; i < 4; ++i) {
            harness.scheduler.advance(2000);
            harness.executor.runAll();
            QCoreApplication::processEvents();
        }
    }
};

// Owns the view of one note for the length of a scope. Tests that look at several notes put each
// one in its own block so that the earlier view is gone first.
struct Shown {
    NoteInspectorView view;
    // The comma expression opens the inspector and picks the tab before the note is looked up, and
    // all of it runs before the view is constructed. The view is therefore built with the right
    // tab from the start.
    Shown(InspectorVault &v, const QString &id, Tab tab = Tab::backlinks) : view(*v.store, (v.store->setIsInspectorShown(true), v.store->setInspectorTab(tab), v.note(id)))
    {
        view.resize(NoteInspectorView::panelWidth, 700);
        view.show();
        QCoreApplication::processEvents();
    }
};

// The column's children top to bottom: "notice", "<title> <count>", "empty: <text>" or "rows: a | b".
QStringList shape(const NoteInspectorView &view)
{
    QStringList parts;
    QLayout *column = view.content()->layout();
    for (int i = 0; i < column->count(); ++i) {
        // Spacers and nested layouts have no widget and are skipped. Widgets of a kind not handled
        // below add nothing either.
        QWidget *w = column->itemAt(i)->widget();
        if (!w)
            continue;
        if (w->objectName() == QLatin1String("ambiguityNotice")) {
            parts.append(QStringLiteral("notice"));
        } else if (auto *title = qobject_cast<TovelPanelSectionTitle *>(w)) {
            // A title without a count label still gets the space, so it would read "Tags " and not
            // "Tags".
            parts.append(title->titleLabel()->text() + QLatin1Char(' ') + (title->countLabel() ? title->countLabel()->text() : QString()));
        } else if (auto *group = qobject_cast<TovelPanelGroup *>(w)) {
            QStringList rows;
            for (TovelPanelRow *row : group->findChildren<TovelPanelRow *>())
                rows.append(row->text());
            // The plain label comes last and stands for the empty text, so a label with a role of
            // its own has to be recognised in a branch above this one.
            parts.append(QStringLiteral("rows: ") + rows.join(QStringLiteral(" | ")));
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            parts.append(QStringLiteral("empty: ") + label->text());
        }
    }
    return parts;
}

QList<TovelPanelRow *> rows(const NoteInspectorView &view) { return view.content()->findChildren<TovelPanelRow *>(); }

// Returns the first row with exactly this title, or null. Callers that go on to use the row's
// labels or actions assert it first where a missing row is a likely failure.
TovelPanelRow *row(const NoteInspectorView &view, const QString &title)
{
    for (TovelPanelRow *r : rows(view))
        if (r->text() == title)
            return r;
    return nullptr;
}

// Finds a context menu entry by its exact text, so a test can trigger it without opening the menu.
// Returns null if there is none.
QAction *action(QWidget *row, const QString &text)
{
    for (QAction *a : row->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// The click lands where the widget lies in its window, so pending layouts are done first.
void click(QWidget *w)
{
    QCoreApplication::processEvents();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, w->height() / 2));
    // Work that the click queued is delivered here, so callers can check the result straight away.
    QCoreApplication::processEvents();
}

// A canvas with a single text card that links to Target, which makes the board a source of links
// without any note being involved.
const QByteArray board = R"({"nodes":[{"id":"a","type":"text","text":"Plan with [[Target]] in mind","x":0,"y":0,"width":200,"height":60}],"edges":[]})";

} // namespace

TEST(NoteInspector, SharedTitleShowsTheNoticeAboveEveryTab)
{
    InspectorVault v({{"A/Same.md", "one"}, {"B/Same.md", "two"}, {"Unique.md", "three"}});
    // The loop goes over all the tabs the type reports, so a tab added later is covered as well.
    for (const Tab tab : Tab::allCases()) {
        {
            Shown shared(v, QStringLiteral("A/Same.md"), tab);
            // first() needs a list that isn't empty, so this has to stop the test rather than only
            // report.
            ASSERT_FALSE(shape(shared.view).isEmpty());
            EXPECT_EQ(shape(shared.view).first(), QStringLiteral("notice")) << tab.rawValue().toStdString();
        }
        Shown unique(v, QStringLiteral("Unique.md"), tab);
        EXPECT_FALSE(shape(unique.view).contains(QStringLiteral("notice")));
    }
    Shown shared(v, QStringLiteral("A/Same.md"));
    // The count in the text covers the shown note too: A/Same.md and B/Same.md make 2.
    const QStringList texts = [&] {
        QStringList list;
        for (QLabel *l : shared.view.content()->findChild<QWidget *>(QStringLiteral("ambiguityNotice"))->findChildren<QLabel *>())
            list.append(l->text());
        return list;
    }();
    EXPECT_EQ(texts, QStringList({"2 notes share this name", "Links resolve to the nearest one by folder."}));
}

TEST(NoteInspector, BacklinksBoardsAndTheEmptyText)
{
    InspectorVault v({{"Target.md", "# Target"},
                      {"Board.canvas", board},
                      {"Linked.md", "body"},
                      {"Linker.md", "intro\nSee [[Linked]] here\n"},
                      {"Alone.md", "nothing"}});
    v.settle();

    // One inspector at a time, as in the window: the store caches the mentions of one note.
    {
        Shown onlyBoard(v, QStringLiteral("Target.md"));
        v.settle();
        // The link from the board counts under On Boards and not as a backlink. Although the
        // backlink count is 0, the empty text is left out because there is something to show
        // below.
        EXPECT_EQ(shape(onlyBoard.view), QStringList({"Backlinks 0", "On Boards 1", "rows: Board"}));
    }
    {
        Shown alone(v, QStringLiteral("Alone.md"));
        v.settle();
        EXPECT_EQ(shape(alone.view), QStringList({"Backlinks 0", "empty: Nothing links here yet."}));
    }

    Shown linked(v, QStringLiteral("Linked.md"));
    v.settle();
    EXPECT_EQ(shape(linked.view), QStringList({"Backlinks 1", "rows: Linker"}));
    TovelPanelRow *linker = row(linked.view, QStringLiteral("Linker"));
    ASSERT_TRUE(linker && linker->contextLabel());
    // The context shows the line holding the link, not the start of the note, which here is
    // "intro".
    EXPECT_TRUE(linker->contextLabel()->text().contains(QStringLiteral("See [[Linked]] here")));
    ASSERT_TRUE(linker->findChild<NotePreviewHover *>());
    // The row carries a hover preview with a delay of 550 milliseconds.
    EXPECT_EQ(linker->findChild<NotePreviewHover *>()->delayMs(), 550);
    // Clicking opens the note that contains the link, not the one being inspected.
    click(linker);
    EXPECT_EQ(v.store->selectedNoteID(), QStringLiteral("Linker.md"));
}

TEST(NoteInspector, MentionsAppearAfterTheScanAndCanBeLinked)
{
    InspectorVault v({{"Garden.md", "plants"}, {"Diary.md", "Walked through the Garden today."}});
    Shown shown(v, QStringLiteral("Garden.md"));
    // The vault hasn't been settled, so the scan hasn't reported and the section must be absent,
    // not shown with a count of 0.
    EXPECT_FALSE(shape(shown.view).join(QLatin1Char('\n')).contains(QStringLiteral("Unlinked mentions")));

    v.settle();
    // A mention isn't a backlink: the count stays 0 and the empty text remains above the mentions.
    EXPECT_EQ(shape(shown.view), QStringList({"Backlinks 0", "empty: Nothing links here yet.", "Unlinked mentions 1", "rows: Diary"}));
    TovelPanelRow *diary = row(shown.view, QStringLiteral("Diary"));
    ASSERT_TRUE(diary);
    QAction *link = action(diary, QStringLiteral("Link to Garden"));
    ASSERT_TRUE(link);
    link->trigger();
    v.settle();
    // The action rewrites the other note, so the proof is in the text of Diary.md and not in the
    // inspector.
    EXPECT_TRUE(v.read(QStringLiteral("Diary.md")).contains("[[Garden]]"));
}

TEST(NoteInspector, OutgoingLinksFoldCaseAndCreateMissingNotes)
{
    InspectorVault v({{"Home.md", "[[Plans]] and [[plans]] and [[Someday]] and [[../Escape]]"}, {"Sub/Plans.md", "x"}});
    Shown shown(v, QStringLiteral("Home.md"), Tab::outgoing);
    // Four links give three rows. [[Plans]] and [[plans]] fold into one, which keeps the first
    // spelling, while the missing note and the path that leaves the vault are still listed.
    EXPECT_EQ(shape(shown.view), QStringList({"Outgoing Links 3", "rows: Plans | Someday | ../Escape"}));

    TovelPanelRow *plans = row(shown.view, QStringLiteral("Plans"));
    ASSERT_TRUE(plans);
    // Plans resolves to Sub/Plans.md although the link names no folder, so it carries no hint
    // about creating a note.
    EXPECT_FALSE(plans->contextLabel());
    TovelPanelRow *someday = row(shown.view, QStringLiteral("Someday"));
    ASSERT_TRUE(someday && someday->contextLabel());
    EXPECT_EQ(someday->contextLabel()->text(), QStringLiteral("Doesn't exist yet - click to create"));

    // A name that would leave the vault is refused: the reason shows and nothing is selected.
    v.store->setSelectedNoteID(QStringLiteral("Home.md"));
    click(row(shown.view, QStringLiteral("../Escape")));
    ASSERT_TRUE(v.store->errorMessage().has_value());
    EXPECT_FALSE(v.store->errorMessage()->isEmpty());
    EXPECT_EQ(v.store->selectedNoteID(), QStringLiteral("Home.md"));
    EXPECT_FALSE(QFileInfo::exists(v.root + QStringLiteral("/../Escape.md")));

    // Creating has to reach three places: the file on disk, the store's notes and the selection.
    click(row(shown.view, QStringLiteral("Someday")));
    EXPECT_TRUE(QFileInfo::exists(v.path(QStringLiteral("Someday.md"))));
    EXPECT_TRUE(v.store->notesByID().contains(QStringLiteral("Someday.md")));
    EXPECT_EQ(v.store->selectedNoteID(), QStringLiteral("Someday.md"));
}

TEST(NoteInspector, TagsCountClickAndMenu)
{
    InspectorVault v({{"One.md", "---\ntags: [solo]\n---\n#shared"}, {"Two.md", "#shared"}});
    Shown shown(v, QStringLiteral("One.md"), Tab::tags);
    // The frontmatter tag comes before the one in the body, so the rows aren't in alphabetical
    // order.
    EXPECT_EQ(shape(shown.view), QStringList({"Tags 2", "rows: #solo | #shared"}));
    EXPECT_EQ(row(shown.view, QStringLiteral("#solo"))->trailingLabel()->text(), QStringLiteral("Only this note"));
    EXPECT_EQ(row(shown.view, QStringLiteral("#shared"))->trailingLabel()->text(), QStringLiteral("2 notes in this vault"));

    click(row(shown.view, QStringLiteral("#shared")));
    // The filter holds the bare tag name, without the # that the row shows.
    EXPECT_EQ(v.store->sidebarTagFilter(), QStringLiteral("shared"));
    EXPECT_EQ(v.store->overlay(), VaultStore::Overlay::none);
    TovelPanelRow *solo = row(shown.view, QStringLiteral("#solo"));
    // The helper click() sends no modifier, so the Alt-click is made by hand. With Alt the tag
    // goes to the switcher as a query and not to the sidebar filter.
    QTest::mouseClick(solo, Qt::LeftButton, Qt::AltModifier, QPoint(solo->width() / 2, solo->height() / 2));
    EXPECT_EQ(v.store->overlay(), VaultStore::Overlay::switcher);
    EXPECT_EQ(v.store->overlayQuery(), QStringLiteral("tag:solo"));

    // The row is looked up again in case the clicks above made the view rebuild its rows.
    solo = row(shown.view, QStringLiteral("#solo"));
    QStringList menu;
    for (QAction *a : solo->actions())
        menu.append(a->text());
    EXPECT_EQ(menu, QStringList({"Rename Tag...", "Remove From This Note"}));
    EXPECT_EQ(solo->contextMenuPolicy(), Qt::ActionsContextMenu);
    action(solo, QStringLiteral("Rename Tag..."))->trigger();
    // Renaming only raises the prompt at this point, so the tag is still there for the removal
    // that follows.
    EXPECT_EQ(v.store->renameTagPrompt(), QStringLiteral("solo"));
    action(solo, QStringLiteral("Remove From This Note"))->trigger();
    v.settle();
    // Here the tag sat in the frontmatter list, so removal has to edit that block and not just
    // text in the body.
    EXPECT_FALSE(v.read(QStringLiteral("One.md")).contains("solo"));
    EXPECT_EQ(shape(shown.view), QStringList({"Tags 1", "rows: #shared"}));

    // An empty index counts 0 notes for the tag, and the text is the same as for a count of 1.
    EXPECT_EQ(NoteInspectorModel::tagCountText(NoteIndex(), QStringLiteral("absent")), QStringLiteral("Only this note"));
}

TEST(NoteInspector, PropertiesDividersNestingAndLinks)
{
    // Dividers stand between rows only: one property needs 0 and three need 2.
    const std::tuple<const char *, int> dividerCases[] = {
        {"---\nstatus: done\n---\nbody", 0},
        {"---\nb: 1\na: 2\nc: 3\n---\nbody", 2},
    };
    for (const auto &[text, dividers] : dividerCases) {
        InspectorVault v(Files{{"N.md", text}});
        Shown shown(v, QStringLiteral("N.md"), Tab::properties);
        EXPECT_EQ(shown.view.content()->findChildren<QWidget *>(QStringLiteral("divider")).size(), dividers) << text;
    }

    InspectorVault v({{"Card.md", "---\nz: plain\nmeta:\n  owner: Ann\n  deep:\n    x: 1\nnotes: |\n  free text\nsee: [[Other]]\ndone: true\n---\nbody"},
                      {"Other.md", "x"}});
    Shown shown(v, QStringLiteral("Card.md"), Tab::properties);
    QStringList keys;
    for (QWidget *r : shown.view.content()->findChildren<QWidget *>(QStringLiteral("propertyRow")))
        keys.append(r->findChildren<QLabel *>().first()->text());
    // The keys keep the order of the file, with z first, and only the top level counts. Neither
    // owner nor deep gets a property row of its own.
    EXPECT_EQ(keys, QStringList({"z", "meta", "notes", "see", "done"}));

    const QList<QWidget *> nested = shown.view.content()->findChildren<QWidget *>(QStringLiteral("nestedValue"));
    // The two nested values are the map under meta and the block text under notes, in that order.
    // The at() calls below rely on both being there.
    ASSERT_EQ(nested.size(), 2);
    QStringList meta;
    for (QLabel *l : nested.at(0)->findChildren<QLabel *>())
        meta.append(l->text());
    EXPECT_TRUE(meta.contains(QStringLiteral("owner")) && meta.contains(QStringLiteral("Ann")) && meta.contains(QStringLiteral("deep")));
    // Only one level is opened out. The map under deep is summed up by a single "more".
    EXPECT_EQ(meta.count(QStringLiteral("more")), 1) << meta.join(QLatin1Char('/')).toStdString();
    auto *owner = nested.at(0)->findChild<QLabel *>(QStringLiteral("childValue"));
    // Values of a nested map use the ordinary font, while free text from a block is set in the
    // monospaced one below.
    EXPECT_NE(owner->font().family(), SystemFonts::family(FontDesign::monospaced));
    auto *freeText = nested.at(1)->findChild<QLabel *>(QStringLiteral("childValue"));
    ASSERT_TRUE(freeText);
    EXPECT_EQ(freeText->text(), QStringLiteral("free text"));
    EXPECT_EQ(freeText->font().family(), SystemFonts::family(FontDesign::monospaced));

    // Plain YAML would read [[Other]] as a list within a list. The value has to survive as text
    // for the row to offer it as a link.
    EXPECT_EQ(v.frontmatter(QStringLiteral("Card.md")).value(QStringLiteral("see")), QStringLiteral("[[Other]]"));
    auto *link = shown.view.content()->findChild<QPushButton *>(QStringLiteral("linkValue"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->text(), QStringLiteral("[[Other]]"));
    EXPECT_EQ(link->toolTip(), QStringLiteral("Open Other"));
    click(link);
    EXPECT_EQ(v.store->selectedNoteID(), QStringLiteral("Other.md"));
}

TEST(NoteInspector, OutlineRowsAndRepeatedJumps)
{
    // Each level indents by 12 from the one above, so level 3 gets 24 and level 6 gets 60. Only
    // level 1 is larger, and the weight drops to normal from level 3 on.
    const std::tuple<int, qreal, QFont::Weight, qreal> styles[] = {
        {1, 13, QFont::Medium, 0}, {2, 12, QFont::Medium, 12}, {3, 12, QFont::Normal, 24}, {6, 12, QFont::Normal, 60}};
    for (const auto &[level, size, weight, indent] : styles)
        EXPECT_EQ(NoteInspectorModel::outlineRowStyle(level), (NoteInspectorModel::OutlineRowStyle{size, weight, indent})) << level;

    InspectorVault v(Files{{"Doc.md", "---\ntitle: x\n---\n# Top\n## Mid\n### Low\n"}});
    Shown shown(v, QStringLiteral("Doc.md"), Tab::outline);
    // The title in the frontmatter isn't a heading and doesn't show up in the outline.
    EXPECT_EQ(shape(shown.view), QStringList({"Outline 3", "rows: Top | Mid | Low"}));
    TovelPanelRow *low = row(shown.view, QStringLiteral("Low"));
    EXPECT_EQ(low->titleLabel()->font().weight(), QFont::Normal);
    // Low is at level 3 and so is indented by 24 against 0 for Top. The bound of 20 leaves a
    // little room for layout.
    EXPECT_GT(low->titleLabel()->x(), row(shown.view, QStringLiteral("Top"))->titleLabel()->x() + 20);

    click(low);
    const std::optional<VaultStore::OutlineTarget> first = v.store->outlineTarget();
    click(row(shown.view, QStringLiteral("Low")));
    const std::optional<VaultStore::OutlineTarget> second = v.store->outlineTarget();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->heading, QStringLiteral("Low"));
    // Headings are counted from 0: Top is 0, Mid is 1 and Low is 2.
    EXPECT_EQ(first->headingIndex, 2);
    EXPECT_EQ(first->noteID, QStringLiteral("Doc.md"));
    // Both clicks name the same heading, so the rising request number is what makes the second
    // jump differ from the first.
    EXPECT_EQ(second->request, first->request + 1);
}

TEST(NoteInspector, TabPickerFollowsTheStoreBothWays)
{
    InspectorVault v(Files{{"N.md", "plain"}});
    Shown shown(v, QStringLiteral("N.md"));
    TovelIconSegments *picker = shown.view.tabPicker();
    EXPECT_EQ(picker->accessibleName(), QStringLiteral("Inspector"));
    QStringList labels;
    for (QToolButton *segment : picker->segments())
        labels.append(segment->toolTip());
    // The later checks address segments by position, so this order matters: 1 is Outgoing Links
    // and 3 is Properties.
    EXPECT_EQ(labels, QStringList({"Backlinks", "Outgoing Links", "Tags", "Properties", "Outline"}));

    click(picker->segments().at(3));
    EXPECT_EQ(v.store->inspectorTab(), Tab::properties);
    EXPECT_EQ(shape(shown.view), QStringList({"Properties 0", "empty: No properties. Frontmatter appears here."}));
    v.store->setInspectorTab(Tab::outgoing);
    // No events are processed after the store changes, so the picker and the column have to follow
    // within the call itself.
    EXPECT_EQ(picker->selectedSegment(), 1);
    EXPECT_EQ(shape(shown.view), QStringList({"Outgoing Links 0", "empty: No links in this note."}));
    v.store->setInspectorTab(Tab::tags);
    EXPECT_EQ(shape(shown.view), QStringList({"Tags 0", "empty: No tags in this note. Add one by typing #tag."}));
    v.store->setInspectorTab(Tab::outline);
    EXPECT_EQ(shape(shown.view), QStringList({"Outline 0", "empty: No headings in this note."}));
}
