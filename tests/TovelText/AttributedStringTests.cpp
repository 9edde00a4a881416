/*
 * Checks AttributedString against slower or simpler reference answers: one dictionary per
 * character, the same spans set one at a time, or a string of blanks taken through the same edits.
 * Random rounds apply a change to both sides and then compare attributes and run lists, while
 * small fixed cases pin down inheritance, clamping, merging and value types. Two subclasses
 * override edited(), one to close up the run list after a change and one to log what was reported.
 * The generators have fixed seeds, so a failing step or round can be repeated.
 */
#include "TovelText/AttributedString.h"

#include <QRandomGenerator>
#include <optional>
#include <gtest/gtest.h>

namespace {

// The obvious model: one dictionary per character.
struct NaiveModel {
    // The two members stay the same length: attributes[i] belongs to text[i].
    QString text;
    QList<TextAttributes> attributes;

    // Attributes for the new characters come from the first source that exists: those given, the
    // first replaced character, the character before, then the first character of the text. They
    // are picked before anything is removed, because the replaced character's dictionary is gone
    // afterwards. In an empty text with nothing given, the new characters get no attributes.
    void replace(TextRange range, const QString &string, std::optional<TextAttributes> given)
    {
        const TextRange r = range.clamped(text.size());
        TextAttributes inherited;
        if (given)
            inherited = *given;
        else if (!r.isEmpty())
            inherited = attributes[r.location];
        else if (r.location > 0)
            inherited = attributes[r.location - 1];
        else if (!attributes.isEmpty())
            inherited = attributes[0];
        text.replace(r.location, r.length, string);
        attributes.remove(r.location, r.length);
        for (qsizetype i = 0; i < string.size(); ++i)
            attributes.insert(r.location + i, inherited);
    }
    // Hands f a reference to each dictionary in the clamped range, so f changes the model in
    // place. The text is left alone.
    template<class F> void change(TextRange range, F f)
    {
        const TextRange r = range.clamped(text.size());
        for (qsizetype i = r.location; i < r.end(); ++i)
            f(attributes[i]);
    }
};

// The run list itself: ascending and merged.
void expectRunsMerged(const AttributedString &s, const NaiveModel &model)
{
    // Strictly ascending starts rule out empty and repeated runs, and unequal neighbours rule out
    // a split that should have been merged. An empty text must have no runs at all.
    const auto &runs = s.runs();
    ASSERT_EQ(runs.isEmpty(), model.text.isEmpty());
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (i > 0) {
            ASSERT_LT(runs[i - 1].start, runs[i].start);
            ASSERT_NE(runs[i - 1].attributes, runs[i].attributes) << "neighbouring runs not merged at " << runs[i].start;
        }
    }
}

// Every character's attributes and run.
void expectMatches(const AttributedString &s, const NaiveModel &model)
{
    // The effective range has to contain i and hold equal attributes throughout, but it need not
    // be the longest such range; expectRunsMerged covers that. A failed assertion here returns
    // from this helper alone, so the caller has to look for it.
    ASSERT_EQ(s.string(), model.text);
    for (qsizetype i = 0; i < model.text.size(); ++i) {
        TextRange effective;
        ASSERT_EQ(s.attributes(i, &effective), model.attributes[i]) << "at " << i;
        ASSERT_TRUE(effective.contains(i));
        for (qsizetype j = effective.location; j < effective.end(); ++j)
            ASSERT_EQ(model.attributes[j], model.attributes[i]);
    }
}

// A string that closes its run list up after every change when asked, so that every change
// starts from a plain list; otherwise the list keeps its spare slots where the last change was.
class ClosingString : public AttributedString {
public:
    explicit ClosingString(bool closes) : m_closes(closes) {}

protected:
    // Closing the gap inside the hook means the list is already plain when the next change begins.
    void edited(int, TextRange, qsizetype) override
    {
        if (m_closes)
            closeRunGap();
    }

private:
    bool m_closes = false;
};

} // namespace

