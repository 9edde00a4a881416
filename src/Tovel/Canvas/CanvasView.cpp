/*
 * Hosts one board with its floating chrome and keeps them in step with the note's file. Loading
 * leaves either a document or an error message, and refresh turns that state into what is seen:
 * the board, the message or, before the first load, a provisional board without chrome. Edits come
 * back through the commit hook, which keeps the new document, passes it to the store and
 * refreshes. The find state lives here too, and its methods change it first and then call refresh,
 * which updates the highlights and the panel together. Placement and stacking of the chrome are
 * worked out last, once the contents are set.
 */
#include "Tovel/Canvas/CanvasView.h"

#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasController.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/Themes/SystemSettings.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/ChromeMotion.h"
#include "Tovel/Canvas/CanvasFind.h"
#include "Tovel/Canvas/CanvasFindPanel.h"
#include "Tovel/Canvas/CanvasSeedCache.h"
#include "Tovel/Canvas/CanvasSelectionToolbar.h"
#include "Tovel/Canvas/CanvasShortcutSheet.h"
#include "Tovel/Canvas/CanvasToolCapsule.h"
#include "Tovel/Canvas/CanvasToolbarPlacement.h"
#include "Tovel/Canvas/CanvasVaultLookups.h"
#include "Tovel/Canvas/CanvasViewRail.h"
#include "Tovel/Canvas/CanvasZoomCapsule.h"
#include "Tovel/FileOpenPanel.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Url/AppSignals.h"
#include "TovelCore/Url/CanvasZoomCommand.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/Font.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

QLabel *hintLine(const QString &text, double size, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(Font::systemFont(size).qfont());
    label->setAlignment(Qt::AlignCenter);
    // Clicks go through the hint to the board beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
    label->setPalette(palette);
    return label;
}

// A place for floating chrome: transparent, sized by what it holds.
QWidget *chromeSlot(const QString &name, QWidget *parent)
{
    auto *slot = new QWidget(parent);
    slot->setObjectName(name);
    slot->setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(slot);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Slots start hidden; showBoard or the placement code shows them once there is a board to
    // serve.
    slot->hide();
    return slot;
}

// The file-name patterns of every picture type this build can read.
const QStringList &pictureGlobs()
{
    // Built on first use and kept, since the supported formats are asked for only once.
    static const QStringList globs = [] {
        QStringList all;
        const QMimeDatabase database;
        for (const QByteArray &name : QImageReader::supportedMimeTypes()) {
            const QMimeType type = database.mimeTypeForName(QString::fromLatin1(name));
            // Image plugins may also register types outside image/, and those are left out of the
            // picker.
            if (type.isValid() && type.name().startsWith(QLatin1StringView("image/")))
                all.append(type.globPatterns());
        }
        // Types can share patterns, so repeats are dropped; sorting keeps the filter text in a
        // stable order.
        all.removeDuplicates();
        all.sort();
        return all;
    }();
    return globs;
}

} // namespace

