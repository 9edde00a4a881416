#pragma once

#include "Shared/CanvasKit/CanvasDocument.h"
#include "Tovel/CommandRouter.h"
#include "Tovel/CommandValidation.h"

#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class CanvasBoardView;
class CanvasController;
class CanvasScrollView;
class Scheduler;

// The board in its scroll view, as the canvas pane shows it. Made once with the pane's first
// board; every refresh of the pane hands it the newest hooks and document through `update`.
class CanvasSurface : public QWidget, public CommandResponder, public CommandValidator {
    Q_OBJECT
public:
    // What the board asks of the application; copied onto the board at every update, so each
    // refresh's closures (which see the pane's newest state) are the ones the board calls.
    struct Hooks {
        std::function<void(const QString &)> onOpenFile;
        std::function<void(const CanvasDocument &)> onCommit;
        std::function<std::optional<QString>(const QString &)> resolveNote;
        std::function<void()> onFindRequested;
        std::function<QList<std::pair<QString, QString>>()> vaultNotes;
        std::function<std::optional<std::pair<QString, QString>>(const QString &)> notePreview;
        std::function<std::optional<QString>(const QString &)> resolveImage;
        std::function<std::optional<QString>(const QString &)> importFile;
        std::function<std::optional<QString>(const QString &)> vaultRelative;
        std::function<void(const QString &)> onNotice;
    };

    // Makes the scroll view (magnification 0.1 to 3) and the board with the pane's look;
    // `smartPunctuation` is asked each time the board's editor starts. The first fit and the
    // keyboard focus follow on a later turn of `scheduler`.
    CanvasSurface(const CanvasDocument &document, const Hooks &hooks, CanvasController &controller,
                  std::function<bool()> smartPunctuation, Scheduler &scheduler, QWidget *parent = nullptr);

    void update(const CanvasDocument &document, const Hooks &hooks, const QSet<QString> &searchMatches,
                const std::optional<QString> &focusedMatch);
    using QWidget::update;

    CanvasScrollView *scrollView() const { return m_scroll; }
    CanvasBoardView *board() const;

    static constexpr double minimumMagnification = 0.1;
    static constexpr double maximumMagnification = 3.0;

    // The Edit menu's "undo:" and "redo:": typing while the board's in-place editor has the
    // keyboard, otherwise the window's board steps. The board's clipboard commands ("copy:",
    // "cut:", "paste:") and its two exports ("exportCanvasAsPDF:", "exportCanvasAsImage:").
    // Copy and cut apply only while cards are selected.
    std::optional<bool> validateCommand(const QString &command) const override;
    bool respondToCommand(const QString &command, const QVariant &payload) override;

private:
    void install(const Hooks &hooks);

    CanvasScrollView *m_scroll = nullptr;
    QPointer<CanvasController> m_controller;
};
