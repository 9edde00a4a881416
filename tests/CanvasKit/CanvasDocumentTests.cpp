/*
 * Checks how a JSON Canvas board is read from bytes, queried through typed readers, edited and
 * written back. Most cases feed a JSON literal to the constructor, then look either at the typed
 * readers, which fall back to defaults, or at the bytes from serialised(). The two views differ on
 * purpose: a value the readers can't use is still kept in the raw object and written out again, so
 * saving loses nothing. Input that can't be taken as a board throws instead of reading as an empty
 * one. Writing must be stable: reading the output and writing it again gives the same bytes.
 */
#include "Shared/CanvasKit/CanvasDocument.h"

#include "TovelCore/Support/TovelError.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Doc = CanvasDocument;

// The length is found by the terminating NUL, so JSON passed here can't hold a raw zero byte.
Doc read(const char *json) { return Doc(QByteArray(json)); }

QString serialisedText(const Doc &document) { return QString::fromUtf8(document.serialised()); }

} // namespace

// MARK: - Reading

TEST(CanvasDocumentReading, BlankBytesAreAnEmptyBoardThatWritesBothEmptyLists)
{
    // The third input is a no-break space in UTF-8 (C2 A0), so blank means more than ASCII white
    // space.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("  \n\t\r\n "), QByteArray("\xC2\xA0\n")}) {
        const Doc document(bytes);
        EXPECT_TRUE(document.nodes().isEmpty());
        EXPECT_TRUE(document.edges().isEmpty());
        // Pins the exact layout: keys in sorted order, a space on both sides of the colon, both
        // lists present even when empty, and no newline at the end.
        EXPECT_EQ(serialisedText(document), QStringLiteral("{\n  \"edges\" : [],\n  \"nodes\" : []\n}"));
    }
    EXPECT_EQ(read("{}"), Doc());
}

TEST(CanvasDocumentReading, RefusesWhatIsNotABoard)
{
    // A top-level array is JSON but not a board; scalars and syntax errors are JSON errors.
    try {
        read("[]");
        FAIL() << "an array was read as a board";
    } catch (const Doc::CanvasError &error) {
        EXPECT_EQ(error.code(), Doc::CanvasError::Code::notAnObject);
        EXPECT_EQ(error.message(), QStringLiteral("This file isn't a JSON Canvas document."));
    }
    // The last input is a complete board followed by a stray character. Trailing content makes the
    // whole input invalid, and the board before it isn't accepted.
    for (const char *bytes : {"5", "\"board\"", "null", "{\"nodes\": [", "{\"nodes\": []} x"})
        EXPECT_THROW(read(bytes), Doc::JsonError) << bytes;
}

// All four inputs are valid JSON with the wrong shape, hence CanvasError and not JsonError. One
// bad element, such as the 5 beside a proper node, refuses the whole document, and an explicit
// null isn't treated like a missing key.
TEST(CanvasDocumentReading, NodeOrEdgeListsThatAreNotListsOfObjectsAreRefusedNotDropped)
{
    // Reading these as empty lists would write "[]" over the file's contents at the next save.
    for (const char *bytes : {R"({"nodes": [{"id": "a"}, 5]})", R"({"nodes": {"id": "a"}})",
                              R"({"edges": null})", R"({"edges": [[]]})"})
        EXPECT_THROW(read(bytes), Doc::CanvasError) << bytes;
}

TEST(CanvasDocumentReading, BytesThatAreNotUtf8AreRefusedUnlessMarkedAsUtf16)
{
    // E9 is é in Latin-1, but in UTF-8 it opens a three-byte sequence, and the quote after it
    // can't continue one.
    EXPECT_THROW(Doc(QByteArray("{\"nodes\": [{\"id\": \"caf\xE9\"}]}")), Doc::JsonError);
    // Not blank to a UTF-8 reader either: a save must not replace them with an empty board.
    EXPECT_THROW(Doc(QByteArray("\xFF\xFF  ")), Doc::JsonError);

    const QString json = QStringLiteral("{\"nodes\": [{\"id\": \"caf\u00E9\"}]}");
    // FF FE marks little-endian UTF-16. The text below is copied in the host's own byte order, so
    // this case relies on a little-endian machine.
    QByteArray utf16("\xFF\xFE", 2);
    // size() counts 16-bit units, so the byte length is twice that.
    utf16.append(reinterpret_cast<const char *>(json.utf16()), json.size() * 2);
    EXPECT_EQ(Doc(utf16).nodes().at(0).id(), QStringLiteral("caf\u00E9"));
    // A leading UTF-8 byte order mark (EF BB BF) is skipped and isn't a syntax error.
    EXPECT_EQ(Doc(QByteArray("\xEF\xBB\xBF{\"nodes\": [{\"id\": \"a\"}]}")).nodes().size(), 1);
}