// Builds all the chrome before the first refresh, because refresh and the placement code use the
// slots, panels and animations without null checks. Only the board surface is created later, in
// showBoard.
CanvasView::CanvasView(VaultStore &store, const TovelNote &note, QWidget *parent)
    : QWidget(parent), m_store(store), m_note(note), m_controller(new CanvasController(this))
{
    m_controller->setScheduler(store.services().scheduler);

    m_hint = new QWidget(this);
    m_hint->setObjectName(QStringLiteral("canvasEmptyHint"));
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *lines = new QVBoxLayout(m_hint);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    lines->addWidget(hintLine(hintTitle, 14, m_hint));
    QLabel *detail = hintLine(hintDetail, 11, m_hint);
    auto *faded = new QGraphicsOpacityEffect(detail);
    faded->setOpacity(0.75);
    detail->setGraphicsEffect(faded);
    lines->addWidget(detail);
    m_hint->hide();

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("canvasLoadError"));
    m_error->setFont(Font::systemFont(13).qfont());
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    // Plain text keeps QLabel from taking angle brackets in an error message or a path for markup.
    m_error->setTextFormat(Qt::PlainText);
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
    m_error->setPalette(palette);
    m_error->hide();

    // Their order is their stacking: later ones float over earlier ones.
    m_bottomLeading = chromeSlot(QStringLiteral("canvasBottomLeadingChrome"), this);
    m_topTrailing = chromeSlot(QStringLiteral("canvasViewRail"), this);
    m_selectionSlot = chromeSlot(QStringLiteral("canvasSelectionToolbar"), this);
    m_findSlot = chromeSlot(QStringLiteral("canvasFindPanel"), this);

    connect(&m_store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        if (prop == VaultStore::Prop::notesRevision)
            reloadIfChanged();
    });
    // The chrome is made without a parent; adding it to a slot's layout gives it to the slot,
    // which this view owns.
    m_zoomCapsule = new CanvasZoomCapsule(*m_controller);
    m_bottomLeading->layout()->addWidget(m_zoomCapsule);
    m_toolCapsule = new CanvasToolCapsule(
        *m_controller, [this] { return noteChoices(); }, [this] { chooseImages(); });
    m_bottomLeading->layout()->addWidget(m_toolCapsule);
    m_viewRail = new CanvasViewRail(*m_controller, [this] { setShortcutsShown(true); });
    m_topTrailing->layout()->addWidget(m_viewRail);
    m_findPanel = new CanvasFindPanel;
    m_findSlot->layout()->addWidget(m_findPanel);
    // A closed panel still fading out takes no more typing into the search it ended.
    connect(m_findPanel, &CanvasFindPanel::queryEdited, this, [this](const QString &query) {
        if (m_isFinding)
            setFindQuery(query);
    });
    connect(m_findPanel, &CanvasFindPanel::submitted, this, [this] {
        if (m_isFinding)
            findNext();
    });
    connect(m_findPanel, &CanvasFindPanel::closeRequested, this, &CanvasView::closeFind);
    m_selectionToolbar = new CanvasSelectionToolbar(*m_controller);
    // The slot leaves room round the toolbar for its shadow.
    const int shadow = CanvasChromeSurface::shadowMargin;
    // Must match the margin placeSelectionToolbar adds round its target, or the toolbar would land
    // off its computed place.
    m_selectionSlot->layout()->setContentsMargins(shadow, shadow, shadow, shadow);
    m_selectionSlot->layout()->addWidget(m_selectionToolbar);
    m_toolbarMotion = new QPropertyAnimation(m_selectionSlot, "geometry", this);
    m_toolbarMotion->setDuration(toolbarMotionMilliseconds);
    m_toolbarMotion->setEasingCurve(QEasingCurve::OutCubic);
    // Over the whole slot, so that the panel's shadow fades with it; switched off while the
    // panel is fully shown, so that it draws directly.
    m_findOpacity = new QGraphicsOpacityEffect(m_findSlot);
    m_findOpacity->setEnabled(false);
    m_findSlot->setGraphicsEffect(m_findOpacity);
    m_findFade = new QPropertyAnimation(m_findOpacity, "opacity", this);
    ChromeMotion::panel().applyTo(m_findFade);
    // Both directions end here, told apart by the end value: a fade to 0 hides the slot, a fade to
    // 1 leaves it shown. Either way the effect is switched off and reset to full opacity.
    connect(m_findFade, &QAbstractAnimation::finished, this, [this] {
        if (m_findFade->endValue().toReal() == 0)
            m_findSlot->hide();
        m_findOpacity->setEnabled(false);
        m_findOpacity->setOpacity(1);
    });
    // A changed selection moves the toolbar at once; a change of the toolbar's own rows, below,
    // glides it to its new place.
    connect(m_controller, &CanvasController::selectionChanged, this, [this] { placeSelectionToolbar(false); });
    connect(m_selectionToolbar, &CanvasSelectionToolbar::rowsChanged, this, [this] { placeSelectionToolbar(true); });

    // The first guess, then the load proper.
    refresh();
    load();
}

CanvasView::~CanvasView()
{
    // Cuts the application-wide signals while the members they reach still exist; QObject's own
    // disconnection would come only after those are gone.
    setHandlersConnected(false);
}

