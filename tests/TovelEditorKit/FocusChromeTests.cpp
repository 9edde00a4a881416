/*
 * Exercises the parts shown around the editor in focus mode: a fade timed by typing, pointer
 * moves, a word count, an exit button, the row that holds the chrome, and the Escape key. Timing
 * of the typing fade runs on a virtual clock, and the row's animation is set to a chosen time, so
 * neither waits for real time. Clicks and keys go through QTest to widgets that are really shown,
 * and counters raised by callbacks tell whether an action ran. The two fixtures build their
 * widgets in place and hand out callbacks that point back at themselves.
 */
#include "TovelEditorKit/FocusChromeFade.h"
#include "TovelEditorKit/FocusChromeRow.h"
#include "TovelEditorKit/FocusEscape.h"
#include "TovelEditorKit/FocusExitButton.h"
#include "TovelEditorKit/FocusPointerMonitor.h"
#include "TovelEditorKit/FocusWordCount.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

class ScopedEnglish {
public:
    ScopedEnglish() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~ScopedEnglish() { QLocale::setDefault(m_previous); }

private:
    // Members are initialised before the constructor body runs, and a default QLocale copies the
    // current default, so this holds the earlier locale and not the English one.
    QLocale m_previous;
};

// A widget that counts the keys that reach it.
class KeySink : public QWidget {
public:
    using QWidget::QWidget;
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            ++escapes;
        // An accepted key is not passed on to the parent, so one press is counted in one place.
        event->accept();
    }
};

TEST(FocusChromeFade, FadesAfterTheLastKeystrokeAndOnlyAKeystrokeRestartsTheCountdown)
{
    VirtualClock clock;
    ManualScheduler scheduler(clock);
    FocusChromeFade fade(scheduler);
    QSignalSpy spy(&fade, &FocusChromeFade::isFadedChanged);

    // The second keystroke comes at 300 ms and starts a new 400 ms wait. At 699 ms the chrome is
    // still there, at 700 ms it fades. Counted from the first keystroke it would have gone at 400
    // ms.
    fade.typed();
    scheduler.advance(300);
    fade.typed();
    scheduler.advance(399);
    EXPECT_FALSE(fade.isFaded());
    scheduler.advance(1);
    EXPECT_TRUE(fade.isFaded());
    EXPECT_EQ(spy.count(), 1);

    // The pointer brings it back and cancels a pending countdown; moving again starts nothing.
    fade.pointerMoved();
    EXPECT_FALSE(fade.isFaded());
    fade.typed();
    scheduler.advance(200);
    fade.pointerMoved();
    fade.pointerMoved();
    EXPECT_FALSE(fade.isCountingDown());
    // Far longer than the 400 ms wait, so a countdown that had survived the move would show here.
    scheduler.advance(1000);
    EXPECT_FALSE(fade.isFaded());
    // Two shows and a move while shown announce nothing.
    EXPECT_EQ(spy.count(), 2);
}

TEST(FocusPointerMonitor, ReportsEachMoveOnceUntilItGoes)
{
    int moves = 0;
    QWidget window;
    window.resize(200, 100);
    window.show();
    auto *monitor = new FocusPointerMonitor([&moves] { ++moves; }, &window);
    // The monitor takes up no room, so the moves below land on the window itself and not on it.
    EXPECT_EQ(monitor->size(), QSize(0, 0));
    QTest::mouseMove(&window, QPoint(20, 20));
    QTest::mouseMove(&window, QPoint(40, 30));
    EXPECT_EQ(moves, 2);
    int later = 0;
    monitor->setOnPointerMoved([&later] { ++later; });
    QTest::mouseMove(&window, QPoint(60, 30));
    EXPECT_EQ(later, 1);
    delete monitor;
    QTest::mouseMove(&window, QPoint(80, 30));
    // The sum checks both callbacks at once: the first stopped at 2 when it was replaced, the
    // second at 1 when the monitor was deleted.
    EXPECT_EQ(moves + later, 3);
}