// Random changes agree with the per-character model, with the run list closed up after every
// change and with its spare slots kept where the last change left them. Copies taken along the way
// keep what they were given while the original goes on changing.
class AttributedStringRandomEdits : public testing::TestWithParam<bool> {};

TEST_P(AttributedStringRandomEdits, AgreeWithPerCharacterModel)
{
    const bool closes = GetParam();
    QRandomGenerator random(20261214);
    const QStringList keys{QStringLiteral("tovelHiddenMarker"), QStringLiteral("font"), QStringLiteral("foregroundColor")};
    const QList<AttributeValue> values{true, 1.5, QStringLiteral("x"), Color(Qt::red), Color(QColor(Qt::red), QColor(Qt::blue))};
    ClosingString s(closes);
    NaiveModel model;
    // The pair stores a plain AttributedString, so the copy does not carry the ClosingString
    // override.
    std::optional<std::pair<AttributedString, NaiveModel>> copy;
    for (int step = 0; step < 3000; ++step) {
        // The copy taken at step 0 is checked at step 150, after the original has gone through 150
        // more steps, and is then replaced by a fresh one. Storage wrongly shared between the two
        // would show up here as a changed copy.
        if (step % 150 == 0) {
            if (copy) {
                expectMatches(copy->first, copy->second);
                expectRunsMerged(copy->first, copy->second);
            }
            copy.emplace(s, model);
        }
        const qsizetype length = model.text.size();
        // Ranges sometimes reach outside the text: they must be clamped, never crash.
        const qsizetype location = random.bounded(int(length) + 3) - 1;
        const TextRange range{location, qsizetype(random.bounded(8))};
        const QString &key = keys[random.bounded(int(keys.size()))];
        const AttributeValue &value = values[random.bounded(int(values.size()))];
        switch (random.bounded(6)) {
        case 0: {
            // The length is 0 to 3. With length 0 this is a deletion made through
            // replaceCharacters, or no change at all if the clamped range is empty too.
            const QString inserted = QString(random.bounded(4), QChar(u'a' + random.bounded(26)));
            s.replaceCharacters(range, inserted);
            model.replace(range, inserted, std::nullopt);
            break;
        }
        case 1: {
            const QString inserted = QString(random.bounded(1, 4), QChar(u'0' + random.bounded(10)));
            const TextAttributes attributes{{key, value}};
            s.replaceCharacters(range, inserted, attributes);
            model.replace(range, inserted, attributes);
            break;
        }
        case 2:
            s.addAttribute(key, value, range);
            model.change(range, [&](TextAttributes &a) { a.insert(key, value); });
            break;
        case 3:
            s.removeAttribute(key, range);
            model.change(range, [&](TextAttributes &a) { a.remove(key); });
            break;
        case 4:
            // Unlike addAttribute, this drops every other key in the range, so the model assigns a
            // whole new dictionary instead of inserting into the old one.
            s.setAttributes({{key, value}}, range);
            model.change(range, [&](TextAttributes &a) { a = TextAttributes{{key, value}}; });
            break;
        case 5:
            s.deleteCharacters(range);
            model.replace(range, QString(), std::nullopt);
            break;
        }
        expectMatches(s, model);
        expectRunsMerged(s, model);
        // The helpers' fatal assertions end only the helpers. Without this check the loop would go
        // on with a string and a model that already disagree.
        if (HasFatalFailure())
            return;

        // Longest effective ranges and enumeration per key agree with the model.
        if (!model.text.isEmpty()) {
            const qsizetype i = random.bounded(int(model.text.size()));
            const TextRange limit = TextRange(0, model.text.size());
            TextRange longest;
            // Here the range follows one key's value, so it may cross several runs that differ in
            // other keys. It must hold one value inside and meet a different value, or the end of
            // the text, on both sides.
            const AttributeValue found = s.attribute(key, i, &longest, limit);
            ASSERT_EQ(found, model.attributes[i].value(key));
            ASSERT_TRUE(longest.contains(i));
            for (qsizetype j = longest.location; j < longest.end(); ++j)
                ASSERT_EQ(model.attributes[j].value(key), found);
            if (longest.location > 0) {
                ASSERT_NE(model.attributes[longest.location - 1].value(key), found);
            }
            if (longest.end() < model.text.size()) {
                ASSERT_NE(model.attributes[longest.end()].value(key), found);
            }
            qsizetype covered = 0;
            AttributeValue previous;
            bool first = true;
            // The pieces must follow each other without gaps from 0 to the end, stretches without
            // the key included, and neighbouring pieces must differ in value. The first piece has
            // nothing to be compared with, hence the flag.
            s.enumerateAttribute(key, limit, [&](const AttributeValue &v, TextRange r, bool &) {
                ASSERT_EQ(r.location, covered);
                if (!first) {
                    ASSERT_NE(v, previous);
                }
                for (qsizetype j = r.location; j < r.end(); ++j)
                    ASSERT_EQ(model.attributes[j].value(key), v);
                covered = r.end();
                previous = v;
                first = false;
            });
            ASSERT_EQ(covered, model.text.size());
        }
    }
}

