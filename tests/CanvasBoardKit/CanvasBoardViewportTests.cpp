/*
 * Drives a canvas board's zoom, scrolling and export through an EditBoard fixture and reads the
 * results back from its view, scroll view and controller. The zoom tests compare the view's
 * magnification with the scroll view's clip rectangle and running animation, whose presence
 * depends on the settings object installed at that moment. The export tests go through
 * ExportBoard, which answers the file question from a field, so a test sets that field before it
 * calls an export. What was written is then loaded again as an image or a PDF and compared with
 * the board.
 */
#include "CanvasBoardEditFixture.h"

#include "TovelCore/Support/PictureCap.h"

#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The cards lie far apart: a ends at (100, 80) and b starts at (600, 400), so the 80 unit margin
// around a does not reach b.
const char *kTwo = R"({"nodes":[
    {"id":"a","type":"text","text":"A","x":0,"y":0,"width":100,"height":80},
    {"id":"b","type":"text","text":"B","x":600,"y":400,"width":100,"height":80}]})";

} // namespace

TEST(CanvasBoardViewport, ZoomToSelectionFitsWithAMarginWithinTheLimits)
{
    EditBoard s(kTwo);
    s.view->setSelection({"a"});
    s.view->zoomToSelection();
    const double m = s.view->magnification();
    EXPECT_LE(m, 1.5);
    const QRectF clip = s.scroll.clipBounds();
    // Card a is 100 by 80, so with 80 on each side the visible area has to hold 260 by 240.
    EXPECT_TRUE(clip.contains(s.card("a").adjusted(-80, -80, 80, 80)));
    // With reduced motion the floating bar is placed at once.
    EXPECT_TRUE(s.controller.selection());

    EditBoard huge(R"({"nodes":[{"id":"h","type":"text","x":0,"y":0,"width":20000,"height":10000}]})");
    huge.view->setSelection({"h"});
    huge.view->zoomToSelection();
    // The lower limit decides here: even at 0.1 the card still measures 2000 by 1000 on screen.
    EXPECT_EQ(huge.view->magnification(), 0.1);

    EditBoard none(kTwo);
    // With nothing selected this gives the same zoom as zoomToFit. Going through actualSize in
    // between forces zoomToFit to work the value out again instead of finding it already set.
    none.view->zoomToSelection();
    const double fitted = none.view->magnification();
    none.view->actualSize();
    none.view->zoomToFit();
    EXPECT_EQ(none.view->magnification(), fitted);
}

TEST(CanvasBoardViewport, StepsAnimateUnlessReducedMotionAndActualSizeNever)
{
    EditBoard s(kTwo);
    // Zero means motion is not reduced, so steps animate. The fixture's own settings, put back
    // further down, make the same call take effect at once.
    SystemSettings moving{FakeSettingsPortal::with(QStringLiteral("reduced-motion"), 0u)};
    s.scroll.setSystemSettings(&moving);
    s.view->changeMagnification(2);
    ASSERT_NE(s.scroll.runningAnimation(), nullptr);
    EXPECT_EQ(s.scroll.runningAnimation()->duration(), 120);
    // Setting the time by hand jumps to the end of the 120 ms step, so the test needs no waiting
    // and no event loop.
    s.scroll.runningAnimation()->setCurrentTime(120);
    EXPECT_EQ(s.view->magnification(), 2);
    s.view->actualSize();
    EXPECT_EQ(s.scroll.runningAnimation(), nullptr);
    EXPECT_EQ(s.view->magnification(), 1);

    s.scroll.setSystemSettings(&s.settings);
    s.view->changeMagnification(1 / 1.15);
    EXPECT_EQ(s.scroll.runningAnimation(), nullptr);
    EXPECT_NEAR(s.view->magnification(), 1 / 1.15, 1e-9);
}

// A zoom pressed while a step still animates stays: the step's remaining frames must not undo it.
TEST(CanvasBoardViewport, AZoomAskedForMidStepWinsOverTheStep)
{
    using Zoom = std::function<void(CanvasBoardView &)>;
    const QList<std::pair<const char *, Zoom>> zooms{
        {"zoom to fit", [](CanvasBoardView &v) { v.zoomToFit(); }},
        {"actual size", [](CanvasBoardView &v) { v.actualSize(); }},
    };
    for (const auto &[what, zoom] : zooms) {
        SCOPED_TRACE(what);
        EditBoard s(kTwo);
        SystemSettings moving{FakeSettingsPortal::with(QStringLiteral("reduced-motion"), 0u)};
        s.scroll.setSystemSettings(&moving);
        s.view->changeMagnification(2);
        // Stops the step a third of the way through, at 40 of 120 ms, so it still has frames left
        // when the other zoom arrives.
        s.scroll.runningAnimation()->setCurrentTime(40);
        zoom(*s.view);
        const double asked = s.view->magnification();
        EXPECT_EQ(s.scroll.runningAnimation(), nullptr);
        // 200 ms is longer than the whole step, so a leftover frame would have had time to change
        // the magnification.
        QTest::qWait(200);
        EXPECT_EQ(s.view->magnification(), asked);
        // Were the asked zoom also 2, the step's own end value would satisfy the check above and
        // prove nothing.
        EXPECT_NE(asked, 2);
    }
}

