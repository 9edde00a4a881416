/*
 * Checks how the text of the search field is cut into tokens and turned into what the rest of the
 * search needs: tag and path filters, an FTS5 expression with a simpler fallback, words for other
 * uses, and the chips shown for a query. Chips carry the token they came from, which is how
 * removing one edits the text again. The last test covers the markers that wrap matches in a
 * snippet and their conversion into plain and strong runs.
 */
#include "TovelCore/Search/SearchQueryParser.h"
#include "TovelCore/Search/SnippetMarkup.h"

#include "common/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Lets the tables below write expected lists as UTF-16 literals, with accents and escapes taken
// exactly as given.
QStringList list(std::initializer_list<const char16_t *> items)
{
    QStringList result;
    for (const char16_t *item : items)
        result.append(QString::fromUtf16(item));
    return result;
}

struct ParseCase {
    const char16_t *query;
    QStringList tags, paths;
    // The expression tried first. It may be one FTS5 refuses, such as two ORs in a row, because
    // operators are passed on as typed.
    const char16_t *fts;
    QStringList excluded;
    // The same words without operators and exclusions, so "report NOT archive" becomes a search
    // for both words.
    const char16_t *fallback;
};

} // namespace

TEST(SearchQueryParser, ParsesQueriesIntoFiltersAndExpressions)
{
    // The trailing star, a prefix match, goes on a search term only when it is the last token:
    // "meeting notes" ends in "notes"*, while in "budget -archive" budget stays whole. Exclusions
    // move behind the other terms, as NOT in FTS5 needs a left side; for the same reason a leading
    // NOT is dropped and a query of exclusions alone gives no expression. OR and NOT count as
    // operators in capitals only. Tokens split at spaces, not at tabs or line feeds, and an
    // unclosed quote runs to the end.
    const ParseCase cases[] = {
        {u"meeting notes", {}, {}, u"\"meeting\" \"notes\"*", {}, u"\"meeting\" \"notes\"*"},
        {u"\"project plan\" budget -archive tag:#Work path:Clients/Acme", list({u"work"}), list({u"clients/acme"}),
         u"\"project plan\" \"budget\" NOT \"archive\"", list({u"archive"}), u"\"project plan\" \"budget\""},
        {u"cats OR dogs", {}, {}, u"\"cats\" OR \"dogs\"*", {}, u"\"cats\" \"dogs\"*"},
        {u"NOT archive", {}, {}, u"\"archive\"*", {}, u"\"archive\"*"},
        {u"-archive tag:work", list({u"work"}), {}, u"", list({u"archive"}), u""},
        {u"   ", {}, {}, u"", {}, u""},
        {u"a\tb  c\nd", {}, {}, u"\"a\tb\" \"c\nd\"*", {}, u"\"a\tb\" \"c\nd\"*"},
        {u"tag:\"my tag\" TAG:#Work# tag: path: path:\"Client Notes\"", list({u"my tag", u"work"}),
         list({u"client notes"}), u"", {}, u""},
        {u"#work", {}, {}, u"\"#work\"*", {}, u"\"#work\"*"},
        {u"budget -archive", {}, {}, u"\"budget\" NOT \"archive\"", list({u"archive"}), u"\"budget\""},
        {u"say \"hello world", {}, {}, u"\"say\" \"hello world\"*", {}, u"\"say\" \"hello world\"*"},
        {u"report NOT archive", {}, {}, u"\"report\" NOT \"archive\"*", {}, u"\"report\" \"archive\"*"},
        {u"OR", {}, {}, u"", {}, u""},
        {u"a OR OR b", {}, {}, u"\"a\" OR OR \"b\"*", {}, u"\"a\" \"b\"*"},
        {u"cats or dogs", {}, {}, u"\"cats\" \"or\" \"dogs\"*", {}, u"\"cats\" \"or\" \"dogs\"*"},
        {u"cats -\"", {}, {}, u"\"cats\" NOT \"\"", {}, u"\"cats\""},
        {u"- x", {}, {}, u"\"-\" \"x\"*", {}, u"\"-\" \"x\"*"},
        {u"x \"\"", {}, {}, u"\"x\" \"\"*", {}, u"\"x\""},
        {u"-\"old stuff\" new", {}, {}, u"\"new\"* NOT \"old stuff\"", list({u"old stuff"}), u"\"new\"*"},
    };
    for (const ParseCase &c : cases) {
        const auto parsed = SearchQueryParser::parse(QString::fromUtf16(c.query));
        // Names the query in the failure message, which the five comparisons alone would not tell.
        SCOPED_TRACE(QString::fromUtf16(c.query).toStdString());
        EXPECT_EQ(parsed.tags, c.tags);
        EXPECT_EQ(parsed.paths, c.paths);
        EXPECT_EQ(parsed.ftsQuery, QString::fromUtf16(c.fts));
        EXPECT_EQ(parsed.excluded, c.excluded);
        EXPECT_EQ(parsed.fallbackQuery, QString::fromUtf16(c.fallback));
    }
}

