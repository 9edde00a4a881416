/*
 * Checks the store that keeps a user's character sets, the recent list, the selected set and the
 * display mode in Preferences. A store reads its Preferences when it is created, so tests that
 * start from stored values fill them first. Later calls change the store and write through to the
 * same Preferences, which tests read back directly or through a second store. Signal spies count
 * writes and change signals, to show that calls without effect stay silent. Most entry tests start
 * from Fixture, which holds one user set.
 */
#include "Shared/SpecialCharacterKit/SpecialCharacterStore.h"

#include "TovelCore/Support/Preferences.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Store = SpecialCharacterStore;
// The set that is selected when nothing valid is stored or when the last user set is deleted.
const QString punctuation = QStringLiteral("builtin.punctuation");

QString cp(char32_t c) { return QString::fromUcs4(&c, 1); }

// Splits the text into strings of one character each, so letters("abc") gives a, b and c. The text
// must not be null, and each byte is read as Latin-1.
QStringList letters(const char *text)
{
    QStringList list;
    for (const char *p = text; *p; ++p)
        list.append(QString(QLatin1Char(*p)));
    return list;
}

// A store on a fresh in-memory domain with one user set holding `entries`.
struct Fixture {
    // Must stay above store: fields are built in this order and destroyed in reverse, and the
    // store is made from these preferences.
    Preferences defaults{QString()};
    std::unique_ptr<Store> store = std::make_unique<Store>(defaults);
    QString setID;

    // Entries pass through addEntry, so they meet the same trimming, length and repeat rules as in
    // use. These writes happen before a test attaches its spy and are not counted.
    explicit Fixture(const QStringList &entries = {})
    {
        setID = store->createSet(QStringLiteral("Mine")).id;
        for (const QString &entry : entries)
            store->addEntry(entry, setID);
    }
    QStringList entries() const { return store->characters(setID); }
};

} // namespace

TEST(SpecialCharacterStoreCreation, FreshDomainGivesDefaultsAndWritesOnlyTheMode)
{
    Preferences defaults{QString()};
    const Store store(defaults);
    EXPECT_TRUE(store.userSets().isEmpty());
    EXPECT_TRUE(store.recent().isEmpty());
    EXPECT_EQ(store.displayMode(), Store::DisplayMode::grid);
    EXPECT_EQ(store.selectedSetID(), punctuation);
    EXPECT_EQ(defaults.stringValue(Store::displayModeKey), QStringLiteral("grid"));
    // The selection falls back to punctuation in memory alone; unlike the mode, it is not written
    // until something sets it.
    EXPECT_FALSE(defaults.contains(Store::selectedSetKey));
    EXPECT_FALSE(defaults.contains(Store::userSetsKey));
}

TEST(SpecialCharacterStoreCreation, StoredValuesAreValidated)
{
    struct Case {
        const char *selected;
        const char *mode;
        const char *expectedSelected;
        Store::DisplayMode expectedMode;
    };
    // Matching is exact: List with a capital is no mode and builtin.latin is no set. A user id is
    // accepted only when the stored sets contain it, so user.KEPT stays and user.GONE falls back.
    const Case cases[] = {
        {"builtin.greek", "list", "builtin.greek", Store::DisplayMode::list},
        {"builtin.latin", "List", "builtin.punctuation", Store::DisplayMode::grid},
        {"user.GONE", "rows", "builtin.punctuation", Store::DisplayMode::grid},
        {"user.KEPT", "grid", "user.KEPT", Store::DisplayMode::grid},
    };
    for (const Case &c : cases) {
        Preferences defaults{QString()};
        // All three values must be in place before the store is created, since that is when they
        // are checked.
        defaults.setValue(Store::selectedSetKey, QString::fromLatin1(c.selected));
        defaults.setValue(Store::displayModeKey, QString::fromLatin1(c.mode));
        defaults.setValue(Store::userSetsKey, QByteArray(R"([{"id":"user.KEPT","name":"K","characters":["k"]}])"));
        const Store store(defaults);
        EXPECT_EQ(store.selectedSetID(), QString::fromLatin1(c.expectedSelected)) << c.selected;
        // A rejected value is also replaced in the preferences, not just ignored in memory.
        EXPECT_EQ(defaults.stringValue(Store::selectedSetKey), QString::fromLatin1(c.expectedSelected)) << c.selected;
        EXPECT_EQ(store.displayMode(), c.expectedMode) << c.mode;
        EXPECT_EQ(defaults.stringValue(Store::displayModeKey), Store::rawValue(c.expectedMode)) << c.mode;
        EXPECT_EQ(store.characters(QStringLiteral("user.KEPT")), QStringList{QStringLiteral("k")});
    }
}