// Reads the board for a first showing, from the cache if the file's time and size still match an
// entry, otherwise from disk. A TovelError gives no value and no message, as load reports the
// error itself.
std::optional<CanvasDocument> CanvasView::documentIfReadable(const TovelNote &note, CanvasSeedCache *cache)
{
    CanvasSeedCache &seeds = cache ? *cache : CanvasSeedCache::shared();
    const QFileInfo info(note.fileUrl);
    std::optional<QDateTime> mtime;
    std::optional<qint64> size;
    // The stamp is taken before the file is read. If a write lands in between, the newer content
    // is filed under the older stamp, so old content is never filed under a new one.
    if (info.exists()) {
        if (const QDateTime modified = info.lastModified(); modified.isValid())
            mtime = modified;
        size = info.size();
    }
    if (mtime && size)
        if (std::optional<CanvasDocument> seeded = seeds.value(note.fileUrl, *mtime, *size))
            return seeded;
    std::optional<CanvasDocument> document;
    try {
        document = CanvasDocument::contentsOf(note.fileUrl);
    } catch (const TovelError &) {
        return std::nullopt;
    }
    // Without both a valid time and a size there is nothing to check an entry against later, so
    // the document is not cached.
    if (mtime && size)
        seeds.store(*document, note.fileUrl, *mtime, *size);
    return document;
}

void CanvasView::setNote(const TovelNote &note)
{
    // Compared before m_note is replaced. The same id only refreshes the stored note and keeps the
    // board as it is; another id loads the new file.
    const bool other = note.id() != m_note.id();
    m_note = note;
    if (other)
        load();
}

void CanvasView::setShortcutsShown(bool shown)
{
    // Also ends the recursion when the sheet is closed from here: done() emits finished, whose
    // handler calls back with false, and m_shortcutsShown is already false by then.
    if (shown == m_shortcutsShown)
        return;
    m_shortcutsShown = shown;
    if (shown)
        presentShortcuts();
    else if (m_shortcutSheet)
        m_shortcutSheet->done(QDialog::Accepted);
    refresh();
}

CanvasShortcutSheet *CanvasView::shortcutSheet() const
{
    return m_shortcutSheet.data();
}

void CanvasView::presentShortcuts()
{
    if (m_shortcutSheet)
        return;
    m_shortcutSheet = new CanvasShortcutSheet(this);
    m_shortcutSheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_shortcutSheet, &QDialog::finished, this, [this] {
        // Cleared first, so that setShortcutsShown(false) finds no sheet and does not call done()
        // on one that is already closing.
        m_shortcutSheet = nullptr;
        setShortcutsShown(false);
    });
    // open() returns at once, so the sheet's end is learnt from finished and not from a result
    // here.
    m_shortcutSheet->open();
}

QStringList CanvasView::matches() const
{
    // Worked out anew from the current document and query on each call, so no stored list can go
    // stale after an edit.
    return CanvasFind::matches(m_document, m_findQuery);
}

std::optional<QString> CanvasView::focusedMatch() const
{
    return CanvasFind::focusedMatch(matches(), m_matchIndex);
}

// Starts again at the first match but keeps the query, so asking for find while the panel is open
// selects the old text, ready to be typed over.
void CanvasView::openFind()
{
    m_isFinding = true;
    m_matchIndex = 0;
    refresh();
    // refresh leaves the panel hidden when the board failed to load, and then the focus stays
    // where it was.
    if (m_findSlot->isVisible()) {
        m_findPanel->field()->setFocus(Qt::ShortcutFocusReason);
        m_findPanel->field()->selectAll();
    }
}

void CanvasView::setFindQuery(const QString &query)
{
    if (query == m_findQuery)
        return;
    m_findQuery = query;
    // The index belonged to the old query's matches, so it goes back to the first.
    m_matchIndex = 0;
    refresh();
}

void CanvasView::findNext()
{
    m_matchIndex = CanvasFind::nextIndex(m_matchIndex, matches().size());
    refresh();
}

// Clearing the query as well takes the highlights off the board, while the panel itself fades out
// through refresh.
void CanvasView::closeFind()
{
    m_isFinding = false;
    m_findQuery.clear();
    m_matchIndex = 0;
    refresh();
}

void CanvasView::showFindState(const QStringList &found)
{
    // Text typed in the field is already there, so it is left alone; setting it again would move
    // the cursor to the end.
    if (m_findPanel->field()->text() != m_findQuery) {
        // Keeps the field from reporting this write as if it had been typed.
        const QSignalBlocker quiet(m_findPanel->field());
        m_findPanel->field()->setText(m_findQuery);
    }
    m_findPanel->setCount(CanvasFind::countText(found, m_matchIndex), !m_findQuery.isEmpty());
}

