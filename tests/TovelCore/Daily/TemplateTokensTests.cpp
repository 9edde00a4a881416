/*
 * Checks how template tokens are replaced, which questions a template asks, and where the cursor
 * lands in the result. The expansion tests start from sampleContext() and change only the fields
 * they are about. Expansion leaves the cursor token in the text, because splitCursor() is the step
 * that removes it.
 */
#include "DailyTestSupport.h"

#include "TovelCore/Daily/TemplateTokens.h"

#include <gtest/gtest.h>

namespace {

// The context is taken by value and the default is built anew for each call, so no test can alter
// another's.
QString expand(const QString &text, TemplateTokens::Context context = sampleContext())
{
    return TemplateTokens::apply(text, context);
}

} // namespace

// Names must match exactly, in lower case and without inner spaces. Everything after the colon is
// the format, so the space in "{{date: yyyy}}" shows up in the output.
TEST(TemplateTokens, ExpandsTheTokenVocabulary)
{
    // Weekday and month names and the long date form depend on the default locale.
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        const char16_t *text;
        const char16_t *expected;
    } cases[] = {
        {u"No tokens at all {{ here }}.", u"No tokens at all {{ here }}."},
        {u"{{title}} {{date}} {{time}} {{yesterday}} {{tomorrow}} {{folder}} {{path}}",
         u"Plan 2025-01-14 09:30 2025-01-13 2025-01-15 Projects Projects/Plan.md"},
        {u"{{time:HH:mm:ss}}", u"09:30:05"},
        {u"{{date: yyyy}}|", u" 2025|"},
        {u"{{yesterday:EEEE d MMMM}}", u"Monday 13 January"},
        {u"{{date:long}}", u"Tuesday, January 14, 2025"},
        {u"{{date:MM}}/{{date:MM}}", u"01/01"},
        // An empty format, another case, an unknown name and the cursor stay as written.
        {u"{{date:}} {{Date}} {{TITLE}} {{week}} {{cursor}} {{text}}",
         u"{{date:}} {{Date}} {{TITLE}} {{week}} {{cursor}} {{text}}"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(expand(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected)) << QString::fromUtf16(c.text).toStdString();
}

TEST(TemplateTokens, DayArithmeticFollowsTheCalendarsTimeZone)
{
    // 23:30 UTC on New Year's Eve is already 1 January in Berlin.
    TemplateTokens::Context context = sampleContext();
    context.now = utc(2024, 12, 31, 23, 30);
    context.calendar = DateCalendar{QTimeZone("Europe/Berlin")};
    EXPECT_EQ(expand(QStringLiteral("{{date}} {{time}} {{yesterday}} {{tomorrow}}"), context),
              QStringLiteral("2025-01-01 00:30 2024-12-31 2025-01-02"));
    // The format applies to the shifted day, hence 2024 although today is already in 2025.
    EXPECT_EQ(expand(QStringLiteral("{{yesterday:yyyy}}"), context), QStringLiteral("2024"));
}

// Labels are trimmed and compared without regard to case. The first spelling wins, and its exact
// token is kept beside the label because only that token is replaced later.
TEST(TemplateTokens, PromptsAreAskedOncePerLabel)
{
    const QString text = QStringLiteral("{{prompt: Client }} / {{prompt:client}} / {{prompt:Client }} / {{prompt:}} / "
                                        "{{prompt:  }} / {{prompt:Due}}");
    const QList<TemplateTokens::Prompt> expected = {
        {QStringLiteral("Client"), QStringLiteral("{{prompt: Client }}")},
        {QStringLiteral("Due"), QStringLiteral("{{prompt:Due}}")},
    };
    EXPECT_EQ(TemplateTokens::prompts(text), expected);

    TemplateTokens::Context context = sampleContext();
    // Answers are keyed by the trimmed label. Due has none, so its token becomes empty and the
    // result ends in "/ ".
    context.answers = {{QStringLiteral("Client"), QStringLiteral("Acme")}};
    // The first spelling is answered; later spellings and empty labels stay; an unanswered question vanishes.
    EXPECT_EQ(expand(text, context),
              QStringLiteral("Acme / {{prompt:client}} / {{prompt:Client }} / {{prompt:}} / {{prompt:  }} / "));
}

// Values go in during a single pass, so a title or answer that looks like a token stays literal.
TEST(TemplateTokens, InsertedValuesAreNotExpandedAgain)
{
    TemplateTokens::Context context = sampleContext();
    context.title = QStringLiteral("{{date}} and {{prompt:Who}}");
    context.answers = {{QStringLiteral("Who"), QStringLiteral("{{title}}")}};
    EXPECT_EQ(expand(QStringLiteral("{{title}} | {{prompt:Who}}"), context),
              QStringLiteral("{{date}} and {{prompt:Who}} | {{title}}"));
}

TEST(TemplateTokens, SplitCursorCountsCharacters)
{
    const auto split = TemplateTokens::splitCursor(QStringLiteral("a😀👍🏽{{cursor}}b{{cursor}}c"));
    EXPECT_EQ(split.text, QStringLiteral("a😀👍🏽bc"));
    // Counted in characters as a reader sees them: the thumb and its skin tone are one, giving 3
    // where UTF-16 has 7 units. The first cursor sets the offset, and the later one is just
    // removed.
    EXPECT_EQ(split.offset, 3);
    EXPECT_EQ(TemplateTokens::splitCursor(QStringLiteral("{{cursor}}x")).offset, 0);
    const auto none = TemplateTokens::splitCursor(QStringLiteral("plain {{Cursor}}"));
    EXPECT_EQ(none.text, QStringLiteral("plain {{Cursor}}"));
    // No offset means no cursor token, which differs from offset 0, a cursor at the very start.
    EXPECT_FALSE(none.offset);
}

TEST(TemplateTokens, NewNotePathJoinsFolderAndTitle)
{
    const QDateTime now = utc(2025, 1, 14, 9, 30);
    EXPECT_EQ(TemplateTokens::newNote(QStringLiteral("{{path}}{{cursor}}"), QStringLiteral("Plan"), QStringLiteral("A/B"), {}, now),
              QStringLiteral("A/B/Plan.md{{cursor}}"));
    // An empty folder adds no leading slash to the path.
    EXPECT_EQ(TemplateTokens::newNote(QStringLiteral("{{path}} {{folder}}|"), QStringLiteral("Plan"), QString(), {}, now),
              QStringLiteral("Plan.md |"));
}
