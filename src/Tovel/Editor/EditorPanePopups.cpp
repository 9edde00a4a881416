/*
 * Runs the wikilink and slash command popups of an editor pane. Triggers and dismissals set or
 * clear a partial text, and refresh then builds, updates or closes the popup views from those
 * partials, the wikilink one winning when both are set. A choice made by key or click clears its
 * partial and closes the popup, then leaves its details in static fields of TovelNSTextView and
 * sends a command. ScreenFrameProbe reports where the pane lies on the screen, and each new frame
 * places the open popup again.
 */
#include "Tovel/Editor/EditorPanePopups.h"

#include "Tovel/CommandRouter.h"
#include "Tovel/Editor/WikilinkPopup.h"
#include "TovelCore/Editing/PopupPlacement.h"
#include "TovelStore/VaultStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QWindow>
#include <algorithm>

namespace {

// Placement works with y growing upwards; flipping about the origin keeps every distance.
QRectF yUp(const QRectF &rect)
{
    // A rectangle with y 20 and height 40 has its lower edge at 60, so it gets y -60 and spans -60
    // to -20.
    return {rect.x(), -(rect.y() + rect.height()), rect.width(), rect.height()};
}

} // namespace

// Lies beneath the pane's other children and takes neither mouse nor focus, so only its geometry
// has an effect. The filter on the pane keeps it at the pane's size.
ScreenFrameProbe::ScreenFrameProbe(Scheduler &queue, Change onChange, QWidget *pane)
    : QWidget(pane), m_queue(queue), m_onChange(std::move(onChange))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(pane->rect());
    lower();
    pane->installEventFilter(this);
    watchWindow();
}

void ScreenFrameProbe::setOnChange(Change onChange)
{
    m_onChange = std::move(onChange);
    report();
}

void ScreenFrameProbe::report()
{
    // Without a native window there is no screen position to report yet; watchWindow reports again
    // on a show event.
    if (!window()->windowHandle())
        return;
    const QRectF frame(QRectF(mapToGlobal(QPoint(0, 0)), QSizeF(size())));
    if (frame == m_last)
        return;
    // Remembered when the report is queued, not when it is delivered, so several events for the
    // same frame queue a single step.
    m_last = frame;
    QPointer<ScreenFrameProbe> self(this);
    // Delivered outside the move or resize event under way. The callback is read when the step
    // runs, so a report still waiting goes to the one set last.
    m_queue.schedule(0, [self, frame] {
        if (self && self->m_onChange)
            self->m_onChange(frame);
    });
}

// Follows the top-level window the pane is in. Dragging that window moves the pane on the screen
// without a move event for the pane itself, so the window needs a filter of its own.
void ScreenFrameProbe::watchWindow()
{
    QWidget *top = window();
    // The same window is passed over only while it has no native handle or once its screen signal
    // is connected; a handle that appeared since the last call still gets its connection.
    if (m_window == top && (!top->windowHandle() || m_screenChange))
        return;
    // When the pane is itself the window, the filter installed in the constructor must stay, so it
    // is not removed here.
    if (m_window && m_window != parentWidget())
        m_window->removeEventFilter(this);
    disconnect(m_screenChange);
    m_screenChange = {};
    m_window = top;
    if (top != parentWidget())
        top->installEventFilter(this);
    if (QWindow *handle = top->windowHandle())
        m_screenChange = connect(handle, &QWindow::screenChanged, this, [this] { report(); });
    report();
}

bool ScreenFrameProbe::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // Either event can mean another top-level window, or a native handle that was not there
    // before.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        watchWindow();
    return handled;
}

bool ScreenFrameProbe::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == parentWidget()) {
        // Resizing the pane resizes the probe, whose own resizeEvent then reports. A move of the
        // pane leaves the probe's position inside it unchanged, so that case reports directly.
        if (type == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (type == QEvent::Move)
            report();
        else if (type == QEvent::Show || type == QEvent::ParentChange)
            watchWindow();
    } else if (watched == m_window) {
        if (type == QEvent::Move || type == QEvent::Resize)
            report();
        else if (type == QEvent::Show)
            watchWindow();
    }
    return QWidget::eventFilter(watched, event);
}

