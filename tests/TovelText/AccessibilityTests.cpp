/*
 * Checks what a text view tells assistive technology when part of its storage reads as nothing. A
 * subclass of the view leaves marked characters out of the accessible string and logs the events
 * it posts. The fixture lays out a small visible view and fetches its accessible interfaces; the
 * tests then mark the asterisks as hidden and compare projected offsets, wrapped lines and
 * announcements with storage positions worked out by hand.
 */
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include "common/TestEnvironment.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace {

const QString hidden = QStringLiteral("tovelHiddenMarker");

// Reads hidden marks as nothing, as the editor's projection does, and keeps what it tells
// assistive technology.
class ProjectingView : public TextView {
public:
    QStringList announced;

    // The event type is checked before each cast because static_cast does not verify it. The event
    // is passed on to TextView afterwards, so logging does not replace the normal delivery.
    void postAccessibilityEvent(QAccessibleEvent &event) override
    {
        if (event.type() == QAccessible::TextInserted) {
            const auto &insert = static_cast<QAccessibleTextInsertEvent &>(event);
            announced.append(QStringLiteral("insert %1 %2").arg(insert.changePosition()).arg(insert.textInserted()));
        } else if (event.type() == QAccessible::TextRemoved) {
            const auto &remove = static_cast<QAccessibleTextRemoveEvent &>(event);
            announced.append(QStringLiteral("remove %1 %2").arg(remove.changePosition()).arg(remove.textRemoved()));
        } else if (event.type() == QAccessible::TextCaretMoved) {
            announced.append(QStringLiteral("caret %1").arg(static_cast<QAccessibleTextCursorEvent &>(event).cursorPosition()));
        }
        TextView::postAccessibilityEvent(event);
    }

    // Clamping first keeps the loop inside the storage. A character is dropped when the attribute
    // is present, whatever its value: with both pairs of asterisks marked, range {0, 8} of
    // "**bold** and" gives "bold".
    QString accessibilityString(TextRange range) const override
    {
        QString result;
        const TextRange r = range.clamped(string().size());
        for (qsizetype i = r.location; i < r.end(); ++i) {
            if (!textStorage()->attribute(hidden, i).isValid())
                result += string().at(i);
        }
        return result;
    }
};

// The fixed font and the narrow width are what make a long paragraph wrap. Both interface pointers
// are borrowed from Qt and must not be deleted here; text stays null when no interface is found,
// so tests assert it before use.
struct AccessibleView {
    ProjectingView view;
    Font font{TestEnvironment::loadDejaVuSans(), 15};
    QAccessibleInterface *accessible = nullptr;
    QAccessibleTextInterface *text = nullptr;

    explicit AccessibleView(const QString &content)
    {
        view.layoutManager()->setDefaultFont(font);
        view.setTypingAttributes({{TextAttribute::font, font}});
        view.resize(160, 200);
        view.show();
        view.setString(content);
        accessible = QAccessible::queryAccessibleInterface(&view);
        text = accessible ? accessible->textInterface() : nullptr;
    }
};

TEST(TextViewAccessibility, TextByOffsetAndByLineThroughTheProjection)
{
    // "**bold** and a line long enough to wrap at this width\nnext"
    AccessibleView v(QStringLiteral("**bold** and a line long enough to wrap at this width\nnext"));
    v.view.textStorage()->addAttribute(hidden, true, {0, 2});
    v.view.textStorage()->addAttribute(hidden, true, {6, 2});
    ASSERT_TRUE(v.text);
    ASSERT_TRUE(v.accessible->editableTextInterface());
    const QString read = QStringLiteral("bold and a line long enough to wrap at this width\nnext");
    EXPECT_EQ(v.text->characterCount(), read.size());
    EXPECT_EQ(v.text->text(0, 4), QStringLiteral("bold"));
    EXPECT_EQ(v.text->text(5, 8), QStringLiteral("and"));

    // The caret and the selection speak in the projection's offsets.
    v.view.setSelectedRange({9, 3}); // "and" in the storage
    int start = 0;
    int end = 0;
    v.text->selection(0, &start, &end);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 8);
    // Projected offset 4 fits storage offsets 6, 7 and 8 alike, since the two marks after "bold"
    // read as nothing. The expected answer is the position past them.
    v.text->setCursorPosition(4); // after "bold"
    EXPECT_EQ(v.view.characterIndexForAccessibilityOffset(4), 8) << "the space after the hidden marks";
    EXPECT_EQ(v.text->cursorPosition(), 4);

    // Lines are the wrapped lines on screen, and together they read the whole text.
    QString joined;
    int offset = 0;
    int lines = 0;
    // Each line must start where the last one ended, so nothing is skipped or read twice, and must
    // not be empty, or the loop would never advance.
    while (offset < v.text->characterCount()) {
        const QString line = v.text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
        ASSERT_EQ(start, offset);
        ASSERT_GT(end, start);
        joined += line;
        offset = end;
        ++lines;
    }
    EXPECT_EQ(joined, read);
    EXPECT_GE(lines, 3) << "the long paragraph wraps";
    v.text->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
    const int secondLine = end;
    const QString after = v.text->textAfterOffset(0, QAccessible::LineBoundary, &start, &end);
    EXPECT_EQ(start, secondLine);
    EXPECT_EQ(after, v.text->textAtOffset(secondLine, QAccessible::LineBoundary, &start, &end));
}

TEST(TextViewAccessibility, EditsAndCaretMovesAreAnnounced)
{
    AccessibleView v(QStringLiteral("**ab** cd"));
    v.view.textStorage()->addAttribute(hidden, true, {0, 2});
    v.view.textStorage()->addAttribute(hidden, true, {4, 2});
    ASSERT_TRUE(v.text);
    v.text->characterCount(); // assistive technology has read the text
    v.view.setSelectedRange({7, 0});
    v.view.insertText(QStringLiteral("XY"));
    // The text is now "**ab** XYcd", so Y sits at storage offset 8. Four hidden marks come before
    // it, which makes it offset 4 in the announcement.
    v.view.setSelectedRange({8, 1});
    v.view.insertText(QString());
    const QStringList &log = v.view.announced;
    // Storage offset 7 is projection offset 3 ("ab c|d").
    EXPECT_TRUE(log.contains(QStringLiteral("insert 3 XY"))) << log.join(u'|').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("remove 4 Y"))) << log.join(u'|').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("caret 3"))) << log.join(u'|').toStdString();
}

} // namespace