TEST(CanvasBoardViewport, TheReportedMagnificationAndTheBarFollowTheViewport)
{
    EditBoard s(kTwo);
    // The wider range lets the scroll view reach 0.02. The controller then reports 5 percent, not
    // the 2 that this magnification would give, once pending events have run.
    s.scroll.setMagnificationRange(0.01, 3);
    s.scroll.setMagnification(0.02);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.controller.zoomPercent(), 5);

    // At magnification 1 a scroll of 30 moves the selection's frame by exactly 30 the other way,
    // so the frames can be compared without scaling.
    s.scroll.setMagnification(1);
    s.scroll.setClipOrigin(QPointF(0, 0));
    s.view->setSelection({"a"});
    s.view->showPopoverForSelection();
    const QRectF before = s.controller.selection()->frame;
    s.scroll.setClipOrigin(s.scroll.clipBounds().topLeft() + QPointF(30, 0));
    EXPECT_EQ(s.controller.selection()->frame, before.translated(-30, 0));
    // Once the selection has been cleared, scrolling must not bring the bar back.
    s.controller.setSelection(std::nullopt);
    s.scroll.setClipOrigin(s.scroll.clipBounds().topLeft() + QPointF(10, 0));
    EXPECT_FALSE(s.controller.selection());

    // A larger clip view makes a larger board.
    s.scroll.resize(1600, 1200);
    EXPECT_GE(s.view->frameSize().width(), 1600);
}

namespace {

// Replaces the file chooser and the error message with callbacks that record their input. An empty
// answer stands for cancel. The callbacks capture this, so an ExportBoard must stay where it was
// built.
struct ExportBoard : EditBoard {
    QTemporaryDir folder;
    QStringList errors;
    std::optional<QString> answer;
    ExportBoard() : EditBoard(kTwo)
    {
        view->chooseExportFile = [this](const QString &suggested, bool) {
            suggestions.append(suggested);
            return answer;
        };
        view->showExportError = [this](const QString &reason) { errors.append(reason); };
    }
    QStringList suggestions;
};

} // namespace

TEST(CanvasBoardViewport, ExportLeavesOutSelectionAndMatchesAndPutsThemBack)
{
    ExportBoard s;
    s.answer = s.folder.filePath("plain.png");
    s.view->exportCanvasAsImage();
    s.view->setSelection({"a"});
    s.view->setSearchMatches({"b"});
    s.answer = s.folder.filePath("marked.png");
    s.view->exportCanvasAsImage();
    const QImage plain(s.folder.filePath("plain.png"));
    // Two null images compare equal, so without this check two failed exports would pass the
    // comparison below.
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(plain, QImage(s.folder.filePath("marked.png")));
    EXPECT_EQ(s.view->selectedIDs(), QSet<QString>{"a"});
    EXPECT_EQ(s.view->searchMatches(), QSet<QString>{"b"});
    EXPECT_EQ(s.suggestions, (QStringList{"Canvas.png", "Canvas.png"}));

    s.answer = s.folder.filePath("board.pdf");
    s.view->exportCanvasAsPDF();
    EXPECT_EQ(s.suggestions.last(), "Canvas.pdf");
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(s.folder.filePath("board.pdf")), QPdfDocument::Error::None);
    EXPECT_EQ(pdf.pageCount(), 1);
    const QSizeF page = pdf.pagePointSize(0);
    EXPECT_NEAR(page.width(), s.view->frameSize().width(), 1);
    EXPECT_NEAR(page.height(), s.view->frameSize().height(), 1);
    EXPECT_TRUE(s.errors.isEmpty());
}

TEST(CanvasBoardViewport, CancelDoesNothingAndAWriteErrorIsShown)
{
    ExportBoard s;
    s.view->setSelection({"a"});
    s.answer = std::nullopt;
    s.view->exportCanvasAsPDF();
    EXPECT_TRUE(QDir(s.folder.path()).isEmpty());
    EXPECT_TRUE(s.suggestions.size() == 1);
    EXPECT_TRUE(s.errors.isEmpty());

    // A folder that cannot be made: its parent is a file.
    const QString locked = s.folder.filePath("locked");
    // The temporary QFile creates an empty file and closes it when destroyed, which leaves a plain
    // file where the export needs a folder.
    QFile(locked).open(QIODevice::WriteOnly);
    s.answer = locked + "/Canvas.png";
    s.view->exportCanvasAsImage();
    ASSERT_EQ(s.errors.size(), 1);
    EXPECT_FALSE(s.errors.first().isEmpty());
    EXPECT_FALSE(QFile::exists(locked + "/Canvas.png"));
    // A failed export still has to put the selection back and leave both cards in the document.
    EXPECT_EQ(s.view->selectedIDs(), QSet<QString>{"a"});
    EXPECT_EQ(s.document().nodes().size(), 2);
}

TEST(CanvasBoardViewport, AHugeBoardExportsWholeWithinThePictureCap)
{
    // The cards span 200100 by 150080 units, about 30 billion pixels at full size, so the export
    // has to scale down.
    EditBoard s(R"({"nodes":[{"id":"a","type":"text","x":0,"y":0,"width":100,"height":80},
                             {"id":"b","type":"text","x":200000,"y":150000,"width":100,"height":80}]})");
    const QImage image = s.view->exportImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_LE(image.width(), PictureCap::maxSide);
    // The product is taken in 64 bits because two int sides could overflow when multiplied.
    EXPECT_LE(qint64(image.width()) * image.height(), PictureCap::maxPixels);
    // Still the whole board: the aspect ratio of its frame.
    EXPECT_NEAR(double(image.width()) / image.height(), s.view->frameSize().width() / s.view->frameSize().height(), 0.01);
}
