// Text laid out to a width the user does not choose: the reading view's column and the exported
// page.
#include "Journey.h"

#include "Tovel/TovelApp.h"
#include "TovelStore/VaultStore.h"

#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QStandardPaths>
#include <gtest/gtest.h>

// Bold, italic and code print at the size of the words around them on an exported page.
TEST(JourneysPages, StyledWordsPrintAtTheBodySize)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Styled.md"), "# Styled\n\nPlain words then **Boldword** and *Italicword* and `Codeword` end.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Styled"));
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    ASSERT_FALSE(downloads.isEmpty());
    const QString exported = downloads + QStringLiteral("/Styled.pdf");
    QFile::remove(exported);
    journey.sendFromCommandLine({QStringLiteral("tovel://export/pdf")});
    ASSERT_TRUE(Journey::waitUntil([&] { return QFileInfo(exported).size() > 0; }, 10000))
        << "no PDF in " << qPrintable(downloads) << "; the window says: "
        << qPrintable(journey.app().store().errorMessage().value_or(QStringLiteral("nothing")));
    Journey::settle(300);
    journey.quit();

    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(exported), QPdfDocument::Error::None);
    const QString text = pdf.getAllText(0).text();
    // Each word's height on the page, from its glyph boxes: none of the words has a descender.
    const auto heightOf = [&](const QString &word) {
        const qsizetype at = text.indexOf(word);
        return at < 0 ? 0.0 : pdf.getSelectionAtIndex(0, int(at), int(word.size())).boundingRectangle().height();
    };
    const qreal body = heightOf(QStringLiteral("Plain"));
    ASSERT_GT(body, 0) << "the page holds no body text: " << text.toStdString();
    for (const char *word : {"Boldword", "Italicword", "Codeword"}) {
        const qreal height = heightOf(QString::fromLatin1(word));
        EXPECT_NEAR(height / body, 1.0, 0.15) << word << " stands " << height << " high beside body words of " << body;
    }
}
