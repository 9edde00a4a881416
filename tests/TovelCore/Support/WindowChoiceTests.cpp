/*
 * Checks how WindowChoice picks an editor window and a window to raise from a list of plain window
 * states, with no real windows involved. The helpers build each state by wrapping one another, and
 * the table gives the expected list index for three questions about the same list.
 */
#include "TovelCore/Support/WindowChoice.h"

#include <gtest/gtest.h>

using WindowChoice::State;

namespace {

// A resizable, content-holding window that can become main: a plain candidate once wider than 400.
State plain(double width = 800)
{
    // The helpers work on copies and return them, so they nest freely, as in
    // visible(editorScene(plain())).
    State s;
    s.canBecomeMain = true;
    s.hasContentView = true;
    s.width = width;
    s.isResizable = true;
    return s;
}
State visible(State s) { s.isVisible = true; return s; }
State mini(State s) { s.isMiniaturized = true; return s; }
State editorScene(State s) { s.isEditorScene = true; return s; }
State panel(State s) { s.isPanel = true; return s; }
// Clearing isResizable keeps the launcher from passing as an ordinary editor candidate, so when it
// is raised that is due to isWelcome.
State welcome(State s) { s.isWelcome = true; s.isResizable = false; return s; }

using Index = std::optional<qsizetype>;

struct Case {
    const char *name;
    QList<State> windows;
    // The visible editor, the editor in any state, and the window to bring forward; empty means no
    // such window.
    Index onScreen, editor, raise;
};

} // namespace

TEST(WindowChoice, ChoosesTheEditorAndTheWindowToRaise)
{
    const Index none;
    // An editor scene wins even when hidden behind a visible plain window. Among plain ones
    // visible comes before miniaturised, and that before the first hidden one. The raise index
    // differs from the editor index only when a visible or miniaturised launcher is in the list:
    // with an editor at 0 and a launcher at 1, the editor is 0 and the raise target 1.
    const QList<Case> cases{
        {"empty list", {}, none, none, none},
        {"hidden editor scene", {visible(plain()), editorScene(plain())}, 0, 1, 1},
        {"visible editor scene first", {visible(plain()), visible(editorScene(plain()))}, 1, 1, 1},
        {"exactly 400 wide", {visible(plain(400))}, none, none, none},
        {"400.5 wide", {visible(plain(400.5))}, 0, 0, 0},
        {"panel never a candidate", {visible(panel(plain(2000)))}, none, none, none},
        {"not resizable", {[] { State s = visible(plain()); s.isResizable = false; return s; }()}, none, none, none},
        {"no content view", {[] { State s = visible(plain()); s.hasContentView = false; return s; }()}, none, none, none},
        {"visible beats miniaturised", {mini(plain()), visible(plain())}, 1, 1, 1},
        {"miniaturised beats earlier hidden", {plain(), plain(), mini(plain())}, none, 2, 2},
        {"first candidate when all hidden", {plain(300), plain(), plain()}, none, 1, 1},
        {"visible launcher beats a visible editor", {visible(editorScene(plain())), visible(welcome(plain(900)))}, 0, 0, 1},
        {"miniaturised launcher is raised", {editorScene(plain()), mini(welcome(plain(900)))}, none, 0, 1},
        {"ordered-out launcher ignored", {welcome(plain(900)), editorScene(plain())}, none, 1, 1},
        {"launcher alone, ordered out", {welcome(plain(900))}, none, none, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowChoice::onScreenEditorIndex(c.windows), c.onScreen);
        EXPECT_EQ(WindowChoice::editorIndex(c.windows), c.editor);
        EXPECT_EQ(WindowChoice::raiseTarget(c.windows), c.raise);
    }
}

TEST(WindowChoice, HandOverRaisesThenHidesThenActivates)
{
    using H = WindowChoice::Handover;
    // Comparing lists checks the order of the steps as well as their presence.
    EXPECT_EQ(WindowChoice::vaultOpened, (QList<H>{H::raiseEditor, H::hideLauncher, H::activateApp}));
}