TEST(CanvasDocumentReading, TakesNodesAndEdgesAsTheyAre)
{
    const Doc document = read(R"({
        "nodes": [{"type": "text", "text": "no id"}, {"id": "a", "type": "foo"}, {"id": "a", "x": 1}],
        "edges": [{"id": "e", "fromNode": "missing", "toNode": "a"}]
    })");
    ASSERT_EQ(document.nodes().size(), 3);
    EXPECT_EQ(document.nodes().at(0).id(), QString());
    // An unknown type reads as text, while the raw object keeps "foo", which is what gets written
    // below.
    EXPECT_EQ(document.nodes().at(1).type(), Doc::NodeType::text);
    // Two nodes share the id "a" and only the first has a type, so finding "foo" shows that a
    // lookup takes the first match.
    EXPECT_EQ(document.node(QStringLiteral("a"))->raw().value("type").toString(), QStringLiteral("foo"));
    EXPECT_FALSE(document.node(QStringLiteral("A")));
    ASSERT_EQ(document.edges().size(), 1);
    // An edge whose node doesn't exist is kept as it is; reading doesn't check references.
    EXPECT_EQ(document.edges().at(0).fromNode(), QStringLiteral("missing"));

    const QString written = serialisedText(document);
    EXPECT_TRUE(written.contains(QStringLiteral("\"type\" : \"foo\"")));
    EXPECT_EQ(Doc(document.serialised()), document);
}

TEST(CanvasDocumentReading, ReadsTheFileAtAPathAndPassesOnFileErrors)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Board.canvas"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"nodes": [{"id": "a"}]})");
    // Closing flushes the buffered bytes, so the read below sees the whole file.
    file.close();
    EXPECT_EQ(Doc::contentsOf(path).nodes().size(), 1);
    EXPECT_THROW(Doc::contentsOf(folder.filePath(QStringLiteral("Missing.canvas"))), FileError);
}

// MARK: - Typed readers

TEST(CanvasDocumentReaders, NodeFieldsReadTheirTypeOrTheDefault)
{
    // Braces are needed here: with round brackets the line would declare a function instead of a
    // node.
    const Doc::Node bare{QJsonObject()};
    EXPECT_EQ(bare.id(), QString());
    EXPECT_EQ(bare.type(), Doc::NodeType::text);
    // With no fields at all, a card sits at the origin and is 200 wide and 120 high.
    EXPECT_EQ(bare.frame(), QRectF(0, 0, 200, 120));
    EXPECT_FALSE(bare.text() || bare.file() || bare.subpath() || bare.url() || bare.label() || bare.color() ||
                 bare.caption());

    const Doc document = read(R"({"nodes": [{"id": "n", "type": "file", "x": "10", "y": 2.5, "width": true,
        "height": false, "file": "a/b.png", "subpath": "#Heading", "url": 7, "color": "#ff0000"}]})");
    const Doc::Node &node = document.nodes().at(0);
    EXPECT_EQ(node.type(), Doc::NodeType::file);
    EXPECT_EQ(node.frame(), QRectF(0, 2.5, 1, 0)); // a text is no number; true and false are 1 and 0
    EXPECT_EQ(node.file(), QStringLiteral("a/b.png"));
    EXPECT_EQ(node.subpath(), QStringLiteral("#Heading"));
    // The number 7 isn't turned into a text; a value of the wrong type reads as absent.
    EXPECT_FALSE(node.url());
    EXPECT_EQ(node.color(), QStringLiteral("#ff0000"));
}

TEST(CanvasDocumentReaders, OnlyFileCardsNamingAnImageAreImages)
{
    // Both the type and the file extension decide. "Scan.JPG" passes because case is ignored, an
    // svg doesn't count, the text card fails despite its png, and a missing extension or file
    // gives false.
    const Doc document = read(R"({"nodes": [{"id": "a", "type": "file", "file": "a/Scan.JPG"},
        {"id": "b", "type": "file", "file": "x.svg"}, {"id": "c", "type": "text", "file": "a/Scan.png"},
        {"id": "d", "type": "file", "file": "photo"}, {"id": "e", "type": "file"}]})");
    QList<bool> images;
    for (const Doc::Node &node : document.nodes())
        images.append(node.isImage());
    EXPECT_EQ(images, QList<bool>({true, false, false, false, false}));
}