QList<std::pair<QString, QString>> CanvasView::noteChoices()
{
    return CanvasVaultLookups::noteChoices(m_store);
}

QStringList CanvasView::pictureNameFilters()
{
    return {QStringLiteral("Pictures (") + pictureGlobs().join(u' ') + u')'};
}

void CanvasView::chooseImages()
{
    // Shared by all views and made on first use; a panel set in m_filePanel takes its place.
    static DialogFileOpenPanel dialogPanel;
    FileOpenPanel &panel = m_filePanel ? *m_filePanel : dialogPanel;
    FileOpenPanel::Request request;
    request.prompt = QStringLiteral("Add");
    request.message = pickerMessage;
    request.allowsMultipleSelection = true;
    request.nameFilters = pictureNameFilters();
    request.overActiveWindow = true;
    // The view may be destroyed while the dialog is open, and the controller, its child, with it.
    // The guard is checked before any member is touched again.
    const QPointer<CanvasView> self(this);
    const std::optional<QStringList> chosen = panel.chooseFiles(request);
    if (!self || !chosen)
        return;
    // A typed name can get past the dialog's filter; only pictures go on the board.
    QList<QUrl> files;
    for (const QString &path : *chosen)
        if (QDir::match(pictureGlobs(), QFileInfo(path).fileName()))
            files.append(QUrl::fromLocalFile(path));
    m_controller->addFiles(files);
}

// After a load exactly one of m_document and m_loadError is set, which is what refresh chooses by.
// A failed reload also drops the previous document, so the message replaces the old board.
void CanvasView::load()
{
    try {
        m_document = CanvasDocument::contentsOf(m_note.fileUrl);
        m_loadError.reset();
    } catch (const TovelError &error) {
        m_document.reset();
        m_loadError = errorPrefix + error.message();
    }
    refresh();
}

void CanvasView::reloadIfChanged()
{
    // A change this app wrote itself is already in m_document, so reading it back is skipped.
    if (m_store.canvasIsOurOwnLastWrite(m_note))
        return;
    load();
}

// The commit and find hooks go through a guarded pointer to the view. The others hold only the
// store, which must therefore outlive the surface.
CanvasSurface::Hooks CanvasView::hooks()
{
    QPointer<CanvasView> self(this);
    VaultStore *store = &m_store;
    CanvasSurface::Hooks h;
    h.onOpenFile = [store](const QString &path) { CanvasVaultLookups::openFileCard(*store, path); };
    h.onCommit = [self](const CanvasDocument &document) {
        // A local copy: the save may replace this very closure.
        const QPointer<CanvasView> view = self;
        if (!view)
            return;
        // Kept first, so that the refresh the save causes feeds the board what it already shows.
        view->m_document = document;
        // Written in the background: the board answers the next edit at once, and quick edits
        // write only the newest board.
        view->m_store.commitCanvas(document, view->m_note);
        // Checked again because the commit may have run code that closed the view.
        if (view)
            view->refresh();
    };
    h.resolveNote = [store](const QString &text) { return CanvasVaultLookups::resolveDroppedNote(*store, text); };
    h.onFindRequested = [self] {
        if (self)
            self->openFind();
    };
    h.vaultNotes = [store] { return CanvasVaultLookups::vaultNotes(*store); };
    h.notePreview = [store](const QString &path) { return CanvasVaultLookups::notePreview(*store, path); };
    h.resolveImage = [store](const QString &path) { return store->attachmentFileUrl(path); };
    h.importFile = [store](const QString &file) { return store->vaultRelativePathImporting(file); };
    h.vaultRelative = [store](const QString &file) { return store->vaultRelativePathIfInside(file); };
    h.onNotice = [store](const QString &message) { store->setErrorMessage(message); };
    return h;
}

