/*
 * Covers what a property view needs on top of the flat value map: guessing a value's kind, editing
 * one key in a note, reading and editing nested maps, outlining a whole block, and collecting keys
 * and values across notes for suggestions. Edits take the full note text and return the new text,
 * or no value when the edit is refused, so a refusal differs from an edit that changes nothing.
 * The readers are checked against each other, since the outline and the one-pass forms must give
 * the same answers as reading one key at a time. Comments below trace the less obvious inputs.
 */
#include "TovelCore/Vault/FrontmatterCodec.h"
#include "TovelCore/Vault/FrontmatterOutline.h"
#include "TovelCore/Vault/PropertyEdit.h"
#include "TovelCore/Vault/PropertyKind.h"
#include "TovelCore/Vault/PropertyVocabulary.h"

#include <gtest/gtest.h>

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// Turns the text into std::string, which the test framework prints readably and which compares
// with a literal. A missing value stays missing, so a refusal is not mistaken for empty text.
std::optional<std::string> str(const std::optional<QString> &text)
{
    return text ? std::optional(text->toStdString()) : std::nullopt;
}

// The text goes through the real split, so the note holds the values the codec would fold out of a
// file. The id also serves as the path below "/v/".
TovelNote noteWith(const char *id, const char *text)
{
    const auto split = FrontmatterCodec::split(s(text));
    return TovelNote(s(id), QStringLiteral("/v/") + s(id), split.frontmatter.values, split.body);
}

} // namespace

