#pragma once

#include "Tovel/Editor/SlashCommandPopup.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/Editor/WikilinkPopup.h"
#include "TovelCore/Editing/WikilinkRow.h"
#include "TovelCore/Support/Scheduler.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

class VaultStore;

// Keeps a widget's rectangle on the screen (Qt's global coordinates) and reports a new one a
// main-queue turn later, never while the pane lays itself out. It covers its parent and measures
// again when the parent or its window moves, resizes or changes screen.
class ScreenFrameProbe : public QWidget {
    Q_OBJECT
public:
    using Change = std::function<void(const QRectF &)>;
    ScreenFrameProbe(Scheduler &queue, Change onChange, QWidget *pane);

    // Replaces the callback and measures again.
    void setOnChange(Change onChange);
    // Nothing while the pane is in no window; an unchanged rectangle is not reported again.
    void report();
    const QRectF &last() const { return m_last; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void watchWindow();

    Scheduler &m_queue;
    Change m_onChange;
    QRectF m_last;
    QPointer<QWidget> m_window;
    QMetaObject::Connection m_screenChange;
};

// The completion popups of an editor pane: what the text view reports (a partial and the caret
// rectangle after "[[" or a line-start "/"), the highlighted rows, the keys an open popup takes,
// and the popup itself, laid over the pane next to the caret. The wikilink popup wins while both
// partials are set. A choice becomes a command for the focused editor.
class EditorPanePopups : public QObject {
    Q_OBJECT
public:
    EditorPanePopups(QWidget *pane, VaultStore &store, Scheduler &queue);
    ~EditorPanePopups() override;

    // -- The text view's reports. Rectangles are Qt global rectangles (y growing downwards).
    void wikilinkTrigger(const QString &partial, const QRectF &caret);
    void wikilinkDismiss();
    void slashTrigger(const QString &partial, const QRectF &caret);
    void slashDismiss();
    // True when an open popup used the key and the text view must not handle it.
    bool handleAutocompleteKey(AutocompleteKey key);

    // Removes "/" and the partial, then applies the command; nothing once the slash popup closed.
    void runSlashCommand(const SlashCommandView::SlashCommand &command);
    // Closes the wikilink popup and completes the open link with `title`.
    void chooseWikilink(const QString &title);

    const std::optional<QString> &autocompletePartial() const { return m_autocompletePartial; }
    const QRectF &autocompleteAnchor() const { return m_autocompleteAnchor; }
    int autocompleteIndex() const { return m_autocompleteIndex; }
    const std::optional<QString> &slashPartial() const { return m_slashPartial; }
    const QRectF &slashAnchor() const { return m_slashAnchor; }
    int slashIndex() const { return m_slashIndex; }
    // The pane's global rectangle; null until the probe has measured it.
    const QRectF &editorScreenFrame() const { return m_editorScreenFrame; }
    void setEditorScreenFrame(const QRectF &frame);

    // The wikilink rows of the open partial, ranked once per partial and index.
    const QList<WikilinkRow> &wikilinkRows();
    // min(max(n, 1), 8) × 25 + 33.
    static qreal popupHeight(qsizetype rowCount);
    // Where the popup's frame goes, from the pane's top-left corner.
    QPointF popupOffset();

    // The open popup, or null.
    SlashCommandView *slashView() const { return m_slashView; }
    WikilinkAutocompleteView *wikilinkView() const { return m_wikilinkView; }
    ScreenFrameProbe *probe() const { return m_probe; }

    // Sends an editor command to the focused editor (the command router, unless replaced).
    std::function<void(const QString &command)> sendAction;
    // Completes the open "[[" with a title (the title in the text view's pending slot, then
    // "tovelCompleteWikilink:", unless replaced).
    std::function<void(const QString &title)> completeWikilink;

    // Lays the open popup over the pane again (after a state change or a new pane rectangle).
    void refresh();

private:
    void closeSlashView();
    void closeWikilinkView();
    void place(QWidget *view, PopupMenuChrome *chrome);

    QPointer<QWidget> m_pane;
    QPointer<VaultStore> m_store;
    Scheduler &m_queue;
    std::optional<QString> m_autocompletePartial;
    QRectF m_autocompleteAnchor;
    int m_autocompleteIndex = 0;
    std::optional<QString> m_slashPartial;
    QRectF m_slashAnchor;
    int m_slashIndex = 0;
    QRectF m_editorScreenFrame;
    WikilinkRowCache m_rowCache;
    QPointer<ScreenFrameProbe> m_probe;
    QPointer<SlashCommandView> m_slashView;
    QPointer<WikilinkAutocompleteView> m_wikilinkView;
};
