// The surfaces beyond the note as a reader reaches them in each theme: a board's cards, its
// toolbar and find panel, the local graph and the explore view, the quick switcher, the command
// palette, the editor's completion popups and a sheet; the text on each measured against what lies
// behind it in the grabbed pixels.
#include "JourneyBoards.h"
#include "JourneyThemes.h"

#include "Tovel/Canvas/CanvasFindPanel.h"
#include "Tovel/Canvas/CanvasSelectionToolbar.h"
#include "Tovel/Editor/CompletionPopupRow.h"
#include "Tovel/Editor/SlashCommandPopup.h"
#include "Tovel/Editor/WikilinkPopup.h"
#include "Tovel/Graph/ExploreChip.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/Graph/ExploreView.h"
#include "Tovel/Graph/GraphTextButton.h"
#include "Tovel/Graph/GraphPanelChip.h"
#include "Tovel/Graph/GraphPanelView.h"
#include "Tovel/Overlay/CommandPaletteView.h"
#include "Tovel/QuickSwitcher/QuickSwitcherView.h"
#include "Tovel/Window/Prompts/GoToDateSheet.h"
#include "TovelCore/Support/Preferences.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace JourneyBoards;
using namespace JourneyThemes;

namespace {

// Hints the design dims on purpose (a secondary colour at part opacity): the graph's zone captions,
// the explore view's note and the board find panel's hint. They must still stand out from their
// background.
constexpr double dimmedHint = 2;
// The chosen row is white on the system accent, as every list of the desktop draws its selection:
// about 4:1 in the light appearance.
constexpr double chosenRow = 3.5;

// Matches by prefix and case, so a hint counts however its text goes on after the listed words:
// "PARENTS 3" would match, "Parents" would not. A match makes labelProbes use `dimmedHint` in
// place of its caller's minimum, so adding a prefix here loosens the check on the labels that
// start with it.
bool isDimmedHint(const QString &text)
{
    static const QStringList hints{QStringLiteral("PARENTS"), QStringLiteral("CHILDREN"), QStringLiteral("SIBLINGS"),
                                   QStringLiteral("RELATED"), QStringLiteral("Layout is physics"),
                                   QStringLiteral("Return glides")};
    for (const QString &hint : hints)
        if (text.startsWith(hint))
            return true;
    return false;
}


// Defined ahead of `vault`, which copies it as a key: namespace-scope objects in one source file
// are initialised in the order they are written.
const QString boardPath = QStringLiteral("Board.canvas");

// The links join Alpha to both other notes, so the graph opened on Alpha has neighbours to draw.
// The test looks up the board's nodes by the ids "a" and "f", so renaming them here means renaming
// them there. The two cards are 80 units apart (0 + 260 to 340) and do not overlap.
const Journey::Files vault{
    {QStringLiteral("Alpha.md"), "Alpha links to [[Beta]] and [[Gamma]].\n"},
    {QStringLiteral("Beta.md"), "Beta links back to [[Alpha]].\n"},
    {QStringLiteral("Gamma.md"), "Gamma stands alone.\n"},
    {boardPath, R"({
  "nodes": [
    {"id": "a", "type": "text", "text": "Alpha plan", "x": 0, "y": 0, "width": 260, "height": 120},
    {"id": "f", "type": "file", "file": "Beta.md", "x": 340, "y": 0, "width": 260, "height": 120}
  ],
  "edges": []
})"},
};


// Walks the QWidget descendants at any depth and picks by dynamic_cast, so T needs no Q_OBJECT of
// its own as findChildren<T> would. `root` itself is not in the result. Hidden widgets are left
// out, but one scrolled out of sight still counts as visible.
template <typename T> QList<T *> shownBelow(QWidget *root)
{
    QList<T *> found;
    for (QWidget *child : root->findChildren<QWidget *>())
        if (auto *typed = dynamic_cast<T *>(child); typed && child->isVisible())
            found.append(typed);
    return found;
}

// A popup may be a window of its own or a child of another window, so each visible top-level
// widget is tried first as a T and then searched below. Gives null when nothing matches, which
// lets callers poll it; with several matches, whichever is met first wins.
template <typename T> T *shownAnywhere()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (auto *typed = dynamic_cast<T *>(window))
            return typed;
        if (const QList<T *> found = shownBelow<T>(window); !found.isEmpty())
            return found.first();
    }
    return nullptr;
}