// Shows a document with its chrome. Without handlers, as for the provisional board, the capsules,
// the rail and the find panel stay hidden and the application-wide commands stay unconnected.
void CanvasView::showBoard(const CanvasDocument &document, bool withHandlers)
{
    // The surface is created once and then only updated, even across a failed load, which merely
    // hides it.
    if (!m_surface) {
        Preferences *defaults = m_store.services().defaults;
        // Read whenever it is called, so a changed preference takes effect without a new surface.
        // Without preferences or a stored value it is on.
        auto smartPunctuation = [defaults] {
            return !defaults || defaults->boolValue(QStringLiteral("TovelSmartPunctuation")).value_or(true);
        };
        m_surface = new CanvasSurface(document, hooks(), *m_controller, smartPunctuation, *m_store.services().scheduler,
                                      this);
        m_surface->setGeometry(rect());
        m_surface->lower();
    }
    // Worked out once for the board's highlights, its current match and the panel's count.
    const QStringList found = matches();
    m_surface->update(document, hooks(), QSet<QString>(found.begin(), found.end()),
                      CanvasFind::focusedMatch(found, m_matchIndex));
    showFindState(found);
    m_surface->show();
    m_error->hide();
    m_hint->setVisible(document.nodes().isEmpty());
    m_bottomLeading->setVisible(withHandlers && m_bottomLeading->layout()->count() > 0);
    m_topTrailing->setVisible(withHandlers && m_topTrailing->layout()->count() > 0);
    setFindPanelShown(withHandlers && m_isFinding && m_findSlot->layout()->count() > 0, withHandlers);
    setHandlersConnected(withHandlers);
    // The surface gets its geometry here, before the selection toolbar is placed by mapping from
    // the surface's viewport.
    placeChrome();
    placeSelectionToolbar(false);
}

void CanvasView::refresh()
{
    if (m_document) {
        showBoard(*m_document, true);
    } else if (m_loadError) {
        setHandlersConnected(false);
        if (m_surface)
            m_surface->hide();
        // Stops a running fade and hides the panel at once, since the message should not share the
        // pane with a fading panel.
        setFindPanelShown(false, false);
        for (QWidget *w : {m_hint, m_bottomLeading, m_topTrailing, m_selectionSlot, m_findSlot})
            w->hide();
        m_error->setText(*m_loadError);
        m_error->show();
    } else {
        // Neither loaded nor failed yet: a cached or freshly read board stands in, or an empty one
        // if it cannot be read. m_document stays unset.
        showBoard(documentIfReadable(m_note).value_or(CanvasDocument()), false);
    }
    // Nothing more to draw: the pane's own face is a plain fill, and its children draw what
    // changed in them. Drawn again as a whole, every commit would repaint the board, its scroll
    // bars and all of its chrome.
}

void CanvasView::setHandlersConnected(bool connected)
{
    // The list of connections doubles as the state: empty means disconnected. Repeated refreshes
    // therefore return here and never connect twice.
    if (connected == !m_handlers.isEmpty())
        return;
    if (!connected) {
        for (const QMetaObject::Connection &c : std::as_const(m_handlers))
            disconnect(c);
        m_handlers.clear();
        return;
    }
    AppSignals &signals_ = AppSignals::instance();
    m_handlers.append(connect(&signals_, &AppSignals::tovelShowCanvasShortcuts, this, [this] { setShortcutsShown(true); }));
    m_handlers.append(connect(&signals_, &AppSignals::tovelCanvasZoom, this, &CanvasView::zoom));
}

void CanvasView::zoom(const QString &command)
{
    const std::optional<CanvasZoomCommand> parsed = CanvasZoomCommands::fromRawValue(command);
    // An unknown command is ignored.
    if (!parsed)
        return;
    switch (*parsed) {
    case CanvasZoomCommand::zoomIn: m_controller->zoomIn(); break;
    case CanvasZoomCommand::zoomOut: m_controller->zoomOut(); break;
    case CanvasZoomCommand::actualSize: m_controller->actualSize(); break;
    case CanvasZoomCommand::zoomToFit: m_controller->zoomToFit(); break;
    }
}

// The opacity the panel is seen at: 0 when hidden, the effect's value during a fade, and 1 when
// the effect is off and the panel draws directly.
qreal CanvasView::findPanelOpacity() const
{
    if (m_findSlot->isHidden())
        return 0;
    return m_findOpacity->isEnabled() ? m_findOpacity->opacity() : 1;
}

