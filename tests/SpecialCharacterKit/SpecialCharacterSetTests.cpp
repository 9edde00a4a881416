/*
 * Checks the fixed character sets and the type that holds a user's own set. The built-in part pins
 * set ids, counts, order and the choice between characters that look the same. The other part
 * sends lists of sets through JSON and back, with strict reading, and shows that comparison and
 * lookup treat composed and decomposed letters as equal.
 */
#include "Shared/SpecialCharacterKit/SpecialCharacterBuiltIn.h"
#include "Shared/SpecialCharacterKit/SpecialCharacterSet.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

QString cp(char32_t c) { return QString::fromUcs4(&c, 1); }

} // namespace

TEST(SpecialCharacterBuiltIn, SetIdsRoundTripOnlyForExactRawValues)
{
    EXPECT_EQ(SpecialCharacterBuiltIns::fromSetID(QStringLiteral("builtin.greek")), SpecialCharacterBuiltIn::greek);
    for (SpecialCharacterBuiltIn b : SpecialCharacterBuiltIns::allCases())
        EXPECT_EQ(SpecialCharacterBuiltIns::fromSetID(SpecialCharacterBuiltIns::setID(b)), b);
    // Near misses must all fail: the prefix alone, an unknown name, a wrong capital, a missing
    // prefix and the id of a user set.
    for (const char *id : {"builtin.", "builtin.latin", "builtin.Greek", "greek", "user.8F14E45F-CEEA-4E7A-9A5B-0C1D2E3F4A5B"})
        EXPECT_EQ(SpecialCharacterBuiltIns::fromSetID(QString::fromLatin1(id)), std::nullopt) << id;
    // The seven sets of the table in the next test, plus recent, which comes first.
    EXPECT_EQ(SpecialCharacterBuiltIns::allCases().size(), 8);
    EXPECT_EQ(SpecialCharacterBuiltIns::allCases().first(), SpecialCharacterBuiltIn::recent);
}

TEST(SpecialCharacterBuiltIn, ContentsKeepTheirCountsOrderAndLookAlikes)
{
    struct Case {
        SpecialCharacterBuiltIn set;
        qsizetype count;
        char32_t first;
        char32_t last;
        std::vector<char32_t> holds;
        std::vector<char32_t> lacks;
    };
    // The holds and lacks columns tell look-alikes apart. Maths has the minus sign U+2212 and not
    // the hyphen, and the micro sign U+00B5 and not the Greek mu U+03BC. Greek has U+037E and
    // U+0387, which Unicode normalisation would turn into the semicolon and U+00B7, so the tables
    // must not be normalised.
    const Case cases[] = {
        {SpecialCharacterBuiltIn::punctuation, 29, 0x2013, 0x00A1, {0x00B7}, {}},
        {SpecialCharacterBuiltIn::spaces, 8, 0x00A0, 0x2011, {}, {}},
        {SpecialCharacterBuiltIn::maths, 29, 0x00B1, 0x2033, {0x2212, 0x2206, 0x00B5}, {u'-', 0x0394, 0x03BC}},
        {SpecialCharacterBuiltIn::currency, 20, 0x20AC, 0x20B8, {u'$'}, {}},
        {SpecialCharacterBuiltIn::arrows, 27, 0x2190, 0x25BC, {}, {}},
        {SpecialCharacterBuiltIn::greek, 71, 0x0391, 0x037E, {0x0387, 0x03C2}, {u';', 0x00B7}},
        {SpecialCharacterBuiltIn::accented, 137, 0x00E0, 0x03AB, {0x00DF, 0x0130}, {}},
    };
    for (const Case &c : cases) {
        const QStringList entries = SpecialCharacterBuiltIns::characters(c.set);
        const QString name = SpecialCharacterBuiltIns::rawValue(c.set);
        // Stops here on a wrong count, because first() and last() below need a list that is not
        // empty.
        ASSERT_EQ(entries.size(), c.count) << name.toStdString();
        EXPECT_EQ(entries.first(), cp(c.first)) << name.toStdString();
        EXPECT_EQ(entries.last(), cp(c.last)) << name.toStdString();
        for (char32_t h : c.holds)
            EXPECT_TRUE(entries.contains(cp(h))) << name.toStdString() << " " << unsigned(h);
        for (char32_t l : c.lacks)
            EXPECT_FALSE(entries.contains(cp(l))) << name.toStdString() << " " << unsigned(l);
        // Counted in scalars and not in UTF-16 units, so an entry made of a letter and a combining
        // mark would fail.
        for (const QString &entry : entries)
            EXPECT_EQ(entry.toUcs4().size(), 1) << name.toStdString();
    }
    EXPECT_TRUE(SpecialCharacterBuiltIns::characters(SpecialCharacterBuiltIn::recent).isEmpty());

    const QStringList greek = SpecialCharacterBuiltIns::characters(SpecialCharacterBuiltIn::greek);
    // Greek has 71 entries, so index 69 is the last but one, just before U+037E at index 70.
    EXPECT_EQ(greek.at(69), cp(0x0387));
    const QStringList spaces = SpecialCharacterBuiltIns::characters(SpecialCharacterBuiltIn::spaces);
    QStringList expected;
    for (char32_t c : {0x00A0, 0x202F, 0x2009, 0x2002, 0x2003, 0x200B, 0x00AD, 0x2011})
        expected.append(cp(c));
    EXPECT_EQ(spaces, expected);
    // The accented set ends with the twenty accented Greek letters, in the Greek set's order.
    const QStringList accented = SpecialCharacterBuiltIns::characters(SpecialCharacterBuiltIn::accented);
    // The accented set has 137 entries, so mid(117) gives the last 20. In the Greek set the same
    // letters fill indexes 49 to 68, right before the two punctuation marks.
    EXPECT_EQ(accented.mid(117), greek.mid(49, 20));
}

