// Typing in a long note that holds raw HTML and reference definitions, as a third of real notes
// do: each key restyles only what it can change, and a definition typed far below makes the links
// above that use it resolve.
#include "Journey.h"

#include "Tovel/Editor/TovelNSTextView.h"
#include "TovelText/TextStorage.h"

#include <gtest/gtest.h>

TEST(Journeys, TypingADefinitionBelowAnHtmlNoteResolvesItsLinksAndRestylesLittle)
{
    Journey journey;
    const QString page = QStringLiteral("<div align=\"center\">A banner</div>\n\nRead [the guide][g] before you start.\n\n")
        + realSizePage(150000) + QStringLiteral("\n\nAlmost done.\n\nClosing words.\n");
    journey.writeFile(QStringLiteral("Guide.md"), page.toUtf8());
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Guide"));
    journey.clickIntoText();

    TextStorage &storage = *journey.textView()->textStorage();
    qsizetype widest = 0;
    QObject::connect(&storage, &TextStorage::willProcessEditing, [&storage, &widest] {
        if (storage.editedMask() == TextStorage::editedAttributes)
            widest = std::max(widest, storage.editedRange().length);
    });
    const auto guideIsLinked = [&journey] {
        const QString &shown = journey.textView()->string();
        return journey.textView()->textStorage()->attribute(TextAttribute::link, shown.indexOf(QStringLiteral("the guide"))).isValid();
    };
    ASSERT_FALSE(guideIsLinked());

    journey.type(QStringLiteral("\n\n[g]: https://example.com/guide"));
    EXPECT_TRUE(guideIsLinked()) << "the definition typed at the end does not reach the link at the top";
    EXPECT_LT(widest, 2000) << "a key restyled " << widest << " of " << page.size() << " characters";

    const QString expected = journey.editorText();
    EXPECT_TRUE(expected.endsWith(QStringLiteral("\n\n[g]: https://example.com/guide")));
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Guide.md"), expected.toUtf8()));
    journey.quit();
}