// The shown labels below `root` that carry words: secondary text at least.
QList<Probe> labelProbes(const QString &surface, QWidget *root, double minimum = secondary)
{
    QList<Probe> probes;
    for (QLabel *label : shownBelow<QLabel>(root)) {
        // A blank label, a picture or a sliver under 8 pixels wide has no words to measure.
        if (label->text().trimmed().isEmpty() || !label->pixmap().isNull() || label->width() < 8)
            continue;
        // The name carries at most 24 characters of the text, enough to tell labels apart in a
        // failure message. A dimmed hint gets its lower limit even where the caller asked for
        // `body`.
        probes.append({surface + QStringLiteral(" label \"") + label->text().left(24) + QLatin1Char('"'), label, label->contentsRect(),
                       isDimmedHint(label->text()) ? dimmedHint : minimum});
    }
    return probes;
}

// The typed text of a field, from its left edge to the end of the text.
Probe fieldProbe(const QString &surface, QLineEdit *field)
{
    // The 12 extra pixels leave room for the field's inner margin. Text 40 pixels wide gives a
    // probe of 52, cut to the field's width if that is smaller.
    const int width = field->fontMetrics().horizontalAdvance(field->text()) + 12;
    return {surface + QStringLiteral(" field"), field, QRect(0, 0, std::min(width, field->width()), field->height()), body};
}

