/*
 * Checks how a VaultStore answers searches, opens hits, suggests and writes links, and resolves
 * titles. Most tests build a SearchFixture, which hands one note list to the full-text database,
 * the store and the note index, then query the store and run the harness executor dry so the
 * answer is there to compare. Since the three copies are set separately, a test can change one and
 * see how the store reconciles it with the others. The linking test works on files through
 * DiskVault instead, and the exact-title test uses a bare store.
 */
#include "common/DiskVault.h"

#include "TovelCore/Markdown/LinkSuggestionDismissals.h"

#include <gtest/gtest.h>

using Prop = VaultStore::Prop;
using Result = SearchIndex::Result;

namespace {
// Keeps the order of the list, so comparing with a literal list checks ranking as well as
// membership.
QStringList ids(const QList<Result> &results)
{
    QStringList out;
    for (const Result &r : results)
        out.append(r.id);
    return out;
}

QStringList ids(const QList<TovelNote> &notes)
{
    QStringList out;
    for (const TovelNote &n : notes)
        out.append(n.id());
    return out;
}

// A store whose notes are indexed in memory and in a full-text database of their own.
struct SearchFixture {
    // Must stay declared before the store: members are initialised in this order and destroyed in
    // reverse, so the harness exists when it makes the store and outlives it.
    StoreHarness harness;
    std::unique_ptr<VaultStore> store = harness.makeStore();

    explicit SearchFixture(const QList<TovelNote> &notes)
    {
        // The fixture's address goes into the name, so two fixtures alive at once never open a
        // database under the same name.
        auto search = std::make_shared<SearchIndex>(QStringLiteral("search-") + QString::number(quintptr(this)));
        search->open();
        search->rebuild(notes);
        store->setSearchIndex(search);
        store->setNotes(notes, false);
        store->setIndex(std::make_shared<NoteIndex>(notes));
    }

    // Runs the query to its end, background part included.
    std::optional<QList<Result>> results(const QString &query)
    {
        // Stays empty if the callback is never called, which lets a test tell no answer from an
        // empty one. The callback writes to this local by reference, so the executor has to run
        // before the return.
        std::optional<QList<Result>> answer;
        store->fullTextResults(query, [&](QList<Result> r) { answer = std::move(r); });
        harness.executor.runAll();
        return answer;
    }
};

// A board whose index entry carries the card's tag as well.
TovelNote board(const QString &id, const QString &cardText)
{
    TovelNote note = makeNote(id, cardText);
    // With the tag in the digest as well as the body, a board missing from a tag listing is left
    // out for being a board, not for lacking the tag.
    note.canvasDigest = CanvasDigest{cardText};
    return note;
}

// Apples 9 and 10 tell numeric from character order, and #Garden/fruit covers a nested tag in
// another case. Kitchen.md has to stay last, because a test drops it with removeLast().
const QList<TovelNote> garden{
    makeNote(QStringLiteral("b/Tomatoes.md"), QStringLiteral("#garden tomatoes need sun")),
    makeNote(QStringLiteral("Apples.md"), QStringLiteral("#garden apples in autumn")),
    makeNote(QStringLiteral("Apples 10.md"), QStringLiteral("#Garden/fruit more apples")),
    makeNote(QStringLiteral("Apples 9.md"), QStringLiteral("#garden the ninth apples")),
    board(QStringLiteral("Beds.canvas"), QStringLiteral("#garden apples")),
    makeNote(QStringLiteral("Kitchen.md"), QStringLiteral("apples pie, no tag")),
};
} // namespace

TEST(VaultStoreSearch, FiltersAloneListTheTaggedNotesByTitle)
{
    SearchFixture f(garden);
    const auto results = f.results(QStringLiteral("tag:garden"));
    ASSERT_TRUE(results);
    // Titles compare by number, so 9 comes before 10. The nested #Garden/fruit counts as garden,
    // and Beds.canvas is absent although it is tagged.
    EXPECT_EQ(ids(*results), (QStringList{"Apples.md", "Apples 9.md", "Apples 10.md", "b/Tomatoes.md"}));
    for (const Result &r : *results) {
        EXPECT_EQ(r.snippet, QString());
        EXPECT_EQ(r.score, 0);
    }
    EXPECT_EQ(results->first().title, QStringLiteral("Apples"));
    EXPECT_EQ(ids(*f.results(QStringLiteral("path:b/"))), QStringList{"b/Tomatoes.md"});
}

TEST(VaultStoreSearch, ExclusionsOrNothingGiveNoResults)
{
    SearchFixture f(garden);
    // An exclusion alone does not list the remaining notes: -apples would otherwise give
    // b/Tomatoes.md. The callback still has to come, with an empty list.
    for (const QString &query : {QString(), QStringLiteral("   "), QStringLiteral("-apples")}) {
        const auto results = f.results(query);
        ASSERT_TRUE(results);
        EXPECT_TRUE(results->isEmpty()) << query.toStdString();
    }
}

