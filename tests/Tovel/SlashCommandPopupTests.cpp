/*
 * Checks the slash command list and the popup drawn over it. The tests start with the catalogue
 * and its dates, go on to filtering it by typed text and to the hints derived from a match list,
 * and end with a shown view that is filtered, highlighted and clicked. The full catalogue is built
 * once per process and shared by the tests, so the date checks with fixed results build a separate
 * catalogue from a given moment. Many expectations count on catalogue order.
 */
#include "Tovel/Editor/SlashCommandPopup.h"

#include "Tovel/Editor/CompletionPopupRow.h"
#include "TovelCore/Support/Clock.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using SlashCommand = SlashCommandView::SlashCommand;

QStringList titles(const QList<SlashCommand> &commands)
{
    QStringList list;
    for (const SlashCommand &command : commands)
        list.append(command.title);
    return list;
}

// Returns a reference into the list from all(), so that list has to outlive the call. An unknown
// title records a failure without stopping the test and yields a static default command, which
// keeps the returned reference valid.
const SlashCommand &named(const QString &title)
{
    for (const SlashCommand &command : SlashCommandView::all()) {
        if (command.title == title)
            return command;
    }
    static const SlashCommand none;
    ADD_FAILURE() << "no command " << title.toStdString();
    return none;
}

// Searches nested children too and wants the exact text. A hidden label also counts, so this
// proves that a label exists, not that it can be seen.
bool shows(const QWidget &widget, const QString &text)
{
    for (const QLabel *label : widget.findChildren<QLabel *>()) {
        if (label->text() == text)
            return true;
    }
    return false;
}

} // namespace

TEST(SlashCommandCatalogue, BlockFormatsThenInsertionsThenOneCalloutPerKind)
{
    const QList<SlashCommand> &all = SlashCommandView::all();
    // The 43 are 14 block formats, 14 insertions and 15 callouts at 28 to 42. It is an ASSERT
    // because the at() calls below would be out of range in a shorter list.
    ASSERT_EQ(all.size(), 43);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(all.at(i).blockFormat, BlockFormat::allCases().at(i));
    EXPECT_EQ(titles(all.mid(14, 14)),
              (QStringList{"Today's Date", "Tomorrow's Date", "Yesterday's Date", "Link to Note", "Query Block", "Image", "Footnote",
                           "Line Break", "Definition List", "Bold", "Italic", "Underline", "Highlight", "Strikethrough"}));
    // These offsets count from the end of the 14 formats: 20 is Footnote and 21 is Line Break in
    // the title list above. Adding a block format moves every later index.
    EXPECT_EQ(all.at(14 + 6).special, SlashCommand::Special::footnote);
    EXPECT_EQ(all.at(14 + 7).special, SlashCommand::Special::lineBreak);
    EXPECT_EQ(all.at(28).title, "Callout: Note");
    EXPECT_EQ(all.at(28).insertion, "> [!note] Note\n> |");
    EXPECT_EQ(all.at(42).title, "Callout: Quote");
    // A set drops duplicates, so it reaches 43 only if no two commands share an id.
    QSet<QUuid> ids;
    for (const SlashCommand &command : all)
        ids.insert(command.id);
    EXPECT_EQ(ids.size(), 43);
}

TEST(SlashCommandCatalogue, DatesAreThoseOfTheMomentTheCatalogueIsBuilt)
{
    // A leap day makes both neighbours telling: the day after 29 February 2024 is 1 March, and the
    // day before is the 28th.
    const QList<SlashCommand> late = SlashCommandView::catalogue(QDateTime(QDate(2024, 2, 29), QTime(12, 0)));
    EXPECT_EQ(late.at(14).insertion, "2024-02-29|");
    EXPECT_EQ(late.at(15).insertion, "2024-03-01|");
    EXPECT_EQ(late.at(16).insertion, "2024-02-28|");

    // However late the clock runs, the process keeps the catalogue of its first use.
    VirtualClock clock(QDateTime(QDate(2031, 12, 31), QTime(23, 59)));
    // An earlier test in the same process may already have built the catalogue from another clock,
    // so this value is remembered and compared rather than checked against a fixed date.
    const QString first = SlashCommandView::all(clock).at(14).insertion;
    // Two minutes past 23:59 crosses midnight into 1 January 2032, the date that must not turn up
    // below.
    clock.advance(2 * 60 * 1000);
    EXPECT_EQ(SlashCommandView::all(clock).at(14).insertion, first);
    EXPECT_EQ(SlashCommandView::matches(QStringLiteral("today")).value(0).insertion, first);
    EXPECT_NE(first, "2032-01-01|");
}

TEST(SlashCommandMatching, TitlesThenKeywordsInCatalogueOrder)
{
    EXPECT_EQ(titles(SlashCommandView::matches(QString())), titles(SlashCommandView::all()));
    // A query of nothing but white space counts as empty and gives the whole catalogue.
    EXPECT_EQ(titles(SlashCommandView::matches(QStringLiteral(" \t "))), titles(SlashCommandView::all()));
    EXPECT_EQ(titles(SlashCommandView::matches(QStringLiteral("date"))),
              (QStringList{"Today's Date", "Tomorrow's Date", "Yesterday's Date"}));
    // Neither title contains the word, so both commands are found through their keywords.
    EXPECT_EQ(titles(SlashCommandView::matches(QStringLiteral("emphasis"))), (QStringList{"Bold", "Italic"}));
    EXPECT_EQ(titles(SlashCommandView::matches(QStringLiteral("quote"))), (QStringList{"Quote", "Callout: Quote"}));
    EXPECT_EQ(SlashCommandView::matches(QStringLiteral("TABLE")).value(0).blockFormat, BlockFormat::table);
    // Spaces around the query are dropped and case is ignored, but the inner space counts: the
    // same words run together find nothing.
    EXPECT_EQ(SlashCommandView::matches(QStringLiteral("  line break ")).value(0).title, "Line Break");
    EXPECT_TRUE(SlashCommandView::matches(QStringLiteral("linebreak")).isEmpty());
}

