// What the editor's type draws: emoji in colour, long words hyphenated where the paragraph asks,
// the face's feature switches.
#include "Journey.h"
#include "JourneyGlyphs.h"

#include "Shared/UIComponents/ZanthSettingsTile.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/Settings/SettingsForm.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelCore/Support/Preferences.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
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

namespace {

QWidget *settingsWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle() == QLatin1String("Settings"))
            return window;
    return nullptr;
}

// The switches the appearance pane's "Typeface features" section shows, by their labels; empty
// when the section is not shown.
QList<SettingsSwitch *> featureSwitches(QWidget *settings)
{
    for (SettingsSection *section : settings->findChildren<SettingsSection *>())
        if (section->title() == QLatin1String("Typeface features") && section->isVisible())
            return section->findChildren<SettingsSwitch *>();
    return {};
}

QStringList labels(const QList<SettingsSwitch *> &switches)
{
    QStringList texts;
    for (SettingsSwitch *control : switches)
        texts.append(control->text());
    return texts;
}

// Scrolls the settings form to the control, as the user does, and clicks it where it is drawn.
void clickInSettings(Journey &journey, QWidget *control)
{
    for (QWidget *parent = control->parentWidget(); parent; parent = parent->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(parent)) {
            scroll->ensureWidgetVisible(control);
            break;
        }
    Journey::settle(50);
    journey.click(control, control->rect().center());
}

} // namespace

TEST(JourneysType, TheFaceOffersItsOwnFeaturesAndSingleStoreyAChangesTheEditorsA)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Fruit.md"), "banana 1960\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Fruit"));
    Journey::settle(100);
    const TextRange firstA{1, 1};
    const QImage printedA = drawnPicture(*journey.textView(), firstA);

    journey.press(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QWidget *settings = nullptr;
    ASSERT_TRUE(Journey::waitUntil([&] { return (settings = settingsWindow()) != nullptr; })) << "Ctrl+, showed no settings window";
    Journey::settle(200);
    // The sans face (Inter) offers tabular figures and its two letterform sets, not old-style
    // figures nor straight-sided digits, which it does not carry.
    EXPECT_EQ(labels(featureSwitches(settings)),
              (QStringList{QStringLiteral("Tabular figures"), QStringLiteral("High legibility"), QStringLiteral("Single-storey a")}));
    journey.lookAt(settings, QStringLiteral("typeface-features"));

    // The serif face offers its figures only; the list changes with the face.
    ZanthSettingsTile *serif = nullptr;
    for (ZanthSettingsTile *tile : settings->findChildren<ZanthSettingsTile *>())
        if (tile->label() == QLatin1String("Serif") && tile->isVisible() && !serif)
            serif = tile;
    ASSERT_NE(serif, nullptr);
    clickInSettings(journey, serif);
    EXPECT_TRUE(Journey::waitUntil([&] {
        return labels(featureSwitches(settings)) == QStringList({QStringLiteral("Old-style figures"), QStringLiteral("Tabular figures")});
    })) << qPrintable(labels(featureSwitches(settings)).join(", "));
    ZanthSettingsTile *sans = nullptr;
    for (ZanthSettingsTile *tile : settings->findChildren<ZanthSettingsTile *>())
        if (tile->label() == QLatin1String("Sans") && tile->isVisible() && !sans)
            sans = tile;
    ASSERT_NE(sans, nullptr);
    clickInSettings(journey, sans);
    ASSERT_TRUE(Journey::waitUntil([&] { return labels(featureSwitches(settings)).size() == 3; }));

    SettingsSwitch *singleStorey = featureSwitches(settings).last();
    clickInSettings(journey, singleStorey);
    EXPECT_TRUE(singleStorey->isChecked());
    settings->close();
    journey.mainWindow().activateWindow();
    ASSERT_TRUE(Journey::waitUntil([&] { return QApplication::activeWindow() == &journey.mainWindow(); }));

    // The editor's "a" is drawn with another glyph; the other letters keep theirs.
    EXPECT_TRUE(Journey::waitUntil([&] { return drawnPicture(*journey.textView(), firstA) != printedA; }))
        << "the editor still draws the printed a";
    const QImage singleA = drawnPicture(*journey.textView(), firstA);
    journey.lookAt(&journey.mainWindow(), QStringLiteral("single-storey-a"));
    journey.quit();

    // The switch is kept on disk and holds when the application starts again.
    QFile stored(Preferences::standardFilePath());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QJsonObject preferences = QJsonDocument::fromJson(stored.readAll()).object();
    EXPECT_TRUE(preferences.value(QStringLiteral("TovelEditorFeature.One storey a")).toObject().value(QStringLiteral("value")).toBool());
    journey.start();
    journey.openBySwitcher(QStringLiteral("Fruit"));
    Journey::settle(100);
    EXPECT_EQ(drawnPicture(*journey.textView(), firstA), singleA) << "the single-storey a did not come back";
    journey.quit();
}
