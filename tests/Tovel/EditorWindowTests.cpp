/*
 * Checks how an editor view behaves once it is shown in a window, using a view built by the
 * fixture's make. Showing the view attaches the writing aids and gives them a document key and the
 * ranges to leave out. A preference change puts colours and inset back, and Vim mode makes and
 * drops its controller. What the view reports outward is caught with signal spies on the shared
 * AppSignals object.
 */
#include "EditorHostFixture.h"

#include "Tovel/Theme/TovelCaret.h"
#include "Tovel/Theme/TovelSelection.h"
#include "TovelCore/Url/AppSignals.h"

#include <QApplication>
#include <QSignalSpy>

namespace {

// Stands in for a real controller: it counts resets and declines each key, so the tests see only
// what the view does with it.
class FakeVim : public VimControlling {
public:
    int resets = 0;
    void reset() override { ++resets; }
    bool handle(const QKeyEvent &) override { return false; }
    VimMode mode() const override { return VimMode::normal; }
};

} // namespace

class EditorWindowTest : public EditorHostTest {};

TEST_F(EditorWindowTest, EnteringAWindowAttachesTheWritingAids)
{
    make("Euler: $e^{i\\pi}$ and prose.", [](TovelTextView &p) { p.noteTitle = QStringLiteral("Plans"); });
    EXPECT_EQ(view->writingAids.textView(), nullptr);
    view->show();
    EXPECT_EQ(view->writingAids.textView(), view.get());
    EXPECT_EQ(view->writingAids.documentKey, QStringLiteral("tovel-note:Plans"));
    ASSERT_TRUE(view->writingAids.extraExclusions);
    // "Euler: " takes positions 0 to 6, so the formula starts at 7. With both dollar signs it is
    // 10 characters long, because the doubled backslash in the literal is one character.
    EXPECT_EQ(view->writingAids.extraExclusions(view->string()), (QList<TextRange>{{7, 10}}));

    QSignalSpy readability(&AppSignals::instance(), &AppSignals::tovelWritingAidsReadability);
    view->writingAids.onReadability(QStringLiteral("Easy"));
    view->writingAids.onReadability(std::nullopt);
    ASSERT_EQ(readability.size(), 2);
    EXPECT_EQ(readability[0].at(0).toMap(), (QVariantMap{{"summary", "Easy"}}));
    // A missing readability still sends a signal, with an empty map, so a listener can clear what
    // it showed.
    EXPECT_TRUE(readability[1].at(0).toMap().isEmpty());
    EXPECT_EQ(readability[1].at(1).value<QObject *>(), nullptr);

    make("text", [](TovelTextView &p) { p.noteTitle.clear(); });
    view->show();
    EXPECT_EQ(view->writingAids.documentKey, std::nullopt);
}

TEST_F(EditorWindowTest, AnyPreferenceChangeReappliesColoursAndTheTypewriterInset)
{
    make("text");
    view->show();
    view->setInsertionPointColor(Qt::magenta);
    view->setSelectedTextBackgroundColor(Qt::magenta);
    view->setTextContainerInset({0, 40});
    // The key has nothing to do with colours or insets, which shows that the reset doesn't depend
    // on which preference changed.
    defaults.setValue(QStringLiteral("SomethingElse"), 1);
    QApplication::processEvents();
    EXPECT_EQ(view->insertionPointColor(), TovelCaret::colour().resolved());
    EXPECT_EQ(view->selectedTextBackgroundColor(), TovelSelection::background().resolved());
    EXPECT_EQ(view->textContainerInset().height(), 8);

    // The host's switch puts the inset back as well.
    update([](TovelTextView &p) { p.focusViewTypewriter = true; });
    // The inset is back at 8 by now, so it is spoilt again; otherwise the last check would pass
    // even if the switch did nothing.
    view->setTextContainerInset({0, 40});
    update([](TovelTextView &p) { p.focusViewTypewriter = false; });
    EXPECT_EQ(view->textContainerInset().height(), 8);
}

TEST_F(EditorWindowTest, VimModeComesAndGoesWithOneReport)
{
    make("text");
    int made = 0;
    FakeVim *fake = nullptr;
    view->makeVimController = [&] {
        ++made;
        auto controller = std::make_unique<FakeVim>();
        fake = controller.get();
        return controller;
    };
    QSignalSpy modes(&AppSignals::instance(), &AppSignals::tovelVimModeChanged);
    view->setVim(true);
    view->setVim(true);
    EXPECT_EQ(made, 1);
    // The second setVim(true) neither makes a controller nor resets the first one again.
    EXPECT_EQ(fake->resets, 1);
    fake->onModeChange(VimMode::visualLine);
    QApplication::processEvents();
    ASSERT_EQ(modes.size(), 1);
    EXPECT_EQ(modes.last().at(0).toMap(), (QVariantMap{{"label", "VISUAL LINE"}}));

    view->setVim(false);
    view->setVim(false);
    QApplication::processEvents();
    ASSERT_EQ(modes.size(), 2);
    EXPECT_TRUE(modes.last().at(0).toMap().isEmpty());
    EXPECT_EQ(view->vimController, nullptr);
}