// Bool() supplies false and true, which become the closes flag of ClosingString.
INSTANTIATE_TEST_SUITE_P(ClosedAndKept, AttributedStringRandomEdits, testing::Bool());

TEST(AttributedStringRuns, NewCharactersInheritLikeTheClassicAttributedString)
{
    // The text goes from "ab" to "aXY", "<aXY" and "<aXY>". Y is at index 2 and takes k from the
    // replaced b, "<" takes the lack of k from a, and ">" takes k from Y. That leaves two runs,
    // "<a" and "XY>".
    AttributedString s(QStringLiteral("ab"));
    s.addAttribute(QStringLiteral("k"), 1, {1, 1});
    s.replaceCharacters({1, 1}, QStringLiteral("XY")); // first replaced character's attributes
    EXPECT_EQ(s.attribute(QStringLiteral("k"), 2).number(), 1.0);
    s.replaceCharacters({0, 0}, QStringLiteral("<")); // at the start: the first character's
    EXPECT_FALSE(s.attribute(QStringLiteral("k"), 0).isValid());
    s.replaceCharacters({s.length(), 0}, QStringLiteral(">")); // an insertion: the character before
    EXPECT_EQ(s.attribute(QStringLiteral("k"), s.length() - 1).number(), 1.0);
    EXPECT_EQ(s.runs().size(), 2);
}

TEST(AttributedStringRuns, OutOfRangeRequestsAreClampedOrAbsent)
{
    AttributedString s(QStringLiteral("abc"), {{QStringLiteral("k"), true}});
    // The starting value {9, 9} is a marker: it shows that a failed lookup still writes the range,
    // here an empty one at the end of the text.
    TextRange effective{9, 9};
    EXPECT_FALSE(s.attribute(QStringLiteral("k"), 3, &effective).isValid());
    EXPECT_EQ(effective, TextRange(3, 0));
    EXPECT_FALSE(s.attribute(QStringLiteral("k"), -4, &effective, {0, 3}).isValid());
    s.addAttribute(QStringLiteral("j"), 1, {2, 100});
    EXPECT_EQ(s.attribute(QStringLiteral("j"), 2).number(), 1.0);
    // Range {-5, 6} ends at 1, so after clamping it covers the first character alone.
    s.removeAttribute(QStringLiteral("k"), {-5, 6});
    EXPECT_FALSE(s.attribute(QStringLiteral("k"), 0).isValid());
    // A range wholly past the end clamps to an empty one at the end, which turns the replacement
    // into an append.
    s.replaceCharacters({10, 2}, QStringLiteral("z"));
    EXPECT_EQ(s.string(), QStringLiteral("abcz"));
    EXPECT_EQ(s.attributedSubstring({1, 50}).string(), QStringLiteral("bcz"));
}