TEST(SpecialCharacterStoreCreation, LongRecentListIsCutButNotRewritten)
{
    Preferences defaults{QString()};
    QStringList thirty;
    for (int i = 0; i < 30; ++i)
        thirty.append(QString::number(i));
    defaults.setValue(Store::recentKey, thirty);
    const Store store(defaults);
    // Of the entries 0 to 29 the first 24, 0 to 23, are kept. The stored list still has thirty,
    // because creating the store does not write the shortened one.
    EXPECT_EQ(store.recent(), thirty.first(24));
    EXPECT_EQ(store.characters(QStringLiteral("builtin.recent")), thirty.first(24));
    EXPECT_EQ(defaults.stringListValue(Store::recentKey), thirty);
}

TEST(SpecialCharacterStoreCreation, UnreadableSetsAreKeptAsideBeforeTheFirstRewrite)
{
    // Three ways to be unreadable: a set without its characters key, broken JSON, and a string
    // where a byte array is expected, even though its text would be a valid empty list.
    const QVariant unreadable[] = {QVariant(QByteArray(R"([{"id":"user.A","name":"A"}])")),
                                   QVariant(QByteArray("{broken")), QVariant(QStringLiteral("[]"))};
    for (const QVariant &stored : unreadable) {
        Preferences defaults{QString()};
        defaults.setValue(Store::userSetsKey, stored);
        Store store(defaults);
        EXPECT_TRUE(store.userSets().isEmpty());
        // Opening the store leaves the stored value alone; it is at risk only once a set is
        // written.
        EXPECT_EQ(defaults.value(Store::userSetsKey), stored);
        // The first write copies the old value to the second key before overwriting it. Without
        // that copy the user's sets would be lost here.
        store.createSet(QStringLiteral("New"));
        EXPECT_EQ(defaults.value(Store::unreadableUserSetsKey), stored);
        EXPECT_EQ(SpecialCharacterSet::decodeList(*defaults.dataValue(Store::userSetsKey)), store.userSets());

        // A second unreadable store never replaces the older copy.
        defaults.setValue(Store::userSetsKey, QByteArray("other"));
        Store second(defaults);
        second.createSet(QStringLiteral("Again"));
        EXPECT_EQ(defaults.value(Store::unreadableUserSetsKey), stored);
    }
}

TEST(SpecialCharacterStoreCreation, ReopenedStoreReadsWhatTheFirstWrote)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    QList<SpecialCharacterSet> sets;
    {
        // The inner scope ends the first store and its preferences before the path is opened
        // again, so what the second store knows can come only from the file.
        Preferences defaults(path);
        Store store(defaults);
        const QString id = store.createSet(QStringLiteral("Keep")).id;
        store.addCharacters(QStringLiteral("xyz"), id);
        store.renameCharacter(QStringLiteral("y"), id, QStringLiteral("Why"));
        store.recordUse(QStringLiteral("q"));
        store.setDisplayMode(Store::DisplayMode::list);
        sets = store.userSets();
    }
    Preferences defaults(path);
    const Store store(defaults);
    EXPECT_EQ(store.userSets(), sets);
    // Nothing here selected the set directly: createSet did, and that choice was saved as well.
    EXPECT_EQ(store.selectedSetID(), sets.first().id);
    EXPECT_EQ(store.recent(), QStringList{QStringLiteral("q")});
    EXPECT_EQ(store.displayMode(), Store::DisplayMode::list);
}