void ScreenFrameProbe::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    report();
}

void ScreenFrameProbe::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    report();
}

EditorPanePopups::EditorPanePopups(QWidget *pane, VaultStore &store, Scheduler &queue)
    : QObject(pane), m_pane(pane), m_store(&store), m_queue(queue)
{
    sendAction = [](const QString &command) { CommandRouter::send(command); };
    completeWikilink = [](const QString &title) {
        // The command is only a name, so the title travels beside it and has to be set before
        // sending.
        TovelNSTextView::pendingWikilinkTitle = title;
        CommandRouter::send(QStringLiteral("tovelCompleteWikilink:"));
    };
    m_probe = new ScreenFrameProbe(queue, [this](const QRectF &frame) { setEditorScreenFrame(frame); }, pane);
    connect(&store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        if (prop != VaultStore::Prop::index)
            return;
        // Rows found in the old index no longer hold. Only the wikilink popup is rebuilt, as the
        // slash commands do not come from the index.
        m_rowCache.clear();
        if (m_autocompletePartial)
            refresh();
    });
}

EditorPanePopups::~EditorPanePopups() = default;

void EditorPanePopups::wikilinkTrigger(const QString &partial, const QRectF &caret)
{
    // The highlight starts at the top only when the popup opens. While typing goes on it is kept,
    // and may then lie past the end of a shorter list.
    if (!m_autocompletePartial)
        m_autocompleteIndex = 0;
    m_autocompletePartial = partial;
    m_autocompleteAnchor = caret;
    refresh();
}

void EditorPanePopups::wikilinkDismiss()
{
    m_autocompletePartial.reset();
    refresh();
}

void EditorPanePopups::slashTrigger(const QString &partial, const QRectF &caret)
{
    if (!m_slashPartial)
        m_slashIndex = 0;
    m_slashPartial = partial;
    m_slashAnchor = caret;
    refresh();
}

void EditorPanePopups::slashDismiss()
{
    m_slashPartial.reset();
    refresh();
}

// The result refers to the cache or to the shared empty list, so it must not be held across a
// change of the cache.
const QList<WikilinkRow> &EditorPanePopups::wikilinkRows()
{
    static const QList<WikilinkRow> none;
    if (!m_autocompletePartial || !m_store)
        return none;
    return m_rowCache.rows(*m_autocompletePartial, m_store->index(), m_store->indexGeneration());
}

// Returns true when an open popup used the key. With no popup open, or a list without rows, it
// returns false for every key and changes nothing.
bool EditorPanePopups::handleAutocompleteKey(AutocompleteKey key)
{
    // Wraps at both ends: of 5 rows, down from 4 gives 0 and up from 0 gives (0 + 5 - 1) % 5 = 4.
    // The remainder needs n above 0, which is why empty lists return before it is called.
    const auto step = [key](int index, int n) {
        switch (key) {
        case AutocompleteKey::down:
            return (index + 1) % n;
        case AutocompleteKey::up:
            return (index + n - 1) % n;
        default:
            return index;
        }
    };
    if (m_autocompletePartial) {
        // A copy and not a reference, because chooseWikilink takes a title out of this list and
        // sends a command while still using it; a cache cleared meanwhile would take the title
        // away.
        const QList<WikilinkRow> rows = wikilinkRows();
        const int n = int(rows.size());
        if (n == 0)
            return false;
        switch (key) {
        case AutocompleteKey::up:
        case AutocompleteKey::down:
            // A highlight past a shrunken list comes back into range by the remainder.
            m_autocompleteIndex = step(std::max(m_autocompleteIndex, 0), n);
            refresh();
            break;
        case AutocompleteKey::commit:
            // An index past the end picks the last row: 7 in a list of 3 becomes 2.
            chooseWikilink(rows.at(std::clamp(m_autocompleteIndex, 0, n - 1)).title);
            break;
        case AutocompleteKey::cancel:
            wikilinkDismiss();
            break;
        }
        return true;
    }
    if (m_slashPartial) {
        const QList<SlashCommandView::SlashCommand> found = SlashCommandView::matches(*m_slashPartial);
        const int n = int(found.size());
        if (n == 0)
            return false;
        switch (key) {
        case AutocompleteKey::up:
        case AutocompleteKey::down:
            m_slashIndex = step(std::max(m_slashIndex, 0), n);
            refresh();
            break;
        case AutocompleteKey::commit:
            runSlashCommand(found.at(std::clamp(m_slashIndex, 0, n - 1)));
            break;
        case AutocompleteKey::cancel:
            slashDismiss();
            break;
        }
        return true;
    }
    return false;
}

