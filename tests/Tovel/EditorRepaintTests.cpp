// The editor repaints only what an edit changed. Whatever it leaves out must already show the
// same pixels: after every step, what the window holds of the page equals a full paint of it.
#include "EditorHostFixture.h"

#include "Tovel/Editor/TovelNSTextView.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <cstring>

namespace {

// A note whose lines wrap, with headings, a list, emphasis and a fence: restyled marks, wrapped
// lines and paragraphs of several heights.
const QString note = QStringLiteral(
    "# A heading\n\n"
    "A paragraph long enough to wrap across several lines of the page, with **strong** and *emphasis* "
    "in it, a [link](https://example.com) and `code` so that the caret's paragraph shows its marks.\n\n"
    "- first item\n- second item with more words\n\n"
    "```\nfenced code\n```\n\n"
    "Short.\n\n"
    "Another paragraph that wraps as well, made of plain words that fill the width of the page twice "
    "over before it ends.\n");

class EditorRepaint : public EditorHostTest {
protected:
    void SetUp() override
    {
        for (const char *key : {"TovelCaretShape", "TovelCaretBlink"})
            Preferences::standard().remove(QString::fromLatin1(key));
    }
    void TearDown() override
    {
        EditorHostTest::TearDown();
        SetUp();
    }

    TovelNSTextView &shown(const QString &text)
    {
        TovelNSTextView &v = make(text);
        v.resize(420, 260);
        v.show();
        v.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&v));
        v.setFocus(Qt::OtherFocusReason);
        settle();
        return v;
    }

    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            queue.advance(1000);
            QCoreApplication::processEvents();
        }
    }

    // The page as the window holds it now, with nothing drawn again.
    QImage held() const
    {
        QWidget *page = view->viewport();
        const QPoint at = page->mapTo(view->window(), QPoint(0, 0));
        return page->screen()->grabWindow(view->window()->winId(), at.x(), at.y(), page->width(), page->height()).toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // The same page painted whole.
    QImage painted() const { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        settle();
    }

    void type(const QString &text)
    {
        for (const QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            settle();
        }
    }

    // Rows of the page whose pixels differ, for the failure message.
    static QString differingRows(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size())
            return QStringLiteral("sizes differ");
        QStringList rows;
        for (int y = 0; y < a.height(); ++y) {
            if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.bytesPerLine())) != 0)
                rows << QString::number(y);
        }
        return rows.join(QLatin1Char(' '));
    }
};

#define EXPECT_PAGE_AS_PAINTED(step)                                                                                   \
    do {                                                                                                               \
        const QImage shownNow = held();                                                                                \
        const QImage whole = painted();                                                                                \
        EXPECT_FALSE(shownNow.isNull());                                                                               \
        EXPECT_TRUE(shownNow == whole) << (step) << ", rows: " << differingRows(shownNow, whole).toStdString();          \
    } while (false)

