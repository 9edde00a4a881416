/*
 * Exercises the widgets of the writing-aids settings: category rows, legend, pattern editor,
 * ignored words and the acknowledgements window. The widgets that edit settings share one
 * Preferences object with the test, and it is the link between them: a click or keystroke writes a
 * value, and a value written elsewhere updates what is shown. Tests therefore check both
 * directions, the stored value after an action and the widget after a direct write. The legend and
 * the acknowledgements window do not take preferences.
 */
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/WritingAids/AdverbTagger.h"
#include "Shared/WritingAids/WritingAids.h"
#include "Shared/WritingAids/WritingAidsWordLists.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelEditorKit/WritingAidCategoryDetail.h"
#include "TovelEditorKit/WritingAidsAcknowledgements.h"
#include "TovelEditorKit/WritingAidsCategoryToggle.h"
#include "TovelEditorKit/WritingAidsIgnoredWords.h"
#include "TovelEditorKit/WritingAidsLegend.h"
#include "TovelEditorKit/WritingAidsPatternsEditor.h"
#include "TovelEditorKit/WritingAidsSettings.h"
#include "TovelText/Font.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using enum WritingAidCategory;

// The prefix goes in front of each key, so the filler switch is stored as “Aids.filler”. Tests can
// share this constant because the values are in the defaults passed along with it.
const WritingAidsSettings settings(QStringLiteral("Aids"));

// Preferences of the test's own, in a file of a temporary folder.
class WritingAidsViews : public ::testing::Test {
protected:
    // Must be declared before defaults: members are built in this order and the file path needs
    // the folder. Destruction runs the other way, so the preferences go while their folder still
    // exists.
    QTemporaryDir folder;
    Preferences defaults{folder.filePath(QStringLiteral("preferences.json"))};
};

// The adverb probe of a machine whose tagger finds nothing.
class NoAdverbs final : public AdverbTagger {
public:
    QList<TextRange> adverbs(QStringView) const override { return {}; }
};

// Stands in for the availability check of a row. The lists are flagged as loaded so that the
// word-list categories are not reported missing, and the adverb probe, which comes out false here,
// is what makes a category unavailable.
QSet<WritingAidCategory> unavailableWithoutAdverbs()
{
    WritingAidsWordLists lists;
    lists.isLoaded = true;
    return WritingAids::unavailableCategories(lists, !NoAdverbs().adverbs(u"She walked quickly.").isEmpty());
}

// Clicks the centre with a real mouse event instead of calling click(), so the event passes
// through the widget's own handling, including that of a disabled button.
void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

TEST_F(WritingAidsViews, RowsStartAtTheirDefaultsAndStoreExplicitBooleans)
{
    // The order is part of the check, since later lines address rows by index: 0 is fillers, 1
    // hedges and 3 clichés. The two length categories appear as one row.
    const QList<std::pair<QString, bool>> expected = {
        {"Fillers", true},          {"Hedges", false},       {"Redundancies", true},
        {"Clichés", true},          {"Complex Words", true}, {"Long Sentences", true},
        {"Possible Passive", false}, {"Adverbs", false},     {"Repeated Words", false}};
    std::vector<std::unique_ptr<WritingAidsCategoryToggle>> rows;
    QList<std::pair<QString, bool>> shown;
    for (const WritingAidCategory category : WritingAidCategories::settings()) {
        // The last argument reports the unavailable categories. An empty set keeps each row
        // usable, whatever this computer offers.
        rows.push_back(std::make_unique<WritingAidsCategoryToggle>(category, settings, defaults, nullptr,
                                                                   [] { return QSet<WritingAidCategory>(); }));
        rows.back()->show();
        shown.append({rows.back()->titleLabel()->text(), rows.back()->control()->isChecked()});
        EXPECT_EQ(rows.back()->explanationLabel()->text(), WritingAidCategories::detail(category));
        EXPECT_TRUE(rows.back()->isEnabled());
    }
    EXPECT_EQ(shown, expected);
    // Showing the defaults must not store them. A key that exists means that the user made a
    // choice.
    EXPECT_TRUE(defaults.keys().isEmpty());

    click(rows[0]->control());
    click(rows[1]->control());
    // Both directions store a boolean. Turning fillers off writes false and turning hedges on
    // writes true; neither just removes the key.
    EXPECT_EQ(defaults.value("Aids.filler"), QVariant(false));
    EXPECT_EQ(defaults.value("Aids.hedge"), QVariant(true));
    EXPECT_FALSE(rows[0]->control()->isChecked());
    EXPECT_TRUE(rows[1]->control()->isChecked());

    // A change made elsewhere (the editor's context menu turns an aid off) shows at once.
    settings.set(cliche, false, defaults);
    EXPECT_FALSE(rows[3]->control()->isChecked());
}