TEST(CanvasDocumentReaders, EdgeEndsAndSides)
{
    struct Case {
        const char *json;
        Doc::EndShape fromEnd, toEnd;
        std::optional<Doc::Side> fromSide, toSide;
    };
    // The defaults differ by end: none at the start, an arrow at the target. Names are
    // case-sensitive, so the "ARROW" and "NONE" row falls back to the same values as the empty
    // row. An unknown side such as "middle" reads as no side.
    const Case cases[] = {
        {R"({})", Doc::EndShape::none, Doc::EndShape::arrow, std::nullopt, std::nullopt},
        {R"({"fromEnd": "arrow", "toEnd": "none"})", Doc::EndShape::arrow, Doc::EndShape::none, {}, {}},
        {R"({"fromEnd": "ARROW", "toEnd": "NONE"})", Doc::EndShape::none, Doc::EndShape::arrow, {}, {}},
        {R"({"fromSide": "middle", "toSide": "left"})", Doc::EndShape::none, Doc::EndShape::arrow,
         std::nullopt, Doc::Side::left},
    };
    for (const Case &c : cases) {
        const Doc::Edge edge{QJsonDocument::fromJson(c.json).object()};
        EXPECT_EQ(edge.fromEnd(), c.fromEnd) << c.json;
        EXPECT_EQ(edge.toEnd(), c.toEnd) << c.json;
        EXPECT_EQ(edge.fromSide(), c.fromSide) << c.json;
        EXPECT_EQ(edge.toSide(), c.toSide) << c.json;
    }
}

TEST(CanvasDocumentReaders, EnumerationsRoundTripTheirRawValues)
{
    for (Doc::Side side : Doc::allSides()) {
        EXPECT_EQ(Doc::sideFromRawValue(Doc::rawValue(side)), side);
        // Opposite must pair the sides up: applying it twice returns to the start, and no side is
        // its own opposite.
        EXPECT_EQ(Doc::opposite(Doc::opposite(side)), side);
        EXPECT_NE(Doc::opposite(side), side);
    }
    EXPECT_EQ(Doc::opposite(Doc::Side::top), Doc::Side::bottom);
    EXPECT_EQ(Doc::opposite(Doc::Side::right), Doc::Side::left);
    EXPECT_EQ(Doc::nodeTypeFromRawValue(QStringLiteral("group")), Doc::NodeType::group);
    EXPECT_FALSE(Doc::nodeTypeFromRawValue(QStringLiteral("Group")));
    EXPECT_EQ(Doc::endShapeFromRawValue(QStringLiteral("none")), Doc::EndShape::none);
    EXPECT_FALSE(Doc::endShapeFromRawValue(QStringLiteral("dot")));
}

// MARK: - Writing

TEST(CanvasDocumentWriting, WritesSortedPrettyJsonKeepingUnknownKeysAndNumberForms)
{
    // 9007199254740993 is 2^53 + 1, which a double would round to ...992, so it survives only if
    // integers are held as such. The fraction and the exponent cover the other number forms.
    const Doc document = read(R"({"version": "1.0", "nodes": [{"y": 12.5, "x": 12, "id": "a", "type": "file",
        "file": "Folder/Note.md", "custom": {"b": [1, -0.25, 1e21, 9007199254740993], "a": null, "c": false}}],
        "edges": [], "app": {}})");
    // Keys are sorted at every depth, while array elements keep their order. The raw string holds
    // the backslash in "Folder\/Note.md" as a real character, because the writer escapes slashes.
    const QString expected = QStringLiteral(R"({
  "app" : {},
  "edges" : [],
  "nodes" : [
    {
      "custom" : {
        "a" : null,
        "b" : [
          1,
          -0.25,
          1e+21,
          9007199254740993
        ],
        "c" : false
      },
      "file" : "Folder\/Note.md",
      "id" : "a",
      "type" : "file",
      "x" : 12,
      "y" : 12.5
    }
  ],
  "version" : "1.0"
})");
    EXPECT_EQ(serialisedText(document), expected);
    // The escaped slash reads back as a plain one.
    EXPECT_EQ(Doc(document.serialised()).nodes().at(0).file(), QStringLiteral("Folder/Note.md"));
}

