#include "TovelText/AttributedString.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// The obvious model: one dictionary per character.
struct NaiveModel {
    QString text;
    QList<TextAttributes> attributes;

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
    template<class F> void change(TextRange range, F f)
    {
        const TextRange r = range.clamped(text.size());
        for (qsizetype i = r.location; i < r.end(); ++i)
            f(attributes[i]);
    }
};

void expectMatches(const AttributedString &s, const NaiveModel &model)
{
    ASSERT_EQ(s.string(), model.text);
    const auto &runs = s.runs();
    ASSERT_EQ(runs.isEmpty(), model.text.isEmpty());
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (i > 0) {
            ASSERT_LT(runs[i - 1].start, runs[i].start);
            ASSERT_NE(runs[i - 1].attributes, runs[i].attributes) << "neighbouring runs not merged at " << runs[i].start;
        }
    }
    for (qsizetype i = 0; i < model.text.size(); ++i) {
        TextRange effective;
        ASSERT_EQ(s.attributes(i, &effective), model.attributes[i]) << "at " << i;
        ASSERT_TRUE(effective.contains(i));
        for (qsizetype j = effective.location; j < effective.end(); ++j)
            ASSERT_EQ(model.attributes[j], model.attributes[i]);
    }
}

} // namespace

TEST(AttributedStringRuns, RandomEditsAgreeWithPerCharacterModel)
{
    QRandomGenerator random(20261214);
    const QStringList keys{QStringLiteral("tovelHiddenMarker"), QStringLiteral("font"), QStringLiteral("foregroundColor")};
    const QList<AttributeValue> values{true, 1.5, QStringLiteral("x"), Color(Qt::red), Color(QColor(Qt::red), QColor(Qt::blue))};
    AttributedString s;
    NaiveModel model;
    for (int step = 0; step < 3000; ++step) {
        const qsizetype length = model.text.size();
        // Ranges sometimes reach outside the text: they must be clamped, never crash.
        const qsizetype location = random.bounded(int(length) + 3) - 1;
        const TextRange range{location, qsizetype(random.bounded(8))};
        const QString &key = keys[random.bounded(int(keys.size()))];
        const AttributeValue &value = values[random.bounded(int(values.size()))];
        switch (random.bounded(6)) {
        case 0: {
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
            s.setAttributes({{key, value}}, range);
            model.change(range, [&](TextAttributes &a) { a = TextAttributes{{key, value}}; });
            break;
        case 5:
            s.deleteCharacters(range);
            model.replace(range, QString(), std::nullopt);
            break;
        }
        expectMatches(s, model);
        if (HasFatalFailure())
            return;

        // Longest effective ranges and enumeration per key agree with the model.
        if (!model.text.isEmpty()) {
            const qsizetype i = random.bounded(int(model.text.size()));
            const TextRange limit = TextRange(0, model.text.size());
            TextRange longest;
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

TEST(AttributedStringRuns, NewCharactersInheritLikeTheClassicAttributedString)
{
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
    TextRange effective{9, 9};
    EXPECT_FALSE(s.attribute(QStringLiteral("k"), 3, &effective).isValid());
    EXPECT_EQ(effective, TextRange(3, 0));
    EXPECT_FALSE(s.attribute(QStringLiteral("k"), -4, &effective, {0, 3}).isValid());
    s.addAttribute(QStringLiteral("j"), 1, {2, 100});
    EXPECT_EQ(s.attribute(QStringLiteral("j"), 2).number(), 1.0);
    s.removeAttribute(QStringLiteral("k"), {-5, 6});
    EXPECT_FALSE(s.attribute(QStringLiteral("k"), 0).isValid());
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
        AttributedString single = bulk;
        QList<AttributedString::Span> spans;
        qsizetype at = 0;
        while (at < length + 5) {
            at += random.bounded(4);
            const qsizetype spanLength = random.bounded(6);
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