TEST_F(WritingAidsViews, AnUnavailableCategoryKeepsItsValueButCannotBeSwitched)
{
    // Stored before the row is built, so the row has a choice to show that differs from the
    // default, which is off for adverbs.
    defaults.setValue("Aids.adverb", true);
    WritingAidsCategoryToggle adverbs(adverb, settings, defaults, nullptr, &unavailableWithoutAdverbs);
    WritingAidsCategoryToggle fillers(filler, settings, defaults, nullptr, &unavailableWithoutAdverbs);
    adverbs.show();
    fillers.show();

    EXPECT_EQ(adverbs.explanationLabel()->text(), "Not available on this computer.");
    EXPECT_EQ(adverbs.accessibleName(), "Adverbs");
    EXPECT_EQ(adverbs.accessibleDescription(), "Not available on this computer.");
    EXPECT_FALSE(adverbs.control()->isEnabled());
    EXPECT_TRUE(adverbs.control()->isChecked());
    // The row is disabled, so this click must change neither the stored value nor the check mark.
    // The choice is then still there if the category becomes available.
    click(adverbs.control());
    EXPECT_EQ(defaults.value("Aids.adverb"), QVariant(true));
    EXPECT_TRUE(adverbs.control()->isChecked());

    EXPECT_EQ(fillers.explanationLabel()->text(), WritingAidCategories::detail(filler));
    // Uses the same check as the adverb row, which shows that one missing category does not
    // disable the others.
    EXPECT_TRUE(fillers.control()->isEnabled());
}

TEST_F(WritingAidsViews, BothLengthRowsShowAndChangeTheOneValue)
{
    WritingAidsCategoryToggle longRow(longSentence, settings, defaults);
    WritingAidsCategoryToggle veryLongRow(veryLongSentence, settings, defaults);
    longRow.show();
    veryLongRow.show();
    EXPECT_TRUE(veryLongRow.control()->isChecked());
    click(veryLongRow.control());
    // The click was on the very long row, yet the only key is the one for long sentences. Both
    // rows read it, so the other one changes too.
    EXPECT_EQ(defaults.keys(), QStringList({"Aids.longSentence"}));
    EXPECT_EQ(defaults.value("Aids.longSentence"), QVariant(false));
    EXPECT_FALSE(longRow.control()->isChecked());
    EXPECT_EQ(veryLongRow.explanationLabel()->text(), longRow.explanationLabel()->text());

    EXPECT_EQ(WritingAidCategories::detail(custom), "Your own patterns, below.");
    // Custom patterns have a description but no row in the list of categories, as they are edited
    // in a field of their own.
    EXPECT_FALSE(WritingAidCategories::settings().contains(custom));
    EXPECT_EQ(WritingAidCategories::detail(adverb), "Words ending in -ly that the language tagger calls adverbs.");
    EXPECT_EQ(WritingAidsSettings::promise(), "On your computer, no network, no AI, never saved to your file.");
}

