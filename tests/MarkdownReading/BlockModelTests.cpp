/*
 * Checks the value types and small parsers the reading view rests on. Callout names are looked up
 * as kinds, each with a raw value, a symbol and colours for light and dark. Size suffixes are cut
 * off embed text by splitSize, whose rules splitEmbed's cases repeat with a path and alt text on
 * top. Runs of quoted lines become either a callout header with its body or plain lines with the
 * quote marks gone. Each case passes text in and compares the values that come out.
 */
#include "Shared/MarkdownReading/MarkdownRenderer.h"
#include "Shared/Themes/SymbolIcon.h"

#include <gtest/gtest.h>

using namespace MarkdownRenderer;

TEST(CalloutKindTests, NamesRawValuesSymbolsAndColours)
{
    // Lookup by name takes aliases and capitals, so "TLDR" and "Summary" both give abstract.
    // fromRawValue takes the exact raw value alone: "note" is found, "Note" is not.
    EXPECT_EQ(CalloutKind::named(QStringLiteral("TLDR")), CalloutKind::abstract);
    EXPECT_EQ(CalloutKind::named(QStringLiteral("Summary")), CalloutKind::abstract);
    EXPECT_EQ(CalloutKind::named(QStringLiteral("nope")), std::nullopt);
    EXPECT_EQ(CalloutKind::fromRawValue(QStringLiteral("Note")), std::nullopt);
    EXPECT_EQ(CalloutKind::fromRawValue(QStringLiteral("note")), CalloutKind::note);

    // Both the count and the order are fixed here, so adding or moving a kind means changing these
    // numbers too.
    const auto &all = CalloutKind::allCases();
    ASSERT_EQ(all.size(), 15);
    EXPECT_EQ(all.first().rawValue(), u"note");
    EXPECT_EQ(all.first().symbol(), u"info.circle");
    EXPECT_EQ(all[4].rawValue(), u"tip");
    EXPECT_EQ(all.last().rawValue(), u"quote");
    EXPECT_EQ(all.last().symbol(), u"quote.opening");

    EXPECT_EQ(CalloutKind(CalloutKind::tip).hex(), u"#177232");
    EXPECT_EQ(CalloutKind(CalloutKind::tip).darkHex(), u"#3FB950");
    EXPECT_EQ(CalloutKind(CalloutKind::note).hex(), u"#4D6585");
    EXPECT_EQ(CalloutKind(CalloutKind::note).darkHex(), u"#889DBA");
    EXPECT_NE(CalloutKind(CalloutKind::note).tint().light(), CalloutKind(CalloutKind::note).tint().dark());
    // These kinds share one red that stays the same in dark mode, unlike tip and note above.
    for (auto kind : {CalloutKind::failure, CalloutKind::danger, CalloutKind::bug}) {
        EXPECT_EQ(CalloutKind(kind).hex(), u"#D83A2D");
        EXPECT_EQ(CalloutKind(kind).darkHex(), u"#D83A2D");
    }
    // The tint is the hex colour as a QColor, and the fill is a wash of about 12% opacity.
    EXPECT_EQ(CalloutKind(CalloutKind::tip).tint().light(), QColor(0x17, 0x72, 0x32));
    EXPECT_NEAR(CalloutKind(CalloutKind::tip).fill().light().alphaF(), 0.12, 0.01);
}

// The reading view draws each kind's symbol through the shared symbol table; a kind whose symbol
// the table lacks would show no icon at all.
TEST(CalloutKindTests, EverySymbolDrawsFromTheSymbolTable)
{
    for (const CalloutKind &kind : CalloutKind::allCases())
        EXPECT_FALSE(SymbolIcon::named(kind.symbol()).isNull()) << kind.rawValue().toStdString();
}