TEST(FocusWordCount, GroupsTheCountAndSignsTheSessionChange)
{
    // Fixes the comma as the thousands separator, whatever locale the machine runs in.
    ScopedEnglish english;
    struct Case {
        int words, baseline;
        QString text, help;
    };
    // A loss is written with the real minus sign, not a hyphen: 1234 words against a baseline of
    // 1300 gives 66 after it. No change is signed as +0.
    const QString minus(QChar(0x2212));
    const Case cases[] = {
        {1234, 1300, QStringLiteral("1,234 words"), QStringLiteral("1,234 words · ") + minus + QStringLiteral("66 this session")},
        {1300, 1300, QStringLiteral("1,300 words"), QStringLiteral("1,300 words · +0 this session")},
        {2500, 500, QStringLiteral("2,500 words"), QStringLiteral("2,500 words · +2,000 this session")},
        {0, 0, QStringLiteral("0 words"), QStringLiteral("0 words · +0 this session")},
    };
    for (const Case &c : cases) {
        FocusWordCount label(c.words, c.baseline, QColor(Qt::gray));
        EXPECT_EQ(label.text(), c.text) << c.words;
        EXPECT_EQ(label.toolTip(), c.help) << c.words;
    }
}

TEST(FocusExitButton, IsAThirtyPointSquareThatActsWhenClicked)
{
    int left = 0;
    FocusExitButton button(QColor(Qt::gray), [&left] { ++left; });
    button.show();
    EXPECT_EQ(button.size(), QSize(30, 30));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Leave Focus (Esc)"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Leave Focus"));
    // The corner counts as much as the glyph.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(left, 1);

    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // With DrawChildren alone the window background is left out, so a pixel that is not
    // transparent was painted by the button itself.
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    EXPECT_GT(inked, 10) << "the symbol is drawn";
}

// A row of 800 by 52 in a host of the same size, with a label as the bar and an exit button that
// counts its clicks. The button's callback holds the fixture's address, so the fixture must stay
// where it was built.
struct ChromeRowFixture {
    int clicks = 0;
    QWidget host;
    FocusChromeRow *row;
    FocusExitButton *exit;

    explicit ChromeRowFixture(bool faded)
    {
        auto *bar = new QLabel(QStringLiteral("bar"));
        exit = new FocusExitButton(QColor(Qt::gray), [this] { ++clicks; });
        row = new FocusChromeRow(faded, 52, bar, exit, &host);
        host.resize(800, 52);
        row->resize(800, 52);
        host.show();
    }
    // Jumps the running animation to its end, so a test sees the final opacity without waiting.
    void finishFade() { row->fadeAnimation()->setCurrentTime(row->fadeAnimation()->duration()); }
};

TEST(FocusChromeRow, CentresTheBarAndKeepsTheExitAtTheTrailingEdge)
{
    ChromeRowFixture f(false);
    EXPECT_EQ(f.row->height(), 52);
    const QRect bar = f.row->bar()->geometry();
    // Half of 800 and half of 52, with one pixel of slack because the centre of a QRect is rounded
    // to whole pixels.
    EXPECT_NEAR(bar.center().x(), 400, 1);
    EXPECT_NEAR(bar.center().y(), 26, 1);
    // QRect::right() is the last column inside the rectangle, one less than the edge, hence the +
    // 1. The edge falls at 776, which leaves 24 points free.
    EXPECT_EQ(f.exit->geometry().right() + 1, 800 - 24);
    EXPECT_NEAR(f.exit->geometry().center().y(), 26, 1);
}