// Cutting at UTF-16 units would separate a space or a hyphen from the accent that follows it. The
// tokenizer has to compare whole characters.
TEST(SearchQueryParser, CombiningMarksJoinTheCharacterBefore)
{
    // A space carrying an accent is no separator; "-" with one is no exclusion.
    EXPECT_EQ(SearchQueryParser::tokenize(QString::fromUtf16(u"a \u0301b c")), list({u"a \u0301b", u"c"}));
    EXPECT_TRUE(SearchQueryParser::parse(QString::fromUtf16(u"-\u0301x")).excluded.isEmpty());
}

TEST(SearchQueryParser, WashTokensKeepsPlainWords)
{
    // Of this query only meeting, project plan and "and" are left, in lower case and without
    // quotes. Filters, exclusions, the capital OR, the lone hyphen and one-letter words are
    // dropped; é shows that length is counted in characters and not in encoded bytes.
    EXPECT_EQ(SearchQueryParser::washTokens(QStringLiteral("Meeting \"Project Plan\" tag:x PATH:y -old - OR and a é")),
              list({u"meeting", u"project plan", u"and"}));
    EXPECT_TRUE(SearchQueryParser::washTokens(QStringLiteral("  ")).isEmpty());
}

TEST(SearchQueryParser, ChipsFollowTheTokens)
{
    using Kind = SearchQueryChip::Kind;
    // Several tokens must give no chip: AND, the empty phrase, a tag without a value, the plain
    // word x, and an exclusion with nothing behind it.
    const auto chips = SearchQueryParser::chips(QStringLiteral("TAG:#Work \"big plan\" -old OR AND \"\" tag: x -\""));
    const QList<SearchQueryChip> expected{
        {Kind::scope, QStringLiteral("Everywhere"), std::nullopt},
        {Kind::tag, QStringLiteral("tag: Work"), QStringLiteral("TAG:#Work")},
        {Kind::phrase, QString::fromUtf16(u"\u201Cbig plan\u201D"), QStringLiteral("\"big plan\"")},
        {Kind::excluded, QStringLiteral("not old"), QStringLiteral("-old")},
        {Kind::either, QStringLiteral("or"), QStringLiteral("OR")},
    };
    EXPECT_EQ(chips, expected);
    // The id joins the kind and the raw token, in the spelling the user typed. The scope chip has
    // no token, so its id ends at the bar and there is nothing in the text to remove.
    EXPECT_EQ(chips[1].id(), QStringLiteral("tag|TAG:#Work"));
    EXPECT_EQ(chips[0].id(), QStringLiteral("scope|"));
    EXPECT_FALSE(chips[0].isRemovable());

    // A path narrows the scope, so its chip stands in for "Everywhere" and the list still has one
    // entry.
    const auto withPath = SearchQueryParser::chips(QStringLiteral("path:\"Client Notes\""));
    ASSERT_EQ(withPath.size(), 1);
    EXPECT_EQ(withPath[0].label, QStringLiteral("in Client Notes"));
    EXPECT_EQ(SearchQueryParser::chips(QString()).size(), 1);
    EXPECT_EQ(SearchQueryChip::fromRawValue(QStringLiteral("either")), Kind::either);
    EXPECT_FALSE(SearchQueryChip::fromRawValue(QStringLiteral("Either")));
}