TEST(VaultStoreSearch, FullTextHitsAreFilteredAndDropNotesGoneSinceTheLastRefresh)
{
    SearchFixture f(garden);
    QStringList found = ids(*f.results(QStringLiteral("apples tag:garden")));
    // Sorted by character code to take the ranking out of the comparison: "10" comes before "9",
    // and a space before the dot of "Apples.md". Unlike the tag-only listing, a search with words
    // does return the board.
    found.sort();
    EXPECT_EQ(found, (QStringList{"Apples 10.md", "Apples 9.md", "Apples.md", "Beds.canvas"}));
    // The database still holds Kitchen; the store no longer does.
    QList<TovelNote> fewer = garden;
    // Removes Kitchen.md, the one note containing "pie", so the database's hit has no note left in
    // the store.
    fewer.removeLast();
    f.store->setNotes(fewer, false);
    EXPECT_TRUE(f.results(QStringLiteral("pie"))->isEmpty());

    // Without a database the full-text part finds nothing; listings still work.
    f.store->setSearchIndex(nullptr);
    EXPECT_TRUE(f.results(QStringLiteral("apples"))->isEmpty());
    EXPECT_EQ(f.results(QStringLiteral("tag:garden"))->size(), 4);
}

TEST(VaultStoreSearch, AtMostOneHundredTwentyResults)
{
    QList<TovelNote> many;
    // All 130 notes match both queries, ten over the limit, so the full-text search and the tag
    // listing each have to cut their own result.
    for (int i = 0; i < 130; ++i)
        many.append(makeNote(QStringLiteral("n%1.md").arg(i), QStringLiteral("#bulk common words")));
    SearchFixture f(many);
    EXPECT_EQ(f.results(QStringLiteral("common"))->size(), 120);
    EXPECT_EQ(f.results(QStringLiteral("tag:bulk"))->size(), 120);
}

TEST(VaultStoreSearch, OpeningAHitSelectsItWithTheHighlightAndLeavesReading)
{
    SearchFixture f(garden);
    VaultStore &store = *f.store;
    store.setEditorMode(EditorViewMode::read);
    store.openSearchResult(QStringLiteral("Apples.md"), QStringLiteral("autumn"), 2);
    EXPECT_EQ(store.editorMode(), EditorViewMode::write);
    EXPECT_EQ(store.selectedNoteID(), QStringLiteral("Apples.md"));
    EXPECT_EQ(store.pendingHighlightQuery(), QStringLiteral("autumn"));
    EXPECT_EQ(store.pendingHighlightOccurrence(), 2);

    // Source mode is already an editing mode and is kept; only reading gives way to write. Passing
    // no occurrence must also clear the 2 left by the previous hit.
    store.setEditorMode(EditorViewMode::source);
    store.openSearchResult(QStringLiteral("Apples.md"), QStringLiteral("apples"), std::nullopt);
    EXPECT_EQ(store.editorMode(), EditorViewMode::source);
    EXPECT_EQ(store.pendingHighlightQuery(), QStringLiteral("apples"));
    EXPECT_EQ(store.pendingHighlightOccurrence(), std::nullopt);

    // A hit whose note is gone only sets the error message. Selection and highlight stay those of
    // the last hit that opened.
    store.openSearchResult(QStringLiteral("Gone.md"), QStringLiteral("x"), 1);
    EXPECT_EQ(store.errorMessage(), QStringLiteral("That note is no longer in the vault."));
    EXPECT_EQ(store.selectedNoteID(), QStringLiteral("Apples.md"));
    EXPECT_EQ(store.pendingHighlightQuery(), QStringLiteral("apples"));
    EXPECT_FALSE(store.highlightArmed);

    // The next selection that is not a search hit drops the highlight.
    store.setSelectedNoteID(QStringLiteral("Kitchen.md"));
    EXPECT_EQ(store.pendingHighlightQuery(), std::nullopt);
}

TEST(VaultStoreSearch, SuggestionsNeedAVisiblePanelAndSkipDismissedOnes)
{
    // Two notes mention the title as plain text in different case, and c.md already links it.
    // Plan.md holds the word itself but must not be suggested to itself.
    const QList<TovelNote> notes{makeNote(QStringLiteral("Plan.md"), QStringLiteral("the plan")),
                                 makeNote(QStringLiteral("a.md"), QStringLiteral("About the Plan today")),
                                 makeNote(QStringLiteral("b.md"), QStringLiteral("Another plan here")),
                                 makeNote(QStringLiteral("c.md"), QStringLiteral("Linked [[Plan]]"))};
    SearchFixture f(notes);
    VaultStore &store = *f.store;
    const TovelNote plan = notes.first();
    EXPECT_TRUE(store.suggestedLinks(plan).isEmpty());
    f.harness.executor.runAll();
    EXPECT_EQ(store.mentionsRevision(), 0); // no scan started

    store.setIsGraphShown(true);
    EXPECT_TRUE(store.suggestedLinks(plan).isEmpty()); // the scan starts
    f.harness.executor.runAll();
    EXPECT_EQ(store.mentionsRevision(), 1);
    EXPECT_EQ(ids(store.unlinkedMentions(plan)), (QStringList{"a.md", "b.md"}));

    // The dismissal covers the pair a.md and Plan.md and goes into the harness's preferences. It
    // takes effect on the next call, with no further executor run.
    LinkSuggestionDismissals(QString(), &f.harness.preferences).dismiss(QStringLiteral("a.md"), QStringLiteral("Plan.md"));
    EXPECT_EQ(ids(store.suggestedLinks(plan)), QStringList{"b.md"});
}