TEST(SpecialCharacterStoreRecent, RecordUseMovesToFrontAndKeepsTwentyFour)
{
    Preferences defaults{QString()};
    Store store(defaults);
    QSignalSpy changed(&store, &Store::recentChanged);
    // The newest use goes to the front, so recording c, b, a gives a, b, c.
    for (const QString &entry : letters("cba"))
        store.recordUse(entry);
    EXPECT_EQ(store.recent(), letters("abc"));
    store.recordUse(QStringLiteral("c"));
    EXPECT_EQ(store.recent(), letters("cab"));
    store.recordUse(QString());
    EXPECT_EQ(store.recent(), letters("cab"));
    // Three new entries and one move make four signals; the empty string is ignored and sends
    // none.
    EXPECT_EQ(changed.count(), 4);

    // These 24 letters fill the list exactly, with x at the front and a at the back. Recording y
    // then pushes out a, the oldest.
    const QStringList alphabet = letters("abcdefghijklmnopqrstuvwx");
    for (const QString &entry : alphabet)
        store.recordUse(entry);
    ASSERT_EQ(store.recent().size(), 24);
    store.recordUse(QStringLiteral("y"));
    EXPECT_EQ(store.recent().size(), 24);
    EXPECT_EQ(store.recent().first(), QStringLiteral("y"));
    EXPECT_FALSE(store.recent().contains(QStringLiteral("a")));
    EXPECT_EQ(defaults.stringListValue(Store::recentKey), store.recent());
}

TEST(SpecialCharacterStoreSets, CreateRenameAndDeleteKeepASelection)
{
    Preferences defaults{QString()};
    Store store(defaults);
    QSignalSpy setsChanged(&store, &Store::userSetsChanged);
    const SpecialCharacterSet first = store.createSet(QStringLiteral("  Maths notes \n"));
    EXPECT_EQ(first.name, QStringLiteral("Maths notes"));
    EXPECT_TRUE(first.id.startsWith(QStringLiteral("user.")));
    // The prefix user. has 5 characters and a UUID without braces has 36.
    EXPECT_EQ(first.id.size(), 5 + 36);
    // Upper-casing the whole id and then restoring the prefix changes nothing, which shows that
    // the UUID part is already in capitals.
    EXPECT_EQ(first.id, first.id.toUpper().replace(QStringLiteral("USER."), QStringLiteral("user.")));
    EXPECT_EQ(store.selectedSetID(), first.id);
    EXPECT_EQ(defaults.stringValue(Store::selectedSetKey), first.id);
    // Creating a set changes both the list and the selection but sends this signal once.
    EXPECT_EQ(setsChanged.count(), 1);

    // A blank name and an unknown id are both ignored, so the set keeps its name.
    store.renameSet(first.id, QStringLiteral("   "));
    store.renameSet(QStringLiteral("user.NONE"), QStringLiteral("X"));
    EXPECT_EQ(store.userSet(first.id)->name, QStringLiteral("Maths notes"));
    store.renameSet(first.id, QStringLiteral(" Sums "));
    EXPECT_EQ(store.userSet(first.id)->name, QStringLiteral("Sums"));

    // Deleting the selected first of two selects the other.
    const QString second = store.createSet(QStringLiteral("B")).id;
    // Needed because createSet has just selected B; without it the deletion would hit an
    // unselected set.
    store.setSelectedSetID(first.id);
    store.deleteSet(first.id);
    EXPECT_EQ(store.selectedSetID(), second);
    // An unselected one leaves the selection.
    const QString third = store.createSet(QStringLiteral("C")).id;
    store.setSelectedSetID(second);
    store.deleteSet(third);
    EXPECT_EQ(store.selectedSetID(), second);
    // A selected later one selects the one before it.
    const QString fourth = store.createSet(QStringLiteral("D")).id;
    // D is still selected from its creation and stands last, after B, so B is the neighbour that
    // takes over.
    store.deleteSet(fourth);
    EXPECT_EQ(store.selectedSetID(), second);
    // The selected only one falls back to punctuation.
    store.deleteSet(second);
    EXPECT_EQ(store.selectedSetID(), punctuation);
    EXPECT_EQ(defaults.stringValue(Store::selectedSetKey), punctuation);
    EXPECT_TRUE(store.userSets().isEmpty());
    // After the last deletion the key holds a readable empty list and is not removed, so the next
    // start finds no sets instead of unreadable ones.
    EXPECT_EQ(SpecialCharacterSet::decodeList(*defaults.dataValue(Store::userSetsKey)), QList<SpecialCharacterSet>());
}