TEST(EmbedSizeTests, EmptinessAndSizeSuffixes)
{
    EXPECT_TRUE(EmbedSize::none().isEmpty());
    // One dimension is enough to count as a size, here a height without a width.
    EXPECT_FALSE((EmbedSize{std::nullopt, 10.0}).isEmpty());

    struct Case {
        const char *text;
        const char *rest;
        std::optional<qreal> width;
        std::optional<qreal> height;
    };
    // The text after the last bar counts as a size when all of it is a positive width or a width
    // and height. Otherwise the text comes back whole, bar included: "|0", "|300x" and "|1x2x3"
    // stay in place.
    const Case cases[] = {
        {"photo.png|300", "photo.png", 300, std::nullopt},
        {"photo.png|640X480", "photo.png", 640, 480},
        {"photo.png| 640 x 480 ", "photo.png", 640, 480},
        {"photo.png|x200", "photo.png|x200", std::nullopt, std::nullopt},
        {"photo.png|0", "photo.png|0", std::nullopt, std::nullopt},
        {"photo.png|wide", "photo.png|wide", std::nullopt, std::nullopt},
        {"pic.png|  ", "pic.png|  ", std::nullopt, std::nullopt},
        {"pic.png|300x", "pic.png|300x", std::nullopt, std::nullopt},
        {"pic.png|1x2x3", "pic.png|1x2x3", std::nullopt, std::nullopt},
        {"a|b|300", "a|b", 300, std::nullopt},
        {"plain.png", "plain.png", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto [rest, size] = splitSize(QString::fromUtf8(c.text));
        EXPECT_EQ(rest, QString::fromUtf8(c.rest));
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }

    // Once 300 is taken as the size, the rest is not split again, so "a|b" serves as both path and
    // alt. With no size, the part after the bar becomes the alt.
    const auto [path, alt, size] = splitEmbed(QStringLiteral("a|b|300"));
    EXPECT_EQ(path, u"a|b");
    EXPECT_EQ(alt, u"a|b");
    EXPECT_EQ(size.width, 300);
    const auto [path2, alt2, size2] = splitEmbed(QStringLiteral("pic.png|A cat"));
    EXPECT_EQ(path2, u"pic.png");
    EXPECT_EQ(alt2, u"A cat");
    EXPECT_TRUE(size2.isEmpty());
}

TEST(QuoteRunTests, CalloutHeaders)
{
    // The "-" after the bracket means closed at first, and the header line itself is left out of
    // the body lines.
    const QuoteRun tip = quoteRun({QStringLiteral("> [!tip]- Read me"), QStringLiteral("> body")});
    ASSERT_TRUE(tip.callout);
    EXPECT_EQ(tip.callout->kind, CalloutKind::tip);
    EXPECT_EQ(tip.callout->title, u"Read me");
    EXPECT_EQ(tip.callout->openByDefault, false);
    EXPECT_EQ(tip.lines, QStringList{QStringLiteral("body")});

    // An unknown kind still makes a callout, shown as a note. With no fold mark, openByDefault
    // stays empty, which is different from false.
    const QuoteRun custom = quoteRun({QStringLiteral("> [!custom] x")});
    ASSERT_TRUE(custom.callout);
    EXPECT_EQ(custom.callout->kind, CalloutKind::note);
    EXPECT_EQ(custom.callout->title, u"x");
    EXPECT_EQ(custom.callout->openByDefault, std::nullopt);

    // With no title given, the kind's name is used with a capital.
    const QuoteRun warning = quoteRun({QStringLiteral("> [!warning]+")});
    ASSERT_TRUE(warning.callout);
    EXPECT_EQ(warning.callout->title, u"Warning");
    EXPECT_EQ(warning.callout->openByDefault, true);

    // A hyphenated name is not read as a callout header, so the line stays as quoted text. Both
    // marks of ">> deeper" are stripped.
    const QuoteRun plain = quoteRun({QStringLiteral("> [!my-kind]"), QStringLiteral(">> deeper")});
    EXPECT_FALSE(plain.callout);
    EXPECT_EQ(plain.lines, (QStringList{QStringLiteral("[!my-kind]"), QStringLiteral("deeper")}));
    EXPECT_EQ(quoteRun({}), QuoteRun{});
}