TEST(AttributedStringValues, ValueOfAnotherTypeReadsAsAbsent)
{
    const AttributeValue flag = true;
    EXPECT_EQ(flag.boolean(), true);
    EXPECT_FALSE(flag.number().has_value());
    EXPECT_FALSE(flag.color().has_value());
    EXPECT_FALSE(AttributeValue().boolean().has_value());
    // Presence still counts for a false flag.
    EXPECT_TRUE(AttributeValue(false).isValid());

    struct Geometry : TextAttributeObject {
        int columns = 3;
    };
    struct Other : TextAttributeObject {};
    const auto geometry = std::make_shared<Geometry>();
    const AttributeValue object = geometry;
    ASSERT_TRUE(object.object<Geometry>());
    EXPECT_EQ(object.object<Geometry>()->columns, 3);
    EXPECT_FALSE(object.object<Other>());
    // Objects compare by identity, not by content: the same shared pointer is equal, while a
    // second Geometry with the same three columns is not.
    EXPECT_EQ(object, AttributeValue(geometry));
    EXPECT_NE(object, AttributeValue(std::make_shared<Geometry>()));

    const QImage image(4, 4, QImage::Format_ARGB32);
    EXPECT_EQ(AttributeValue(image), AttributeValue(image));
    EXPECT_EQ(Color(QColor(Qt::black), QColor(Qt::white)).resolved(true), QColor(Qt::white));
}

// Setting many spans at once must leave the same runs as setting them one at a time, over strings
// that already carry runs of the same key and of others, with spans that touch, are empty, run
// past the end or remove the key.
TEST(AttributedStringRuns, SpansAtOnceAgreeWithOneAtATime)
{
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        const qsizetype length = random.bounded(1, 60);
        AttributedString bulk(QString(length, u'x'));
        for (int i = 0; i < 6; ++i) {
            const qsizetype start = random.bounded(length);
            const TextRange range{start, random.bounded(length - start + 1)};
            bulk.addAttribute(i % 2 ? QStringLiteral("k") : QStringLiteral("other"), int(random.bounded(3)), range);
        }
        // Both strings start from the same runs, because the copy is taken after the random
        // attributes are laid down.
        AttributedString single = bulk;
        QList<AttributedString::Span> spans;
        qsizetype at = 0;
        while (at < length + 5) {
            // Moving forward by 0 to 3 keeps the spans in ascending order without overlap, and a
            // step of 0 makes two of them touch. Going on to length + 5 produces spans beyond the
            // text.
            at += random.bounded(4);
            const qsizetype spanLength = random.bounded(6);
            // An invalid value stands for removing the key, and addAttribute is given the same
            // value in the one-at-a-time version.
            const AttributeValue value = random.bounded(4) == 0 ? AttributeValue() : AttributeValue(int(random.bounded(3)));
            spans.append({{at, spanLength}, value});
            at += spanLength;
        }
        for (const auto &span : spans)
            single.addAttribute(QStringLiteral("k"), span.value, span.range);
        bulk.addAttributeSpans(QStringLiteral("k"), spans);
        ASSERT_EQ(bulk.runs(), single.runs()) << "round " << round;
    }
}

namespace {

// Records the changes the string reports, as the text storage gathers them.
class RecordingString : public AttributedString {
public:
    using AttributedString::AttributedString;
    struct Edit {
        int mask;
        TextRange range;
        qsizetype changeInLength;
    };
    // Building up a test string fills this list as well, so callers clear it just before the
    // operation they want to observe.
    QList<Edit> edits;

protected:
    void edited(int mask, TextRange newRange, qsizetype changeInLength) override
    {
        edits.append({mask, newRange, changeInLength});
    }
};

// The mask is compared for equality, so a report that carried any further bit would fail.
constexpr int attributesOnly = 1;

// The bounds of the characters whose attributes differ between two strings of one text.
TextRange changedBetween(const AttributedString &before, const AttributedString &after)
{
    // The result runs from the first differing character to the last, unchanged ones between them
    // included: differences at 2 and 6 alone give {2, 5}. If nothing differs, first stays -1 and
    // the range is empty.
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < before.length(); ++i) {
        if (before.attributes(i) != after.attributes(i)) {
            if (first < 0)
                first = i;
            last = i + 1;
        }
    }
    return first < 0 ? TextRange{} : TextRange::fromBounds(first, last);
}

} // namespace

