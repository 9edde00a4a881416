/*
 * Hosts the board in a scroll view and stands between the pane and the board. Fresh hooks,
 * document and search state flow down through update, while menu commands come in by name through
 * validateCommand and respondToCommand. Undo and redo take one of two paths: the in-place editor's
 * own history when it has the keyboard, otherwise the window's UndoManager. The board is looked up
 * through the scroll view on each call rather than kept in a field.
 */
#include "Tovel/Canvas/CanvasSurface.h"

#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasCardEditor.h"
#include "Shared/UIComponents/UndoManager.h"
#include "Shared/CanvasBoardKit/CanvasController.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/Themes/SystemColors.h"
#include "Tovel/CommandRouter.h"
#include "TovelCore/Support/Scheduler.h"

#include <QApplication>
#include <QVBoxLayout>

CanvasSurface::CanvasSurface(const CanvasDocument &document, const Hooks &hooks, CanvasController &controller,
                             std::function<bool()> smartPunctuation, Scheduler &scheduler, QWidget *parent)
    : QWidget(parent), m_controller(&controller)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new CanvasScrollView(this);
    m_scroll->setMagnificationRange(minimumMagnification, maximumMagnification);
    layout->addWidget(m_scroll);

    auto *board = new CanvasBoardView(document);
    CanvasBoardLook look;
    look.accent = SystemColors::controlAccent();
    look.cardRadius = 10;
    look.dotPitch = 22;
    look.cardCornerRadius = 10;
    look.cardHeaderHeight = 26;
    look.selectionRingWidth = 2;
    board->setLook(look);
    board->smartPunctuationEnabled = std::move(smartPunctuation);
    m_scroll->setBoard(board);
    install(hooks);

    // The surface may be gone before the turn comes, so the task holds a guarded pointer instead
    // of this.
    QPointer<CanvasScrollView> scroll(m_scroll);
    scheduler.schedule(0, [scroll] {
        if (!scroll || !scroll->board())
            return;
        scroll->board()->zoomToFit(scroll);
        if (scroll->board()->window())
            scroll->board()->setFocus(Qt::OtherFocusReason);
    });
}

CanvasBoardView *CanvasSurface::board() const
{
    return m_scroll->board();
}

void CanvasSurface::install(const Hooks &hooks)
{
    CanvasBoardView *b = board();
    if (!b)
        return;
    b->onOpenFile = hooks.onOpenFile;
    b->onCommit = hooks.onCommit;
    b->resolveNote = hooks.resolveNote;
    b->onFindRequested = hooks.onFindRequested;
    b->vaultNotes = hooks.vaultNotes;
    b->notePreview = hooks.notePreview;
    b->resolveImage = hooks.resolveImage;
    b->importFile = hooks.importFile;
    b->vaultRelative = hooks.vaultRelative;
    b->onNotice = hooks.onNotice;
    // Bound again at each install; the controller is held by a guarded pointer and may be gone by
    // then.
    if (m_controller)
        m_controller->bind(b);
}

void CanvasSurface::update(const CanvasDocument &document, const Hooks &hooks, const QSet<QString> &searchMatches,
                           const std::optional<QString> &focusedMatch)
{
    CanvasBoardView *b = board();
    if (!b)
        return;
    // Hooks go first, so that a callback made while the board takes the document already reaches
    // the new closures.
    install(hooks);
    b->update(document);
    b->setSearchMatches(searchMatches);
    b->setFocusedMatch(focusedMatch);
}

std::optional<bool> CanvasSurface::validateCommand(const QString &command) const
{
    const CanvasBoardView *b = board();
    // No value means no verdict from here, which also covers a surface with no board; of the
    // commands, copy and cut alone are judged.
    if (!b || (command != u"copy:" && command != u"cut:"))
        return std::nullopt;
    // The in-place editor copies its own text.
    if (auto *editor = qobject_cast<CanvasCardEditor *>(QApplication::focusWidget()); editor && isAncestorOf(editor))
        return std::nullopt;
    return b->validateCommand(command);
}

bool CanvasSurface::respondToCommand(const QString &command, const QVariant &payload)
{
    if (CanvasBoardView *b = board()) {
        // The menu's find, chosen while the board has the keyboard, is the board's own find.
        if (command == CommandRouter::textFinderCommand && payload.toInt() == CommandRouter::showFindBar) {
            // Counts as handled even with no hook set.
            if (b->onFindRequested)
                b->onFindRequested();
            return true;
        }
        if (command == u"exportCanvasAsPDF:") {
            b->exportCanvasAsPDF();
            return true;
        }
        if (command == u"exportCanvasAsImage:") {
            b->exportCanvasAsImage();
            return true;
        }
        // The in-place editor answers the clipboard commands itself, before the surface is asked.
        if (command == u"copy:") {
            b->copy();
            return true;
        }
        if (command == u"cut:") {
            b->cut();
            return true;
        }
        if (command == u"paste:") {
            b->paste();
            return true;
        }
    }
    // Anything else is turned down with false; undo and redo go on even when there is no board.
    const bool undo = command == u"undo:";
    if (!undo && command != u"redo:")
        return false;
    // An editor in some other surface does not count, hence the ancestor check.
    if (auto *editor = qobject_cast<CanvasCardEditor *>(QApplication::focusWidget()); editor && isAncestorOf(editor)) {
        undo ? editor->undo() : editor->redo();
        return true;
    }
    // With no manager found, the command is reported as not handled.
    UndoManager *manager = UndoManager::of(this);
    if (!manager)
        return false;
    undo ? manager->undo() : manager->redo();
    return true;
}