TEST_F(WritingAidsViews, TheLegendUsesFixedSystemColoursWhateverTheTheme)
{
    WritingAidsLegend legend;
    legend.show();
    EXPECT_EQ(legend.heading()->text(), "ON THE PAGE");
    EXPECT_TRUE(legend.texts().contains("may be removable"));
    EXPECT_TRUE(legend.texts().contains("point at an underline to name it"));
    EXPECT_EQ(legend.texts().last(), "Right-click any mark to ignore it here, always ignore it, or turn off that aid.");

    // The swatches use the system colour at 35 percent opacity.
    const auto expected = [](const Color &colour) {
        QColor fill = colour.resolved();
        fill.setAlphaF(0.35);
        return fill;
    };
    const QList<std::pair<QString, QColor>> swatches = {{"Short", expected(SystemColors::systemTeal())},
                                                        {"Medium", expected(SystemColors::systemGreen())},
                                                        {"Long", expected(SystemColors::systemOrange())},
                                                        {"Very long", expected(SystemColors::systemRed())}};
    // Reads the swatches anew on each call, so that the comparison after the theme change sees
    // what they hold at that moment.
    const auto shown = [&legend] {
        QList<std::pair<QString, QColor>> found;
        for (const WritingAidsLegendSwatch *swatch : legend.swatches())
            found.append({swatch->label(), swatch->fill()});
        return found;
    };
    EXPECT_EQ(shown(), swatches);

    // Black, grey and magenta are far from the system colours, so a swatch that followed the theme
    // would fail the comparison.
    ZanthTheme::setPaletteOverride(ZanthTheme::PaletteOverride{Color(Qt::black), Color(Qt::black), Color(Qt::white),
                                                               Color(Qt::gray), Color(Qt::gray), Color(Qt::magenta),
                                                               Color(Qt::magenta), std::nullopt});
    EXPECT_EQ(shown(), swatches);
    // The override is static and would carry over into later tests. The check above is an EXPECT,
    // which does not leave the function, so this line is reached even when it fails.
    ZanthTheme::setPaletteOverride(std::nullopt);

    // What is drawn: the first block's middle is the teal blended over white.
    QPalette white = legend.palette();
    // The swatch is translucent, so its drawn colour depends on what lies behind it. A white
    // window that fills its own background makes the result predictable.
    white.setColor(QPalette::Window, Qt::white);
    legend.setPalette(white);
    legend.setAutoFillBackground(true);
    const QImage image = legend.grab().toImage();
    // Takes the first child widget of the swatch as the coloured block, so the order in which the
    // swatch creates its children matters here.
    const QWidget *block = legend.swatches()[0]->findChildren<QWidget *>().constFirst();
    // The grabbed image is in device pixels and widget positions are not: at a ratio of 2, the
    // point (10, 8) is read at (20, 16).
    const QPoint middle = block->mapTo(&legend, block->rect().center()) * image.devicePixelRatio();
    const QColor teal = SystemColors::systemTeal().resolved();
    const QColor drawn = image.pixelColor(middle);
    // Blending over white gives 0.65 * 255 + 0.35 * colour, the same as the form used here. A
    // channel of 100 would come out at 255 - 54.25, about 201. The margin of 6 allows for rounding
    // and colour conversion.
    EXPECT_NEAR(drawn.red(), 255 - 0.35 * (255 - teal.red()), 6);
    EXPECT_NEAR(drawn.blue(), 255 - 0.35 * (255 - teal.blue()), 6);
}