// Several keys laid on at once leave the runs that clearing and then setting each span one at a
// time leaves, and report exactly one attributes-only edit over what really changed, or none.
// `marked` ranges of attributes are there before; `gap` bounds the room between spans.
static void expectKeySpansAgreeWithOneAtATime(quint32 seed, int marked, int gap)
{
    QRandomGenerator random(seed);
    const QStringList keys{QStringLiteral("k"), QStringLiteral("j")};
    for (int round = 0; round < 300; ++round) {
        const qsizetype length = random.bounded(1, 60);
        RecordingString bulk(QString(length, u'x'));
        for (int i = 0; i < marked; ++i) {
            const qsizetype start = random.bounded(length);
            const TextRange range{start, random.bounded(length - start + 1)};
            // Every third range goes to a key that the bulk call never mentions, which shows that
            // other attributes survive both clearing and painting.
            const QString key = i % 3 == 2 ? QStringLiteral("other") : keys[i % 2];
            bulk.addAttribute(key, int(random.bounded(3)), range);
        }
        const AttributedString before = bulk;
        AttributedString single = bulk;
        QList<TextRange> cleared;
        // Cleared ranges ascend without overlapping. They may start at -2, touch, be empty or run
        // past the end, and there may be none.
        for (qsizetype at = random.bounded(-2, 8); random.bounded(3) != 0 && at < length + 3;) {
            const TextRange range{at, random.bounded(length / 2 + 1)};
            cleared.append(range);
            // All clearing happens on the single string before any span is set. The bulk call must
            // act in that order too, so a span lying inside a cleared range keeps its value.
            for (const QString &key : keys)
                single.removeAttribute(key, range);
            at = range.end() + random.bounded(6);
        }
        QList<AttributedString::KeySpans> keySpans;
        for (const QString &key : keys) {
            AttributedString::KeySpans spans{key, {}};
            qsizetype at = random.bounded(-2, 4);
            while (random.bounded(8) != 0 && at < length + 5) {
                const qsizetype spanLength = random.bounded(length / 2 + 2);
                const AttributeValue value = random.bounded(4) == 0 ? AttributeValue() : AttributeValue(int(random.bounded(3)));
                spans.spans.append({{at, spanLength}, value});
                single.addAttribute(key, value, {at, spanLength});
                // The distance to the next span is 0 to gap - 1, so a larger gap leaves more
                // existing runs untouched between spans.
                at += spanLength + random.bounded(gap);
            }
            keySpans.append(spans);
        }
        bulk.edits.clear();
        const TextRange changed = bulk.addAttributeSpans(keySpans, cleared);
        ASSERT_EQ(bulk.runs(), single.runs()) << "round " << round;
        // The expected range comes from comparing attributes before and after, not from the ranges
        // requested. Clearing a value and painting the same one again therefore counts as no
        // change, and no edit may be reported.
        const TextRange expected = changedBetween(before, bulk);
        if (expected.isEmpty()) {
            EXPECT_TRUE(changed.isEmpty()) << "round " << round;
            EXPECT_TRUE(bulk.edits.isEmpty()) << "round " << round;
        } else {
            EXPECT_EQ(changed, expected) << "round " << round;
            // This has to be a fatal assertion, since the lines below index the first edit.
            ASSERT_EQ(bulk.edits.size(), 1) << "round " << round;
            EXPECT_EQ(bulk.edits[0].mask, attributesOnly);
            EXPECT_EQ(bulk.edits[0].range, expected) << "round " << round;
            EXPECT_EQ(bulk.edits[0].changeInLength, 0);
        }
    }
}