TEST(CanvasDocumentWriting, KeyOrderAndSpacingOnDiskDoNotChangeTheWrittenBytes)
{
    const Doc a = read(R"({"nodes":[{"id":"a","x":1,"y":2}],"edges":[{"id":"e","toNode":"a","fromNode":"b"}]})");
    // Same content as the first board, but with keys in another order at both levels and different
    // white space.
    const Doc b = read("{\n \"edges\": [ {\"fromNode\": \"b\", \"id\": \"e\", \"toNode\": \"a\"} ],\n"
                       " \"nodes\": [ {\"y\": 2, \"x\": 1, \"id\": \"a\"} ]\n}\n");
    EXPECT_EQ(a.serialised(), b.serialised());
    EXPECT_EQ(Doc(a.serialised()).serialised(), a.serialised());
}

TEST(CanvasDocumentWriting, EscapesTextsSoTheyReadBackUnchanged)
{
    // In the raw pieces the backslashes reach the JSON parser as escapes. The middle piece is an
    // ordinary literal, so there the compiler produces the UTF-8 bytes of é and the emoji itself.
    const Doc document(QByteArray(R"({"nodes": [{"id": "a", "text": )"
                                  R"("quote \" back \\ slash / tab \t line\n bell \u0007 )"
                                  "caf\xC3\xA9 \xF0\x9F\x98\x80 " R"(lone \ud800 end"}]})"));
    // The unpaired surrogate is added as a QChar, since a string literal can't name it.
    const QString text = QStringLiteral("quote \" back \\ slash / tab \t line\n bell \u0007 caf\u00E9 \U0001F600 lone ") +
                         QChar(0xD800) + QStringLiteral(" end");
    ASSERT_EQ(document.nodes().at(0).text(), text);
    const QByteArray bytes = document.serialised();
    EXPECT_TRUE(bytes.contains(R"(quote \" back \\ slash \/ tab \t line\n bell \u0007 )")) << bytes.constData();
    // Characters outside ASCII are written as plain UTF-8. A lone surrogate has no UTF-8 form, so
    // it must go out as an escape or the text would change on reading.
    EXPECT_TRUE(bytes.contains("caf\xC3\xA9 \xF0\x9F\x98\x80 lone \\ud800 end")) << bytes.constData();
    EXPECT_EQ(Doc(bytes).nodes().at(0).text(), text);
}

// MARK: - Bounds, summary and ids

TEST(CanvasDocumentSummary, CountsCardsEdgesAndGroups)
{
    EXPECT_EQ(Doc().summary(), QStringLiteral("0 cards \u00B7 0 edges \u00B7 0 groups"));
    // Groups are counted apart from cards: two nodes give one card and one group. The wording has
    // no singular form.
    EXPECT_EQ(read(R"({"nodes": [{"type": "text"}, {"type": "group"}]})").summary(),
              QStringLiteral("1 cards \u00B7 0 edges \u00B7 1 groups"));
    // "Group" with a capital isn't a known type, so that node and the one with no type both count
    // as cards.
    EXPECT_EQ(read(R"({"nodes": [{"type": "Group"}, {}], "edges": [{}, {}]})").summary(),
              QStringLiteral("2 cards \u00B7 2 edges \u00B7 0 groups"));
}

TEST(CanvasDocumentSummary, ContentBoundsHoldEveryCardWithAMargin)
{
    EXPECT_EQ(Doc().contentBounds(), QRectF(0, 0, 800, 600));
    // The margin is 120 on each side: 10 - 120 = -110 and 20 - 120 = -100, while the size grows by
    // 240 to 340 by 290.
    EXPECT_EQ(read(R"({"nodes": [{"x": 10, "y": 20, "width": 100, "height": 50}]})").contentBounds(),
              QRectF(-110, -100, 340, 290));
    // Missing sizes take their defaults; a card of no size still counts.
    EXPECT_EQ(read(R"({"nodes": [{"x": 0, "y": 0}, {"x": 500, "y": 400, "width": 0, "height": 0}]})")
                  .contentBounds(),
              QRectF(-120, -120, 740, 640));
    // Cards too far out or too large to draw are left out; with none left the board is empty.
    EXPECT_EQ(read(R"({"nodes": [{"x": 10, "y": 20, "width": 100, "height": 50}, {"x": 1e308, "y": 0},
                                 {"x": 0, "y": -2e8}, {"x": 0, "y": 0, "width": 1e9, "height": 10}]})")
                  .contentBounds(),
              QRectF(-110, -100, 340, 290));
    // The only card is out of range, so the result is the same 800 by 600 frame as for a board
    // without nodes.
    EXPECT_EQ(read(R"({"nodes": [{"x": -1e308, "y": 0}]})").contentBounds(), QRectF(0, 0, 800, 600));
    // Far out but still within range, so the card counts: -99999000 - 120 = -99999120.
    EXPECT_EQ(read(R"({"nodes": [{"x": -99999000, "y": 0, "width": 100, "height": 100}]})").contentBounds(),
              QRectF(-99999120, -120, 340, 340));
}

