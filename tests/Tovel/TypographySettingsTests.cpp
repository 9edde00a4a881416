/*
 * Simulated clicks and keys drive the typography settings pane, a colour row and the preview card,
 * and what they show is compared with what the preferences hold. The checks run both ways: input
 * has to land in the store, and a preference changed from outside has to appear in a widget that
 * is already open. The widgets are built on defaults(), the store that set() and stored() also
 * work on. Both suite names are aliases of SettingsTest, so they share one fixture and differ only
 * in the name reported.
 */
#include "SettingsFixture.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/UIComponents/ZanthSettingsTile.h"
#include "Tovel/Settings/EditorColourPreview.h"
#include "Tovel/Settings/EditorColourRow.h"
#include "Tovel/Settings/FaceTiles.h"
#include "Tovel/Settings/SettingsColourWell.h"
#include "Tovel/Settings/SettingsForm.h"
#include "Tovel/Settings/SettingsSegments.h"
#include "Tovel/Settings/TypographySettings.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "Tovel/Themes/ColourDot.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

namespace {

using Typography = SettingsTest;
using CaretAndSelection = SettingsTest;

// The tiles' faces: sans, serif, monoSans, monoSerif, duo.
int selectedTile(FaceTiles *tiles)
{
    // The first lit tile wins, so a second one lit by mistake would go unnoticed here.
    for (int i = 0; i < tiles->tiles().size(); ++i) {
        if (tiles->tiles()[i]->isSelected())
            return i;
    }
    // -1 means that no tile is lit, as when an installed family is in use.
    return -1;
}

// Works on the closed box, where Home picks the first item and End the last. The change therefore
// runs through the box's own key handling, as a user's would.
void choose(QComboBox *box, Qt::Key key)
{
    box->setFocus();
    QTest::keyClick(box, key);
}

TEST_F(Typography, AnInstalledFamilyLightsNoTileUntilAFaceIsChosen)
{
    set("TovelEditorFontFamily", QStringLiteral("DejaVu Serif"));
    // The family is stored before the pane is built, so this covers the first reading of the
    // preference and not a later change.
    TypographySettings settings(defaults());
    settings.show();
    // The test needs this font on the machine. Without it the pane would take the path for missing
    // families and the checks below would mean nothing, so the test stops here.
    ASSERT_TRUE(settings.installedFamilies().contains("DejaVu Serif"));
    EXPECT_EQ(selectedTile(settings.faceTiles()), -1);
    EXPECT_EQ(settings.otherFont()->currentText(), "DejaVu Serif");
    EXPECT_EQ(settings.faceCaptionLabel()->text(),
              "DejaVu Serif. Used for writing and for reading mode. If it is ever missing, Tovel uses Sans.");

    // Tile 1 is serif. One click has to make two writes: the face is stored and the family is
    // emptied, which takes the box back to None and lets a tile light up.
    QTest::mouseClick(settings.faceTiles()->tiles()[1], Qt::LeftButton);
    EXPECT_EQ(stored("TovelEditorFace"), "serif");
    EXPECT_EQ(stored("TovelEditorFontFamily"), "");
    EXPECT_EQ(settings.otherFont()->currentText(), "None");
    EXPECT_EQ(selectedTile(settings.faceTiles()), 1);
    EXPECT_EQ(settings.faceCaptionLabel()->text(), "Noto Serif, the system serif. Used for writing and for reading mode.");
}

TEST_F(Typography, AFamilyThatIsNotInstalledIsListedAboveTheDivider)
{
    set("TovelEditorFontFamily", QStringLiteral("Nowhere Grotesk"));
    set("TovelReaderFace", QStringLiteral("serif"));
    // The reading face has a value of its own here, which is why the last caption speaks of
    // writing alone and not of reading mode as well.
    TypographySettings settings(defaults());
    QComboBox *fonts = settings.otherFont();
    // The missing family gets an entry of its own at index 1, so the box can still show the stored
    // value as the current one.
    EXPECT_EQ(fonts->itemText(0), "None");
    EXPECT_EQ(fonts->itemText(1), "Nowhere Grotesk (not installed)");
    EXPECT_EQ(fonts->itemData(2), QVariant()); // the divider
    EXPECT_EQ(fonts->currentIndex(), 1);
    // A missing family falls back to Sans, so tile 0 is lit, whereas an installed family lights
    // none.
    EXPECT_EQ(selectedTile(settings.faceTiles()), 0);
    EXPECT_EQ(settings.faceCaptionLabel()->text(),
              "Nowhere Grotesk is not installed on this computer, so Tovel uses Sans. Inter, the system face.");

    // Home moves to item 0, None, which stores an empty text. The caption then drops its warning.
    choose(fonts, Qt::Key_Home);
    EXPECT_EQ(stored("TovelEditorFontFamily"), "");
    EXPECT_EQ(settings.faceCaptionLabel()->text(), "Inter, the system face. Used for writing.");
}

TEST_F(Typography, TextWidthShowsOlderWidthsAndStoresADouble)
{
    // One pane stays open through the whole table, so the rows also check that the box follows a
    // changed preference without being rebuilt.
    TypographySettings settings(defaults());
    // Whole numbers and doubles are both accepted. 600 still shows as Narrow, 720 matches no item
    // and leaves the box blank, and a text such as "wide" counts as no width and shows Standard.
    const struct {
        QVariant stored;
        const char *shown; // "" for no item
    } cases[] = {
        {QVariant(), "Standard"},          {QVariant(600), "Narrow"},         {QVariant(700.0), "Standard"},
        {QVariant(860), "Wide"},           {QVariant(0.0), "Full window"},    {QVariant(720), ""},
        {QVariant(QStringLiteral("wide")), "Standard"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        defaults().setValue(QStringLiteral("TovelTextWidth"), c.stored);
        EXPECT_EQ(settings.textWidth()->currentText(), c.shown);
    }
    set("TovelTextWidth", 640);
    choose(settings.textWidth(), Qt::Key_End);
    EXPECT_EQ(stored("TovelTextWidth").typeId(), QMetaType::Double);
    EXPECT_EQ(stored("TovelTextWidth").toDouble(), 0.0);
    // The first item writes 560.0, a double again, and not one of the older widths from the table.
    choose(settings.textWidth(), Qt::Key_Home);
    EXPECT_EQ(stored("TovelTextWidth"), 560.0);
}

TEST_F(Typography, AReadingFaceOfItsOwn)
{
    set("TovelEditorFace", QStringLiteral("duo"));
    TypographySettings settings(defaults());
    settings.show();
    // isVisibleTo() asks whether the tiles would show if the pane did, so the answer does not
    // depend on the state of the window itself.
    EXPECT_FALSE(settings.readerTiles()->isVisibleTo(&settings));
    // Switching on copies the editor's face as the starting point: duo is stored for reading and
    // lights tile 4, the last one.
    QTest::mouseClick(settings.readingSwitch(), Qt::LeftButton);
    EXPECT_EQ(stored("TovelReaderFace"), "duo");
    EXPECT_TRUE(settings.readerTiles()->isVisibleTo(&settings));
    EXPECT_EQ(selectedTile(settings.readerTiles()), 4);
    EXPECT_EQ(settings.readerCaptionLabel()->text(),
              "iA Writer Duo S. A duospace for drafts. Size and typeface features stay shared with writing.");
    EXPECT_EQ(settings.faceCaptionLabel()->text(), "iA Writer Duo S. A duospace for drafts. Used for writing.");

    // Switching off stores an empty text, and the reading tiles go away with it.
    QTest::mouseClick(settings.readingSwitch(), Qt::LeftButton);
    EXPECT_EQ(stored("TovelReaderFace"), "");
    EXPECT_FALSE(settings.readerTiles()->isVisibleTo(&settings));

    // An editor face no one knows switches the reading face on as sans.
    set("TovelEditorFace", QStringLiteral("fraktur"));
    QTest::mouseClick(settings.readingSwitch(), Qt::LeftButton);
    EXPECT_EQ(stored("TovelReaderFace"), "sans");
}

TEST_F(Typography, LineSpacingAndTheCaretControls)
{
    TypographySettings settings(defaults());
    QStringList spacing;
    for (QToolButton *segment : settings.lineSpacing()->segments())
        spacing << segment->text();
    EXPECT_EQ(spacing, QStringList({"Compact", "Normal", "Comfortable"}));
    // With no spacing chosen yet, the control stands on normal.
    EXPECT_EQ(settings.lineSpacing()->selection(), "normal");
    QTest::mouseClick(settings.lineSpacing()->segments()[2], Qt::LeftButton);
    EXPECT_EQ(stored("TovelSpacingDensity"), "comfortable");

    QList<QToolButton *> shapes = settings.caretShape()->segments();
    // The loop below and the later clicks index up to 2, so a wrong count has to end the test
    // here.
    ASSERT_EQ(shapes.size(), 3);
    // Segment i has to match allCases()[i]. The same label serves as accessible name and as
    // tooltip.
    for (int i = 0; i < 3; ++i) {
        const QString label = EditorCaretStyle::Shape::allCases()[i].label();
        EXPECT_EQ(shapes[i]->accessibleName(), label);
        EXPECT_EQ(shapes[i]->toolTip(), label);
    }
    EXPECT_EQ(settings.caretBlink()->toolTip(),
              "Smooth fades the caret in and out. With Reduce Motion on, it blinks as the system does.");
    QTest::mouseClick(shapes[1], Qt::LeftButton);
    EXPECT_EQ(stored("TovelCaretShape"), "block");
    QTest::mouseClick(settings.caretThickness()->segments()[2], Qt::LeftButton);
    EXPECT_EQ(stored("TovelCaretWeight"), "thick");
    // End picks the last blink mode in the menu, which is stored as smooth.
    choose(settings.caretBlink(), Qt::Key_End);
    EXPECT_EQ(stored("TovelCaretBlink"), "smooth");

    // A change made in a menu shows at once, in the controls and the preview.
    set("TovelCaretShape", QStringLiteral("underline"));
    EXPECT_EQ(settings.caretShape()->selectedSegment(), 2);
    EXPECT_EQ(settings.caretPreview()->style().shape, EditorCaretStyle::Shape::underline);
}

TEST_F(CaretAndSelection, DotsReadOlderNamesAndStoreRawValues)
{
    set("TovelCaretColour", QStringLiteral("amber"));
    // The row works on two preferences: the first holds the name of the choice, the second the hex
    // digits of a custom colour.
    EditorColourRow row(defaults(), QStringLiteral("TovelCaretColour"), QStringLiteral("TovelCaretCustom"));
    row.show();
    // The older name amber is read as toneA. That dot comes after Theme at 0 and Ink at 1, so the
    // ring in the accent colour belongs to index 2.
    EXPECT_EQ(row.dots()->selection(), "toneA");
    EXPECT_EQ(row.dots()->dots()[2]->ringColour(), SystemColors::controlAccent().resolved());
    const QList<ColourDotRow::Choice> choices = EditorColourRow::choices();
    EXPECT_EQ(choices[0].label, "Theme");
    EXPECT_EQ(choices[1].label, "Ink");
    EXPECT_EQ(choices[0].colour, TovelThemeManager::accentNSColor());

    ColourDot *ink = row.dots()->dots()[1];
    // The click is aimed at the middle of the circle, since by default it would land in the middle
    // of the widget, which need not be the same point.
    QTest::mouseClick(ink, Qt::LeftButton, {}, ink->circle().center().toPoint());
    EXPECT_EQ(stored("TovelCaretColour"), "ink");
    EXPECT_FALSE(row.wellRingShown());
}

TEST_F(CaretAndSelection, ACustomColourIsChosenEvenWhenItEqualsAPreset)
{
    EditorColourRow row(defaults(), QStringLiteral("TovelSelectionColour"), QStringLiteral("TovelSelectionCustom"));
    row.show();
    // This is also the colour of the Theme preset, so a row that recognised its choice by colour
    // would light that dot instead of the well.
    const QColor accent = TovelThemeManager::accentNSColor().resolved();
    QTest::mouseClick(row.well(), Qt::LeftButton);
    // The click has to have opened the dialog before the next lines use the pointer.
    ASSERT_TRUE(row.well()->dialog());
    row.well()->dialog()->setCurrentColor(accent);
    row.well()->dialog()->accept();
    EXPECT_EQ(stored("TovelSelectionColour"), "custom");
    EXPECT_EQ(stored("TovelSelectionCustom"), TovelCustomTheme::hex(Color(accent)));
    // Six characters means that the digits are stored without a leading hash sign.
    EXPECT_EQ(stored("TovelSelectionCustom").toString().size(), 6);
    EXPECT_TRUE(row.wellRingShown());
    // A ring with alpha 0 is invisible, so no preset looks chosen beside the well.
    for (ColourDot *dot : row.dots()->dots())
        EXPECT_EQ(dot->ringColour().alpha(), 0);
    const QImage painted = row.grab().toImage();
    // One pixel below the top of the ring and halfway across, the sample falls on the ring's line
    // and not on the colour inside it.
    const QColor ring = painted.pixelColor(QPointF(row.wellRing().center().x(), row.wellRing().top() + 1).toPoint());
    const QColor accentRing = SystemColors::controlAccent().resolved();
    // The three channel differences are added up and may reach 59, which leaves room for smoothed
    // edges.
    EXPECT_LT(std::abs(ring.red() - accentRing.red()) + std::abs(ring.green() - accentRing.green())
                  + std::abs(ring.blue() - accentRing.blue()),
              60);

    // Nothing, five digits and letters outside the hex range all fail to read as a colour, and the
    // well then shows the accent.
    for (const char *hex : {"", "12345", "GGGGGG"}) {
        SCOPED_TRACE(hex);
        set("TovelSelectionCustom", QString::fromLatin1(hex));
        EXPECT_EQ(row.well()->colour(), accent);
    }
    set("TovelSelectionCustom", QStringLiteral("#00aa44"));
    // A leading hash sign and small letters are accepted on reading, though the row itself writes
    // neither the sign nor more than six characters.
    EXPECT_EQ(row.well()->colour().rgb(), QColor("#00aa44").rgb());
}

TEST_F(CaretAndSelection, TheCaretPreviewDrawsTheChosenShape)
{
    EditorColourPreview card(EditorColourPreview::Kind::caret, defaults());
    EXPECT_EQ(card.accessibleName(), "Caret preview");
    const qreal line = card.font().ascender() - card.font().descender();
    const qreal b = card.font().width(QStringLiteral("b"));
    using Shape = EditorCaretStyle::Shape;
    // An unknown shape and weight, wedge and heavy, fall back to a bar 2 wide. A bar stands
    // between characters and leaves "before" whole. Block and underline sit on the b, so they take
    // its width, at least 6, and "efore" follows.
    const struct {
        const char *shape;
        const char *weight;
        Shape drawn;
        QSizeF frame;
        const char *after;
    } cases[] = {
        {"wedge", "heavy", Shape::bar, QSizeF(2, line), "before"},
        {"bar", "thin", Shape::bar, QSizeF(1, line), "before"},
        {"block", "regular", Shape::block, QSizeF(std::max(b, 6.0), line), "efore"},
        {"underline", "thick", Shape::underline, QSizeF(std::max(b, 6.0), line), "efore"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shape);
        set("TovelCaretShape", QString::fromLatin1(c.shape));
        set("TovelCaretWeight", QString::fromLatin1(c.weight));
        const EditorColourPreview::CaretGlyph glyph = card.caret(QStringLiteral("b"));
        EXPECT_EQ(glyph.shape, c.drawn);
        // The frame has the full line height even for the underline; the strip that is painted is
        // measured by fill, below.
        EXPECT_EQ(glyph.frame, c.frame);
        const QList<EditorColourPreview::Run> runs = card.runs();
        // The runs are the text before, the caret and the text after. The count is asserted
        // because they are indexed next.
        ASSERT_EQ(runs.size(), 3);
        EXPECT_EQ(runs[0].text, "Write here, the cursor sits just ");
        EXPECT_EQ(runs[1].kind, EditorColourPreview::Run::Kind::caret);
        EXPECT_EQ(runs[2].text, c.after);
    }
    // The underline is never thinner than 1.5 points.
    set("TovelCaretWeight", QStringLiteral("thin"));
    EXPECT_EQ(card.caret(QStringLiteral("b")).fill.height(), 1.5);
}

TEST_F(CaretAndSelection, ANarrowSampleCharacterStillGetsASixPointCaret)
{
    EditorColourPreview card(EditorColourPreview::Kind::selection, defaults());
    EXPECT_EQ(card.accessibleName(), "Selection preview");
    // If the space were 6 or wider in this font, the minimum would not come into play and the loop
    // would prove nothing.
    ASSERT_LT(card.font().width(QStringLiteral(" ")), 6);
    for (const char *shape : {"block", "underline"}) {
        SCOPED_TRACE(shape);
        set("TovelCaretShape", QString::fromLatin1(shape));
        EXPECT_EQ(card.caret(QStringLiteral(" ")).frame.width(), 6);
        EXPECT_EQ(card.caret(QStringLiteral(" ")).fill.width(), 6);
    }
    const QList<EditorColourPreview::Run> runs = card.runs();
    // The selection card has four runs, with the highlighted words at index 1.
    ASSERT_EQ(runs.size(), 4);
    EXPECT_EQ(runs[1].kind, EditorColourPreview::Run::Kind::wash);
    EXPECT_EQ(runs[1].text, "a few words");

    set("TovelSelectionColour", QStringLiteral("custom"));
    set("TovelSelectionCustom", QStringLiteral("204080"));
    QColor wash = card.washColour().resolved(Appearance::light);
    // rgb() reports full opacity whatever the alpha is, so the colour and its transparency are
    // checked separately.
    EXPECT_EQ(wash.rgb(), QColor("#204080").rgb());
    // The tolerance allows for alpha kept in 8 bits: 0.28 becomes 71 of 255, about 0.278.
    EXPECT_NEAR(wash.alphaF(), 0.28, 0.005);
}

} // namespace
