#include "TovelStore/NoteSetEdit.h"
#include "TovelStore/VaultStore.h"
#include "common/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

QDateTime day(int d)
{
    return QDateTime(QDate(2024, 1, d), QTime(12, 0), Qt::UTC);
}

struct Set {
    QList<TovelNote> notes;
    QHash<QString, TovelNote> byId;
    QStringList titles;
    QList<TovelTreeNode> tree;
};

// The note set as the store builds it from scratch.
Set rebuilt(const QList<TovelNote> &unsorted, const QStringList &folders, NoteSortOrder order)
{
    Set set;
    set.notes = VaultStore::sortedBy(unsorted, order);
    for (const TovelNote &note : std::as_const(set.notes)) {
        set.byId.insert(note.id(), note);
        set.titles.append(note.title());
    }
    set.tree = TovelTreeBuilder::build(set.notes, folders, order);
    return set;
}

QStringList ids(const QList<TovelNote> &notes)
{
    QStringList result;
    for (const TovelNote &note : notes)
        result.append(note.id());
    return result;
}

// The tree as lines: each node's id (a folder's path), indented by its depth.
QStringList outline(const QList<TovelTreeNode> &level, int depth = 0)
{
    QStringList lines;
    for (const TovelTreeNode &node : level) {
        lines.append(QString(depth, QLatin1Char(' ')) + node.id() + (node.isFolder() ? QLatin1Char('|') + node.name() : QString()));
        lines.append(outline(node.childNodes(), depth + 1));
    }
    return lines;
}

// Whether two trees hold the same nodes, notes compared whole.
bool sameTree(const QList<TovelTreeNode> &a, const QList<TovelTreeNode> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TovelTreeNode &x, const TovelTreeNode &y) {
        return x.kind() == y.kind() && x.path() == y.path() && x.name() == y.name() && x.noteValue() == y.noteValue()
            && sameTree(x.childNodes(), y.childNodes());
    });
}

// Taking `removed` out of the vault's set and putting `added` in, in place, gives what a rebuild
// gives from the list the store had with the changed note in its old place.
void expectEditAsRebuild(const QList<TovelNote> &vault, NoteSortOrder order, const QStringList &removedIds, const TovelNote &added)
{
    Set set = rebuilt(vault, {}, order);
    NoteSetEdit edit{set.notes, set.byId, set.titles, &set.tree, {}, order};
    const QSet<QString> removed(removedIds.begin(), removedIds.end());
    ASSERT_TRUE(edit.apply(removed, added));

    QList<TovelNote> inPlace = rebuilt(vault, {}, order).notes;
    inPlace.removeIf([&](const TovelNote &n) { return removed.contains(n.id()); });
    const auto same = std::find_if(inPlace.begin(), inPlace.end(), [&](const TovelNote &n) { return n.id() == added.id(); });
    if (same != inPlace.end())
        *same = added;
    else
        inPlace.append(added);
    const Set want = rebuilt(inPlace, {}, order);
    EXPECT_EQ(ids(set.notes), ids(want.notes));
    EXPECT_EQ(outline(set.tree), outline(want.tree));
    EXPECT_TRUE(sameTree(set.tree, want.tree)) << "the tree's notes themselves";
}

} // namespace

