#include "Tovel/Graph/ExploreChip.h"
#include "Tovel/Graph/ExploreGeometry.h"

#include "TovelText/Color.h"

#include <QImage>
#include <QTest>
#include <QWidget>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

namespace {

QImage drawnChip(ExploreChip &chip)
{
    QImage picture(chip.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    chip.render(&picture);
    return picture;
}

} // namespace

// A chip keeps its drawing while the web moves it, and draws anew for whatever changes its look:
// each change below shows at once, and undoing it gives back the first picture. Moving the chip
// changes nothing of its picture.
TEST(ExploreChipDrawing, EveryChangeOfLookShowsAndAMoveKeepsThePicture)
{
    QWidget web;
    web.resize(600, 400);
    ExploreChip chip(NoteWebGraph::Node{QStringLiteral("A.md"), QStringLiteral("A rather long title for a chip"), {}, 1, 1},
                     false, &web);
    chip.setChipStyle(ExploreGeometry::chipStyle(false, 5, 1), 600);
    chip.placeCentre(QPointF(300, 200));
    web.show();
    web.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&web));
    // The window gives its first focusable child the focus: the chip starts without it.
    chip.clearFocus();
    ASSERT_FALSE(chip.hasFocus());
    const QImage first = drawnChip(chip);

    chip.placeCentre(QPointF(180, 90));
    EXPECT_EQ(drawnChip(chip), first) << "moved";

    struct Change {
        const char *name;
        std::function<void()> make;
        std::function<void()> undo;
    };
    std::optional<Color::DrawingAppearance> dark;
    const QList<Change> changes{
        {"focused", [&] { chip.setFocus(); ASSERT_TRUE(chip.hasFocus()); }, [&] { chip.clearFocus(); }},
        {"dimmed", [&] { chip.setTargetOpacity(ExploreChip::dimmedOpacity, 0); }, [&] { chip.setTargetOpacity(1, 0); }},
        {"dark", [&] { dark.emplace(Appearance::dark); }, [&] { dark.reset(); }},
        {"narrower", [&] { chip.setChipStyle(ExploreGeometry::chipStyle(false, 5, 1), 90); },
         [&] { chip.setChipStyle(ExploreGeometry::chipStyle(false, 5, 1), 600); }},
        {"smaller", [&] { chip.setChipStyle(ExploreGeometry::chipStyle(false, 40, 0.6), 600); },
         [&] { chip.setChipStyle(ExploreGeometry::chipStyle(false, 5, 1), 600); }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        change.make();
        QCoreApplication::processEvents();
        const QImage changed = drawnChip(chip);
        EXPECT_NE(changed, first);
        change.undo();
        QCoreApplication::processEvents();
        EXPECT_EQ(drawnChip(chip), first);
    }
}
