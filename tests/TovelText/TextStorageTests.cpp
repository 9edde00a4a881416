/*
 * Checks how a text storage gathers edits and reports them. Edits between beginEditing and
 * endEditing merge into one mask, one range and one change in length, which the tests read from
 * inside the willProcessEditing and didProcessEditing signals. What a listener changes in the
 * first signal has to show up in the second. The last test destroys a storage while its layout
 * manager lives on and then queries the manager.
 */
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"

#include <gtest/gtest.h>

namespace {
struct Processed {
    int mask;
    TextRange range;
    qsizetype delta;
};
} // namespace

TEST(TextStorageEditing, BatchReportsOneMaskRangeAndDelta)
{
    TextStorage storage(QStringLiteral("hello world"));
    QList<Processed> seen;
    QObject::connect(&storage, &TextStorage::didProcessEditing,
                     [&] { seen.append({storage.editedMask(), storage.editedRange(), storage.changeInLength()}); });

    storage.beginEditing();
    storage.replaceCharacters({0, 5}, QStringLiteral("hi"));        // "hi world"
    // Ranges in a batch refer to the text as the earlier calls left it: 3..8 is "world" only
    // because "hello" is already "hi".
    storage.addAttribute(QStringLiteral("k"), true, {3, 5});        // attributes only
    storage.replaceCharacters({8, 0}, QStringLiteral("!!"));        // "hi world!!"
    EXPECT_TRUE(seen.isEmpty());
    storage.endEditing();

    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].mask, TextStorage::editedCharacters | TextStorage::editedAttributes);
    // The union of 0..2, 3..8 and 8..10, so the untouched space at 2 is covered too; the delta is
    // -3 + 2.
    EXPECT_EQ(seen[0].range, TextRange(0, 10));
    EXPECT_EQ(seen[0].delta, -1);

    // An edit outside a batch is processed at once.
    storage.replaceCharacters({2, 1}, QString());
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].mask, TextStorage::editedCharacters);
    // A pure deletion leaves an empty range where the characters were.
    EXPECT_EQ(seen[1].range, TextRange(2, 0));
    EXPECT_EQ(seen[1].delta, -1);
}

TEST(TextStorageEditing, EditedRangeFollowsLaterChangesBeforeAndAfterIt)
{
    TextStorage storage(QStringLiteral("0123456789"));
    TextRange range;
    qsizetype delta = 0;
    QObject::connect(&storage, &TextStorage::didProcessEditing, [&] {
        range = storage.editedRange();
        delta = storage.changeInLength();
    });
    storage.beginEditing();
    storage.addAttribute(QStringLiteral("k"), 1, {5, 2});   // 5..7
    storage.replaceCharacters({0, 2}, QStringLiteral("x")); // shifts it to 4..6, covers 0..1
    storage.replaceCharacters({8, 1}, QStringLiteral(""));  // after it
    storage.endEditing();
    // 4..6 joined with 0..1 gives 0..6, and the deletion at 8 stretches it to 8.
    EXPECT_EQ(range, TextRange(0, 8));
    EXPECT_EQ(delta, -2);
}

TEST(TextStorageEditing, AttributeChangesDuringProcessingJoinTheBatch)
{
    TextStorage storage(QStringLiteral("abc"));
    int processed = 0;
    QObject::connect(&storage, &TextStorage::willProcessEditing, [&] {
        // A styling pass reacting to the edit.
        storage.addAttribute(QStringLiteral("style"), true, {0, storage.length()});
    });
    QObject::connect(&storage, &TextStorage::didProcessEditing, [&] {
        ++processed;
        EXPECT_EQ(storage.editedMask(), TextStorage::editedCharacters | TextStorage::editedAttributes);
        // The insertion alone is 3..4; the listener's attribute widens it to the whole text.
        EXPECT_EQ(storage.editedRange(), TextRange(0, 4));
    });
    storage.replaceCharacters({3, 0}, QStringLiteral("d"));
    EXPECT_EQ(processed, 1);
    EXPECT_EQ(storage.attribute(QStringLiteral("style"), 3).boolean(), true);
    // The mask is cleared once processing ends, so it has to be read inside the signals.
    EXPECT_EQ(storage.editedMask(), 0);
}

TEST(TextStorageEditing, LayoutManagerOutlivingItsStorageAnswersEmpty)
{
    LayoutManager manager;
    {
        TextStorage storage(QStringLiteral("one\ntwo"));
        storage.addLayoutManager(&manager);
        EXPECT_EQ(manager.numberOfGlyphs(), 7);
    }
    EXPECT_FALSE(manager.textStorage());
    EXPECT_EQ(manager.numberOfGlyphs(), 0);
    EXPECT_EQ(manager.lineFragmentRectForGlyph(3), QRectF());
    EXPECT_EQ(manager.insertionIndexForPoint({10, 10}, nullptr), 0);
}