TEST(AttributedStringRuns, KeySpansAtOnceAgreeWithOneAtATime)
{
    expectKeySpansAgreeWithOneAtATime(11, 6, 4);
}

// Sparse spans over many runs: the runs between spans are kept as they are.
TEST(AttributedStringRuns, SparseKeySpansOverManyRunsAgreeWithOneAtATime)
{
    expectKeySpansAgreeWithOneAtATime(13, 30, 20);
}

// Each key's values drawn one character a string: '.' absent, a digit that number.
TEST(AttributedStringRuns, KeySpansCases)
{
    const QString k = QStringLiteral("k");
    const QString j = QStringLiteral("j");
    struct Case {
        const char *name;
        // All four drawings of a case must be equally long, because the loops below index them by
        // the length of kBefore.
        QString kBefore, jBefore;
        QList<AttributedString::Span> kSpans, jSpans;
        QList<TextRange> cleared;
        QString kAfter, jAfter;
        TextRange edited; // empty: no edit reported
    };
    const AttributeValue none;
    // In the first case k changes at 0 to 3 and j at 3 to 6, so one edit {0, 7} covers both. In
    // the second the merged run spans 0 to 7, yet the edit is {2, 4}, since only those characters
    // changed. In the case with cleared ranges, {8, 9} is cut at the end of the text, and the k
    // span {3, 2} survives inside the cleared {1, 5}.
    const QList<Case> cases{
        {"spans of two keys over runs they overlap", "..111111..", "..........", {{{0, 4}, 2}}, {{{3, 4}, 1}}, {},
         "22221111..", "...1111...", {0, 7}},
        {"a span equal to its neighbours merges with them", "11....11..", "..........", {{{2, 4}, 1}}, {}, {},
         "11111111..", "..........", {2, 4}},
        {"the values already there change nothing", "..11......", "....2.....", {{{2, 2}, 1}}, {{{4, 1}, 2}}, {},
         "..11......", "....2.....", {}},
        {"removing a key that is absent changes nothing", "..........", "3333333333", {{{0, 10}, none}}, {}, {},
         "..........", "3333333333", {}},
        {"removals leave gaps", "1111111111", "..........", {{{2, 1}, none}, {{5, 2}, none}}, {}, {},
         "11.11..111", "..........", {2, 5}},
        {"empty spans and spans past the end are clamped", "..........", "..........",
         {{{3, 0}, 1}, {{8, 5}, 1}, {{20, 2}, 1}}, {{{-3, 4}, 2}}, {}, "........11", "2.........", {0, 10}},
        {"cleared ranges keep only the spans in them", "1111111111", "22......22", {{{3, 2}, 1}}, {}, {{1, 5}, {8, 9}},
         "1..11.11..", "2.........", {1, 9}},
        {"clearing what is painted again changes nothing", "..11..11..", "..........", {{{2, 2}, 1}, {{6, 2}, 1}}, {},
         {{0, 10}}, "..11..11..", "..........", {}},
        {"no spans at all", "1.........", "..........", {}, {}, {}, "1.........", "..........", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingString s(QString(c.kBefore.size(), u'x'));
        // Attributes are set one character at a time, so the starting runs depend on equal
        // neighbours being merged.
        for (qsizetype i = 0; i < s.length(); ++i) {
            if (c.kBefore[i].isDigit())
                s.addAttribute(k, c.kBefore[i].digitValue(), {i, 1});
            if (c.jBefore[i].isDigit())
                s.addAttribute(j, c.jBefore[i].digitValue(), {i, 1});
        }
        s.edits.clear();
        const TextRange changed = s.addAttributeSpans({{k, c.kSpans}, {j, c.jSpans}}, c.cleared);

        // The model is built from the expected drawings, with a key left out wherever there is a
        // dot. A key left behind with an invalid value would then not match.
        NaiveModel model{s.string(), {}};
        for (qsizetype i = 0; i < s.length(); ++i) {
            TextAttributes attributes;
            if (c.kAfter[i].isDigit())
                attributes.insert(k, c.kAfter[i].digitValue());
            if (c.jAfter[i].isDigit())
                attributes.insert(j, c.jAfter[i].digitValue());
            model.attributes.append(attributes);
        }
        expectMatches(s, model);
        if (c.edited.isEmpty()) {
            EXPECT_TRUE(changed.isEmpty());
            EXPECT_TRUE(s.edits.isEmpty());
        } else {
            EXPECT_EQ(changed, c.edited);
            ASSERT_EQ(s.edits.size(), 1);
            EXPECT_EQ(s.edits[0].mask, attributesOnly);
            EXPECT_EQ(s.edits[0].range, c.edited);
        }
    }

    // With no characters to cover, a span must neither report a change nor create a run.
    AttributedString empty;
    EXPECT_TRUE(empty.addAttributeSpans({{k, {{{0, 3}, 1}}}}).isEmpty());
    EXPECT_TRUE(empty.runs().isEmpty());
}

// A string without characters keeps the same runs through the same edits as a string of blanks,
// and never holds the characters themselves.
TEST(AttributedStringRuns, WithoutCharactersAgreesWithAStringOfBlanks)
{
    QRandomGenerator random(20261218);
    AttributedString blanks(QString(40, QLatin1Char(' ')));
    AttributedString mirror = AttributedString::withoutCharacters(40);
    const QStringList keys{QStringLiteral("spellingUnderlineStyle"), QStringLiteral("backgroundColor")};
    for (int step = 0; step < 2000; ++step) {
        const qsizetype location = random.bounded(int(blanks.length()) + 3) - 1;
        const TextRange range{location, qsizetype(random.bounded(12))};
        const QString &key = keys[random.bounded(int(keys.size()))];
        switch (random.bounded(5)) {
        case 0: {
            const QString inserted(random.bounded(6), QLatin1Char(' '));
            blanks.replaceCharacters(range, inserted);
            mirror.replaceCharacters(range, inserted);
            break;
        }
        case 1: {
            // Using the step number as the value makes these insertions differ from earlier ones,
            // whereas step % 3 below repeats values, so neighbouring runs often have to merge.
            const TextAttributes attributes{{key, step}};
            const QString inserted(random.bounded(1, 6), QLatin1Char(' '));
            blanks.replaceCharacters(range, inserted, attributes);
            mirror.replaceCharacters(range, inserted, attributes);
            break;
        }
        case 2:
            blanks.addAttribute(key, step % 3, range);
            mirror.addAttribute(key, step % 3, range);
            break;
        case 3:
            blanks.removeAttribute(key, range);
            mirror.removeAttribute(key, range);
            break;
        case 4:
            blanks.deleteCharacters(range);
            mirror.deleteCharacters(range);
            break;
        }
        ASSERT_EQ(mirror.length(), blanks.length()) << "step " << step;
        ASSERT_EQ(mirror.runs(), blanks.runs()) << "step " << step;
        ASSERT_TRUE(mirror.string().isEmpty());
        // The location may equal the length, which gives an empty part, and the fixed length of 9
        // often reaches past the end. Both strings must clamp it alike.
        const TextRange part{random.bounded(int(blanks.length()) + 1), 9};
        ASSERT_EQ(mirror.attributedSubstring(part).runs(), blanks.attributedSubstring(part).runs());
        ASSERT_EQ(mirror.attributedSubstring(part).length(), blanks.attributedSubstring(part).length());
    }
    // A copy is a mirror too; equal only to a mirror of the same length and runs.
    const AttributedString copy = mirror;
    EXPECT_EQ(copy, mirror);
    // The text is empty on both sides, so the comparison has to take the length into account.
    EXPECT_NE(copy, AttributedString::withoutCharacters(mirror.length() + 1));
}