// An edit in place gives exactly the note set a rebuild gives: the list's order (ties between equal
// titles included), the table, the titles and the tree, folders appearing and disappearing.
TEST(NoteSetEdit, GivesTheSameNoteSetAsARebuild)
{
    const QList<TovelNote> vault{
        makeNote(QStringLiteral("Alpha.md"), {}, day(3)),      makeNote(QStringLiteral("beta.md"), {}, day(1)),
        makeNote(QStringLiteral("Plan.md"), {}, day(5)),       makeNote(QStringLiteral("Work/Plan.md"), {}, day(2)),
        makeNote(QStringLiteral("Work/Zeta.md"), {}, day(4)),  makeNote(QStringLiteral("Old/Only.md"), {}, day(6)),
        makeNote(QStringLiteral("Kept/Lone.md"), {}, day(7)),  makeNote(QStringLiteral("Archive/Plan.md"), {}, day(8)),
        makeNote(QStringLiteral("Gamma 10.md"), {}, day(9)),   makeNote(QStringLiteral("Gamma 9.md"), {}, day(9)),
    };
    const QStringList folders{QStringLiteral("Work"), QStringLiteral("Kept"), QStringLiteral("Empty")};
    struct Case {
        const char *what;
        QStringList removed;
        std::optional<TovelNote> added;
        NoteSortOrder order;
        bool withTree = true;
    };
    const QList<Case> cases{
        {"a rename at the top", {QStringLiteral("Alpha.md")}, makeNote(QStringLiteral("Omega.md"), {}, day(3)), NoteSortOrder::nameAscending},
        {"a move into a new folder", {QStringLiteral("beta.md")}, makeNote(QStringLiteral("New/Deep/beta.md")), NoteSortOrder::nameAscending},
        {"the last note of a folder the vault doesn't list", {QStringLiteral("Old/Only.md")}, std::nullopt, NoteSortOrder::nameAscending},
        {"the last note of a listed folder", {QStringLiteral("Kept/Lone.md")}, std::nullopt, NoteSortOrder::nameDescending},
        {"a note changed in place", {}, makeNote(QStringLiteral("Work/Zeta.md"), QStringLiteral("new text"), day(4)), NoteSortOrder::nameAscending},
        {"a note at the top changed in place", {}, makeNote(QStringLiteral("Alpha.md"), QStringLiteral("new text"), day(3)), NoteSortOrder::nameDescending},
        {"a title equal to others elsewhere", {}, makeNote(QStringLiteral("Work/Plan.md"), QStringLiteral("x"), day(2)), NoteSortOrder::nameAscending},
        {"a new note among equal titles", {}, makeNote(QStringLiteral("Old/Plan.md")), NoteSortOrder::nameDescending},
        {"numbers in names", {QStringLiteral("Gamma 9.md")}, makeNote(QStringLiteral("Gamma 11.md")), NoteSortOrder::nameAscending},
        {"a rename out of a listed folder's last note", {QStringLiteral("Kept/Lone.md")}, makeNote(QStringLiteral("Lone.md")), NoteSortOrder::nameAscending},
        {"a rename out of a folder the vault doesn't list", {QStringLiteral("Old/Only.md")}, makeNote(QStringLiteral("Work/Only.md")), NoteSortOrder::nameDescending},
        {"a rename within a folder", {QStringLiteral("Work/Zeta.md")}, makeNote(QStringLiteral("Work/Alpha.md"), {}, day(4)), NoteSortOrder::nameAscending},
        {"a date that moves the note, list only", {}, makeNote(QStringLiteral("Plan.md"), {}, day(1)), NoteSortOrder::modifiedNewest, false},
        {"equal dates, list only", {}, makeNote(QStringLiteral("Gamma 9.md"), QStringLiteral("y"), day(9)), NoteSortOrder::modifiedOldest, false},
        {"a new date that moves the note and its folder", {}, makeNote(QStringLiteral("Work/Plan.md"), {}, day(10)), NoteSortOrder::modifiedNewest},
        {"a new date that moves the folder back", {}, makeNote(QStringLiteral("Archive/Plan.md"), {}, day(1)), NoteSortOrder::modifiedNewest},
        {"a new note in a new folder, oldest first", {}, makeNote(QStringLiteral("New/Deep/Early.md"), {}, day(1)), NoteSortOrder::modifiedOldest},
        {"an undated note, oldest first", {}, makeNote(QStringLiteral("Work/Undated.md")), NoteSortOrder::modifiedOldest},
        {"the last note of a folder the vault doesn't list, by date", {QStringLiteral("Old/Only.md")}, std::nullopt, NoteSortOrder::modifiedOldest},
        {"a rename out of a listed folder's last note, by date", {QStringLiteral("Kept/Lone.md")}, makeNote(QStringLiteral("Lone.md"), {}, day(7)), NoteSortOrder::modifiedNewest},
        {"a move between folders, by date", {QStringLiteral("Work/Zeta.md")}, makeNote(QStringLiteral("Archive/Zeta.md"), {}, day(4)), NoteSortOrder::modifiedOldest},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Set set = rebuilt(vault, folders, c.order);
        NoteSetEdit edit{set.notes, set.byId, set.titles, c.withTree ? &set.tree : nullptr, folders, c.order};
        const QSet<QString> removed(c.removed.begin(), c.removed.end());
        const auto result = edit.apply(removed, c.added);
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->notesChanged);

        // The store sorts the list it had, in its order, with the changed note in its old place.
        Set before = rebuilt(vault, folders, c.order);
        QList<TovelNote> inPlace = before.notes;
        inPlace.removeIf([&](const TovelNote &n) { return removed.contains(n.id()); });
        if (c.added) {
            const auto same = std::find_if(inPlace.begin(), inPlace.end(), [&](const TovelNote &n) { return n.id() == c.added->id(); });
            if (same != inPlace.end())
                *same = *c.added;
            else
                inPlace.append(*c.added);
        }
        const Set want = rebuilt(inPlace, folders, c.order);
        EXPECT_EQ(ids(set.notes), ids(want.notes));
        EXPECT_TRUE(set.notes == want.notes) << "the notes themselves";
        EXPECT_TRUE(set.byId == want.byId);
        EXPECT_EQ(set.titles, want.titles);
        if (c.withTree) {
            EXPECT_EQ(outline(set.tree), outline(want.tree));
            EXPECT_TRUE(sameTree(set.tree, want.tree)) << "the tree's notes themselves";
        }
    }
}

