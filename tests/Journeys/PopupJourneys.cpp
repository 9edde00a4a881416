// The popups the editor opens at the caret, as typing "/" and "[[" opens them: what their footers
// draw fits the room the footer gives it.
#include "Journey.h"

#include "Tovel/Overlay/PopupMenuChrome.h"
#include "Tovel/TovelMainWindow.h"

#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

PopupMenuChrome *shownPopup(Journey &journey)
{
    for (PopupMenuChrome *chrome : journey.mainWindow().findChildren<PopupMenuChrome *>())
        if (chrome->isVisible())
            return chrome;
    return nullptr;
}

// Whether a colour stands out from the footer's background as text does.
bool isInk(QRgb pixel, QRgb background)
{
    return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background))
               + std::abs(qBlue(pixel) - qBlue(background)) > 60;
}

// The footer's hint texts that run into the right edge of their own place (text cut there shows
// ink in the place's last column), and pieces that overlap or leave the footer.
QStringList clippedTexts(Journey &journey, PopupMenuChrome &chrome)
{
    QWidget *footer = chrome.footer();
    const QImage image = journey.grab(footer);
    const qreal scale = image.width() / qreal(footer->width());
    const QRgb background = image.pixel(1, 1);
    QStringList clipped;
    QList<QWidget *> pieces;
    for (QWidget *piece : footer->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (piece->isVisible() && piece->width() > 0)
            pieces.append(piece);
    std::sort(pieces.begin(), pieces.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if ((i + 1 < pieces.size() && pieces[i]->geometry().right() >= pieces[i + 1]->x()) || pieces[i]->geometry().right() >= footer->width())
            clipped.append(QStringLiteral("overlap at ") + QString::number(pieces[i]->x()));
    }
    for (QWidget *piece : std::as_const(pieces)) {
        // Keys and the count take the width of their text: only the hints give way.
        if (qobject_cast<QLabel *>(piece))
            continue;
        const int lastColumn = int((piece->geometry().right() + 1) * scale) - 1;
        for (int y = int(piece->y() * scale); y < int((piece->geometry().bottom() + 1) * scale) && y < image.height(); ++y) {
            if (lastColumn < image.width() && isInk(image.pixel(lastColumn, y), background)) {
                clipped.append(piece->metaObject()->className() + QStringLiteral(" at ") + QString::number(piece->x()));
                break;
            }
        }
    }
    return clipped;
}

} // namespace

// The slash popup's sample ("Heading 1" in a heading's size) and the link popup's three hints with
// its count of rows all show whole, under the popup's list.
TEST(JourneysPopups, FooterTextsFitTheirPopup)
{
    Journey::Files files{{QStringLiteral("Start.md"), "# Start\n\n"}};
    for (int i = 1; i <= 20; ++i)
        files.append({QStringLiteral("Note %1.md").arg(i, 2, 10, QLatin1Char('0')), "Body.\n"});
    Journey journey;
    journey.writeFiles(files);
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Start"));
    journey.clickIntoText();

    const struct {
        const char *name;
        const char *typed;
        QStringList labels;
    } cases[] = {
        {"slash", "/", {QStringLiteral("Heading 1")}},  // Down from Body to Heading 1
        {"link", "[[", {QStringLiteral("heading"), QStringLiteral("block"), QStringLiteral("display text")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        journey.type(QString::fromLatin1(c.typed));
        PopupMenuChrome *chrome = nullptr;
        ASSERT_TRUE(Journey::waitUntil([&] { return (chrome = shownPopup(journey)) && chrome->footer(); }, 3000)) << "no popup with a footer";
        if (c.typed[0] == '/')
            journey.press(Qt::Key_Down);
        Journey::settle(300);
        chrome = shownPopup(journey);
        ASSERT_NE(chrome, nullptr);
        EXPECT_EQ(chrome->shownHintLabels(), c.labels);
        EXPECT_EQ(clippedTexts(journey, *chrome), QStringList()) << "cut off at the right";
        journey.press(Qt::Key_Escape);
        ASSERT_TRUE(Journey::waitUntil([&] { return !shownPopup(journey); }, 3000));
        journey.press(QKeySequence(Qt::CTRL | Qt::Key_A));
        journey.press(Qt::Key_Backspace);
    }
    journey.quit();
}