// Grabs the window of each probe and measures the probe in it; saves each picture for a look.
void expectReadable(Journey &journey, const QList<Probe> &probes, const QString &look)
{
    // One picture for each window, so probes that share a window are measured at the same moment.
    // The surface must have come to rest before the call.
    QHash<QWidget *, QImage> pictures;
    for (const Probe &probe : probes) {
        // Reports the lost probe and goes on to the next, so one missing place does not hide the
        // results of the others.
        EXPECT_FALSE(probe.rect.isEmpty()) << qPrintable(look) << ": no place found for " << qPrintable(probe.surface);
        if (probe.rect.isEmpty())
            continue;
        QWidget *window = probe.widget->window();
        if (!pictures.contains(window)) {
            pictures.insert(window, journey.grab(window));
            pictures[window].save(QStringLiteral("/tmp/theme-surfaces-%1-%2.png").arg(look, QString::fromLatin1(window->metaObject()->className())));
        }
        const QImage &picture = pictures[window];
        // Probes are in logical pixels and the picture in device pixels. At a ratio of 2, a probe
        // at (10, 20) of 100 by 30 is cut out at (20, 40) as 200 by 60.
        const qreal scale = picture.devicePixelRatio();
        const QRect inWindow(probe.widget->mapTo(window, probe.rect.topLeft()), probe.rect.size());
        // Clipped to the picture, since QImage::copy fills what lies outside with blank pixels,
        // and those would be measured as if they were drawn.
        const QImage region = picture.copy(QRect(inWindow.topLeft() * scale, inWindow.size() * scale).intersected(picture.rect()));
        const double ratio = Journey::contrast(region);
        // Only a failing region is saved on its own. Runs of characters other than letters and
        // digits become one dash, so "toolbar button Bold" ends its file name as
        // "toolbar-button-Bold"; the replacement works on a copy because the probe is const.
        if (ratio < probe.minimum)
            region.save(QStringLiteral("/tmp/theme-surfaces-%1-%2.png").arg(look, QString(probe.surface).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"))));
        EXPECT_GE(ratio, probe.minimum) << qPrintable(look) << ": " << qPrintable(probe.surface) << " reads at " << ratio << ":1";
    }
}


// Shows a popup or an overlay with `keys`, measures what `probes` finds on it, and closes it with
// Escape.
template <typename T>
void expectOverlayReadable(Journey &journey, const QKeySequence &keys, const QString &surface, const QString &look,
                           const std::function<QList<Probe>(T *)> &probes)
{
    SCOPED_TRACE(qPrintable(surface));
    journey.press(keys);
    T *shown = nullptr;
    // The condition also stores what it found, so `shown` is set once the wait succeeds. A failed
    // ASSERT leaves only this helper; the test carries on with the next surface.
    ASSERT_TRUE(Journey::waitUntil([&] { return (shown = shownAnywhere<T>()) != nullptr; }, 3000)) << qPrintable(surface) << " did not show";
    Journey::settle(400);
    expectReadable(journey, probes(shown), look + QLatin1Char('-') + surface);
}

} // namespace

TEST(Journeys, BoardsGraphsAndOverlaysStayReadableInEveryTheme)
{
    // The name is the part that tells the themes apart in traces and in the names of saved
    // pictures.
    const QList<Look> looks{
        {"light", "system", "light"},
        {"dark", "system", "dark"},
        {"black", "black", "system"},
        {"customDark", "custom", "system", darkCustom},
    };
    for (const Look &look : looks) {
        SCOPED_TRACE(look.name);
        const QString name = QString::fromLatin1(look.name);
        Journey journey;
        journey.writeFiles(vault);
        // Chosen before the application starts, so the windows come up in this look. The Journey
        // is made afresh in each round, so no open board or popup carries over.
        choose(look);
        journey.startInVault();
        journey.mainWindow().resize(1280, 900);

        // The board: its cards, then the toolbar over a selected card, then the find panel.
        JourneyBoards::open(journey, boardPath);
        CanvasBoardView *shown = board(journey);
        CanvasView *view = pane(journey);
        ASSERT_NE(shown, nullptr);
        // Selecting the card is what brings up the toolbar measured below.
        journey.click(shown, drawnCentre(*shown, QStringLiteral("a")));
        ASSERT_TRUE(Journey::waitUntil([&] { return view->selectionToolbarSlot()->isVisible(); }, 2000)) << "no toolbar over the selected card";
        // Waits out the toolbar's own motion and a little more, so it is not grabbed halfway.
        Journey::settle(CanvasView::toolbarMotionMilliseconds + 200);
        // toAlignedRect rounds outwards to whole pixels; the inset of 2 on each side brings the
        // probe back within the card. A card drawn 260 by 120 is measured over 256 by 116.
        QList<Probe> boardProbes{
            {QStringLiteral("text card"), shown, drawnRect(*shown, QStringLiteral("a")).toAlignedRect().adjusted(2, 2, -2, -2), body},
            {QStringLiteral("note card"), shown, drawnRect(*shown, QStringLiteral("f")).toAlignedRect().adjusted(2, 2, -2, -2), body},
        };
        for (QAbstractButton *button : shownBelow<QAbstractButton>(view->selectionToolbar()))
            boardProbes.append({QStringLiteral("toolbar button ") + button->accessibleName(), button, button->rect(), secondary});
        expectReadable(journey, boardProbes, name + QStringLiteral("-board"));

        journey.press(QKeySequence(Qt::CTRL | Qt::Key_F));
        ASSERT_TRUE(Journey::waitUntil([&] { return view->findPanelSlot()->isVisible(); }, 2000)) << "Ctrl+F showed no find panel";
        journey.type(QStringLiteral("alpha"));
        Journey::settle(300);
        // Built after typing, because the probe's width comes from the text now in the field.
        QList<Probe> findProbes{fieldProbe(QStringLiteral("find"), view->findPanel()->field())};
        findProbes.append(labelProbes(QStringLiteral("find"), view->findPanel()));
        expectReadable(journey, findProbes, name + QStringLiteral("-find"));
        journey.press(Qt::Key_Escape);

        // A note, its local graph, then the explore view around it.
        journey.openBySwitcher(QStringLiteral("Alpha"));
        journey.press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_G));
        GraphPanelView *graph = nullptr;
        // Looks the panel up again at each poll and waits for three chips as well, since the panel
        // can be there before its chips are.
        ASSERT_TRUE(Journey::waitUntil([&] { return (graph = shownAnywhere<GraphPanelView>()) && graph->chips().size() >= 3; }, 3000))
            << "Ctrl+Alt+G showed no local graph";
        Journey::settle(500);
        QList<Probe> graphProbes = labelProbes(QStringLiteral("graph"), graph);
        for (GraphPanelChip *chip : graph->chips())
            if (chip->isVisible())
                graphProbes.append({QStringLiteral("graph chip ") + chip->text(), chip, chip->rect(), body});
        expectReadable(journey, graphProbes, name + QStringLiteral("-graph"));
        // The same shortcut again puts the local graph away before the explore view opens.
        journey.press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_G));

        journey.press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_G));
        ExploreView *explore = nullptr;
        ASSERT_TRUE(Journey::waitUntil([&] { return (explore = shownAnywhere<ExploreView>()) && !explore->chips().isEmpty(); }, 3000))
            << "the explore view did not show";
        // The result is not checked: if the view is still stepping after the limit, it is measured
        // as it stands.
        Journey::waitUntil([&] { return !explore->isStepping(); }, 5000);
        Journey::settle(300);
        QList<Probe> exploreProbes = labelProbes(QStringLiteral("explore"), explore);
        for (ExploreChip *chip : explore->chips())
            if (chip->isVisible())
                exploreProbes.append({QStringLiteral("explore chip ") + chip->text(), chip, chip->rect(), body});
        expectReadable(journey, exploreProbes, name + QStringLiteral("-explore"));
        journey.click(explore->closeButton());
        // The overlays and the typing below start from the note, so the text view must be back
        // first.
        ASSERT_TRUE(Journey::waitUntil([&] { return journey.textView() && journey.textView()->isVisible(); }, 3000));

        // The overlays of the window.
        expectOverlayReadable<QuickSwitcherView>(journey, QKeySequence(Qt::CTRL | Qt::Key_O), QStringLiteral("switcher"), name,
                                                 [](QuickSwitcherView *switcher) { return labelProbes(QStringLiteral("switcher"), switcher, body); });
        // The helper returns with the overlay still up; Escape dismisses it before the next
        // shortcut is pressed.
        journey.press(Qt::Key_Escape);
        expectOverlayReadable<CommandPaletteView>(journey, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P), QStringLiteral("palette"), name,
                                                  [](CommandPaletteView *palette) { return labelProbes(QStringLiteral("palette"), palette, body); });
        journey.press(Qt::Key_Escape);
        expectOverlayReadable<GoToDateSheet>(journey, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D), QStringLiteral("sheet"), name,
                                             [](GoToDateSheet *sheet) { return labelProbes(QStringLiteral("sheet"), sheet, body); });
        journey.press(Qt::Key_Escape);
        // The completion popups come from typing, which needs the keyboard back in the main window
        // after the overlays.
        giveBackTheKeyboard(&journey.mainWindow());

        // The editor's completion popups, as typing brings them.
        const auto completionProbes = [](const QString &surface, QWidget *popup) {
            // A row counts only when its full height shows: one 28 pixels high with 10 in view is
            // skipped. The highlighted row is held to `chosenRow`, the others to `body`.
            QList<Probe> probes;
            // Rows scrolled out of the list are "visible" widgets clipped away: measure what shows.
            for (CompletionPopupRow *row : shownBelow<CompletionPopupRow>(popup))
                if (const QRect shown = row->visibleRegion().boundingRect(); shown.height() >= row->height())
                    probes.append({surface + (row->isHighlighted() ? QStringLiteral(" chosen row") : QStringLiteral(" row")), row, shown,
                                   row->isHighlighted() ? chosenRow : body});
            probes.append(labelProbes(surface, popup));
            return probes;
        };
        journey.clickIntoText();
        // The newline puts the slash at the start of a line of its own.
        journey.type(QStringLiteral("\n/"));
        SlashCommandView *slash = nullptr;
        // EXPECT and the null check below, not ASSERT, so the wikilink popup is still tried when
        // this one fails to show.
        EXPECT_TRUE(Journey::waitUntil([&] { return (slash = shownAnywhere<SlashCommandView>()) != nullptr; }, 3000)) << "\"/\" showed no commands";
        if (slash) {
            Journey::settle(300);
            expectReadable(journey, completionProbes(QStringLiteral("slash"), slash), name + QStringLiteral("-slash"));
        }
        journey.press(Qt::Key_Escape);
        // Escape leaves the typed slash in the text; this removes it, so the brackets start on an
        // empty line.
        journey.press(Qt::Key_Backspace);
        journey.type(QStringLiteral("[["));
        WikilinkAutocompleteView *links = nullptr;
        EXPECT_TRUE(Journey::waitUntil([&] { return (links = shownAnywhere<WikilinkAutocompleteView>()) != nullptr; }, 3000)) << "\"[[\" showed no titles";
        if (links) {
            Journey::settle(300);
            expectReadable(journey, completionProbes(QStringLiteral("wikilink"), links), name + QStringLiteral("-wikilink"));
        }
        journey.press(Qt::Key_Escape);
    }
}