TEST(CanvasDocumentSummary, NewIdsAreSixteenHexDigits)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{16}$"));
    const QString first = Doc::newID();
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
    // Ids must differ between calls, because a lookup by id finds only the first node that has it.
    EXPECT_NE(Doc::newID(), first);
}

// MARK: - Retargeting file cards

TEST(CanvasDocumentRetarget, PointsEveryCardShowingTheOldPathAtTheNewOne)
{
    // Only the file path is compared, and as a whole. Card 3 differs in case and card 5 merely
    // begins with the path, so both stay. Card 4 changes although its type is text.
    Doc document = read(R"({"nodes": [
        {"id": "1", "type": "file", "file": "Notes/Plan.md"},
        {"id": "2", "type": "file", "file": "Notes/Plan.md", "subpath": "#Goals"},
        {"id": "3", "type": "file", "file": "notes/plan.md"},
        {"id": "4", "type": "text", "file": "Notes/Plan.md"},
        {"id": "5", "type": "file", "file": "Notes/Plan.md/Inner.md"}]})");
    const Doc before = document;
    EXPECT_TRUE(document.retargetFileNodes(QStringLiteral("Notes/Plan.md"), QStringLiteral("Done/Plan 2.md")));
    QStringList files;
    for (const Doc::Node &node : document.nodes())
        files << node.file().value_or(QString());
    EXPECT_EQ(files, QStringList({"Done/Plan 2.md", "Done/Plan 2.md", "notes/plan.md", "Done/Plan 2.md",
                                  "Notes/Plan.md/Inner.md"}));
    EXPECT_EQ(document.nodes().at(1).subpath(), QStringLiteral("#Goals"));
    // The copy it was made from is untouched.
    EXPECT_EQ(before.nodes().at(0).file(), QStringLiteral("Notes/Plan.md"));

    // The result tells whether anything changed: false when no card matches, and also when the old
    // and new paths are equal, even though cards do match.
    EXPECT_FALSE(document.retargetFileNodes(QStringLiteral("Gone.md"), QStringLiteral("Other.md")));
    EXPECT_FALSE(document.retargetFileNodes(QStringLiteral("Done/Plan 2.md"), QStringLiteral("Done/Plan 2.md")));
}

TEST(CanvasDocumentRetarget, MatchesAPathWrittenInDecomposedForm)
{
    // CC 81 is a combining acute accent after a plain e. The search below uses the single
    // character U+00E9, so the two match only if compared in a normalised form.
    Doc document = read("{\"nodes\": [{\"id\": \"1\", \"type\": \"file\", \"file\": \"Cafe\xCC\x81.md\"}]}");
    EXPECT_TRUE(document.retargetFileNodes(QStringLiteral("Caf\u00E9.md"), QStringLiteral("Bar.md")));
    EXPECT_EQ(document.nodes().at(0).file(), QStringLiteral("Bar.md"));
}