TEST_F(EditorRepaint, WhatAnEditLeavesUndrawnAlreadyShowsAsAFullPaintWould)
{
    for (const char *shape : {"bar", "block", "underline"}) {
        SCOPED_TRACE(shape);
        Preferences::standard().setValue(QStringLiteral("TovelCaretShape"), QString::fromLatin1(shape));
        Preferences::standard().setValue(QStringLiteral("TovelCaretBlink"), QStringLiteral("off"));
        TovelNSTextView &v = shown(note);
        const qsizetype wrapped = note.indexOf(QStringLiteral("so that"));
        v.setSelectedRange({wrapped, 0});
        settle();
        EXPECT_PAGE_AS_PAINTED("caret placed");

        // Typing until the paragraph takes another line moves everything below it.
        type(QStringLiteral(" more words"));
        EXPECT_PAGE_AS_PAINTED("typed inside a wrapped paragraph");
        type(QStringLiteral(" and more until the paragraph needs a line of its own"));
        EXPECT_PAGE_AS_PAINTED("paragraph grew a line");

        // Return splits it; Backspace joins it again; both change heights below.
        key(Qt::Key_Return);
        EXPECT_PAGE_AS_PAINTED("Return");
        type(QStringLiteral("new"));
        key(Qt::Key_Backspace);
        key(Qt::Key_Backspace);
        key(Qt::Key_Backspace);
        key(Qt::Key_Backspace);
        EXPECT_PAGE_AS_PAINTED("Backspace joined the lines");

        // A heading's marks show while the caret is in it and hide when it leaves.
        v.setSelectedRange({2, 0});
        settle();
        type(QStringLiteral("x"));
        EXPECT_PAGE_AS_PAINTED("typed in the heading");
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        EXPECT_PAGE_AS_PAINTED("caret left the heading");

        // A selection across lines, then typing over it.
        key(Qt::Key_Down, Qt::ShiftModifier);
        key(Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_PAGE_AS_PAINTED("selection across lines");
        type(QStringLiteral("y"));
        EXPECT_PAGE_AS_PAINTED("typed over the selection");

        // The last line shown: its caret reaches the page's edge.
        v.setSelectedRange({v.string().size(), 0});
        v.scrollRangeToVisible({v.string().size(), 0});
        settle();
        type(QStringLiteral(" end"));
        key(Qt::Key_Return);
        type(QStringLiteral("z"));
        EXPECT_PAGE_AS_PAINTED("typed on the last line shown");
        key(Qt::Key_Backspace);
        key(Qt::Key_Backspace);
        EXPECT_PAGE_AS_PAINTED("Backspace on the last line shown");
        TearDown();
    }
}

// A step of the smooth blink draws the caret over what it kept from under it: the page then holds
// what a full paint holds, the caret's colour aside by the few milliseconds of fade between the two.
TEST_F(EditorRepaint, ASmoothBlinksStepsShowWhatAFullPaintShows)
{
    for (const char *shape : {"bar", "block", "underline"}) {
        SCOPED_TRACE(shape);
        Preferences::standard().setValue(QStringLiteral("TovelCaretShape"), QString::fromLatin1(shape));
        Preferences::standard().setValue(QStringLiteral("TovelCaretBlink"), QStringLiteral("smooth"));
        TovelNSTextView &v = shown(note);
        for (const char *where : {"heading", "so that", "second item"}) {
            SCOPED_TRACE(where);
            v.setSelectedRange({note.indexOf(QLatin1String(where)) + 2, 0});
            settle();
            v.viewport()->repaint();
            ASSERT_FALSE(v.lastDrawnCaretRect.isNull());
            const QRectF drawn = v.lastDrawnCaretRect.adjusted(-1, -1, 1, 1);
            const QRect area = QRectF(v.viewportPoint(drawn.topLeft()), drawn.size()).toAlignedRect() & v.viewport()->rect();
            ASSERT_FALSE(area.isEmpty());
            // Each step draws the backdrop it kept, the first one after it kept it.
            for (int step = 0; step < 3; ++step) {
                v.caretBlinker.repaintStep(area);
                QCoreApplication::processEvents();
                ASSERT_FALSE(v.caretBackdrop.picture().isNull()) << "step " << step;
            }
            const QImage shownNow = held();
            const QImage whole = painted();
            ASSERT_EQ(shownNow.size(), whole.size());
            int worst = 0;
            for (int y = 0; y < whole.height(); ++y) {
                for (int x = 0; x < whole.width(); ++x) {
                    const QRgb a = shownNow.pixel(x, y);
                    const QRgb b = whole.pixel(x, y);
                    if (a == b)
                        continue;
                    ASSERT_TRUE(area.contains(x, y)) << "differs outside the caret at " << x << "," << y;
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                }
            }
            EXPECT_LE(worst, 24) << "the caret's pixels differ by more than a moment's fade";
        }
        TearDown();
    }
}

} // namespace