// A line is refused when its expression does not compile, as with the open bracket, or when
// nothing stands between the slashes. Refused lines are listed in order, joined by commas. The
// last case has a phrase, an exception, a valid expression and a comment line, and none of them is
// refused.
TEST_F(WritingAidsViews, ThePatternsEditorNamesTheRefusedLines)
{
    const struct {
        const char *text;
        const char *unused;
    } cases[] = {
        {"", ""},
        {"/(/", "Not used: /(/. A pattern must compile and be at most 120 characters."},
        {"/(/\n//", "Not used: /(/, //. A pattern must compile and be at most 120 characters."},
        {"in order to\n-very\n/\\bthing\\b/\n# mine", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        defaults.setValue(settings.customPatternsKey(), QString::fromUtf8(c.text));
        WritingAidsPatternsEditor editor(settings, defaults);
        editor.show();
        EXPECT_EQ(editor.editor()->toPlainText(), QString::fromUtf8(c.text));
        EXPECT_EQ(editor.syntaxLabel()->text(), "One per line. A phrase is marked; -phrase is never marked, even when "
                                                "a list has it; /pattern/ is a regular expression.");
        // Tests the first character, so an empty expected text means that the label must be
        // hidden.
        EXPECT_EQ(editor.unusedLabel()->isVisible(), *c.unused != 0);
        if (*c.unused) {
            EXPECT_EQ(editor.unusedLabel()->text(), c.unused);
        }
    }
}

TEST_F(WritingAidsViews, TypingStoresEveryKeystrokeAndTheOrangeLineFollows)
{
    WritingAidsPatternsEditor editor(settings, defaults);
    editor.show();
    EXPECT_EQ(editor.editor()->accessibleName(), "Custom writing patterns");
    // QFontInfo describes the font that is really in use, which can differ from the one requested.
    EXPECT_TRUE(QFontInfo(editor.editor()->font()).fixedPitch());
    EXPECT_EQ(Font(editor.editor()->font()).pointSize(), 12);
    EXPECT_GE(editor.editor()->parentWidget()->minimumHeight(), 72);
    EXPECT_LE(editor.editor()->parentWidget()->maximumHeight(), 120);

    QStringList stored;
    // The signal fires for other keys too, hence the test on the key. With the editor as context
    // the connection ends with it. The “?” would make a missing value stand out in the list.
    QObject::connect(&defaults, &Preferences::changed, &editor, [&](const QString &key) {
        if (key == settings.customPatternsKey())
            stored.append(defaults.stringValue(key).value_or("?"));
    });
    QTest::keyClicks(editor.editor(), "/(/");
    // One entry for each key pressed: storing happens while typing, not when the field loses
    // focus.
    EXPECT_EQ(stored, QStringList({"/", "/(", "/(/"}));
    EXPECT_TRUE(editor.unusedLabel()->isVisible());
    QTest::keyClick(editor.editor(), Qt::Key_Backspace);
    EXPECT_EQ(defaults.stringValue(settings.customPatternsKey()), "/(");
    // “/(” has no closing slash, so it is a phrase and no longer an expression that fails to
    // compile. The warning goes away with that one keystroke.
    EXPECT_FALSE(editor.unusedLabel()->isVisible());

    // Text written elsewhere replaces what is shown.
    defaults.setValue(settings.customPatternsKey(), QStringLiteral("//"));
    EXPECT_EQ(editor.editor()->toPlainText(), "//");
    EXPECT_TRUE(editor.unusedLabel()->isVisible());
}

TEST_F(WritingAidsViews, IgnoredWordsFollowTheStoreAndClearRemovesTheKey)
{
    WritingAidsIgnoredWords view(settings, defaults);
    // Connected before anything is added, so the count covers each replacement from the first.
    QSignalSpy replaced(&view, &WritingAidsIgnoredWords::wordsReplaced);
    view.show();
    EXPECT_EQ(view.wordsLabel()->text(), "Nothing ignored yet. Right-click a mark to ignore it.");
    EXPECT_EQ(view.wordsLabel()->palette().color(QPalette::WindowText), ZanthTheme::textSecondary().resolved());
    EXPECT_FALSE(view.clearButton()->isEnabled());

    // Added by the editor's context menu while the view is shown.
    settings.alwaysIgnore(QStringLiteral("Very"), defaults);
    settings.alwaysIgnore(QStringLiteral("actually"), defaults);
    // “Very” was added first but is stored in lower case and sorted after “actually”, so the label
    // shows the stored order.
    EXPECT_EQ(view.wordsLabel()->text(), "actually, very");
    EXPECT_EQ(view.wordsLabel()->palette().color(QPalette::WindowText), ZanthTheme::textPrimary().resolved());
    EXPECT_TRUE(view.clearButton()->isEnabled());
    EXPECT_EQ(replaced.count(), 2);

    defaults.setValue("Aids.hedge", true);
    // Another setting changed, not the ignore list, so the view must not report new words.
    EXPECT_EQ(replaced.count(), 2);

    click(view.clearButton());
    // Clearing removes the key and does not store an empty list, which takes the preferences back
    // to their untouched state.
    EXPECT_FALSE(defaults.contains(settings.ignoredKey()));
    EXPECT_EQ(view.wordsLabel()->text(), "Nothing ignored yet. Right-click a mark to ignore it.");
    EXPECT_FALSE(view.clearButton()->isEnabled());
}

TEST_F(WritingAidsViews, OneAcknowledgementsWindowForTheRun)
{
    WritingAidsAcknowledgementsPanel *first = WritingAidsAcknowledgements::show();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "Writing Aids Acknowledgements");
    EXPECT_EQ(first->size(), QSize(620, 560));
    EXPECT_TRUE(first->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(first->textView()->isReadOnly());
    EXPECT_TRUE(first->textView()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    // Needs the licence text to be found at run time. If it is not, the right side becomes “?” and
    // the comparison fails.
    EXPECT_EQ(first->textView()->toPlainText(), WritingAidsWordLists::licenceText().value_or("?"));

    EXPECT_EQ(WritingAidsAcknowledgements::show(), first);
    first->close();
    EXPECT_FALSE(first->isVisible());
    // The same pointer after close shows that closing hides the window and does not delete it, so
    // the caller may go on using it.
    EXPECT_EQ(WritingAidsAcknowledgements::show(), first);
    EXPECT_TRUE(first->isVisible());
    // Closed again because the window outlives this test.
    first->close();

    // Passing no location leads to the fallback sentence. This panel is separate from the shared
    // one, which keeps its text.
    WritingAidsAcknowledgementsPanel missing(WritingAidsAcknowledgements::text(WritingAidsWordLists::licenceText(std::nullopt)));
    EXPECT_EQ(missing.textView()->toPlainText(), "The word-list licences could not be found in this copy of the app.");
}

} // namespace