// Where a rebuild would order by something the edit can't see, it declines and leaves all as it was.
TEST(NoteSetEdit, DeclinesAndChangesNothingWhereItCouldDifferFromARebuild)
{
    const QList<TovelNote> vault{makeNote(QStringLiteral("Plan.md"), {}, day(1)), makeNote(QStringLiteral("Plan.canvas"), {}, day(2)),
                                 makeNote(QStringLiteral("Other.md"), {}, day(3))};
    struct Case {
        const char *what;
        std::optional<TovelNote> added;
        NoteSortOrder order;
        QList<TovelNote> notes; // empty: the vault sorted
    };
    const QList<Case> cases{
        {"an id listed twice", makeNote(QStringLiteral("Other.md"), QStringLiteral("x")), NoteSortOrder::nameAscending,
         {makeNote(QStringLiteral("Other.md")), makeNote(QStringLiteral("Other.md"))}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Set set = rebuilt(c.notes.isEmpty() ? vault : c.notes, {}, c.order);
        const Set before = set;
        NoteSetEdit edit{set.notes, set.byId, set.titles, &set.tree, {}, c.order};
        EXPECT_FALSE(edit.apply({}, c.added));
        EXPECT_TRUE(set.notes == before.notes);
        EXPECT_TRUE(set.byId == before.byId);
        EXPECT_EQ(set.titles, before.titles);
        EXPECT_EQ(outline(set.tree), outline(before.tree));
    }
    // A note whose date moved where it stands, out of the date order: only a sort puts it right.
    Set set = rebuilt(vault, {}, NoteSortOrder::modifiedNewest);
    set.notes[0].loadedModificationDate = day(0);
    NoteSetEdit edit{set.notes, set.byId, set.titles, nullptr, {}, NoteSortOrder::modifiedNewest};
    EXPECT_FALSE(edit.apply({}, makeNote(set.notes[0].id(), QStringLiteral("x"), day(5))));
}

// Notes of equal titles in one folder stand in the tree as a rebuild's stable sort leaves them, in
// the list's order: the edit places the note among them rather than sorting the whole set again.
TEST(NoteSetEdit, EqualTitlesInAFolderKeepTheListsOrderAsARebuildDoes)
{
    // Listed out of name order, so that the ties' order is the list's and not the ids'.
    const QList<TovelNote> vault{
        makeNote(QStringLiteral("Plan.md"), {}, day(1)),        makeNote(QStringLiteral("Work/Plan.md"), {}, day(2)),
        makeNote(QStringLiteral("Plan.canvas"), {}, day(3)),    makeNote(QStringLiteral("Other.md"), {}, day(4)),
        makeNote(QStringLiteral("Work/Plan.canvas"), {}, day(5)), makeNote(QStringLiteral("Plan.markdown"), {}, day(6)),
        makeNote(QStringLiteral("Zebra.md"), {}, day(7)),
    };
    struct Case {
        const char *what;
        QStringList removed;
        TovelNote added;
    };
    const QList<Case> cases{
        {"a new note of an equal title", {}, makeNote(QStringLiteral("Work/Plan.markdown"))},
        {"the first of equal titles changed", {}, makeNote(QStringLiteral("Plan.md"), QStringLiteral("x"), day(1))},
        {"the middle one changed", {}, makeNote(QStringLiteral("Plan.canvas"), QStringLiteral("x"), day(3))},
        {"the last one changed", {}, makeNote(QStringLiteral("Plan.markdown"), QStringLiteral("x"), day(6))},
        {"one in a folder changed", {}, makeNote(QStringLiteral("Work/Plan.md"), QStringLiteral("x"), day(2))},
        {"a rename onto an equal title", {QStringLiteral("Other.md")}, makeNote(QStringLiteral("Plan.txt"))},
        {"a move beside an equal title", {QStringLiteral("Zebra.md")}, makeNote(QStringLiteral("Work/Plan.txt"))},
    };
    for (const NoteSortOrder order : {NoteSortOrder::nameAscending, NoteSortOrder::nameDescending}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (order == NoteSortOrder::nameAscending ? ", A to Z" : ", Z to A"));
            expectEditAsRebuild(vault, order, c.removed, c.added);
        }
    }
}

