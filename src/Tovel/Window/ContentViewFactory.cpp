/*
 * Supplies the functions that create the parts of the main window. The standard factory fills its
 * slots with makers of the real views, all bound to one store; completing a factory keeps the
 * slots the caller set and takes the rest from the standard one. Neither step creates a view: that
 * happens when a maker is called with a parent. The store is held by plain pointer, so it must
 * outlive the makers and the use of what they create.
 */
#include "Tovel/Window/ContentViewFactory.h"

#include "Tovel/Canvas/CanvasView.h"
#include "Tovel/Focus/TovelFocusChromeRow.h"
#include "Tovel/Graph/ExploreView.h"
#include "Tovel/Graph/GraphPanelView.h"
#include "Tovel/Inspector/NoteInspectorView.h"
#include "Tovel/Overlay/OverlayLayer.h"
#include "Tovel/Pdf/TovelDocumentPreviewView.h"
#include "Tovel/QuickSwitcher/QuickSwitcherView.h"
#include "Tovel/Overlay/UndoLayer.h"
#include "Tovel/Reading/ReadingView.h"
#include "Tovel/Sidebar/SidebarView.h"
#include "Tovel/Editor/EditorView.h"
#include "Tovel/StatusBar/StatusBarView.h"
#include "Tovel/Window/Prompts/PromptsLayer.h"
#include "Tovel/TabStrip/TabStripView.h"
#include "Tovel/Toolbar/TovelToolbar.h"
#include "Tovel/Window/SlotStandIn.h"
#include "Tovel/Window/SplitPaneHeaderView.h"
#include "Tovel/Window/SurfaceSlot.h"
#include "Tovel/Window/WorkingWindow.h"
#include "TovelCore/Url/AppSignals.h"
#include "TovelStore/VaultStore.h"

namespace {

ContentViewFactory::Surface surfaceStandIn(const QString &name)
{
    return [name](const NoteSurfaceRequest &request, QWidget *parent) -> QWidget * {
        return new SlotStandIn(name, request.note.title(), 0, parent);
    };
}

ContentViewFactory::NoteView panelStandIn(const QString &name)
{
    return [name](const TovelNote &note, QWidget *parent) -> QWidget * { return new SlotStandIn(name, note.title(), 0, parent); };
}

// A layer over the window has nothing to show until it is built, and must not take the clicks.
ContentViewFactory::View noLayer()
{
    return [](QWidget *) -> QWidget * { return nullptr; };
}

// Both arguments must have the same type, but the editor, reading, canvas and preview slots share
// one, so the compiler will not notice if two of those are swapped.
template <typename F>
void fill(F &slot, const F &fallback)
{
    if (!slot)
        slot = fallback;
}

} // namespace