void CanvasView::setFindPanelShown(bool shown, bool animated)
{
    if (!animated || SystemSettings::shared().reduceMotion()) {
        // Stopping midway does not emit finished, so the cleanup of that handler is repeated here.
        m_findFade->stop();
        m_findOpacity->setEnabled(false);
        m_findOpacity->setOpacity(1);
        m_findSlot->setVisible(shown);
        return;
    }
    // A panel fading out is still visible but counts as closed. Asking to close it again returns
    // below without restarting the fade, while asking to open it goes on and turns the fade round,
    // say from 0.4 up to 1.
    const bool leaving = m_findFade->state() == QAbstractAnimation::Running && m_findFade->endValue().toReal() == 0;
    if (shown == (m_findSlot->isVisible() && !leaving))
        return;
    // Taken before the effect is switched on: a hidden panel gives 0 and a fully shown one gives
    // 1.
    const qreal from = findPanelOpacity();
    m_findFade->stop();
    // A fade turned round midway starts from where the other one left the panel.
    m_findOpacity->setOpacity(from);
    m_findOpacity->setEnabled(true);
    m_findSlot->show();
    m_findFade->setStartValue(from);
    m_findFade->setEndValue(shown ? 1.0 : 0.0);
    m_findFade->start();
}

void CanvasView::placeChrome()
{
    const QRect area = rect();
    if (m_surface)
        m_surface->setGeometry(area);
    m_error->setGeometry(area.adjusted(24, 0, -24, 0));
    m_hint->adjustSize();
    m_hint->move(area.center().x() - m_hint->width() / 2, area.center().y() - m_hint->height() / 2);
    // Sized first, because the bottom and right edges are met by subtracting the slot's own height
    // or width.
    m_bottomLeading->adjustSize();
    m_bottomLeading->move(chromeInset, area.height() - chromeInset - m_bottomLeading->height());
    // The rail and the find panel share the top right corner, so an open find panel covers the
    // rail.
    for (QWidget *topTrailing : {m_topTrailing, m_findSlot}) {
        topTrailing->adjustSize();
        topTrailing->move(area.width() - chromeInset - topTrailing->width(), chromeInset);
    }
    // The chrome floats over the board in its order, the find panel on top.
    for (QWidget *w : {m_hint, m_bottomLeading, m_topTrailing, m_selectionSlot, m_findSlot})
        w->raise();
}

// Puts the toolbar near the selection, or hides it when there is no document, selection or visible
// board. A 200 by 40 toolbar for a frame at (300, 200) sized 100 by 80 in an 800 by 600 viewport
// goes to (250, 150), plus the viewport's offset in this pane.
void CanvasView::placeSelectionToolbar(bool animated)
{
    const std::optional<CanvasController::Selection> &selection = m_controller->selection();
    if (!m_document || !selection || !m_surface || m_surface->isHidden()) {
        m_toolbarMotion->stop();
        m_selectionSlot->hide();
        return;
    }
    m_selectionToolbar->setSelection(*selection);
    // Read after setSelection, which may change what the toolbar holds and so its size.
    const QSizeF size = m_selectionToolbar->size();
    // The summary is in the visible area's coordinates.
    const QPointF visible = m_surface->scrollView()->viewport()->mapTo(this, QPoint(0, 0));
    const QPointF origin = visible + CanvasToolbarPlacement::origin(selection->frame, size, selection->viewport);
    const int shadow = CanvasChromeSurface::shadowMargin;
    // The toolbar's final place without the shadow, set at once even while the slot is still
    // gliding there.
    m_toolbarTarget = QRectF(origin, size).toRect();
    const QRect slot = m_toolbarTarget.adjusted(-shadow, -shadow, shadow, shadow);
    // Only a toolbar already on show glides, from wherever it is now; one that was hidden would
    // otherwise start from an outdated place.
    if (animated && m_selectionSlot->isVisible()) {
        m_toolbarMotion->stop();
        m_toolbarMotion->setStartValue(m_selectionSlot->geometry());
        m_toolbarMotion->setEndValue(slot);
        m_toolbarMotion->start();
    } else {
        m_toolbarMotion->stop();
        m_selectionSlot->setGeometry(slot);
    }
    m_selectionSlot->show();
    m_selectionSlot->raise();
    // Raising the toolbar's slot put it over the find panel, which has to stay on top.
    m_findSlot->raise();
}

void CanvasView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChrome();
}

void CanvasView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ZanthTheme::canvasBg().resolved());
}