TEST(CanvasDocumentWriting, NumbersNoDoubleHoldsAreWrittenAsTheyWereRead)
{
    struct Case {
        const char *number;
        const char *written;
    };
    const std::vector<Case> cases{
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"-98765432109876543210", "-98765432109876543210"},
        {"3.14159265358979323846264338", "3.14159265358979323846264338"},
        {"1180591620717411303424", "1180591620717411303424"}, // 2^70: exact in a double, but not its form
        {"1e400", "1e400"},
        // What a double or a 64-bit integer holds keeps the usual form.
        {"9223372036854775807", "9223372036854775807"},
        {"0.1", "0.1"},
        {"1E2", "100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        // Puts the number in three places, since each must keep its form: as a node's field,
        // inside a nested array and at the top level.
        const QByteArray bytes = QByteArray(R"({"nodes":[{"id":"a","x":)") + c.number + R"(,"extra":[)" + c.number
            + R"(]}],"edges":[],"big":)" + c.number + "}";
        const Doc document(bytes);
        const QString text = serialisedText(document);
        const QString written = QString::fromLatin1(c.written);
        // The character after each number follows from key order: "big" sorts first and has a
        // comma, "x" is last in its node, and the array element stands alone at eight spaces of
        // indent.
        EXPECT_TRUE(text.contains(QStringLiteral("\"big\" : ") + written + QLatin1Char(','))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("\"x\" : ") + written + QLatin1Char('\n'))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("\n        ") + written + QLatin1Char('\n'))) << qPrintable(text);
        // The typed reader reads the nearest double; a second round changes nothing.
        if (QByteArray(c.number) != "1e400")
            EXPECT_EQ(document.nodes().at(0).x(), QByteArray(c.number).toDouble());
        EXPECT_EQ(Doc(document.serialised()).serialised(), document.serialised());
    }
}

TEST(CanvasDocumentWriting, OnlyRealNumbersAreKeptAsSourceText)
{
    // A text that looks like a long number stays a text, and a malformed number is still refused
    // (not turned into a kept one).
    const Doc document = read(R"({"nodes":[{"id":"a","note":"123456789012345678901234567890"}],"edges":[]})");
    EXPECT_TRUE(serialisedText(document).contains(QStringLiteral("\"note\" : \"123456789012345678901234567890\"")));
    // JSON allows no leading zero before further digits.
    EXPECT_THROW(read(R"({"nodes":[{"id":"a","x":0123456789012345678901234567890}]})"), Doc::JsonError);
}

TEST(CanvasDocumentWriting, TextsStayTextsWhateverTheyBeginWith)
{
    // A NUL and a private-use character before a number: the form numbers no double holds once
    // took inside the board. A file may hold it as a text; it is written back as that text.
    for (const char *number : {"12", "123456789012345678901234567890", "1e400"}) {
        SCOPED_TRACE(number);
        // The doubled backslashes leave the escapes for the JSON parser to decode, so the bytes
        // themselves hold no NUL.
        const QByteArray text = QByteArray("\\u0000\\ue000tovel-number:") + number;
        const Doc document(R"({"nodes":[{"id":"a","type":"text","text":")" + text + R"(","label":")" + text
                           + R"("}],"edges":[],"extra":[")" + text + R"("]})");
        // QStringLiteral takes its length from the literal's size, so the NUL at the front doesn't
        // cut the text short.
        const QString expected = QStringLiteral(u"\u0000\uE000tovel-number:") + QString::fromLatin1(number);
        EXPECT_EQ(document.nodes().at(0).text(), expected);
        // Reads the output with Qt's own parser, so that a mistake shared by the board's reader
        // and writer can't hide itself.
        const QJsonObject written = QJsonDocument::fromJson(document.serialised()).object();
        const QJsonObject node = written.value(QStringLiteral("nodes")).toArray().at(0).toObject();
        EXPECT_EQ(node.value(QStringLiteral("text")), QJsonValue(expected));
        EXPECT_EQ(node.value(QStringLiteral("label")), QJsonValue(expected));
        EXPECT_EQ(written.value(QStringLiteral("extra")).toArray().at(0), QJsonValue(expected));
        EXPECT_EQ(Doc(document.serialised()).serialised(), document.serialised());
    }
}

TEST(CanvasDocumentWriting, ADoubleSpelledTwoWaysIsWrittenTheWriterWay)
{
    // 0.1 and a longer form of it read as the same double: neither form can be told from the
    // other, so both are written as the writer writes 0.1. Numbers too large for a double read
    // as nothing to place a card by.
    const Doc document(R"({"nodes":[{"id":"a","x":0.1,"y":0.10000000000000000001,"width":1e400}],"edges":[]})");
    const QString text = serialisedText(document);
    EXPECT_TRUE(text.contains(QStringLiteral("\"x\" : 0.1,"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("\"y\" : 0.1\n"))) << qPrintable(text);
    // The source text is kept for writing even though the typed reader below can't use it and
    // returns the default width.
    EXPECT_TRUE(text.contains(QStringLiteral("\"width\" : 1e400,"))) << qPrintable(text);
    EXPECT_EQ(document.nodes().at(0).width(), 200);
}