TEST(PropertyKind, InfersEachKind)
{
    using K = PropertyKind;
    // Each expected value lists the kind, the checkbox state, the text and the list items. Dates
    // are told by shape alone: "2024-13-45" is a date, while "2024-5-1" lacks the digits. "[[a],
    // [b]]" is a link because the double brackets at both ends win over the list reading. A comma
    // inside quotes does not split an item, and brackets without any item stay text.
    const struct {
        const char *text;
        PropertyKind expected;
    } cases[] = {
        {" TRUE ", {K::checkbox, true, {}, {}}},
        {"false", {K::checkbox, false, {}, {}}},
        {"yes", {K::text, false, s("yes"), {}}},
        {"2024-05-01", {K::date, false, s("2024-05-01"), {}}},
        {"2024-13-45", {K::date, false, s("2024-13-45"), {}}},
        {"2024-05-01T09:30", {K::dateTime, false, s("2024-05-01T09:30"), {}}},
        {"2024-05-01 09:30:15.25 +02:00", {K::dateTime, false, s("2024-05-01 09:30:15.25 +02:00"), {}}},
        {"2024-05-01T09:30Z", {K::dateTime, false, s("2024-05-01T09:30Z"), {}}},
        {"2024-5-1", {K::text, false, s("2024-5-1"), {}}},
        {"42", {K::number, false, s("42"), {}}},
        {" -3.5 ", {K::number, false, s("-3.5"), {}}},
        {"1e3", {K::number, false, s("1e3"), {}}},
        {"1,000", {K::text, false, s("1,000"), {}}},
        {"", {K::text, false, QString(), {}}},
        {"[[Project Plan]]", {K::link, false, s("Project Plan"), {}}},
        {"[[a], [b]]", {K::link, false, s("a], [b"), {}}},
        {"[a, 'b, c', d ]", {K::list, false, {}, {s("a"), s("b, c"), s("d")}}},
        {"[\"x\", 'it\"s']", {K::list, false, {}, {s("x"), s("it\"s")}}},
        {"[ , ]", {K::text, false, s("[ , ]"), {}}},
        {"[]", {K::text, false, s("[]"), {}}},
        {"[x", {K::text, false, s("[x"), {}}},
        {"x]", {K::text, false, s("x]"), {}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PropertyKind::infer(s(c.text)), c.expected) << c.text;
    EXPECT_EQ(PropertyKind::infer(s("[[x]]")).symbol(), s("link"));
}

TEST(PropertyKind, NumbersIgnoreTheProcessLocale)
{
    // The returned pointer belongs to the C library and a later setlocale call may overwrite its
    // text, so the name is copied into a string.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // If the locale is not installed the call changes nothing, and the checks below hold all the
    // same.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // where available, "," would be the decimal mark
    EXPECT_EQ(PropertyKind::infer(s("3.25")).kind, PropertyKind::number);
    EXPECT_EQ(PropertyKind::infer(s("3,25")).kind, PropertyKind::text);
    // The locale belongs to the whole process, so later tests would inherit it. The checks above
    // do not stop on failure, so this line is still reached after one.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(PropertyEdit, SettingAddingRemoving)
{
    const QString note = s("---\nStatus: open\n---\nB");
    // The key is found in any case, but the line keeps the spelling the note already uses.
    EXPECT_EQ(str(PropertyEdit::setting(s("done"), s("status"), note)), "---\nStatus: done\n---\nB");
    // Setting the value already there is accepted and gives back the same text; it is not reported
    // as a refusal.
    EXPECT_EQ(str(PropertyEdit::setting(s("open"), s("status"), note)), note.toStdString());
    // A colon in a key could be read back as a different key, so such a key is refused. A block
    // scalar is refused next, because its lines have no flat value to replace.
    EXPECT_EQ(str(PropertyEdit::setting(s("x"), s("a:b"), note)), std::nullopt);
    EXPECT_EQ(str(PropertyEdit::setting(s("x"), s("summary"), s("---\nsummary: |\n  text\n---\nB"))), std::nullopt);
    // A value with a line break would add keys or close the block.
    EXPECT_EQ(str(PropertyEdit::setting(s("done\n---\nevil: 1"), s("status"), note)), std::nullopt);
    // A lone carriage return counts as a line break too.
    EXPECT_EQ(str(PropertyEdit::adding(s("x"), s("1\r2"), note)), std::nullopt);

    // The key is trimmed, and a note without a block gets one.
    EXPECT_EQ(str(PropertyEdit::adding(s("  Due  "), s("2024-05-01"), s("Body"))), "---\nDue: 2024-05-01\n---\nBody");
    // "status" is refused because "Status" exists: adding must not make a second key that differs
    // just in case.
    for (const char *refused : {"status", "a:b", "", "   "})
        EXPECT_EQ(str(PropertyEdit::adding(s(refused), s("v"), note)), std::nullopt) << refused;
    EXPECT_EQ(str(PropertyEdit::validKey(s(" title "))), "title");
    EXPECT_EQ(str(PropertyEdit::validKey(s("x\ny"))), std::nullopt);
    EXPECT_EQ(str(PropertyEdit::existingKey(s("STATUS"), note)), "Status");

    const QString tagged = s("---\ntags:\n  - a\n  - b\ntitle: T\n---\nB");
    // The list items go with their key, or they would be left behind without an owner.
    EXPECT_EQ(str(PropertyEdit::removing(s("TAGS"), tagged)), "---\ntitle: T\n---\nB");
    // Removing an absent key is reported as no edit, unlike setting an equal value.
    EXPECT_EQ(str(PropertyEdit::removing(s("missing"), tagged)), std::nullopt);
    // The block disappears with its last key, leaving just the body.
    EXPECT_EQ(str(PropertyEdit::removing(s("status"), note)), "B");
    // A block scalar can be removed although it cannot be set, since removal drops whole lines and
    // writes no value.
    EXPECT_EQ(str(PropertyEdit::removing(s("summary"), s("---\nsummary: |\n  text\nx: 1\n---\nB"))), "---\nx: 1\n---\nB");
}

TEST(PropertyEdit, ReplacingTheBlock)
{
    // The block may come with both delimiters, with the opening one alone or with none, and the
    // result has exactly one pair. Blank lines around it are dropped. A block with nothing but
    // blank lines inside means no properties, so the body is returned without delimiters.
    const struct {
        const char *block;
        const char *expected;
    } cases[] = {
        {"a: 1", "---\na: 1\n---\nB"},
        {"---\na: 1", "---\na: 1\n---\nB"},
        {"  \n---\na: 1\n---\n\n", "---\na: 1\n---\nB"},
        {"---\n\n---", "B"},
        {"", "B"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PropertyEdit::replacingBlock(s(c.block), s("B")).toStdString(), c.expected) << c.block;
    // This form takes a whole note, swaps its block and keeps its body.
    EXPECT_EQ(PropertyEdit::replacingBlockInNote(s("x: 2"), s("---\nx: 1\n---\nB")).toStdString(), "---\nx: 2\n---\nB");
}

TEST(FrontmatterNested, LeavesOfANestedMap)
{
    const QString raw = s("---\nauthor:\n  name: Ann\n  links:\n    site: x\n  # c\n  tags:\n    - a\n    - b\nbio:\n  text: |\n    line one\n    line two\nlist:\n  - a\nscalar: Ann\n---");
    using Leaf = FrontmatterCodec::NestedLeaf;
    // A leaf's path starts at the top-level key. "links" is a map and gives no leaf itself, just
    // the one for "site", and the comment gives none. The nested list is one leaf with a folded
    // value, and its false flag marks it as not editable.
    EXPECT_EQ(FrontmatterCodec::nestedLeaves(s("author"), raw),
              (QList<Leaf>{{{s("author"), s("name")}, s("Ann"), true},
                           {{s("author"), s("links"), s("site")}, s("x"), true},
                           {{s("author"), s("tags")}, s("[a, b]"), false}}));
    // The lines of a nested block scalar are joined by a space for display. As the line breaks are
    // lost, the leaf is read-only.
    EXPECT_EQ(FrontmatterCodec::nestedLeaves(s("bio"), raw),
              (QList<Leaf>{{{s("bio"), s("text")}, s("line one line two"), false}}));
    // A list or a plain value at the top level is no map, so there are no leaves.
    EXPECT_TRUE(FrontmatterCodec::nestedLeaves(s("list"), raw).isEmpty());
    EXPECT_TRUE(FrontmatterCodec::nestedLeaves(s("scalar"), raw).isEmpty());
    EXPECT_EQ(FrontmatterCodec::nestedLeaves(s("author"), raw)[1].dottedKey(), s("author.links.site"));
}

TEST(FrontmatterNested, EditingOneLeaf)
{
    const QString raw = s("---\nauthor:\n  name: Ann # old\n  links:\n    site: x\n  tags:\n    - a\n    - b\n\nz: 1\n---");
    const QStringList name{s("author"), s("name")};
    // The value runs to the end of the line, so "# old" is part of it and goes when a new value is
    // set. The blank line before "z" and the other lines stay as they were.
    EXPECT_EQ(str(FrontmatterCodec::settingNestedValue(s("Bea"), name, raw)),
              "---\nauthor:\n  name: Bea\n  links:\n    site: x\n  tags:\n    - a\n    - b\n\nz: 1\n---");
    // An empty value is written as "name:" without a trailing space.
    EXPECT_EQ(str(FrontmatterCodec::settingNestedValue(QString(), name, raw)),
              "---\nauthor:\n  name:\n  links:\n    site: x\n  tags:\n    - a\n    - b\n\nz: 1\n---");
    // Setting the value exactly as it was read, with its "# old", returns the same text.
    EXPECT_EQ(str(FrontmatterCodec::settingNestedValue(s("Ann # old"), name, raw)), raw.toStdString());
    EXPECT_EQ(str(FrontmatterCodec::settingNestedValue(s("a\nb"), name, raw)), std::nullopt);
    // A path needs at least one step below the top-level key. The list leaf on the next line is
    // refused because it is read-only.
    EXPECT_EQ(str(FrontmatterCodec::settingNestedValue(s("x"), {s("author")}, raw)), std::nullopt);
    EXPECT_EQ(str(FrontmatterCodec::settingNestedValue(s("x"), {s("author"), s("tags")}, raw)), std::nullopt);

    // Removing the last entry of an inner map leaves its "links:" line in place, now empty.
    EXPECT_EQ(str(FrontmatterCodec::removingNested({s("author"), s("links"), s("site")}, raw)),
              "---\nauthor:\n  name: Ann # old\n  links:\n  tags:\n    - a\n    - b\n\nz: 1\n---");
    // A read-only leaf can still be removed, along with its item lines.
    EXPECT_EQ(str(FrontmatterCodec::removingNested({s("author"), s("tags")}, raw)),
              "---\nauthor:\n  name: Ann # old\n  links:\n    site: x\n\nz: 1\n---");
    // "links" is a map and not a leaf, so it cannot be removed as a whole.
    EXPECT_EQ(str(FrontmatterCodec::removingNested({s("author"), s("links")}, raw)), std::nullopt);

    const QString note = raw + s("\nBody");
    EXPECT_EQ(str(PropertyEdit::settingNested(s("Bea"), name, note)),
              "---\nauthor:\n  name: Bea\n  links:\n    site: x\n  tags:\n    - a\n    - b\n\nz: 1\n---\nBody");
    // Without a block there is no leaf to set, and none is created.
    EXPECT_EQ(str(PropertyEdit::settingNested(s("Bea"), name, s("Body"))), std::nullopt);
    EXPECT_EQ(str(PropertyEdit::removingNested({s("author"), s("tags")}, note)),
              "---\nauthor:\n  name: Ann # old\n  links:\n    site: x\n\nz: 1\n---\nBody");
}

TEST(FrontmatterNested, ChildrenOfUnrepresentableKeys)
{
    using Child = FrontmatterCodec::Child;
    // The indentation of the first line, two spaces here, is taken off, so "    deep" keeps two
    // and hangs below "a" as an extra line. A line that is no "key: value" pair becomes a row with
    // an empty key and a false flag.
    EXPECT_EQ(FrontmatterCodec::children(s("meta"), s("---\nmeta:\n  a: 1\n    deep\n  - item\n---")),
              (QList<Child>{{s("a"), s("1"), true, {s("  deep")}}, {QString(), s("- item"), false, {}}}));
    // Block scalar lines become rows without a key. Four shared spaces are removed, so the second
    // line keeps its two extra ones.
    EXPECT_EQ(FrontmatterCodec::children(s("note"), s("---\nnote: |\n    one\n      two\n---")),
              (QList<Child>{{QString(), s("one"), false, {}}, {QString(), s("  two"), false, {}}}));
    EXPECT_TRUE(FrontmatterCodec::children(s("t"), s("---\nt: x\n---")).isEmpty());
}

// Reading every key at once gives what reading each key alone gives; the first segment of a
// repeated key counts, as it does for one key.
TEST(FrontmatterNested, EveryKeyReadInOnePassMatchesEachKeyAlone)
{
    // "author" occurs twice, with "other: y" in the second segment. "meta" mixes a pair with a
    // list item, so it has children but no leaves.
    const QString raw = s("---\nauthor:\n  name: Ann\n  links:\n    site: x\nbio: |\n  text\nmeta:\n  a: 1\n  - item\n"
                          "list:\n  - a\nscalar: Ann\nauthor:\n  other: y\n---");
    const auto leaves = FrontmatterCodec::nestedLeavesByKey(raw);
    const auto children = FrontmatterCodec::childrenByKey(raw);
    for (const QString &key : {s("author"), s("bio"), s("meta"), s("list"), s("scalar")}) {
        SCOPED_TRACE(key.toStdString());
        // For a key without an entry, value() returns an empty list, which must match what the
        // single-key reader gives.
        EXPECT_EQ(leaves.value(key), FrontmatterCodec::nestedLeaves(key, raw));
        EXPECT_EQ(children.value(key), FrontmatterCodec::children(key, raw));
    }
    // Keys without leaves are left out of the map instead of being stored with an empty list.
    EXPECT_EQ(QSet<QString>(leaves.keyBegin(), leaves.keyEnd()), (QSet<QString>{s("author")}));
    EXPECT_TRUE(FrontmatterCodec::nestedLeavesByKey(std::nullopt).isEmpty());
}

// The outline a property view reads agrees with the whole-block readers for every key it shows:
// order, unrepresentable keys (a later segment of a key counts), the first segment's lines,
// leaves, and children where there are no leaves to show; values the block lacks come after its
// keys, in code-point order.
TEST(FrontmatterOutline, AgreesWithTheWholeBlockReaders)
{
    const struct {
        const char *name;
        const char *text;
    } cases[] = {
        {"mixed", "---\nauthor:\n  name: Ann\n  links:\n    site: x\nbio: |\n  text\nmeta:\n  a: 1\n  - item\n"
                  "list:\n  - a\n# a comment\n\nscalar: Ann\nauthor:\n  other: y\n---\nBody"},
        {"a later segment makes a key unrepresentable", "---\ntitle: One\ntags:\n  - a\ntitle: |\n  block\n---\n"},
        {"no block", "Just a body."},
        {"an empty block", "---\n---\n"},
        {"an unclosed block", "---\na: 1\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto split = FrontmatterCodec::split(s(c.text));
        QHash<QString, QString> values = split.frontmatter.values;
        // These two keys are not in the block and go in out of order, so the outline has to sort
        // them behind the block's own keys.
        values.insert(s("zeta added"), s("1"));
        values.insert(s("alpha added"), s("2"));
        const std::optional<QString> &raw = split.frontmatter.raw;
        // The limit is far above the number of keys here, so nothing is cut and the outline must
        // call itself complete.
        const FrontmatterOutline outline = FrontmatterOutline::read(raw, values, 100);
        QStringList keys;
        for (const FrontmatterOutline::Key &key : outline.keys) {
            keys.append(key.key);
            SCOPED_TRACE(key.key.toStdString());
            EXPECT_EQ(key.isUnrepresentable, FrontmatterCodec::unrepresentableKeys(raw).contains(key.key));
            // A key that is just in the values has no segment; the missing result counts as an
            // empty list of lines.
            EXPECT_EQ(key.lines, FrontmatterCodec::segmentLines(key.key, raw).value_or(QStringList()));
            EXPECT_EQ(key.leaves, FrontmatterCodec::nestedLeaves(key.key, raw));
            // Children are filled in just when there are no leaves, so a key is not shown twice.
            EXPECT_EQ(key.children, key.leaves.isEmpty() ? FrontmatterCodec::children(key.key, raw) : QList<FrontmatterCodec::Child>());
        }
        EXPECT_EQ(keys, FrontmatterCodec::displayOrder(values.keys(), raw));
        EXPECT_TRUE(outline.isComplete);
    }
}

// Past its key limit the outline stops taking keys, in the block's order and then the added
// ones', and says it is not complete; a shown key's later segment is still read.
TEST(FrontmatterOutline, StopsAtItsLimit)
{
    // "late" opens the block as a plain value and returns after fifty other keys with a nested
    // map.
    QString text = s("---\nlate: x\n");
    for (int key = 0; key < 50; ++key)
        text += QStringLiteral("key%1: value\n").arg(key);
    text += s("late:\n  nested: y\n---\n");
    const auto split = FrontmatterCodec::split(text);
    const FrontmatterOutline outline = FrontmatterOutline::read(split.frontmatter.raw, split.frontmatter.values, 10);
    ASSERT_EQ(outline.keys.size(), 10);
    EXPECT_EQ(outline.keys.first().key, s("late"));
    // Its first segment alone would be representable. The flag can come just from the second one,
    // which lies far behind the point where the limit of 10 was reached.
    EXPECT_TRUE(outline.keys.first().isUnrepresentable);
    // "late" and then "key0" to "key8" make up the ten keys.
    EXPECT_EQ(outline.keys.last().key, s("key8"));
    EXPECT_FALSE(outline.isComplete);

    QHash<QString, QString> added;
    for (const char *key : {"b", "a", "d", "c"})
        added.insert(s(key), s("v"));
    // Four added keys meet a limit of three. They are sorted before the cut, so "d" is the one
    // dropped, whatever order the hash gives.
    const FrontmatterOutline onlyAdded = FrontmatterOutline::read(std::nullopt, added, 3);
    QStringList keys;
    for (const FrontmatterOutline::Key &key : onlyAdded.keys)
        keys.append(key.key);
    EXPECT_EQ(keys, (QStringList{s("a"), s("b"), s("c")}));
    EXPECT_FALSE(onlyAdded.isComplete);
}

// A map nested far past the depth limit is read to the limit; below it, one read-only leaf holds
// the deeper lines' text, marked as cut. Maps within the limit are read as before.
TEST(FrontmatterNested, NestingPastTheDepthLimitBecomesOneReadOnlyLeaf)
{
    // Builds a chain of maps with one key per level, each indented two spaces more. A depth of 2
    // gives "k0:", then "  k1: end", between the delimiters.
    const auto nested = [](int depth) {
        QString raw = s("---\n");
        for (int level = 0; level < depth; ++level)
            raw += QString(level * 2, u' ') + QStringLiteral("k%1:").arg(level) + (level + 1 == depth ? s(" end\n") : s("\n"));
        return raw + s("---");
    };
    const int limit = FrontmatterCodec::nestingDepthLimit;
    const QList<FrontmatterCodec::NestedLeaf> within = FrontmatterCodec::nestedLeaves(s("k0"), nested(limit));
    ASSERT_EQ(within.size(), 1);
    // The top-level key counts as a step, so a chain as deep as the limit has a path of exactly
    // that length and is still editable.
    EXPECT_EQ(within.first().path.size(), limit);
    EXPECT_EQ(within.first().value, s("end"));
    EXPECT_TRUE(within.first().isEditable);
    EXPECT_FALSE(within.first().isCutAtDepthLimit);

    const QList<FrontmatterCodec::NestedLeaf> past = FrontmatterCodec::nestedLeaves(s("k0"), nested(2000));
    ASSERT_EQ(past.size(), 1);
    // The path stops at the limit, and its last step is the key whose lower levels were not
    // descended into.
    EXPECT_EQ(past.first().path.size(), limit);
    EXPECT_FALSE(past.first().isEditable);
    EXPECT_TRUE(past.first().isCutAtDepthLimit);
    // Levels count from 0, so the first key below the cut carries the limit as its number. The
    // text from there down to the innermost line is kept, so nothing is hidden from the reader.
    EXPECT_TRUE(past.first().value.startsWith(QStringLiteral("k%1:").arg(limit)));
    EXPECT_TRUE(past.first().value.endsWith(s("k1999: end")));
    // Such a leaf is never written in place.
    EXPECT_EQ(FrontmatterCodec::settingNestedValue(s("x"), past.first().path, nested(2000)), std::nullopt);
}

TEST(PropertyVocabulary, CountsKeysAndValues)
{
    // The notes mix spellings of one key, both list styles and several kinds of value. The canvas
    // has a "status" as well, which must not be counted.
    const QList<TovelNote> notes{
        noteWith("a.md", "---\nStatus: open\ntags: [a, b]\n---\n"),
        noteWith("b.md", "---\nstatus: done\ntags:\n- a\n---\n"),
        noteWith("c.md", "---\nstatus: open\ndone: true\ndue: 2024-05-01\ncount: 12\nempty:\nplan: '[[Plan]]'\nlink: [[Plan]]\n---\n"),
        noteWith("d.canvas", "---\nstatus: ignored\n---\n"),
        noteWith("e.md", "---\nitem10: x\nitem9: y\n---\n"),
    };
    const PropertyVocabulary vocabulary(notes);
    // Spellings are counted together under the lower-case key: one "Status" and two "status" make
    // 3.
    EXPECT_EQ(vocabulary.keyCounts.value(s("status")), 3);
    // The spelling shown is the most frequent one, here two notes against one.
    EXPECT_EQ(vocabulary.canonicalKey.value(s("status")), s("status"));
    EXPECT_EQ(vocabulary.valueCounts.value(s("status")), (QHash<QString, int>{{s("open"), 2}, {s("done"), 1}}));
    // List items count singly, whether written inline or as a block: "a" comes from two notes and
    // "b" from one.
    EXPECT_EQ(vocabulary.valueCounts.value(s("tags")), (QHash<QString, int>{{s("a"), 2}, {s("b"), 1}}));
    // Checkboxes, dates, numbers and empty values count towards their key but are not offered as
    // values.
    for (const char *key : {"done", "due", "count", "empty"}) {
        EXPECT_EQ(vocabulary.keyCounts.value(s(key)), 1) << key;
        EXPECT_FALSE(vocabulary.valueCounts.contains(s(key))) << key;
    }
    // A link is stored with its brackets, so the suggestion can be inserted as it is.
    EXPECT_EQ(vocabulary.valueCounts.value(s("link")), (QHash<QString, int>{{s("[[Plan]]"), 1}}));

    EXPECT_EQ(vocabulary.keys(s(" St"), {s("STATUS")}, 8), QStringList());
    // Both keys occur once, and runs of digits compare as numbers, so 9 comes before 10.
    EXPECT_EQ(vocabulary.keys(s("item"), {}, 8), (QStringList{s("item9"), s("item10")}));
    // An empty prefix matches any key. The most used come first, 3 for "status" and 2 for "tags",
    // and the limit of 2 cuts the rest.
    EXPECT_EQ(vocabulary.keys(QString(), {}, 2), (QStringList{s("status"), s("tags")}));
    // Neither the key nor the typed prefix depends on case.
    EXPECT_EQ(vocabulary.values(s("STATUS"), s("O"), 8), QStringList{s("open")});
    EXPECT_EQ(vocabulary.values(s("status"), QString(), 8), (QStringList{s("open"), s("done")}));
    EXPECT_EQ(vocabulary.values(s("nothing"), QString(), 8), QStringList());

    const PropertyVocabulary forms({noteWith("1.md", "---\nTags: x\n---\n"), noteWith("2.md", "---\nTags: x\n---\n"),
                                    noteWith("3.md", "---\ntags: x\n---\n"), noteWith("4.md", "---\ntags: x\n---\n")});
    // Two notes for each spelling make a tie, which has to settle on "Tags"; leaving it to the
    // order of a hash could change the answer between runs.
    EXPECT_EQ(forms.canonicalKey.value(s("tags")), s("Tags"));
    EXPECT_EQ(forms.keys(s("t"), {}, 8), QStringList{s("Tags")});
}
