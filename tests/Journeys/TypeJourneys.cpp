// What the editor's type draws: emoji in colour.
#include "Journey.h"
#include "JourneyGlyphs.h"

#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/TovelMainWindow.h"

#include <gtest/gtest.h>

TEST(JourneysType, EmojiTypedIntoANoteDrawInColour)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Faces.md"), "Faces\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Faces"));
    journey.clickIntoText();
    journey.type(QStringLiteral(" "));
    const QString emoji[] = {QStringLiteral("😀"), QStringLiteral("🎉"), QStringLiteral("❤️")};
    for (const QString &e : emoji)
        typeCharacterKey(e);
    ASSERT_EQ(journey.editorText(), QStringLiteral("Faces\n ") + emoji[0] + emoji[1] + emoji[2]);
    journey.settle(100);

    TovelNSTextView &view = *journey.textView();
    qsizetype at = 7;
    for (const QString &e : emoji) {
        const QImage picture = drawnPicture(view, {at, e.size()});
        at += e.size();
        ASSERT_FALSE(picture.isNull()) << qPrintable(e);
        // A missing-glyph box, or a monochrome face's outline, has no colour of its own.
        EXPECT_GT(colouredPixels(picture), picture.width() * picture.height() / 10) << qPrintable(e) << " draws without colour";
    }
    journey.lookAt(&journey.mainWindow(), QStringLiteral("emoji"));
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Faces.md"), journey.editorText().toUtf8()));
    journey.quit();
}
