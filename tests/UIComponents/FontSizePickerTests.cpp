/*
 * Tests the font size field by typing into it, choosing from its list and updating it from
 * outside. A committed size is written to the binding first and then reported, and the field's
 * text is tidied after that. Stage owns the bound size and logs each report along with the state
 * at that moment, so this order can be checked. What the field shows depends on the route: an
 * update shows whole points, a commit can show a half.
 */
#include "Shared/UIComponents/FontSizePicker.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A shown picker over a size the test owns, with every report recorded as "size/binding/text"
// at the moment it runs.
struct Stage {
    // The binding refers to this member and the report callback captures `this`, so a Stage has to
    // stay where it was built. The picker is declared last and is thus destroyed first, before the
    // data it refers to.
    double size;
    QStringList reports;
    FontSizePicker::Inputs inputs;
    std::unique_ptr<FontSizePicker> picker;

    explicit Stage(double start) : size(start)
    {
        inputs.fontSize = ToolbarBinding<double>::to(size);
        inputs.onSizeChange = [this](double chosen) {
            // Typing 12.3 gives "12.5/12.5/12.3": the binding already holds the rounded size,
            // while the field still shows what was typed.
            reports.append(QStringLiteral("%1/%2/%3").arg(chosen).arg(size).arg(field()->text()));
        };
        picker = std::make_unique<FontSizePicker>(inputs);
        picker->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
        picker->activateWindow();
        // Focus is needed for real, since one test commits by taking it away.
        field()->setFocus();
    }

    QLineEdit *field() const { return picker->comboBox()->lineEdit(); }

    void type(const QString &text, Qt::Key finish = Qt::Key_Return)
    {
        // Selects the old text, so that the typed text replaces it rather than being added to it.
        QTest::keyClick(field(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field(), text);
        QTest::keyClick(field(), finish);
    }
};

} // namespace

TEST(FontSizePicker, offersTheStandardSizesAndShowsTheWholePointsOfTheSize)
{
    double size = 10.5;
    FontSizePicker picker({ToolbarBinding<double>::to(size)});
    QStringList items;
    for (int i = 0; i < picker.comboBox()->count(); ++i)
        items.append(picker.comboBox()->itemText(i));
    EXPECT_EQ(items.join(QLatin1Char(' ')), QStringLiteral("9 10 11 12 13 14 18 24 36 48 64 72 96"));
    EXPECT_EQ(picker.comboBox()->maxVisibleItems(), 13);
    EXPECT_EQ(picker.comboBox()->size(), QSize(60, 21));
    EXPECT_EQ(picker.comboBox()->currentText(), QStringLiteral("10"));

    struct Case {
        double size;
        const char *text;
    };
    // Fractions are cut towards zero, so -3.7 shows -3 and not -4. A dash stands for sizes with no
    // whole number to show: NaN, infinity and 1e19, which is beyond a signed 64-bit integer, while
    // 9.2e18 still fits.
    for (const Case &c : {Case{-3.7, "-3"}, Case{std::numeric_limits<double>::quiet_NaN(), "—"},
                          Case{std::numeric_limits<double>::infinity(), "—"}, Case{1e19, "—"}, Case{9.2e18, "9200000000000000000"}}) {
        size = c.size;
        picker.updateView({ToolbarBinding<double>::to(size)});
        EXPECT_EQ(picker.comboBox()->currentText(), QString::fromUtf8(c.text)) << c.text;
    }
}

TEST(FontSizePicker, typedSizesCommitInHalfPointsWithinRangeAndOtherTextIsUndone)
{
    struct Case {
        double start;
        const char *typed;
        double size;
        const char *text;
        const char *report;
    };
    // Sizes go to the nearest half: 12.3 doubled is 24.6, rounds to 25 and gives 12.5; 12.2 gives
    // 24.4, then 24 and 12. Text that is no number or is out of range restores the old size
    // without a report, hence the null. 12.04 rounds to 12, the size already set, so nothing is
    // reported and the text stays as typed.
    const Case cases[] = {
        {12, "12.3", 12.5, "12.5", "12.5/12.5/12.3"},
        {14, "12.2", 12, "12", "12/12/12.2"},
        {12, " 18 ", 18, "18", "18/18/ 18 "},
        {12, "999", 999, "999", "999/999/999"},
        {12, "0.5", 12, "12", nullptr},
        {12, "1000", 12, "12", nullptr},
        {12, "abc", 12, "12", nullptr},
        {12, "1e1", 10, "10", "10/10/1e1"},
        {12, "0x10", 12, "12", nullptr},
        {12, "12.04", 12, "12.04", nullptr},
    };
    for (const Case &c : cases) {
        Stage stage(c.start);
        stage.type(QString::fromUtf8(c.typed));
        EXPECT_DOUBLE_EQ(stage.size, c.size) << c.typed;
        EXPECT_EQ(stage.field()->text(), QString::fromUtf8(c.text)) << c.typed;
        EXPECT_EQ(stage.reports, c.report ? QStringList{QString::fromUtf8(c.report)} : QStringList()) << c.typed;
    }
}

TEST(FontSizePicker, anUpdateShowsWholePointsExceptWhileTheUserIsTyping)
{
    Stage stage(12);
    stage.type(QStringLiteral("12.3"));
    EXPECT_EQ(stage.field()->text(), QStringLiteral("12.5"));
    // The size stays 12.5; only the display drops to whole points.
    stage.picker->updateView(stage.inputs);
    EXPECT_EQ(stage.field()->text(), QStringLiteral("12"));

    QTest::keyClick(stage.field(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(stage.field(), QStringLiteral("3"));
    stage.size = 40;
    stage.picker->updateView(stage.inputs);
    // The typed "3" was completed to 36, the only listed size that starts with 3. The update to 40
    // must not overwrite it during editing, and leaving the field then commits 36 over the 40.
    EXPECT_EQ(stage.field()->text(), QStringLiteral("36"));
    // Leaving the field ends the editing and commits what it holds.
    stage.field()->clearFocus();
    EXPECT_DOUBLE_EQ(stage.size, 36);
}

TEST(FontSizePicker, choosingFromTheListCommitsTheStandardSizeAtTheIndex)
{
    Stage stage(12);
    FontSizeComboBox *combo = stage.picker->comboBox();
    combo->showPopup();
    QAbstractItemView *list = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // Counting from 0, index 7 in 9 10 11 12 13 14 18 24 is 24.
    const QModelIndex item = list->model()->index(7, 0);
    // The click goes to a position in the viewport, so the row has to be scrolled into view first.
    list->scrollTo(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    EXPECT_DOUBLE_EQ(stage.size, 24);
    EXPECT_EQ(stage.field()->text(), QStringLiteral("24"));
    EXPECT_EQ(stage.reports.size(), 1);
}
