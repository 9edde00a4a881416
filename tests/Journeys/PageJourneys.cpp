// Text laid out to a width the user does not choose: the reading view's column and the exported
// page.
#include "Journey.h"

#include "Tovel/Reading/ReadingView.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelStore/VaultStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <tuple>
#include <utility>

namespace {

ReadingView *shownReadingView(Journey &journey)
{
    for (ReadingView *view : journey.mainWindow().findChildren<ReadingView *>())
        if (view->isVisible())
            return view;
    return nullptr;
}

// The shown label of the reading view whose text holds `needle`.
QLabel *shownLabelHolding(QWidget *root, const QString &needle)
{
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisible() && label->text().contains(needle))
            return label;
    return nullptr;
}

// The lowest row of `image` that holds anything but its most common colour: the bottom of the
// text drawn in it.
int lowestInkRow(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            std::tie(background, most) = std::pair(it.key(), it.value());
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                return y;
    return -1;
}

} // namespace

// A word wider than the reading column (a hash, a long address) breaks over lines as it does in
// text with links, instead of running out of the column and being cut off.
TEST(JourneysPages, ReadTheWholeOfAWordWiderThanTheColumn)
{
    QString hash;
    for (int i = 0; i < 160; ++i)
        hash.append(QChar(u"0123456789abcdef"[(i * 7) % 16]));
    const struct {
        const char *name;
        QString paragraph;
    } cases[] = {
        {"plain prose", hash},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Journey journey;
        journey.writeFiles({{QStringLiteral("Digest.md"), ("# Digest\n\n" + c.paragraph + "\n").toUtf8()}, {QStringLiteral("Other.md"), "Other.\n"}});
        journey.startInVault();
        journey.openBySwitcher(QStringLiteral("Digest"));
        journey.press(Qt::Key_2, Qt::ControlModifier);
        ASSERT_TRUE(Journey::waitUntil([&] { return shownReadingView(journey) != nullptr; })) << "Ctrl+2 showed no reading view";
        QLabel *label = nullptr;
        ASSERT_TRUE(Journey::waitUntil([&] { return (label = shownLabelHolding(shownReadingView(journey), hash.left(40))); }))
            << "the reading view shows no paragraph with the hash";
        Journey::settle(200);
        const int lineHeight = label->fontMetrics().lineSpacing();
        const int hashWidth = label->fontMetrics().horizontalAdvance(hash);
        ASSERT_GT(hashWidth, label->width()) << "the window is wide enough for the hash on one line";
        // Laid out in full, the hash needs as many lines as it is wider than the column.
        EXPECT_GE(label->height(), (hashWidth / label->width() + 1) * lineHeight * 9 / 10)
            << "the paragraph is " << label->height() << " high for lines of " << lineHeight;
        // Clicked into, to select from it, the paragraph keeps its lines: the hash still reaches
        // down to the last of them rather than running out of the first.
        const int drawnTo = lowestInkRow(journey.grab(label));
        EXPECT_GT(drawnTo, label->height() - 2 * lineHeight) << "the paragraph draws down to " << drawnTo;
        journey.click(label, QPoint(label->width() / 2, lineHeight / 2));
        ASSERT_TRUE(Journey::waitUntil([&] { return label->hasFocus(); })) << "the click gave the paragraph no focus";
        Journey::settle(100);
        const int focusedTo = lowestInkRow(journey.grab(label));
        EXPECT_GT(focusedTo, label->height() - 2 * lineHeight) << "clicked into, the paragraph draws only down to " << focusedTo;
        journey.quit();
    }
}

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
