/*
 * Checks the overlay that lets a sidebar folder row accept dropped files without taking its
 * clicks. RowWindow builds a real window and sends drag events to whichever widget lies under the
 * row's centre. The target asks one function whether a dragged URL is welcome and hands the
 * dropped URL to another; both are lambdas that log their calls in the fixture. A drag normally
 * runs enter, then drop or leave, and the highlight may last only from an accepted enter to the
 * end of that drag.
 */
#include "Tovel/FolderDropTarget.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelTestSupport.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A sidebar row that keeps the clicks that reach it.
class Row : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

// The caller owns the result: the tests hold it in a unique_ptr or delete it themselves. It must
// outlive the event that carries it, since a drop event does not own its data.
QMimeData *fileDrag(const QString &path)
{
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(path)});
    return mime;
}

QMimeData *textDrag(const QString &text)
{
    auto *mime = new QMimeData;
    mime->setText(text);
    return mime;
}

// A window with one folder row under a drop target; drags go to whatever the window finds under
// the pointer, as the platform's drag delivery does.
struct RowWindow {
    QWidget window;
    // A plain pointer is enough, because adding the row to the window's layout makes it a child
    // that the window deletes.
    Row *row = new Row;
    FolderDropTarget *target = nullptr;
    QList<QUrl> asked, dropped;
    bool dropResult = true;
    // Empty until the drop function has run, so a test can tell "not highlighted during the drop"
    // from "never called".
    std::optional<bool> targetedDuringDrop;

    RowWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(row);
        // dropping() is built before target is assigned. That works because its lambda captures
        // this and reads target only when a drop happens.
        target = new FolderDropTarget(row, accepting(QStringLiteral("/vault/")), dropping());
        window.resize(300, 80);
        window.show();
        // Lets the show and layout events run, so the row has its final size before a test works
        // out its centre.
        QCoreApplication::processEvents();
    }
    // Logs the question before answering it, so a refused URL is logged too. For the prefix
    // "/vault/", "/vault/a.md" is accepted and "/elsewhere/a.md" is not.
    FolderDropTarget::Decision accepting(const QString &prefix)
    {
        return [this, prefix](const QUrl &url) {
            asked.append(url);
            return url.toLocalFile().startsWith(prefix);
        };
    }
    // Reads the highlight at the very moment of the drop, which cannot be seen from outside once
    // the event has returned.
    FolderDropTarget::Decision dropping()
    {
        return [this](const QUrl &url) {
            targetedDuringDrop = target->isTargeted();
            dropped.append(url);
            return dropResult;
        };
    }
    QPoint centre() const { return row->mapTo(&window, row->rect().center()); }
    QWidget *under() const { return window.childAt(centre()); }

    // Enters with `mime` (kept by the caller); true when the drag was accepted with a move.
    bool enter(const QMimeData *mime)
    {
        QWidget *widget = under();
        QDragEnterEvent event(widget->mapFrom(&window, centre()), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &event);
        return event.isAccepted() && event.dropAction() == Qt::MoveAction;
    }
    // Does not require an earlier enter(), which lets a test send a drop after a refused one. The
    // result reflects whether the event was accepted.
    bool drop(const QMimeData *mime)
    {
        QWidget *widget = under();
        QDropEvent event(widget->mapFrom(&window, centre()), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &event);
        return event.isAccepted();
    }
    void leave()
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(under(), &event);
    }
    // Paints the target by itself, so an alpha of 0 in the middle means that it draws no highlight
    // there.
    QColor centrePixel() { return paintedImage(*target).pixelColor(target->rect().center()); }
};

} // namespace

TEST(FolderDropTarget, ClicksReachTheRowAndDragsReachTheTarget)
{
    RowWindow w;
    EXPECT_EQ(w.under(), w.row);
    // The click goes through the window, which picks the receiver itself, so this would fail if
    // the overlay caught the mouse.
    QTest::mouseClick(w.window.windowHandle(), Qt::LeftButton, {}, w.centre());
    EXPECT_EQ(w.row->presses, 1);

    std::unique_ptr<QMimeData> mime(fileDrag(QStringLiteral("/vault/a.md")));
    EXPECT_TRUE(w.enter(mime.get()));
    EXPECT_TRUE(w.target->isTargeted());
    const QColor accent = SystemColors::controlAccent().resolved();
    QColor fill = accent;
    // An opacity of 0.18 is an alpha of about 46 out of 255, so the value above 150 expected at
    // the top edge must come from the stroke and not from the fill.
    fill.setAlphaF(0.18f);
    EXPECT_TRUE(near(w.centrePixel(), fill, 8)) << rgba(w.centrePixel()).toStdString();
    // The stroke runs along the bounds inset by one point, with rounded corners.
    const QImage image = paintedImage(*w.target);
    EXPECT_GT(image.pixelColor(image.width() / 2, 1).alpha(), 150);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);

    EXPECT_TRUE(w.drop(mime.get()));
    EXPECT_EQ(w.dropped, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/vault/a.md"))});
    EXPECT_EQ(w.centrePixel().alpha(), 0);
}