// Closes the popup before the command goes out, so that a trigger arriving while the command runs
// opens a new popup that is not wiped afterwards.
void EditorPanePopups::chooseWikilink(const QString &title)
{
    m_autocompletePartial.reset();
    refresh();
    if (completeWikilink)
        completeWikilink(title);
}

void EditorPanePopups::runSlashCommand(const SlashCommandView::SlashCommand &command)
{
    // Without a partial the slash popup is no longer open, and a late choice is dropped.
    if (!m_slashPartial)
        return;
    // Taken out and cleared in one step: refresh must see no partial in order to close the popup,
    // while the text is still needed below.
    const QString partial = *std::exchange(m_slashPartial, std::nullopt);
    refresh();
    TovelNSTextView::pendingSlashPartial = partial;
    QString action;
    using Special = SlashCommandView::SlashCommand::Special;
    // A block format comes first, then the two special commands; whatever is left is inserted as
    // text.
    if (command.blockFormat) {
        TovelNSTextView::pendingBlockFormat = command.blockFormat->rawValue();
        action = QStringLiteral("tovelRunSlashCommand:");
    } else if (command.special == Special::lineBreak) {
        action = QStringLiteral("tovelSlashLineBreak:");
    } else if (command.special == Special::footnote) {
        action = QStringLiteral("tovelSlashFootnote:");
    } else {
        // A bar marks the caret's place: ab|cd inserts abcd with the caret at 2. Without a bar the
        // caret goes to the end of the text. All bars are removed, but only the first sets the
        // caret.
        const qsizetype caret = command.insertion.indexOf(u'|');
        const QString text = QString(command.insertion).remove(u'|');
        TovelNSTextView::pendingInsertion = SlashInsertion{text, caret < 0 ? text.size() : caret};
        action = QStringLiteral("tovelInsertSlashText:");
    }
    if (sendAction)
        sendAction(action);
}

qreal EditorPanePopups::popupHeight(qsizetype rowCount)
{
    // The row count is kept within 1 to 8: an empty list and one row both give 58, 3 rows give
    // 108, and 20 rows give 8 * 25 + 33 = 233.
    return qreal(std::min<qsizetype>(std::max<qsizetype>(rowCount, 1), 8)) * 25 + 33;
}

void EditorPanePopups::setEditorScreenFrame(const QRectF &frame)
{
    if (frame == m_editorScreenFrame)
        return;
    m_editorScreenFrame = frame;
    refresh();
}

// Tests the partials in the same order as refresh, so the offset belongs to the popup being shown.
// The height is worked out from the row count and not measured from the view.
QPointF EditorPanePopups::popupOffset()
{
    if (m_autocompletePartial)
        return PopupPlacement::offset(yUp(m_autocompleteAnchor), yUp(m_editorScreenFrame), popupHeight(wikilinkRows().size()));
    if (m_slashPartial) {
        const qsizetype n = SlashCommandView::matches(*m_slashPartial).size();
        return PopupPlacement::offset(yUp(m_slashAnchor), yUp(m_editorScreenFrame), popupHeight(n));
    }
    return {0, 0};
}

