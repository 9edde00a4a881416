// A reader of a note's typed text (its draft, else its body) follows it by the editor's edits
// and is told to read it whole whenever the store cannot vouch for the edit.
#include "common/VaultOnDisk.h"

#include <gtest/gtest.h>

namespace {

// What an editor does on a key: replaces part of its text and hands the store the new text with
// the edit of the state it registered before (the stamp the store answered; 0: the stored body).
struct Writer {
    VaultStore &store;
    QString id;
    QString text;
    quint64 stamp = 0;
    TextEdit type(qsizetype position, qsizetype removed, const QString &added)
    {
        text.replace(position, removed, added);
        const TextEdit edit{position, removed, added.size()};
        stamp = store.registerLiveDraft(text, id, VaultStore::DraftEdit{stamp, edit});
        return edit;
    }
};

} // namespace

TEST(VaultStoreTypingTrail, AReaderFollowsTypingByItsEditsAcrossDraftsAndTheStoredText)
{
    const QString id = QStringLiteral("Plan.md");
    VaultOnDisk vault({{id, "one two"}});
    VaultStore &store = *vault.store;
    const TypingTrails::Since first = store.typingSince(id, 0);
    EXPECT_FALSE(first.unchanged);
    EXPECT_FALSE(first.edit);
    EXPECT_TRUE(store.typingSince(id, first.serial).unchanged);

    Writer pane{store, id, vault.note(id).body};
    const TextEdit typed = pane.type(3, 0, QStringLiteral("x"));
    const TypingTrails::Since afterOne = store.typingSince(id, first.serial);
    EXPECT_FALSE(afterOne.unchanged);
    EXPECT_EQ(afterOne.edit, typed);

    // Two keys between two looks: one edit covering both.
    const TextEdit second = pane.type(0, 0, QStringLiteral("ab"));
    const TextEdit third = pane.type(5, 1, QString());
    const TypingTrails::Since afterThree = store.typingSince(id, afterOne.serial);
    EXPECT_EQ(afterThree.edit, followedBy(second, third));

    // Taken back to the stored text, the draft goes; the edits still lead there and on from there.
    const TypingTrails::Since stored = [&] {
        pane.type(0, 2, QString());
        return store.typingSince(id, afterThree.serial);
    }();
    EXPECT_FALSE(store.liveDraft(id));
    ASSERT_TRUE(stored.edit);
    EXPECT_EQ(pane.text, QStringLiteral("one two"));
    const TextEdit again = pane.type(7, 0, QStringLiteral("!"));
    EXPECT_EQ(store.typingSince(id, stored.serial).edit, again);
}

TEST(VaultStoreTypingTrail, TheReaderReadsTheTextWholeWhenTheEditCannotBeVouchedFor)
{
    const QString id = QStringLiteral("Plan.md");
    VaultOnDisk vault({{id, "one two"}});
    VaultStore &store = *vault.store;
    Writer pane{store, id, vault.note(id).body};
    quint64 seen = store.typingSince(id, 0).serial;
    const auto look = [&] {
        const TypingTrails::Since since = store.typingSince(id, seen);
        seen = since.serial;
        return since;
    };
    struct Case {
        const char *name;
        std::function<void()> change;
    };
    const QList<Case> cases{
        {"a draft given without an edit", [&] { store.registerLiveDraft(QStringLiteral("other"), id); }},
        {"an edit of a text the store no longer holds (a second pane)",
         [&] {
             Writer second{store, id, store.liveDraft(id).value_or(vault.note(id).body), store.liveDrafts.value(id).stamp()};
             second.type(0, 0, QStringLiteral("b"));
             pane.type(0, 0, QStringLiteral("a"));
         }},
        {"the stored text changed while there was no draft",
         [&] {
             store.registerLiveDraft(vault.note(id).body, id);
             pane.text = vault.note(id).body;
             look();
             TovelNote changed = vault.note(id);
             changed.body = QStringLiteral("saved elsewhere");
             store.save(changed);
         }},
    };
    for (const Case &c : cases) {
        look();
        c.change();
        const TypingTrails::Since since = look();
        EXPECT_FALSE(since.unchanged) << c.name;
        EXPECT_FALSE(since.edit) << c.name;
    }
}