// In a date order, notes of an equal title and an equal date in one folder (a note and its board
// saved in the same instant, or undated ones) stand as a rebuild's stable sort leaves them, in the
// list's order: the edit places the note among them rather than sorting the whole set again.
TEST(NoteSetEdit, EqualDatesAndTitlesInAFolderKeepTheListsOrderAsARebuildDoes)
{
    // Listed out of name order, so that the ties' order is the list's and not the ids'.
    const QList<TovelNote> vault{
        makeNote(QStringLiteral("Plan.md"), {}, day(3)),        makeNote(QStringLiteral("Work/Plan.md"), {}, day(3)),
        makeNote(QStringLiteral("Plan.canvas"), {}, day(3)),    makeNote(QStringLiteral("Other.md"), {}, day(4)),
        makeNote(QStringLiteral("Work/Plan.canvas"), {}, day(3)), makeNote(QStringLiteral("Plan.markdown"), {}, day(3)),
        makeNote(QStringLiteral("Plan.txt"), {}, day(6)),       makeNote(QStringLiteral("Zebra.md"), {}, day(7)),
        makeNote(QStringLiteral("Undated.md")),                 makeNote(QStringLiteral("Undated.canvas")),
    };
    struct Case {
        const char *what;
        QStringList removed;
        TovelNote added;
    };
    const QList<Case> cases{
        {"a new note of an equal title and date", {}, makeNote(QStringLiteral("Work/Plan.markdown"), {}, day(3))},
        {"the first of the ties changed", {}, makeNote(QStringLiteral("Plan.md"), QStringLiteral("x"), day(3))},
        {"the middle one changed", {}, makeNote(QStringLiteral("Plan.canvas"), QStringLiteral("x"), day(3))},
        {"the last one changed", {}, makeNote(QStringLiteral("Plan.markdown"), QStringLiteral("x"), day(3))},
        {"a new date that joins the ties", {}, makeNote(QStringLiteral("Plan.txt"), QStringLiteral("x"), day(3))},
        {"a new date that leaves them", {}, makeNote(QStringLiteral("Plan.canvas"), QStringLiteral("x"), day(5))},
        {"one in a folder changed", {}, makeNote(QStringLiteral("Work/Plan.canvas"), QStringLiteral("x"), day(3))},
        {"a rename onto an equal title and date", {QStringLiteral("Other.md")}, makeNote(QStringLiteral("Plan.text"), {}, day(3))},
        {"a move beside them", {QStringLiteral("Zebra.md")}, makeNote(QStringLiteral("Work/Plan.txt"), {}, day(3))},
        {"an undated note beside undated ones", {}, makeNote(QStringLiteral("Undated.markdown"))},
        {"an undated one changed", {}, makeNote(QStringLiteral("Undated.md"), QStringLiteral("x"))},
    };
    for (const NoteSortOrder order : {NoteSortOrder::modifiedNewest, NoteSortOrder::modifiedOldest}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (order == NoteSortOrder::modifiedNewest ? ", newest first" : ", oldest first"));
            expectEditAsRebuild(vault, order, c.removed, c.added);
        }
    }
}

// A note that sorts first, last or between goes into the list where it stands: the list keeps
// its room at the end, and a note put in at its front must not copy it whole into a new one.
TEST(NoteSetEdit, ANoteGoesIntoTheListWhereItStandsWhereverItSorts)
{
    for (const QString &id : {QStringLiteral("2026-12-16.md"), QStringLiteral("Middle.md"), QStringLiteral("Zebra.md")}) {
        SCOPED_TRACE(id.toStdString());
        Set set = rebuilt({makeNote(QStringLiteral("Apple.md")), makeNote(QStringLiteral("Pear.md"))}, {},
                          NoteSortOrder::nameAscending);
        set.notes.reserve(8);
        set.titles.reserve(8);
        const TovelNote *storage = set.notes.constData();
        NoteSetEdit edit{set.notes, set.byId, set.titles, &set.tree, {}, NoteSortOrder::nameAscending};
        ASSERT_TRUE(edit.apply({}, makeNote(id)));
        EXPECT_EQ(set.notes.constData(), storage);
        const Set expected = rebuilt({makeNote(QStringLiteral("Apple.md")), makeNote(QStringLiteral("Pear.md")), makeNote(id)},
                                     {}, NoteSortOrder::nameAscending);
        EXPECT_EQ(ids(set.notes), ids(expected.notes));
        EXPECT_EQ(set.titles, expected.titles);
        EXPECT_EQ(outline(set.tree), outline(expected.tree));
    }
}
