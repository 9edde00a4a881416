// A long property value as the card draws it: from its start, cut with an ellipsis at its end, in
// the editor and in the reading view; edited whole once the field has focus.
#include "Journey.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/Editor/PropertiesCardView.h"
#include "Tovel/Reading/ReadingView.h"
#include "Tovel/TovelMainWindow.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Capitals at the start, then only short letters: the start shows as ink that reaches above the
// short letters' height, and an ellipsis as ink that stays near their foot.
const QString longValue = QStringLiteral("TOP") + QString(400, u'o');

// The ink of a picture: pixels that stand apart from its commonest colour.
struct Ink {
    QImage image;
    QRgb background = 0;

    explicit Ink(QImage picture) : image(std::move(picture).convertToFormat(QImage::Format_RGB32))
    {
        QHash<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        int most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most)
                most = it.value(), background = it.key();
    }
    bool at(int x, int y) const
    {
        const QColor a(image.pixel(x, y)), b(background);
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 120;
    }
    // The highest row holding ink between columns `from` and `to`, or -1.
    int top(int from, int to) const
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = std::max(0, from); x < std::min(to, image.width()); ++x)
                if (at(x, y))
                    return y;
        return -1;
    }
    // The rightmost column holding ink, or -1.
    int right() const
    {
        for (int x = image.width() - 1; x >= 0; --x)
            for (int y = 0; y < image.height(); ++y)
                if (at(x, y))
                    return x;
        return -1;
    }
};

// The field's region as the card draws it (the field paints no background of its own).
QImage drawnField(PropertiesCardView *card, QLineEdit *field)
{
    return card->grab(QRect(field->mapTo(card, QPoint(0, 0)), field->size())).toImage();
}

// Checks the field's drawing: the value's start on the left and an ellipsis at its end.
void expectShownFromItsStart(PropertiesCardView *card, QLineEdit *field, const char *where)
{
    SCOPED_TRACE(where);
    const Ink ink(drawnField(card, field));
    const int width = ink.image.width();
    const int right = ink.right();
    ASSERT_GT(right, width / 2) << "the value does not fill its field";
    const int shortTop = ink.top(width / 3, 2 * width / 3);
    const int startTop = ink.top(0, width / 4);
    ASSERT_GE(shortTop, 0);
    ASSERT_GE(startTop, 0) << "nothing drawn at the field's start";
    EXPECT_LT(startTop, shortTop - 1) << "the start of the value (its capitals) is not drawn at the field's start";
    const int ellipsisWidth = field->fontMetrics().horizontalAdvance(QChar(0x2026));
    const int endTop = ink.top(right - ellipsisWidth / 2, right + 1);
    EXPECT_GT(endTop, shortTop + 1) << "the value's end is cut without an ellipsis";
}

PropertiesCardView *shownCard(QWidget *root)
{
    for (PropertiesCardView *card : root->findChildren<PropertiesCardView *>())
        if (card->isVisible())
            return card;
    return nullptr;
}

} // namespace

TEST(JourneysPropertyValues, ALongValueShowsFromItsStartInWriteAndReadAndEditsWhole)
{
    Journey journey;
    const QByteArray note = "---\ntoken: " + longValue.toUtf8() + "\nsource: https://example.com/notes/tK-RMD4EeHjC5_hI/"
                            + QByteArray(120, 'a') + "\n---\nBody text.\n";
    journey.writeFiles({{QStringLiteral("Long value.md"), note}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Long value"));
    EditorView *editor = journey.editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(Journey::waitUntil([&] { return editor->propertiesCard() && editor->propertiesCard()->isVisible(); }));
    PropertiesCardView *card = editor->propertiesCard();
    const QString key = QStringLiteral("token");
    ASSERT_TRUE(Journey::waitUntil([&] { return card->field(key) && card->field(key)->isVisible(); }));
    Journey::settle(200);
    journey.lookAt(card, QStringLiteral("property-long-value-write"));
    expectShownFromItsStart(card, card->field(key), "Write");

    // In the field the whole value is there to edit: its end is reached and typed at.
    journey.click(card->field(key), QPoint(20, card->field(key)->height() / 2));
    ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == card->field(key); }));
    journey.press(Qt::Key_End);
    journey.type(QStringLiteral("!"));
    journey.press(Qt::Key_Home);
    journey.type(QStringLiteral("<"));
    journey.press(Qt::Key_Return);
    const QString edited = QStringLiteral("<") + longValue + QStringLiteral("!");
    const QByteArray expected = QByteArray(note).replace(longValue.toUtf8(), edited.toUtf8());
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Long value.md"), expected)) << journey.readFile(QStringLiteral("Long value.md")).toStdString();

    // Back from the field the value again shows from its start.
    journey.clickIntoText();
    ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() != card->field(key); }));
    ASSERT_TRUE(Journey::waitUntil([&] { return card->field(key) && card->field(key)->text() == edited; }));
    Journey::settle(200);
    expectShownFromItsStart(card, card->field(key), "Write, after editing");

    journey.press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(Journey::waitUntil([&] {
        for (ReadingView *view : journey.mainWindow().findChildren<ReadingView *>())
            if (view->isVisible() && shownCard(view) && shownCard(view)->field(key))
                return true;
        return false;
    })) << "Ctrl+2 showed no reading view with a properties card";
    PropertiesCardView *readCard = nullptr;
    for (ReadingView *view : journey.mainWindow().findChildren<ReadingView *>())
        if (view->isVisible())
            readCard = shownCard(view);
    ASSERT_NE(readCard, nullptr);
    Journey::settle(200);
    journey.lookAt(readCard, QStringLiteral("property-long-value-read"));
    expectShownFromItsStart(readCard, readCard->field(key), "Read");
    journey.quit();
}