TEST(VaultStoreSearch, TitlesForCompletionLeaveOutEveryNoteSharingTheTitle)
{
    SearchFixture f({makeNote(QStringLiteral("Plan.md")), makeNote(QStringLiteral("x/Plan.md")),
                     makeNote(QStringLiteral("y/Plan.md")), makeNote(QStringLiteral("plan.md")),
                     makeNote(QStringLiteral("Road.md"))});
    VaultStore &store = *f.store;
    // Leaving out x/Plan.md removes all three notes titled "Plan", but the match is
    // case-sensitive, so "plan" stays. An unknown id removes nothing.
    EXPECT_EQ(store.noteTitles(QStringLiteral("x/Plan.md")), (QStringList{"plan", "Road"}));
    EXPECT_EQ(store.noteTitles(QStringLiteral("Gone.md")).size(), 5);
    // Titles have to follow the new set; any kept from the old one would still offer "plan".
    store.setNotes({makeNote(QStringLiteral("x/Plan.md")), makeNote(QStringLiteral("Road.md"))}, false);
    EXPECT_EQ(store.noteTitles(QStringLiteral("x/Plan.md")), QStringList{"Road"});
}

TEST(VaultStoreSearch, NoteByLinkTitle)
{
    SearchFixture f(garden);
    // Link titles match without regard to case, and a folder path without the extension works too.
    EXPECT_EQ(f.store->note(QStringLiteral("apples"))->id(), QStringLiteral("Apples.md"));
    EXPECT_EQ(f.store->note(QStringLiteral("b/Tomatoes"))->id(), QStringLiteral("b/Tomatoes.md"));
    EXPECT_FALSE(f.store->note(QStringLiteral("Pears")));
}

TEST(VaultStoreSearch, LinkingAppendsTheLinkAsAParagraphUntilTheIndexKnowsIt)
{
    DiskVault f({{QStringLiteral("a.md"), "text"}, {QStringLiteral("b.md"), "text\n"}, {QStringLiteral("c.md"), ""},
                 {QStringLiteral("Target.md"), "t"}});
    VaultStore &store = *f.store;
    const TovelNote target = f.note(QStringLiteral("Target.md"));
    store.link(f.note(QStringLiteral("a.md")), target);
    store.link(f.note(QStringLiteral("b.md")), target);
    store.link(f.note(QStringLiteral("c.md")), target);
    store.link(target, target);
    // The link is set off by a blank line: "text" gains two line breaks, "text\n" only one, and an
    // empty file starts with one. Linking a note to itself writes nothing.
    EXPECT_EQ(f.read(QStringLiteral("a.md")), "text\n\n[[Target]]");
    EXPECT_EQ(f.read(QStringLiteral("b.md")), "text\n\n[[Target]]");
    EXPECT_EQ(f.read(QStringLiteral("c.md")), "\n[[Target]]");
    EXPECT_EQ(f.read(QStringLiteral("Target.md")), "t");

    // Before the index is rebuilt the link is not known yet and goes in again.
    store.link(f.note(QStringLiteral("c.md")), target);
    EXPECT_EQ(f.read(QStringLiteral("c.md")), "\n[[Target]]\n\n[[Target]]");
    store.rebuildDerivedIndexes();
    store.link(f.note(QStringLiteral("a.md")), target);
    EXPECT_EQ(f.read(QStringLiteral("a.md")), "text\n\n[[Target]]");
}

// The note a pasted or dropped name stands for: exact title, the first in the store's order,
// never a board; a new note set is read anew.
TEST(VaultStoreSearch, ExactTitlesFollowTheNoteSet)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    // The board comes first yet is never the answer, and b/Plan.md precedes a/Plan.md to show that
    // list order decides, not path order.
    store->setNotes({makeNote(QStringLiteral("Plan.canvas")), makeNote(QStringLiteral("b/Plan.md")),
                     makeNote(QStringLiteral("a/Plan.md")), makeNote(QStringLiteral("Road.md"))},
                    false);
    struct Case {
        QString title;
        std::optional<QString> id;
    };
    for (const Case &c : {Case{"Plan", "b/Plan.md"}, Case{"plan", std::nullopt}, Case{"Road", "Road.md"},
                          Case{"Route", std::nullopt}})
        EXPECT_EQ(store->noteIdTitledExactly(c.title), c.id) << c.title.toStdString();
    // Route had no match in the first round and Road had one. Both answers flip here, so neither a
    // kept hit nor a kept miss may survive the new set.
    store->setNotes({makeNote(QStringLiteral("a/Plan.md")), makeNote(QStringLiteral("Route.md"))}, false);
    for (const Case &c : {Case{"Plan", "a/Plan.md"}, Case{"Road", std::nullopt}, Case{"Route", "Route.md"}})
        EXPECT_EQ(store->noteIdTitledExactly(c.title), c.id) << c.title.toStdString();
}