TEST(SlashCommandHints, CountFromNineMatchesAndTheSampleOfTheHighlightedCommand)
{
    EXPECT_EQ(SlashCommandView::countHint(8), std::nullopt);
    EXPECT_EQ(SlashCommandView::countHint(9), "8 of 9");
    EXPECT_EQ(SlashCommandView::countHint(43), "8 of 43");

    // The joined list puts Bold at 0, Italic at 1 and Strikethrough at 2, the indexes used in the
    // cases.
    const QList<SlashCommand> marks = SlashCommandView::matches(QStringLiteral("emphasis")) + SlashCommandView::matches(QStringLiteral("strike"));
    struct Case {
        int index;
        const char *sample;
        std::function<bool(const QTextCharFormat &)> styled;
    };
    const QList<Case> cases = {
        {0, "Bold", [](const QTextCharFormat &f) { return f.font().bold(); }},
        {1, "Italic", [](const QTextCharFormat &f) { return f.font().italic(); }},
        {2, "Strikethrough", [](const QTextCharFormat &f) { return f.fontStrikeOut(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sample);
        const QList<PopupHint> hints = SlashCommandView::syntaxHint(marks, c.index);
        ASSERT_EQ(hints.size(), 1);
        EXPECT_EQ(hints.first().key, "Makes");
        ASSERT_TRUE(hints.first().attributed);
        EXPECT_EQ(hints.first().attributed->text, c.sample);
        ASSERT_EQ(hints.first().attributed->formats.size(), 1);
        EXPECT_TRUE(c.styled(hints.first().attributed->formats.first().format));
    }
    // An index just outside either end, -1 or 3 here, gives no hint instead of reading past the
    // list.
    EXPECT_TRUE(SlashCommandView::syntaxHint(marks, -1).isEmpty());
    EXPECT_TRUE(SlashCommandView::syntaxHint(marks, int(marks.size())).isEmpty());
}

TEST(SlashCommandHints, SyntaxPreviewShowsTheFirstLineOfWhatTheCommandMakes)
{
    // The ellipsis marks that more lines follow. A callout inserts a title line and a second
    // quoted line, so its preview ends in one, while the single-line "[[" does not.
    const QList<std::pair<QString, QString>> cases = {
        {"Link to Note", "[["},
        {"Definition List", "Term \u2026"},
        {"Query Block", "```tovel \u2026"},
        {"Footnote", "[^n]:"},
        {"Callout: Warning", "> [!warning] Warning \u2026"},
        {"Bold", "****"},
    };
    const SlashCommand paragraph = SlashCommandView::all().first();
    EXPECT_EQ(paragraph.syntaxPreview(), "Plain text");
    for (const auto &[title, preview] : cases) {
        SCOPED_TRACE(title.toStdString());
        EXPECT_EQ(named(title).syntaxPreview(), preview);
    }
    // A line break's first line is the backslash alone.
    EXPECT_EQ(named(QStringLiteral("Line Break")).syntaxPreview(), "\\ \u2026");
}

TEST(SlashCommandView, DrawsTheMatchesWithTheirHintsAndReportsAClickedRow)
{
    // Declared before the view so that it outlives the callback, which writes to it by reference.
    std::optional<QString> chosen;
    SlashCommandView view(QString(), 2, [&](const SlashCommand &command) { chosen = command.title; });
    view.show();
    ASSERT_EQ(view.rows().size(), 43);
    EXPECT_TRUE(view.rows().at(2)->isHighlighted());
    EXPECT_FALSE(view.rows().at(0)->isHighlighted());
    EXPECT_EQ(view.chrome()->popupRect().width(), 250);
    EXPECT_TRUE(shows(view, QStringLiteral("8 of 43")));
    EXPECT_EQ(view.chrome()->shownHintLabels().size(), 1);

    view.setPartial(QStringLiteral("emphasis"));
    // The index counts within the filtered rows, so after this query 1 means Italic.
    view.setHighlightedIndex(1);
    ASSERT_EQ(view.rows().size(), 2);
    EXPECT_TRUE(view.rows().at(1)->isHighlighted());
    EXPECT_FALSE(shows(view, QStringLiteral("8 of 43")));
    // Row 0 is clicked while row 1 is highlighted, so the callback has to report the row under the
    // mouse.
    QTest::mouseClick(view.rows().at(0), Qt::LeftButton);
    EXPECT_EQ(chosen, "Bold");

    view.setPartial(QStringLiteral("linebreak"));
    EXPECT_TRUE(view.rows().isEmpty());
    // Stops here if there is no note, since the next line casts and dereferences it.
    ASSERT_TRUE(view.emptyNote());
    EXPECT_EQ(static_cast<QLabel *>(view.emptyNote())->text(), "No matching commands");
    EXPECT_EQ(view.chrome()->footer(), nullptr);
}