TEST(FolderDropTarget, DraggedUrlTakesUrlsThenAbsolutePaths)
{
    struct Case {
        const char *name;
        QMimeData *mime;
        std::optional<QUrl> expected;
    };
    // Carries two different paths, so the result shows which form was read: the URL has to win
    // over the text.
    auto *both = fileDrag(QStringLiteral("/vault/from-url.md"));
    both->setText(QStringLiteral("/vault/from-text.md"));
    // Text counts only as an absolute path; "vault/b.md" gives no URL, just like an empty drag.
    // The space in "a b.md" must survive the trip through the URL.
    const Case cases[] = {
        {"file URL", fileDrag(QStringLiteral("/vault/a b.md")), QUrl::fromLocalFile(QStringLiteral("/vault/a b.md"))},
        {"absolute path as text", textDrag(QStringLiteral("/vault/b.md")), QUrl::fromLocalFile(QStringLiteral("/vault/b.md"))},
        {"relative path as text", textDrag(QStringLiteral("vault/b.md")), std::nullopt},
        {"URL before text", both, QUrl::fromLocalFile(QStringLiteral("/vault/from-url.md"))},
        {"nothing", new QMimeData, std::nullopt},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(FolderDropTarget::draggedUrl(test.mime), test.expected);
        delete test.mime;
    }
}

TEST(FolderDropTarget, RefusedDragsShowNothingAndDropNothing)
{
    // Both drags share one window, so the log of questions is cleared per round. The last field
    // says whether the accept function is reached: a relative path yields no URL, so there is
    // nothing to ask about.
    RowWindow w;
    struct Case {
        const char *name;
        QMimeData *mime;
        bool asked;
    };
    const Case cases[] = {
        {"refused by accepts", fileDrag(QStringLiteral("/elsewhere/a.md")), true},
        {"relative path", textDrag(QStringLiteral("vault/a.md")), false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        w.asked.clear();
        EXPECT_FALSE(w.enter(test.mime));
        EXPECT_EQ(!w.asked.isEmpty(), test.asked);
        EXPECT_FALSE(w.target->isTargeted());
        EXPECT_EQ(w.centrePixel().alpha(), 0);
        // The drop is sent despite the refused enter, so the target has to turn it down by itself
        // and not rely on the order of events.
        EXPECT_FALSE(w.drop(test.mime));
        EXPECT_TRUE(w.dropped.isEmpty());
        delete test.mime;
    }
}

TEST(FolderDropTarget, HighlightClearsOnDropBeforeOnDropAndOnLeaving)
{
    RowWindow w;
    std::unique_ptr<QMimeData> mime(fileDrag(QStringLiteral("/vault/a.md")));
    // The drop function's answer becomes the event's acceptance. Whatever the answer, the
    // highlight must be gone before that function runs, and the reset makes sure that the recorded
    // value comes from this round.
    for (const bool result : {true, false}) {
        SCOPED_TRACE(result);
        w.dropResult = result;
        w.targetedDuringDrop.reset();
        ASSERT_TRUE(w.enter(mime.get()));
        EXPECT_EQ(w.drop(mime.get()), result);
        EXPECT_EQ(w.targetedDuringDrop, false);
        EXPECT_FALSE(w.target->isTargeted());
    }

    ASSERT_TRUE(w.enter(mime.get()));
    w.leave();
    EXPECT_FALSE(w.target->isTargeted());
    EXPECT_EQ(w.centrePixel().alpha(), 0);
}

TEST(FolderDropTarget, UpdatedFunctionsDecideTheNextDrag)
{
    RowWindow w;
    std::unique_ptr<QMimeData> mime(fileDrag(QStringLiteral("/other/a.md")));
    // The first functions refuse "/other/", so the acceptance below can come only from the
    // replacement.
    EXPECT_FALSE(w.enter(mime.get()));

    bool newDrop = false;
    // The lambda assigns and returns true in one expression. With dropped still empty at the end,
    // the old drop function is shown to be out of use.
    w.target->update(w.accepting(QStringLiteral("/other/")), [&](const QUrl &) { return newDrop = true; });
    EXPECT_TRUE(w.enter(mime.get()));
    EXPECT_TRUE(w.drop(mime.get()));
    EXPECT_TRUE(newDrop);
    EXPECT_TRUE(w.dropped.isEmpty());

    // The target follows the row's size.
    w.row->resize(200, 40);
    // No events are processed between the resize and this check, so the target has to follow at
    // once. Its geometry equals the row's rect, so it covers the row from its top left corner.
    EXPECT_EQ(w.target->geometry(), w.row->rect());
}