TEST(SpecialCharacterSet, JsonReadsRequiredKeysAndWritesNamesAlways)
{
    // Three accepted forms of names: the key left out, null, and an object. The first two read as
    // no names, and the unknown key extra is ignored.
    const auto decoded = SpecialCharacterSet::decodeList(
        R"([{"id":"user.A","name":"Mine","characters":["a","->"],"extra":1},
            {"id":"user.B","name":"","characters":[],"names":null},
            {"id":"user.C","name":"N","characters":["x"],"names":{"x":"Ex"}}])");
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 3);
    EXPECT_TRUE(decoded->at(0).names.isEmpty());
    EXPECT_EQ(decoded->at(0).characters, (QStringList{QStringLiteral("a"), QStringLiteral("->")}));
    EXPECT_TRUE(decoded->at(1).names.isEmpty());
    EXPECT_EQ(decoded->at(2).nameOf(QStringLiteral("x")), QStringLiteral("Ex"));
    EXPECT_EQ(SpecialCharacterSet::decodeList(SpecialCharacterSet::encodeList(*decoded)), decoded);

    // One bad set fails the whole array.
    for (const char *bad : {
             R"([{"id":"user.A","name":"Mine"}])",
             R"([{"id":"user.A","name":"Mine","characters":["a"]},{"id":"user.B","name":"B"}])",
             R"([{"id":1,"name":"Mine","characters":[]}])",
             R"([{"id":"user.A","name":"Mine","characters":[1]}])",
             R"([{"id":"user.A","name":"Mine","characters":[],"names":{"a":2}}])",
             R"([{"id":"user.A","name":"Mine","characters":[],"names":[]}])",
             R"({"id":"user.A","name":"Mine","characters":[]})",
             R"([3])",
             "not json",
         })
        EXPECT_EQ(SpecialCharacterSet::decodeList(QByteArray(bad)), std::nullopt) << bad;

    // A set with no characters and no names still writes both keys, names as an empty object and
    // characters as an array. Reading back needs the characters key.
    const QJsonObject written = SpecialCharacterSet{QStringLiteral("user.A"), QStringLiteral("Mine"), {}, {}}.toJson();
    ASSERT_TRUE(written.value(QStringLiteral("names")).isObject());
    EXPECT_TRUE(written.value(QStringLiteral("names")).toObject().isEmpty());
    EXPECT_TRUE(written.value(QStringLiteral("characters")).isArray());
}

TEST(SpecialCharacterSet, EqualityIsCanonicalEquivalence)
{
    const QString precomposed = cp(0x00E9);
    const QString combining = QStringLiteral("e") + cp(0x0301);
    // The two sets show the same text but hold different code points, U+00E9 here and e with
    // U+0301 below, in the name, the entry and the key of the custom name.
    const SpecialCharacterSet a{QStringLiteral("user.A"), QStringLiteral("Caf") + precomposed, {precomposed},
                                {{precomposed, QStringLiteral("acute")}}};
    const SpecialCharacterSet b{QStringLiteral("user.A"), QStringLiteral("Caf") + combining, {combining},
                                {{combining, QStringLiteral("acute")}}};
    EXPECT_EQ(a, b);
    // Lookup follows the same rule as equality: the composed form finds the entry and the name
    // stored under the decomposed one.
    EXPECT_EQ(b.indexOf(precomposed), 0);
    EXPECT_EQ(b.nameOf(precomposed), QStringLiteral("acute"));
    // Changing one field at a time shows that names and characters both count in the comparison.
    SpecialCharacterSet c = b;
    c.names.clear();
    EXPECT_FALSE(a == c);
    c = b;
    c.characters.append(QStringLiteral("x"));
    EXPECT_FALSE(a == c);
}