TEST(SpecialCharacterStoreEntries, AddCharactersSkipsBlanksBreaksAndRepeats)
{
    Fixture f;
    // Attached after the fixture is filled, so it counts only the writes of the calls below.
    QSignalSpy writes(&f.defaults, &Preferences::changed);
    const QString text = QStringLiteral("a b\tc\na");
    // Of the text, the space, tab and line break are skipped and the second a is a repeat, which
    // leaves a, b and c.
    EXPECT_EQ(f.store->addCharacters(text, f.setID), 3);
    EXPECT_EQ(f.entries(), letters("abc"));
    // The three characters are saved in one write, and the second call, which adds nothing, does
    // not write.
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(f.store->addCharacters(text, f.setID), 0);
    EXPECT_EQ(writes.count(), 1);

    // Other spaces are characters; CR LF and the Unicode separators are not.
    EXPECT_EQ(Store::charactersIn(QStringLiteral("x\r\ny") + cp(0x2028) + cp(0x00A0) + cp(0x0085) + QStringLiteral("x")),
              (QStringList{QStringLiteral("x"), QStringLiteral("y"), cp(0x00A0)}));
}

TEST(SpecialCharacterStoreEntries, AddEntryTakesUpToEightCharactersAsOne)
{
    Fixture f;
    // Nine characters are one too many, and the entry is refused whole, not cut to eight.
    EXPECT_FALSE(f.store->addEntry(QStringLiteral("123456789"), f.setID));
    EXPECT_TRUE(f.store->addEntry(QStringLiteral(" -> "), f.setID));
    EXPECT_TRUE(f.store->addEntry(QStringLiteral("12345678"), f.setID));
    // The entry was stored without its outer spaces, so the bare arrow is now a repeat.
    EXPECT_FALSE(f.store->addEntry(QStringLiteral("->"), f.setID));
    EXPECT_FALSE(f.store->addEntry(QStringLiteral(" \n"), f.setID));
    // A flag is two scalars but one character.
    const QString flag = cp(0x1F1EC) + cp(0x1F1E7);
    // The limit counts characters as a reader sees them: eight flags are 16 scalars and 32 UTF-16
    // units, yet they count as 8 and fit.
    EXPECT_TRUE(f.store->addEntry(flag.repeated(8), f.setID));
    EXPECT_EQ(f.entries(), (QStringList{QStringLiteral("->"), QStringLiteral("12345678"), flag.repeated(8)}));
}

TEST(SpecialCharacterStoreEntries, RemoveRenameAndMove)
{
    Fixture f(letters("abc"));
    f.store->renameCharacter(QStringLiteral("b"), f.setID, QStringLiteral("  Bee "));
    EXPECT_EQ(f.store->customName(QStringLiteral("b"), f.setID), QStringLiteral("Bee"));
    // A name is kept only for an entry of the set, so naming z stores nothing.
    f.store->renameCharacter(QStringLiteral("z"), f.setID, QStringLiteral("Zed"));
    EXPECT_EQ(f.store->customName(QStringLiteral("z"), f.setID), std::nullopt);
    f.store->renameCharacter(QStringLiteral("a"), f.setID, QStringLiteral("Ay"));
    // A blank name removes the custom name instead of storing an empty one.
    f.store->renameCharacter(QStringLiteral("a"), f.setID, QStringLiteral("   "));
    EXPECT_EQ(f.store->customName(QStringLiteral("a"), f.setID), std::nullopt);

    f.store->removeCharacter(1, f.setID);
    EXPECT_EQ(f.entries(), letters("ac"));
    // Removing b takes its name along, and the name of a was cleared before, so none are left.
    // Adding b again below must not bring Bee back.
    EXPECT_TRUE(f.store->userSet(f.setID)->names.isEmpty());
    f.store->addEntry(QStringLiteral("b"), f.setID);
    EXPECT_EQ(f.store->customName(QStringLiteral("b"), f.setID), std::nullopt);

    struct Move {
        qsizetype from;
        qsizetype to;
        const char *result;
    };
    // The target is the index in the finished list: moving 0 to 2 takes a out, leaves bc and puts
    // a at the end, giving bca. Targets out of range are clamped, so 99 means the end and -5 the
    // front, while a source of 3 or -1 does nothing.
    const Move moves[] = {{0, 2, "bca"}, {0, 99, "bca"}, {2, -5, "cab"}, {1, 1, "abc"},
                          {3, 0, "abc"}, {-1, 0, "abc"}, {1, 0, "bac"}};
    for (const Move &m : moves) {
        Fixture g(letters("abc"));
        QSignalSpy writes(&g.defaults, &Preferences::changed);
        g.store->moveCharacter(m.from, m.to, g.setID);
        EXPECT_EQ(g.entries(), letters(m.result)) << m.from << " to " << m.to;
        // A move that leaves the order as it was must not write; a real move writes once.
        EXPECT_EQ(writes.count(), letters(m.result) == letters("abc") ? 0 : 1) << m.from << " to " << m.to;
    }

    QSignalSpy writes(&f.defaults, &Preferences::changed);
    // The set now holds a, c and b, so 3 is the first index past the end.
    f.store->removeCharacter(3, f.setID);
    f.store->removeCharacter(-1, f.setID);
    EXPECT_EQ(writes.count(), 0);
}