TEST(FocusChromeRow, FadedTakesNoClicksIsSilentAndComesBackEasingOut)
{
    ChromeRowFixture f(false);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(f.row);
    ASSERT_NE(accessible, nullptr);
    EXPECT_GT(accessible->childCount(), 0);

    f.row->setFaded(true);
    f.finishFade();
    EXPECT_DOUBLE_EQ(f.row->opacity(), 0);
    EXPECT_TRUE(accessible->state().invisible);
    EXPECT_EQ(accessible->childCount(), 0);
    // A click where the exit button sits, delivered as the window would, reaches no control.
    const QPoint onExit = f.exit->mapTo(&f.host, f.exit->rect().center());
    EXPECT_NE(f.host.childAt(onExit), f.exit);
    // Sent to the native window so that Qt finds the receiver itself. A click sent straight to the
    // button would skip the lookup being tested.
    QTest::mouseClick(f.host.windowHandle(), Qt::LeftButton, {}, onExit);
    EXPECT_EQ(f.clicks, 0);

    f.row->setFaded(false);
    QVariantAnimation *animation = f.row->fadeAnimation();
    EXPECT_EQ(animation->duration(), 200);
    // Easing out runs ahead of a straight line: past half at half time.
    animation->setCurrentTime(100);
    // A linear fade would stand at 0.5 after 100 of its 200 ms; 0.6 leaves room to tell the two
    // apart.
    EXPECT_GT(f.row->opacity(), 0.6);
    f.finishFade();
    EXPECT_DOUBLE_EQ(f.row->opacity(), 1);
    EXPECT_FALSE(accessible->state().invisible);
    EXPECT_EQ(f.host.childAt(onExit), f.exit);
    QTest::mouseClick(f.host.windowHandle(), Qt::LeftButton, {}, onExit);
    EXPECT_EQ(f.clicks, 1);
}

// Two shown windows, each with a key-counting editor, and a search field in the first. Focus
// mode's Escape handling is set up on the first window alone, so the second one stands for a place
// it must not touch.
struct EscapeFixture {
    int leaves = 0;
    QWidget window;
    KeySink *editor = new KeySink(&window);
    QLineEdit *search = new QLineEdit(&window);
    QWidget other;
    KeySink *otherEditor = new KeySink(&other);
    FocusEscape *escape;

    EscapeFixture()
    {
        window.resize(300, 200);
        search->move(0, 150);
        window.show();
        other.show();
        escape = focusEscape(&window, true, [this] { ++leaves; });
    }
};

TEST(FocusEscape, LeavesFromTheEditorOnlyWhereNothingElseOwnsEscape)
{
    struct Case {
        const char *name;
        // Prepares the case and returns the widget that gets the key. Where the target is no
        // KeySink, as with the search field, reachesEditor has to be -1, because the check below
        // casts without testing the type.
        std::function<QWidget *(EscapeFixture &)> setUp;
        bool leaves;
        int reachesEditor; // -1: not asked
    };
    const Case cases[] = {
        {"editor", [](EscapeFixture &f) { return f.editor; }, true, 0},
        {"search field being edited", [](EscapeFixture &f) { return f.search; }, false, -1},
        {"another window", [](EscapeFixture &f) { return f.otherEditor; }, false, 1},
        {"sheet attached",
         [](EscapeFixture &f) {
             auto *sheet = new QDialog(&f.window);
             sheet->setWindowModality(Qt::WindowModal);
             // open() returns at once, so the key is sent while the sheet is still up. The sheet
             // is a child of the window and is deleted with it.
             sheet->open();
             return f.editor;
         },
         false, -1},
        {"focus mode over",
         [](EscapeFixture &f) {
             // A second call for the same window switches the existing handler off. Its callback
             // counts as well, so a wrong exit would show in leaves whichever callback ran.
             focusEscape(&f.window, false, [&f] { ++f.leaves; });
             return f.editor;
         },
         false, 1},
    };
    for (const Case &c : cases) {
        // A new fixture for each case, since some of them attach a sheet or switch the handler
        // off.
        EscapeFixture f;
        QWidget *target = c.setUp(f);
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_EQ(f.leaves, c.leaves ? 1 : 0) << c.name;
        // The key that left focus mode goes no further; any other reaches its target.
        if (c.reachesEditor >= 0)
            EXPECT_EQ(static_cast<KeySink *>(target)->escapes, c.reachesEditor) << c.name;
    }
}

TEST(FocusEscape, MonitorsOnlyWhileActiveAndShown)
{
    EscapeFixture f;
    EXPECT_TRUE(f.escape->isMonitoring());
    EXPECT_EQ(focusEscape(&f.window, true, [] {}), f.escape) << "one per host";
    // Hiding the window pauses the monitoring and showing it resumes it, with no new call to
    // focusEscape. Switching the handler off ends it although the window is still visible.
    f.window.hide();
    EXPECT_FALSE(f.escape->isMonitoring());
    f.window.show();
    EXPECT_TRUE(f.escape->isMonitoring());
    f.escape->setActive(false);
    EXPECT_FALSE(f.escape->isMonitoring());
}

} // namespace