void EditorPanePopups::closeSlashView()
{
    // The member is emptied first, so that a refresh can build a new view while the old one still
    // waits for its deletion.
    if (SlashCommandView *view = std::exchange(m_slashView, nullptr)) {
        // The click that chose a command may still be running inside the view.
        view->hide();
        view->deleteLater();
    }
}

void EditorPanePopups::closeWikilinkView()
{
    if (WikilinkAutocompleteView *view = std::exchange(m_wikilinkView, nullptr)) {
        view->hide();
        view->deleteLater();
    }
}

void EditorPanePopups::place(QWidget *view, PopupMenuChrome *chrome)
{
    // Pending layouts are carried out first, because adjustSize and the chrome's position below
    // depend on them.
    if (QLayout *box = view->layout())
        box->activate();
    if (QLayout *box = chrome->layout())
        box->activate();
    view->adjustSize();
    // The popup's corner lies somewhere inside the view, and that corner has to land on the
    // offset. With the corner at 20, 20 and an offset of 100, 200 the view moves to 80, 180.
    const QPoint inner = chrome->pos() + chrome->popupRect().topLeft();
    view->move(popupOffset().toPoint() - inner);
    view->show();
    view->raise();
    // Only a laid-out list can scroll the highlighted row into view and place its thumb.
    if (QLayout *column = chrome->scrollArea()->parentWidget()->layout())
        column->activate();
    // The scroll range of a new list waits in a posted layout request.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int highlighted = chrome->highlightedIndex();
    // Going through -1 makes the next call a real change of index, so the row is scrolled to again
    // though the highlight stays the same.
    chrome->setHighlightedIndex(-1);
    chrome->setHighlightedIndex(highlighted);
    // A new list learns its scroll range from its layout requests: scroll once more after them.
    QMetaObject::invokeMethod(
        chrome,
        [chrome, highlighted] {
            // The chrome is the context object of this queued call, so the call is dropped if the
            // chrome is deleted first.
            chrome->setHighlightedIndex(-1);
            chrome->setHighlightedIndex(highlighted);
        },
        Qt::QueuedConnection);
}

// Makes the views match the two partials and leaves at most one popup open. It reuses a view that
// exists and places it again each time, so it can be called after any change of partial,
// highlight, rows or frame.
void EditorPanePopups::refresh()
{
    if (!m_pane)
        return;
    if (m_autocompletePartial) {
        closeSlashView();
        const QList<WikilinkRow> &rows = wikilinkRows();
        if (!m_wikilinkView) {
            // The view is a child of the pane and not of this object, so its callback checks that
            // this object still exists.
            QPointer<EditorPanePopups> self(this);
            m_wikilinkView = new WikilinkAutocompleteView(rows, m_autocompleteIndex,
                                                          [self](const QString &title) {
                                                              if (self)
                                                                  self->chooseWikilink(title);
                                                          },
                                                          m_pane);
        } else {
            m_wikilinkView->setRows(rows, m_autocompleteIndex);
        }
        place(m_wikilinkView, m_wikilinkView->chrome());
        return;
    }
    // Reached only without a wikilink partial, so a wikilink view left from before is closed
    // whether or not a slash popup follows.
    closeWikilinkView();
    if (m_slashPartial) {
        if (!m_slashView) {
            QPointer<EditorPanePopups> self(this);
            m_slashView = new SlashCommandView(*m_slashPartial, m_slashIndex,
                                               [self](const SlashCommandView::SlashCommand &command) {
                                                   if (self)
                                                       self->runSlashCommand(command);
                                               },
                                               m_pane);
        } else {
            m_slashView->setPartial(*m_slashPartial);
            m_slashView->setHighlightedIndex(m_slashIndex);
        }
        place(m_slashView, m_slashView->chrome());
        return;
    }
    closeSlashView();
}