TEST(SpecialCharacterStoreEntries, BuiltInAndUnknownIdsChangeNothing)
{
    // A built-in set with fixed characters, the recent list and a user id that does not exist:
    // none of them may be edited through the calls for user sets.
    for (const QString &id : {QStringLiteral("builtin.greek"), QStringLiteral("builtin.recent"), QStringLiteral("user.NONE")}) {
        Fixture f(letters("ab"));
        // Gives the recent list one entry, so that removeCharacter(0) with builtin.recent would
        // have something to remove. It comes before the spy, so its write is not counted.
        f.store->recordUse(QStringLiteral("r"));
        const auto before = f.store->userSets();
        QSignalSpy writes(&f.defaults, &Preferences::changed);
        QSignalSpy setsChanged(f.store.get(), &Store::userSetsChanged);
        EXPECT_EQ(f.store->addCharacters(QStringLiteral("xyz"), id), 0);
        EXPECT_FALSE(f.store->addEntry(QStringLiteral("x"), id));
        f.store->removeCharacter(0, id);
        f.store->renameCharacter(QStringLiteral("a"), id, QStringLiteral("A"));
        f.store->moveCharacter(0, 1, id);
        f.store->renameSet(id, QStringLiteral("New"));
        f.store->deleteSet(id);
        EXPECT_EQ(f.store->customName(QStringLiteral("a"), id), std::nullopt);
        // Refused calls must not even save unchanged data, so the count stays at zero and not just
        // the content the same.
        EXPECT_EQ(writes.count(), 0) << id.toStdString();
        EXPECT_EQ(setsChanged.count(), 0);
        EXPECT_EQ(f.store->userSets(), before);
        EXPECT_EQ(f.store->recent(), QStringList{QStringLiteral("r")});
    }
}

TEST(SpecialCharacterStoreEntries, ComposedAndDecomposedFormsAreOneEntry)
{
    const QString precomposed = cp(0x00E9);
    const QString combining = QStringLiteral("e") + cp(0x0301);
    Fixture f;
    // The text holds the letter twice, first composed and then as e with U+0301. The second counts
    // as a repeat, so one entry is added, in the form that came first.
    EXPECT_EQ(f.store->addCharacters(precomposed + combining, f.setID), 1);
    EXPECT_EQ(f.store->addCharacters(combining, f.setID), 0);
    EXPECT_FALSE(f.store->addEntry(combining, f.setID));
    EXPECT_EQ(f.entries(), QStringList{precomposed});
    // Renaming through the decomposed form reaches the composed entry, and afterwards both forms
    // find the name.
    f.store->renameCharacter(combining, f.setID, QStringLiteral("Acute"));
    EXPECT_EQ(f.store->customName(precomposed, f.setID), QStringLiteral("Acute"));
    EXPECT_EQ(f.store->customName(combining, f.setID), QStringLiteral("Acute"));

    f.store->recordUse(precomposed);
    f.store->recordUse(QStringLiteral("x"));
    f.store->recordUse(combining);
    // The recent list keeps the newest form: the later decomposed use replaces the composed one
    // and moves in front of x. A set does the opposite and keeps the form added first.
    EXPECT_EQ(f.store->recent(), (QStringList{combining, QStringLiteral("x")}));

    // Entries stay exactly as given: the Greek question mark is not turned into a semicolon.
    EXPECT_EQ(f.store->addCharacters(cp(0x037E), f.setID), 1);
    EXPECT_EQ(f.entries().last(), cp(0x037E));
    // U+037E and the semicolon are canonically equivalent, so the semicolon is refused as a repeat
    // although the two are stored as different code points.
    EXPECT_EQ(f.store->addCharacters(QStringLiteral(";"), f.setID), 0);
}
