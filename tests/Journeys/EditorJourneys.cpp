// The editor as a user writes in it: notes opened through the switcher, keys to the focus widget,
// what the text view draws and what the autosave writes.
#include "Journey.h"
#include "JourneyEditing.h"

#include "Tovel/Editor/TovelNSTextView.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelText/SpellingUnderline.h"

#include <gtest/gtest.h>

// A link to a heading of the same note has no target before its "#": the heading is all it has
// to show, so live preview keeps it as the link's text.
TEST(JourneysEditor, LinksToAHeadingOfTheSameNoteShowTheHeading)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Guide.md"),
                         "# Guide\n\nOpening words.\n\nSee [[#Setup]] first.\n\nThen ![[#Usage]] follows.\n\n"
                         "Or [[#Setup|the set-up]] again.\n\n## Setup\n\nSteps.\n\n## Usage\n\nUse.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Guide"));
    TovelNSTextView *text = journey.textView();
    ASSERT_NE(text, nullptr);
    const struct {
        const char *link;
        const char *shown;
    } cases[] = {{"[[#Setup]]", "Setup"}, {"![[#Usage]]", "Usage"}, {"[[#Setup|the set-up]]", "the set-up"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        const QString link = QString::fromUtf8(c.link);
        const qsizetype at = text->string().indexOf(link);
        ASSERT_GE(at, 0);
        EXPECT_TRUE(Journey::waitUntil([&] { return shownText(*text, {at, link.size()}) == QString::fromUtf8(c.shown); }, 3000))
            << "drawn: " << shownText(*text, {at, link.size()}).toStdString();
    }
    journey.quit();
}

// With the default settings pairing and smart punctuation are both on: a typed pair of double
// quotes comes out curly, its closing half stepped over, and Backspace in an empty pair takes both.
TEST(JourneysEditor, TypedQuotesPairCurlyWithTheDefaultSettings)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Quotes.md"), "# Quotes\n\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Quotes"));
    journey.clickIntoText();
    journey.type(QStringLiteral("She said \"word\" and \""));
    journey.press(Qt::Key_Backspace);
    journey.type(QStringLiteral("left. Code `\"x\"` stays"));
    const QString expected = QStringLiteral("# Quotes\n\nShe said “word” and left. Code `\"x\"` stays");
    EXPECT_EQ(journey.editorText(), expected);
    journey.quit();
    EXPECT_EQ(QString::fromUtf8(journey.readFile(QStringLiteral("Quotes.md"))), expected);
}

// The spell checker and the writing aids underline side by side: turning the aids on keeps the
// misspelling squiggles, and turning them off again takes only the aids' own marks away.
TEST(JourneysEditor, WritingAidsLeaveTheSpellingSquigglesAlone)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Aids.md"), "# Aids\n\nThis is teh really very basically good plan.\n\nAnother line.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Aids"));
    TovelNSTextView *text = journey.textView();
    ASSERT_NE(text, nullptr);
    LayoutManager *layout = text->layoutManager();
    const qsizetype typo = text->string().indexOf(QStringLiteral("teh")) + 1;
    const auto squiggled = [&] { return layout->temporaryAttribute(TextAttribute::spellingUnderlineStyle, typo).isValid(); };
    const auto aidsMarked = [&] {
        for (qsizetype at = 0; at < text->string().size(); ++at)
            if (layout->temporaryAttribute(EditorAttribute::writingAidMark, at).isValid())
                return true;
        return false;
    };
    ASSERT_TRUE(Journey::waitUntil(squiggled, 5000)) << "no misspelling is underlined (is a dictionary installed?)";

    const QKeySequence aidsKey(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_D);
    journey.press(aidsKey);
    ASSERT_TRUE(Journey::waitUntil(aidsMarked, 5000)) << "the writing aids marked nothing";
    EXPECT_TRUE(squiggled()) << "the aids took the misspelling's squiggle";

    journey.press(aidsKey);
    ASSERT_TRUE(Journey::waitUntil([&] { return !aidsMarked(); }, 5000)) << "turning the aids off left their marks";
    EXPECT_TRUE(squiggled()) << "turning the aids off wiped the misspelling's squiggle";
    journey.quit();
}
