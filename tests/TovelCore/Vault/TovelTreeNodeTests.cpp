/*
 * Checks how a flat list of notes and folder paths becomes a sorted tree, and which raw values and
 * labels the sort orders carry. The tree tests make their notes in memory from an id and an
 * optional date and hand them to TovelTreeBuilder::build. The ordering test flattens each result
 * into one string with outline(), so nesting and order are compared together, while the last test
 * reads ids, paths and children from the nodes themselves.
 */
#include "TovelCore/Vault/TovelTreeNode.h"

#include <gtest/gtest.h>

namespace {

// The day counts within January 2024, at noon UTC. Without one the note carries no date at all,
// which the two orders by modification must also place.
TovelNote note(const QString &id, std::optional<int> day = std::nullopt)
{
    std::optional<QDateTime> date;
    if (day)
        date = QDateTime(QDate(2024, 1, *day), QTime(12, 0), Qt::UTC);
    return TovelNote(id, QStringLiteral("/v/") + id, {}, QString(), date);
}

// The tree written out: folders as "name/" with their children in brackets, notes by id.
QString outline(const QList<TovelTreeNode> &nodes)
{
    QStringList parts;
    for (const TovelTreeNode &node : nodes) {
        // Only a folder's children may be dereferenced, because a note's optional is empty. A
        // folder with nothing in it comes out as "Empty/[]".
        if (node.isFolder())
            parts.append(node.name() + QStringLiteral("/[") + outline(*node.children()) + QLatin1Char(']'));
        else
            parts.append(node.id());
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

TEST(NoteSortOrder, RawValuesAndLabels)
{
    EXPECT_EQ(NoteSortOrder::fromRawValue(QStringLiteral("modifiedNewest")), NoteSortOrder::modifiedNewest);
    // A label is for display and is not accepted as a raw value; an unknown or empty string gives
    // no order.
    EXPECT_FALSE(NoteSortOrder::fromRawValue(QStringLiteral("Recently modified")));
    EXPECT_FALSE(NoteSortOrder::fromRawValue(QString()));
    QStringList labels;
    for (NoteSortOrder order : NoteSortOrder::allCases())
        labels.append(order.label());
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Name (A to Z)"), QStringLiteral("Name (Z to A)"),
                                   QStringLiteral("Recently modified"), QStringLiteral("Least recently modified")}));
}

TEST(TovelTreeBuilder, FoldersAndNotesInEachOrder)
{
    // Mixed case and numbers tell the name order from a plain string order: "note 2" must come
    // before "Note 10", and "archive" before "Empty".
    const QList<TovelNote> notes{
        note(QStringLiteral("Note 10.md"), 5), note(QStringLiteral("note 2.md"), 1), note(QStringLiteral("Undated.md")),
        note(QStringLiteral("Work/Old.md"), 2), note(QStringLiteral("Work/Deep/New.md"), 9),
        note(QStringLiteral("archive/a.md"), 3),
    };
    // "Empty" and "x/y" hold no notes and must still appear. "Work/Deep" is also implied by a
    // note's id and must appear only once.
    const QStringList folders{QStringLiteral("Empty"), QStringLiteral("Work/Deep"), QStringLiteral("x/y")};
    // Folders stay ahead of notes in all four orders. Work holds days 2 and 9, archive day 3: Work
    // leads by newest since 9 is later than 3, and also by oldest since 2 is earlier than 3.
    // Entries without a date come last by newest and first by oldest.
    const struct {
        NoteSortOrder order;
        const char *expected;
    } cases[] = {
        {NoteSortOrder::nameAscending,
         "archive/[archive/a.md] Empty/[] Work/[Deep/[Work/Deep/New.md] Work/Old.md] x/[y/[]] note 2.md Note 10.md Undated.md"},
        {NoteSortOrder::nameDescending,
         "x/[y/[]] Work/[Deep/[Work/Deep/New.md] Work/Old.md] Empty/[] archive/[archive/a.md] Undated.md Note 10.md note 2.md"},
        {NoteSortOrder::modifiedNewest,
         "Work/[Deep/[Work/Deep/New.md] Work/Old.md] archive/[archive/a.md] Empty/[] x/[y/[]] Note 10.md note 2.md Undated.md"},
        {NoteSortOrder::modifiedOldest,
         "Empty/[] x/[y/[]] Work/[Deep/[Work/Deep/New.md] Work/Old.md] archive/[archive/a.md] Undated.md note 2.md Note 10.md"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(outline(TovelTreeBuilder::build(notes, folders, c.order)).toStdString(), c.expected) << c.order.rawValue().toStdString();
}

TEST(TovelTreeBuilder, NodesIdsPathsAndOddInput)
{
    // The order is left to the default argument. The doubled slash must not create a folder
    // without a name, and "a/b/c" alone must bring its parents a and a/b into being.
    const QList<TovelTreeNode> tree = TovelTreeBuilder::build(
        {note(QStringLiteral("a//b.md")), note(QStringLiteral("Plan.md")), note(QStringLiteral("Plan.canvas"))},
        {QStringLiteral("a/b/c")});
    ASSERT_EQ(tree.size(), 3);
    EXPECT_EQ(tree[0].id(), QStringLiteral("folder:a"));
    EXPECT_EQ(tree[0].childNodes()[0].id(), QStringLiteral("folder:a/b"));
    EXPECT_EQ(tree[0].childNodes()[0].childNodes()[0].path(), QStringLiteral("a/b/c"));
    // The note lands in folder a after the subfolder b, and its id keeps the doubled slash as
    // given.
    EXPECT_EQ(tree[0].childNodes()[1].id(), QStringLiteral("a//b.md"));
    // Equal titles keep their input order.
    EXPECT_EQ(tree[1].id(), QStringLiteral("Plan.md"));
    EXPECT_EQ(tree[2].id(), QStringLiteral("Plan.canvas"));
    // A note has no child list at all, which differs from a folder whose list is empty.
    EXPECT_FALSE(tree[2].children());
    EXPECT_TRUE(TovelTreeBuilder::build({}, {}).isEmpty());
}
