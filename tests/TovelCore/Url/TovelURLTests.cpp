#include "TovelCore/Url/TovelURL.h"
#include "TovelCore/Url/VaultURL.h"

#include <gtest/gtest.h>

namespace {

std::optional<TovelURL> read(const char *text)
{
    return TovelURL::fromString(QString::fromUtf8(text));
}

// Gives both sides of a comparison as text, so a failure prints the kind's number and the payload.
// "nil" can't be mistaken for a route, whose text starts with a number and a colon.
std::string describe(const std::optional<TovelURL> &route)
{
    if (!route)
        return "nil";
    return std::to_string(int(route->kind())) + ":" + route->payload().toStdString();
}

} // namespace

// Kinds treat the rest of the address differently. A note takes the last path component, so
// "a/Second" gives "Second", while a tag keeps its inner slashes and loses those at its ends.
// Daily ignores what follows it. Search accepts a missing payload, where note, noteid, tag and
// export are refused without one. "tag/%23%23%23" still gives an empty tag: it has a payload,
// which becomes empty once its marks are stripped.
TEST(TovelURL, ReadsRoutes)
{
    struct Case {
        const char *url;
        std::optional<TovelURL> expected;
    };
    // Payloads are decoded twice. "%2541" becomes "%41" and then "A". When the second decoding
    // isn't possible the first result stands: "%25zz" stays "%zz", since zz isn't hexadecimal, and
    // "%25FF" stays "%FF", since that byte alone isn't UTF-8. Scheme and host ignore case; the
    // payload keeps its own.
    const Case cases[] = {
        {"tovel://note/Plan", TovelURL::note(QStringLiteral("Plan"))},
        {"TOVEL://NOTE/Plan", TovelURL::note(QStringLiteral("Plan"))},
        {"tovel://note/a/Second", TovelURL::note(QStringLiteral("Second"))},
        {"tovel://note/Trailing/", TovelURL::note(QStringLiteral("Trailing"))},
        {"tovel://note", std::nullopt},
        {"tovel://note/", std::nullopt},
        {"tovel://noteid/", std::nullopt},
        {"tovel://tag", std::nullopt},
        {"tovel://export/", std::nullopt},
        {"tovel://noteid/Projects%2FPlan.md", TovelURL::noteID(QStringLiteral("Projects/Plan.md"))},
        {"tovel://search", TovelURL::search(QString())},
        {"tovel://search/", TovelURL::search(QString())},
        {"tovel://search/two%20words", TovelURL::search(QStringLiteral("two words"))},
        {"tovel://daily/anything/here", TovelURL::daily()},
        {"tovel://Settings", TovelURL::settings()},
        {"TOVEL://TAG/%23work%23", TovelURL::tag(QStringLiteral("work"))},
        {"tovel://tag/%23%23%23", TovelURL::tag(QString())},
        {"tovel://tag/a%23b", TovelURL::tag(QStringLiteral("a#b"))},
        {"tovel://tag/project/alpha", TovelURL::tag(QStringLiteral("project/alpha"))},
        {"tovel://tag//%23project/alpha//", TovelURL::tag(QStringLiteral("project/alpha"))},
        {"tovel://tag/", std::nullopt},
        {"tovel://export/docx", TovelURL::export_(QStringLiteral("docx"))},
        {"tovel://note/%2541", TovelURL::note(QStringLiteral("A"))},
        {"tovel://note/%25zz", TovelURL::note(QStringLiteral("%zz"))},
        {"tovel://note/100%25", TovelURL::note(QStringLiteral("100%"))},
        {"tovel://note/%25FF", TovelURL::note(QStringLiteral("%FF"))}, // second decoding: not UTF-8
        {"tovel://note/caf%C3%A9", TovelURL::note(QStringLiteral("caf\u00e9"))},
        {"tovel://note/Mixed%20Case?x=1#frag", TovelURL::note(QStringLiteral("Mixed Case"))},
        {"other://note/Plan", std::nullopt},
        {"note/Plan", std::nullopt},
        {"tovel:///Plan", std::nullopt},
        {"tovel://unknown/Plan", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(describe(read(c.url)), describe(c.expected)) << c.url;
}

TEST(TovelURL, WritesAsciiWithEverythingButLettersAndDigitsEncoded)
{
    // The slash has to be encoded: reading takes a note's last path component, so a bare "a/b c"
    // would come back as "b c".
    EXPECT_EQ(TovelURL::note(QStringLiteral("a/b c")).absoluteString(), QStringLiteral("tovel://note/a%2Fb%20c"));
    EXPECT_EQ(TovelURL::tag(QStringLiteral("to-do")).absoluteString(), QStringLiteral("tovel://tag/to%2Ddo"));
    EXPECT_EQ(TovelURL::vault(QStringLiteral("Caf\u00e9")).absoluteString(), QStringLiteral("tovel://vault/Caf%C3%A9"));
    EXPECT_EQ(TovelURL::noteID(QStringLiteral("My notes/x_y.md")).absoluteString(),
              QStringLiteral("tovel://noteid/My%20notes%2Fx%5Fy%2Emd"));
    EXPECT_EQ(TovelURL::search(QString()).absoluteString(), QStringLiteral("tovel://search"));
    EXPECT_EQ(TovelURL::daily().absoluteString(), QStringLiteral("tovel://daily"));
    EXPECT_EQ(TovelURL::settings().absoluteString(), QStringLiteral("tovel://settings"));
    // An empty search has no trailing slash in its text and no path in its QUrl.
    const QUrl empty = TovelURL::search(QString()).url();
    EXPECT_EQ(empty.scheme(), QStringLiteral("tovel"));
    EXPECT_EQ(empty.host(), QStringLiteral("search"));
    EXPECT_TRUE(empty.path().isEmpty());
}

TEST(TovelURL, RoundTripsExceptWhereDocumented)
{
    // Chosen for characters that mean something in an address: percent, hash, question mark, slash
    // and spaces. "50% off" and "%zz" survive the second decoding because no valid escape follows
    // their percent sign; a payload such as "%41" would not, and is checked among the exceptions
    // below.
    const QString payloads[] = {
        QStringLiteral("Plan"),       QStringLiteral("two words"), QStringLiteral("a/b/c.md"),
        QStringLiteral("50% off"),    QStringLiteral("#mid#dle"),  QStringLiteral("\u00c9t\u00e9 \U0001F600"),
        QStringLiteral("q?x=1&y#z"),  QStringLiteral(" spaced "),  QStringLiteral("%zz"),
    };
    for (const QString &p : payloads) {
        // Marks are stripped at the ends of a tag but not inside it: "#mid#dle" would come back as
        // "mid#dle". The payload is skipped for the tag kind and still checked for the others.
        const bool tagLosesMarks = p.startsWith(QLatin1Char('#')) || p.endsWith(QLatin1Char('#'));
        for (const TovelURL &route : {TovelURL::note(p), TovelURL::noteID(p), TovelURL::search(p), TovelURL::tag(p),
                                      TovelURL::export_(p)}) {
            if (route.kind() == TovelURL::Kind::tag && tagLosesMarks)
                continue;
            EXPECT_EQ(describe(TovelURL::fromString(route.absoluteString())), describe(route)) << p.toStdString();
            // The same trip through a QUrl, whose own parsing and encoding must not alter the
            // payload.
            EXPECT_EQ(describe(TovelURL::fromUrl(route.url())), describe(route)) << p.toStdString();
        }
        // Reading a vault address trims the name and refuses a slash, so " spaced " and "a/b/c.md"
        // are left out here.
        const bool vaultChanges = p.contains(QLatin1Char('/')) || p != p.trimmed();
        if (!vaultChanges) {
            EXPECT_EQ(describe(TovelURL::fromString(TovelURL::vault(p).absoluteString())), describe(TovelURL::vault(p)));
        }
    }
    for (const TovelURL &route : {TovelURL::search(QString()), TovelURL::daily(), TovelURL::settings()})
        EXPECT_EQ(describe(TovelURL::fromString(route.absoluteString())), describe(route));

    // The documented exceptions.
    EXPECT_EQ(TovelURL::fromString(TovelURL::tag(QStringLiteral("#work#")).absoluteString()), TovelURL::tag(QStringLiteral("work")));
    // Written as "%2541", then decoded twice on reading, so the literal escape is lost.
    EXPECT_EQ(TovelURL::fromString(TovelURL::note(QStringLiteral("%41")).absoluteString()), TovelURL::note(QStringLiteral("A")));
    EXPECT_EQ(TovelURL::fromString(TovelURL::vault(QStringLiteral(" Home ")).absoluteString()), TovelURL::vault(QStringLiteral("Home")));
    // A slash makes the whole address invalid; the name isn't cut down to "b".
    EXPECT_EQ(TovelURL::fromString(TovelURL::vault(QStringLiteral("a/b")).absoluteString()), std::nullopt);
}

TEST(TovelURL, TitleFromId)
{
    EXPECT_EQ(TovelURL::titleFromId(QStringLiteral("Projects/Plan.md")), QStringLiteral("Plan"));
    EXPECT_EQ(TovelURL::titleFromId(QStringLiteral("Plan")), QStringLiteral("Plan"));
    // The folder goes first and then the last extension alone, so the dots in "a.b" and "v1.2" do
    // no harm.
    EXPECT_EQ(TovelURL::titleFromId(QStringLiteral("a.b/v1.2 notes.md")), QStringLiteral("v1.2 notes"));
    EXPECT_EQ(TovelURL::titleFromId(QStringLiteral("Board.canvas")), QStringLiteral("Board"));
}

TEST(VaultURL, RequestedName)
{
    struct Case {
        const char *url;
        std::optional<QString> expected;
    };
    // A name parameter with an equals sign wins over the path, even when its value is unusable:
    // "name=" and "name=a%2Fb" give nothing and don't fall back to "Home". A bare "name" counts as
    // absent, as does "Name", since the key's case matters. Of two name parameters the first is
    // used. A plus sign stays a plus and isn't read as a space.
    const Case cases[] = {
        {"tovel://vault/Home", QStringLiteral("Home")},
        {"tovel://VAULT/My%20Vault", QStringLiteral("My Vault")},
        {"tovel://vault/x?name=%20Work%20", QStringLiteral("Work")},
        {"tovel://vault/Home?name=a+b", QStringLiteral("a+b")},
        {"tovel://vault/Home?name=a%2Fb", std::nullopt},
        {"tovel://vault/Home?name=", std::nullopt},
        {"tovel://vault/Home?name", QStringLiteral("Home")},
        {"tovel://vault/Home?Name=Other", QStringLiteral("Home")},
        {"tovel://vault/Home?other=1&name=Second&name=Third", QStringLiteral("Second")},
        {"tovel://vault", std::nullopt},
        {"tovel://vault/", std::nullopt},
        {"tovel://vault/%20%20", std::nullopt},
        {"tovel://note/Home", std::nullopt},
        {"other://vault/Home", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VaultURL::requestedName(QUrl(QString::fromUtf8(c.url))), c.expected) << c.url;
}

TEST(VaultURL, MatchPrefersExactAndRefusesAmbiguity)
{
    // The result is a position in the list. An exact match is taken first; failing that, case and
    // accents are ignored, and the name must then fit exactly one entry.
    const QString lower = QStringLiteral("notes");
    EXPECT_EQ(VaultURL::match(lower, {QStringLiteral("Notes"), lower}), 1);
    // Both entries fit once case is ignored, so neither is chosen.
    EXPECT_EQ(VaultURL::match(lower, {QStringLiteral("Notes"), QStringLiteral("NOTES")}), std::nullopt);
    EXPECT_EQ(VaultURL::match(lower, {QStringLiteral("Work"), QStringLiteral("NOTES")}), 1);
    EXPECT_EQ(VaultURL::match(QStringLiteral("Cafe"), {QStringLiteral("\u00c9t\u00e9"), QStringLiteral("Caf\u00e9")}), 1);
    // Position 0 is a match, so callers must test the optional itself and not its value.
    EXPECT_EQ(VaultURL::match(QStringLiteral("cafe"), {QStringLiteral("CAF\u00c9")}), 0);
    // Precomposed and decomposed spellings are the same name.
    EXPECT_EQ(VaultURL::match(QStringLiteral("Cafe\u0301"), {QStringLiteral("cafe"), QStringLiteral("Caf\u00e9")}), 1);
    EXPECT_EQ(VaultURL::match(lower, {}), std::nullopt);
    // Blanks aren't trimmed at this step; requestedName has already done so for names that come
    // from an address.
    EXPECT_EQ(VaultURL::match(QStringLiteral(" notes"), {lower}), std::nullopt);
}