// Each maker copies the pointer to the store, not a reference to a local variable, so it stays
// usable after this function returns.
ContentViewFactory ContentViewFactory::standard(VaultStore &store)
{
    ContentViewFactory f;
    f.sidebar = [s = &store](QWidget *parent) -> QWidget * { return new SidebarView(*s, parent); };
    f.focusChromeRow = [s = &store](QWidget *parent) -> QWidget * { return new TovelFocusChromeRow(*s, s->defaults(), parent); };
    f.explore = [s = &store](QWidget *parent) -> QWidget * { return new ExploreView(*s, parent); };
    // The layer works under any parent, but only a working window gives it a toolbar inset and a
    // place to return the focus to. For other parents the cast gives null and both functions below
    // do without.
    f.overlayLayer = [s = &store](QWidget *parent) -> QWidget * {
        // The dimming begins under the toolbar row, which stands for the title bar.
        QPointer<WorkingWindow> window = qobject_cast<WorkingWindow *>(parent);
        // Passed as a function so that the inset follows the toolbar as it is shown, hidden or
        // resized.
        const auto topInset = [window]() -> int {
            QWidget *toolbar = window ? window->toolbarSlot() : nullptr;
            // Takes the toolbar's lower edge in window coordinates: a toolbar 40 high whose top is
            // at 10 gives 50. A missing or hidden one gives 0.
            return toolbar && toolbar->isVisible() ? toolbar->mapTo(window, QPoint(0, toolbar->height())).y() : 0;
        };
        auto *layer = new OverlayLayer(*s, *s->services().scheduler, topInset, parent);
        layer->setSwitcherMaker([s](QWidget *p) -> QWidget * { return new QuickSwitcherView(*s, *s->services().scheduler, p); });
        // The window is held weakly, because the layer keeps this function and may call it at a
        // later time.
        layer->setFocusFallback([window] {
            if (window)
                window->focusPaneView();
        });
        return layer;
    };
    f.undoLayer = [s = &store](QWidget *parent) -> QWidget * { return new UndoLayer(*s, *s->services().scheduler, parent); };
    f.prompts = [s = &store](QWidget *parent) -> QWidget * { return new PromptsLayer(*s, nullptr, AppSignals::instance(), {}, parent); };
    // The surfaces take different parts of the request: the editor also needs the draft and the
    // reading view the copy source, while canvas and document preview use just the note.
    f.editor = [s = &store](const NoteSurfaceRequest &request, QWidget *parent) -> QWidget * {
        return new EditorView(*s, request.note, request.draft, parent);
    };
    f.reading = [s = &store](const NoteSurfaceRequest &request, QWidget *parent) -> QWidget * {
        return new ReadingView(*s, request.note, request.copySource, parent);
    };
    f.canvas = [s = &store](const NoteSurfaceRequest &request, QWidget *parent) -> QWidget * {
        return new CanvasView(*s, request.note, parent);
    };
    f.documentPreview = [s = &store](const NoteSurfaceRequest &request, QWidget *parent) -> QWidget * {
        // The converters are asked for each time a preview is made, not when the factory is put
        // together.
        return new TovelDocumentPreviewView(*s, request.note, TovelDocumentPreviewView::systemConverters(), parent);
    };
    f.graphPanel = [s = &store](const TovelNote &note, QWidget *parent) -> QWidget * { return new GraphPanelView(*s, note, parent); };
    f.inspector = [s = &store](const TovelNote &note, QWidget *parent) -> QWidget * { return new NoteInspectorView(*s, note, parent); };
    VaultStore *s = &store;
    f.statusBar = [s](QWidget *parent) -> QWidget * { return new StatusBarView(*s, s->defaults(), parent); };
    f.splitPaneHeader = [s](const TovelNote &note, QWidget *parent) -> QWidget * { return new SplitPaneHeaderView(*s, note, parent); };
    f.toolbar = [s](QWidget *parent) -> QWidget * { return new TovelToolbar(*s, parent); };
    f.tabStrip = [s](QWidget *parent) -> QWidget * { return new TabStripView(*s, parent); };
    return f;
}

// Works on a copy and leaves this factory unchanged, so a caller can set one slot, say the
// sidebar, and get the standard makers for the others.
ContentViewFactory ContentViewFactory::completed(VaultStore &store) const
{
    const ContentViewFactory s = standard(store);
    ContentViewFactory f = *this;
    // A slot added to the factory needs a line here as well as in the standard factory; without
    // it, a factory that leaves the slot unset would still have it empty after completion.
    fill(f.sidebar, s.sidebar);
    fill(f.toolbar, s.toolbar);
    fill(f.tabStrip, s.tabStrip);
    fill(f.focusChromeRow, s.focusChromeRow);
    fill(f.statusBar, s.statusBar);
    fill(f.explore, s.explore);
    fill(f.overlayLayer, s.overlayLayer);
    fill(f.undoLayer, s.undoLayer);
    fill(f.prompts, s.prompts);
    fill(f.editor, s.editor);
    fill(f.reading, s.reading);
    fill(f.canvas, s.canvas);
    fill(f.documentPreview, s.documentPreview);
    fill(f.graphPanel, s.graphPanel);
    fill(f.inspector, s.inspector);
    fill(f.splitPaneHeader, s.splitPaneHeader);
    return f;
}