TEST(SearchQueryParser, RemovingAndAddingEditTheQueryText)
{
    using Kind = SearchQueryChip::Kind;
    const SearchQueryChip old{Kind::excluded, QStringLiteral("not old"), QStringLiteral("-old")};
    // Only the first matching token goes. The rest is joined with single spaces, and a space is
    // added at the end so that typing can go on with a new token.
    EXPECT_EQ(SearchQueryParser::removing(old, QStringLiteral("a  -old b -old")), QStringLiteral("a b -old "));
    EXPECT_EQ(SearchQueryParser::removing(old, QStringLiteral("-old")), QString());
    // If the token is not found, or the chip has none, the text comes back untouched, double space
    // included.
    EXPECT_EQ(SearchQueryParser::removing(old, QStringLiteral("a  b")), QStringLiteral("a  b"));
    EXPECT_EQ(SearchQueryParser::removing({Kind::scope, QStringLiteral("Everywhere"), std::nullopt}, QStringLiteral("a  b")),
              QStringLiteral("a  b"));

    const QString tag = QStringLiteral("tag");
    EXPECT_EQ(SearchQueryParser::adding(tag, QStringLiteral("Work"), QString()), QStringLiteral("tag:Work "));
    // A filter that is already there, compared without case, is not added twice, and the text is
    // not tidied up either.
    EXPECT_EQ(SearchQueryParser::adding(tag, QStringLiteral("Work"), QStringLiteral("tag:Work ")), QStringLiteral("tag:Work "));
    EXPECT_EQ(SearchQueryParser::adding(tag, QStringLiteral("work"), QStringLiteral("x TAG:WORK")), QStringLiteral("x TAG:WORK"));
    EXPECT_EQ(SearchQueryParser::adding(tag, QStringLiteral(" \t "), QStringLiteral("x")), QStringLiteral("x"));
    // The value is trimmed and loses its own quotes, which would end the token early, then gets
    // quoted because it contains a space.
    EXPECT_EQ(SearchQueryParser::adding(QStringLiteral("path"), QStringLiteral(" Client \"Notes\"\t"), QStringLiteral("a  b")),
              QStringLiteral("a b path:\"Client Notes\" "));
}

TEST(SnippetMarkup, FlattensAndMarksStrongRuns)
{
    using Run = SnippetMarkup::Run;
    // Every run of white space, the Unicode line separator included, becomes one space, and the
    // ends are trimmed.
    EXPECT_EQ(SnippetMarkup::flatten(QStringLiteral(" \none  \n\ttwo\u2028 ")), QStringLiteral("one two"));
    const QString o = SnippetMarkup::open;
    const QString c = SnippetMarkup::close;
    EXPECT_EQ(o, QString(QChar(1)));
    // The last open marker has no partner, as when an excerpt is cut off, so the strong run
    // extends to the end of the text.
    EXPECT_EQ(SnippetMarkup::attributed(QStringLiteral("a ") + o + QStringLiteral("cat") + c + QStringLiteral(" sat ") + o +
                                        QStringLiteral("down")),
              (QList<Run>{{QStringLiteral("a "), false}, {QStringLiteral("cat"), true}, {QStringLiteral(" sat "), false},
                          {QStringLiteral("down"), true}}));
    // Runs are built from flattened text, hence the single space here.
    EXPECT_EQ(SnippetMarkup::attributed(QStringLiteral("plain  text")), (QList<Run>{{QStringLiteral("plain text"), false}}));
    // A stray close marker and a nested open marker stay as characters.
    EXPECT_EQ(SnippetMarkup::attributed(c + QStringLiteral("x") + o + QStringLiteral("y") + o + c),
              (QList<Run>{{c + QStringLiteral("x"), false}, {QStringLiteral("y") + o, true}}));
}
