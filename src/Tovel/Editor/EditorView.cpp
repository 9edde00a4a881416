#include "Tovel/Editor/EditorView.h"

#include "Shared/Themes/ApplicationAppearance.h"
#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Editor/EditorPanePopups.h"
#include "Tovel/Editor/FormattingBar.h"
#include "Tovel/Editor/PropertiesCardView.h"
#include "Tovel/Editor/TovelFindCapsule.h"
#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "Tovel/Editor/TovelTextWidth.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "Tovel/TovelEditorFont.h"
#include "Tovel/TovelURLRouter.h"
#include "TovelCore/Editing/EditorViewMode.h"
#include "TovelCore/Url/AppSignals.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/StyledLinkLimit.h"
#include "TovelCore/Support/TextRules.h"
#include "TovelCore/Vault/Vault.h"
#include "TovelEditorKit/EditorFormattingState.h"
#include "TovelEditorKit/TovelImageSources.h"
#include "TovelText/TextStorage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Holds one view in a column at most `measure` wide, with side margins, centred in its width.
class ColumnBox : public QWidget {
public:
    ColumnBox(QWidget *content, QMargins margins, QWidget *parent) : QWidget(parent), m_content(content), m_margins(margins)
    {
        content->setParent(this);
    }

    void setColumn(qreal measure, int side)
    {
        m_measure = measure;
        m_margins.setLeft(side);
        m_margins.setRight(side);
        place();
    }

    QSize sizeHint() const override
    {
        const QSize inner = m_content->sizeHint();
        return {inner.width() + m_margins.left() + m_margins.right(), inner.height() + m_margins.top() + m_margins.bottom()};
    }
    QSize minimumSizeHint() const override
    {
        const QSize inner = m_content->minimumSizeHint();
        return {m_margins.left() + m_margins.right(), std::max(0, inner.height()) + m_margins.top() + m_margins.bottom()};
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    // Without a layout of its own, the box passes a content's new size on to the pane's layout.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QWidget::event(event);
    }

private:
    void place()
    {
        const int sides = m_margins.left() + m_margins.right();
        const qreal wanted = std::isfinite(m_measure) ? m_measure + sides : std::numeric_limits<qreal>::max();
        const int frame = int(std::min<qreal>(wanted, width()));
        const int x = (width() - frame) / 2 + m_margins.left();
        m_content->setGeometry(x, m_margins.top(), std::max(0, frame - sides), std::max(0, height() - m_margins.top() - m_margins.bottom()));
    }

    QWidget *m_content;
    QMargins m_margins;
    qreal m_measure = std::numeric_limits<qreal>::infinity();
};

QString nameWithoutExtension(const TovelNote &note)
{
    return note.title();
}

} // namespace

struct EditorView::Prefs {
    bool spellCheck = true;
    bool smartPunctuation = true;
    double autosaveDelay = defaultAutosaveDelay;
    QString editorFace = QStringLiteral("sans");
    QString customFamily;
    qreal editorSize = TovelEditorFont::defaultSize;
    bool showMarkdownSyntax = false;
    bool autoPair = true;
    bool vimKeys = false;
    bool focusDimSentence = true;
    bool focusTypewriter = false;
    bool showPropertiesCard = true;
    bool showFormattingBar = true;
};

EditorView::Prefs EditorView::prefs() const
{
    const Preferences &d = m_defaults;
    Prefs p;
    p.spellCheck = d.boolValue(spellCheckKey).value_or(true);
    p.smartPunctuation = d.boolValue(QStringLiteral("TovelSmartPunctuation")).value_or(true);
    p.autosaveDelay = d.doubleValue(autosaveDelayKey).value_or(defaultAutosaveDelay);
    p.editorFace = d.stringValue(editorFaceKey).value_or(QStringLiteral("sans"));
    p.customFamily = d.stringValue(customFamilyKey).value_or(QString());
    p.editorSize = d.doubleValue(TovelEditorFont::sizeKey).value_or(TovelEditorFont::defaultSize);
    p.showMarkdownSyntax = d.boolValue(showMarkdownSyntaxKey).value_or(false);
    p.autoPair = d.boolValue(autoPairKey).value_or(true);
    p.vimKeys = d.boolValue(vimKeysKey).value_or(false);
    p.focusDimSentence = d.boolValue(focusDimSentenceKey).value_or(true);
    p.focusTypewriter = d.boolValue(focusTypewriterKey).value_or(false);
    p.showPropertiesCard = d.boolValue(showPropertiesCardKey).value_or(true);
    p.showFormattingBar = d.boolValue(showFormattingBarKey).value_or(true);
    return p;
}

EditorView::EditorView(VaultStore &store, const TovelNote &note, const std::optional<QString> &draft, QWidget *parent)
    : QWidget(parent), m_store(&store), m_scheduler(*store.services().scheduler), m_defaults(store.defaults()), m_note(note),
      m_draft(std::make_shared<EditorDraft>(draft.value_or(note.body))),
      m_draftStamp(draft ? std::nullopt : std::optional<quint64>(0))
{
    m_formattingState = new EditorFormattingState(m_scheduler, this);
    // Before the repaint a new theme or appearance asks for, so that it knows what to draw.
    followCanvasOpacity();
    connect(&TovelThemeManager::Events::shared(), &TovelThemeManager::Events::applied, this, [this] { followCanvasOpacity(); });
    connect(&ApplicationAppearance::shared(), &ApplicationAppearance::changed, this, [this] { followCanvasOpacity(); });

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *headerContent = new QWidget;
    auto *headerRows = new QVBoxLayout(headerContent);
    headerRows->setContentsMargins(0, 0, 0, 0);
    headerRows->setSpacing(10);
    m_pathLabel = new QLabel(m_note.relativePath);
    m_pathLabel->setAccessibleName(QStringLiteral("Note path"));
    tovelDocumentPathStyle(m_pathLabel);
    m_titleField = new QLineEdit(nameWithoutExtension(m_note));
    m_titleField->setFrame(false);
    m_titleField->setPlaceholderText(QStringLiteral("Untitled"));
    m_titleField->setAccessibleName(QStringLiteral("Note name"));
    m_titleField->setToolTip(m_note.relativePath);
    // The name takes the keys only when the user clicks it: every other road into the pane leads
    // to the text, so that typing after opening a note never renames it.
    m_titleField->setFocusPolicy(Qt::ClickFocus);
    tovelDocumentTitleStyle(m_titleField);
    QPalette titlePalette = m_titleField->palette();
    titlePalette.setColor(QPalette::Base, Qt::transparent);
    m_titleField->setPalette(titlePalette);
    // Qt reports Return, and a focus loss after an edit, once each.
    connect(m_titleField, &QLineEdit::editingFinished, this, &EditorView::commitRename);
    headerRows->addWidget(m_pathLabel);
    headerRows->addWidget(m_titleField);
    m_header = new ColumnBox(headerContent, {int(horizontalMargin), 52, int(horizontalMargin), 6}, this);
    m_header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    stack->addWidget(m_header);

    m_propertiesCard = new PropertiesCardView(store, m_note, false);
    m_cardColumn = new ColumnBox(m_propertiesCard, {int(horizontalMargin), 0, int(horizontalMargin), 10}, this);
    m_cardColumn->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    stack->addWidget(m_cardColumn);

    m_textColumn = new QWidget;
    auto *textLayout = new QVBoxLayout(m_textColumn);
    textLayout->setContentsMargins(0, 0, 0, 0);
    auto *textBox = new ColumnBox(m_textColumn, {int(horizontalMargin), 0, int(horizontalMargin), 20}, this);
    textBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    stack->addWidget(textBox, 1);

    // Along the bottom edge, so the text area ends above the bar.
    m_formattingBarSlot = new QWidget(this);
    m_formattingBarSlot->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *barLayout = new QVBoxLayout(m_formattingBarSlot);
    barLayout->setContentsMargins(0, 0, 0, 0);
    m_formattingBar = new FormattingBar(store, *m_formattingState, m_formattingBarSlot);
    barLayout->addWidget(m_formattingBar);
    stack->addWidget(m_formattingBarSlot);

    // Made before the text view, which takes the popups' callbacks with its inputs.
    m_popups = new EditorPanePopups(this, store, m_scheduler);
    m_plainForManyLinks = StyledLinkLimit::isPast(draftBody());
    buildTextView();
    applyLayout();

    connect(&store, &VaultStore::changed, this, &EditorView::storeChanged);
    connect(&m_defaults, &Preferences::changed, this, &EditorView::preferenceChanged);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        m_scheduler.cancel(std::exchange(m_saveTask, 0));
        saveNow();
    });
}

EditorView::~EditorView()
{
    m_scheduler.cancel(std::exchange(m_saveTask, 0));
    if (m_textView)
        m_textView->setDelegate(nullptr);
    // The store may keep the draft after the pane (a save that did not reach the disk): it reads
    // the text the view held last, not the view, which goes with the pane.
    const QString text = draftBody();
    holdDraft(text);
    if (!m_store)
        return;
    // What the save announces must not reach a pane that is going away.
    disconnect(m_store, nullptr, this, nullptr);
    saveNow();
    const QString &id = m_note.id();
    const std::optional<QString> live = m_store->liveDraft(id);
    const auto stored = m_store->notesByID().constFind(id);
    if (live == text && stored != m_store->notesByID().constEnd() && stored->body == text)
        m_store->clearLiveDraft(id);
    // The host goes before the view it made, which its window owns.
    m_host.reset();
}

void EditorView::saveNow()
{
    m_unsavedSince.reset();
    if (!m_store)
        return;
    if (const QString text = draftBody(); text != m_note.body)
        saveOwnText(text);
}

void EditorView::saveOwnText(const QString &text)
{
    TovelNote copy = m_note;
    copy.body = text;
    const QScopedValueRollback saving(m_savingOwnText, true);
    m_store->save(copy);
}

QString EditorView::draftTitle() const
{
    return m_titleField->text();
}

TovelNSTextView *EditorView::textView() const
{
    return m_textView;
}

EditorViewMode EditorView::mode() const
{
    return m_store ? m_store->editorMode() : EditorViewMode::write;
}

bool EditorView::isFocusing() const
{
    return m_store && m_store->isFocusing();
}

qreal EditorView::measure() const
{
    const Prefs p = prefs();
    return TovelTextWidth::measure(p.editorFace, p.customFamily, p.editorSize, m_defaults);
}

QString EditorView::textViewIdentity() const
{
    const Prefs p = prefs();
    // A feature switched on or off changes the body font as a face does.
    QStringList features;
    for (const TovelEditorFont::Feature &feature : TovelEditorFont::catalogue())
        if (m_defaults.boolValue(feature.storageKey()).value_or(false))
            features.append(feature.fontName);
    return QStringLiteral("editor-font-%1-%2-%3-%4-%5")
        .arg(p.editorFace, p.customFamily, QString::number(p.editorSize), EditorViewModes::rawValue(mode()), features.join(u','));
}

void EditorView::setDraftBody(const QString &text)
{
    const bool same = text == draftBody();
    holdDraft(text);
    if (!same)
        draftChanged();
}

void EditorView::takeViewText(const QString &text, std::optional<TextEdit> edit)
{
    // Whether the draft is the text the view handed over last: the pane itself replaces it when
    // the note changes under it, and the view's next edit is then not an edit of the draft.
    const bool following = m_draft->followsView();
    // Nothing changed: an edit that replaced nothing, or the view took the pane's own text.
    const bool unchanged = following ? edit && edit->removed == 0 && edit->added == 0 : text == m_draft->text();
    if (m_textView)
        followViewText(text);
    else
        holdDraft(text);
    if (unchanged)
        return;
    std::optional<VaultStore::DraftEdit> draftEdit;
    if (edit && following && m_draftStamp)
        draftEdit = VaultStore::DraftEdit{*m_draftStamp, *edit};
    draftChanged(std::move(draftEdit));
}

void EditorView::followViewText(const QString &handedOver)
{
    const TextStorage *storage = m_textView ? m_textView->textStorage() : nullptr;
    const bool built = storage && !handedOver.isNull() && !handedOver.isSharedWith(storage->string());
    // A view going some other way than through the pane (which holds the draft first) must not
    // leave the draft reading nothing: the text it held is kept as it goes.
    disconnect(m_textViewGoing);
    if (m_textView)
        m_textViewGoing = connect(m_textView, &TovelNSTextView::aboutToGo, this, [this, view = m_textView.data()] {
            if (m_draft->followsView() && m_textView == view)
                holdDraft(draftBody());
        });
    m_draft->followView(
        [view = QPointer<TovelNSTextView>(m_textView)] {
            const TextStorage *storage = view ? view->textStorage() : nullptr;
            return storage ? TovelImageSources::markdown(*storage, {0, storage->length()}) : QString();
        },
        built ? handedOver : QString());
}

void EditorView::holdDraft(const QString &text)
{
    m_draft->hold(text);
}

void EditorView::draftChanged(std::optional<VaultStore::DraftEdit> edit)
{
    if (!m_store)
        return;
    // The store reads the text through the pane's draft when it needs it, never keeps it.
    m_draftStamp = m_store->registerLiveDraft(LiveDraft::readFrom([draft = m_draft] { return draft->text(); }), m_note.id(),
                                              std::move(edit));
    scheduleSave();
    m_store->focusTyped();
}

void EditorView::scheduleSave()
{
    m_scheduler.cancel(std::exchange(m_saveTask, 0));
    double delay = prefs().autosaveDelay;
    if (!(delay > 0))
        delay = 0;
    // The scheduler takes whole milliseconds; a huge delay waits the longest time a timer can,
    // rather than overflowing the conversion.
    constexpr double longestMs = double(std::numeric_limits<int>::max());
    const qint64 debounceMs = qint64(std::llround(std::min(delay * 1000, longestMs)));
    // The debounce restarts with every change; the first unsaved change's deadline does not.
    const QDateTime now = m_scheduler.clock().now();
    if (!m_unsavedSince)
        m_unsavedSince = now;
    const qint64 deadlineMs = std::max(longestUnsavedMs, debounceMs) - m_unsavedSince->msecsTo(now);
    const qint64 delayMs = std::clamp<qint64>(deadlineMs, 0, debounceMs);
    QPointer<EditorView> self(this);
    // The text is read when the timer fires, the newest: a copy of it held by the timer would make
    // the next keystroke copy the whole note.
    m_saveTask = m_scheduler.schedule(delayMs, [self] {
        if (!self)
            return;
        self->m_saveTask = 0;
        self->m_unsavedSince.reset();
        // The note as stored now, not as it was when the typing began: the properties card may
        // have written its frontmatter in between.
        const TovelNote &note = self->m_note;
        QString text = self->draftBody();
        if (text == note.body || !self->m_store)
            return;
        TovelNote copy = note;
        copy.body = std::move(text);
        const QScopedValueRollback saving(self->m_savingOwnText, true);
        self->m_store->saveInBackground(copy);
    });
}

void EditorView::commitRename()
{
    const QString trimmed = TextRules::trimmedHorizontally(m_titleField->text());
    const QString current = nameWithoutExtension(m_note);
    if (trimmed == current) {
        m_titleField->setText(current);
        return;
    }
    m_scheduler.cancel(std::exchange(m_saveTask, 0));
    saveNow();
    if (m_store)
        m_store->renameNote(m_note, trimmed);
}

void EditorView::noteStored(const TovelNote &stored)
{
    const QString oldBody = m_note.body;
    m_note = stored;
    // Read once for the comparisons below, and let go of before the next key.
    const QString draft = draftBody();
    // A rename rewrote this note's links while it held typing not saved yet: the typing goes on
    // with the rewritten links.
    if (m_store && draft != oldBody) {
        if (const std::optional<VaultStore::DraftLinkRewrite> merged = m_store->draftWithRewrittenLinks(stored.id(), draft)) {
            // The caret stays where the user left it in the text, past links that grew or shrank.
            std::optional<TextRange> selection;
            if (m_textView)
                selection = m_textView->selectedRange();
            holdDraft(merged->rewritten);
            draftChanged();
            refresh();
            if (selection && m_textView && m_textView->string() == merged->rewritten) {
                const qsizetype start = merged->rewrittenPosition(selection->location);
                const qsizetype end = merged->rewrittenPosition(selection->location + selection->length);
                m_textView->setSelectedRange({start, std::max<qsizetype>(end - start, 0)});
            }
            return;
        }
    }
    if (stored.body == oldBody || draft == stored.body)
        return;
    // Unsaved typing stays; the next save meets the store's conflict check. Once that check has
    // put the typing in a conflict copy, the note shows what its file holds: the next save would
    // otherwise write the typing over the other program's version.
    if (draft != oldBody && !m_store->isInConflictCopy(draft, stored.id()))
        return;
    holdDraft(stored.body);
    draftChanged();
    refresh();
}

// The note was renamed or moved: the pane goes on editing it under its new name, with its text
// view, and so its caret and undo history, as they were.
void EditorView::followMovedNote(const TovelNote &moved)
{
    noteStored(moved);
    m_pathLabel->setText(m_note.relativePath);
    m_titleField->setToolTip(m_note.relativePath);
    if (TextRules::trimmedHorizontally(m_titleField->text()) != nameWithoutExtension(m_note))
        m_titleField->setText(nameWithoutExtension(m_note));
    m_propertiesCard->setNote(m_note);
    refresh();
}

void EditorView::storeChanged(VaultStore::Prop prop)
{
    using P = VaultStore::Prop;
    switch (prop) {
    case P::notesByID:
    case P::notes: {
        const auto &notes = m_store->notesByID();
        if (const auto stored = notes.constFind(m_note.id()); stored != notes.constEnd())
            noteStored(*stored);
        else if (const auto moved = notes.constFind(m_store->currentNoteId(m_note.id())); moved != notes.constEnd())
            followMovedNote(*moved);
        break;
    }
    case P::editorMode:
        if (m_identity != textViewIdentity())
            buildTextView();
        applyLayout();
        refresh();
        break;
    case P::isFocusing:
        applyLayout();
        refresh();
        break;
    case P::notesGeneration:
        if (!m_savingOwnText && m_store->settlingSaveOf() != m_note.id())
            ++m_linkRevision;
        refresh();
        break;
    case P::vault:
    case P::pendingHighlightQuery:
    case P::pendingHighlightOccurrence:
    case P::outlineTarget:
        refresh();
        break;
    default:
        break;
    }
}

void EditorView::preferenceChanged(const QString &key)
{
    if (m_identity != textViewIdentity())
        buildTextView();
    applyLayout();
    refresh();
    Q_UNUSED(key);
}

TovelTextView EditorView::inputs()
{
    const Prefs p = prefs();
    const bool focusing = isFocusing();
    const EditorViewMode m = mode();
    const QString id = m_note.id();
    VaultStore *store = m_store;
    QPointer<EditorView> self(this);

    TovelTextView parent;
    parent.text = {[self] { return self ? self->draftBody() : QString(); },
                   [self](const QString &text) {
                       if (self)
                           self->takeViewText(text, std::nullopt);
                   },
                   [self](const QString &text, std::optional<TextEdit> edit) {
                       if (self)
                           self->takeViewText(text, edit);
                   }};
    parent.noteTitle = nameWithoutExtension(m_note);
    if (store) {
        parent.tags = store->allTags();
        parent.wikilinkRevision = m_linkRevision;
        if (store->vault())
            parent.vaultRoot = store->vault()->rootUrl();
        parent.highlightQuery = store->pendingHighlightQuery();
        parent.highlightOccurrence = store->pendingHighlightOccurrence();
        parent.outlineTarget = store->outlineTarget(id);
        parent.restoreSelection = store->editorPosition(id);
    }
    QPointer<VaultStore> weakStore = store;
    parent.wikilinkResolves = [weakStore](const QString &target) { return weakStore && weakStore->note(target).has_value(); };
    parent.embedBody = [weakStore](const QString &target) -> std::optional<QString> {
        if (!weakStore)
            return std::nullopt;
        const std::optional<TovelNote> found = weakStore->note(target);
        return found ? std::optional<QString>(found->body) : std::nullopt;
    };
    parent.noteFolder = QFileInfo(m_note.fileUrl).path();
    parent.onFileDrop = [weakStore](const QUrl &url) -> std::optional<QString> {
        return weakStore ? weakStore->importAttachment(url.isLocalFile() ? url.toLocalFile() : url.toString()) : std::nullopt;
    };
    parent.spellCheckEnabled = p.spellCheck;
    parent.smartPunctuationEnabled = p.smartPunctuation;
    parent.autoPairDelimiters = p.autoPair;
    parent.vimKeys = p.vimKeys;
    parent.focusViewDimsSentence = focusing && p.focusDimSentence;
    parent.focusViewTypewriter = focusing && p.focusTypewriter;
    parent.renderMarkdown = !p.showMarkdownSyntax && m != EditorViewMode::source && !m_plainForManyLinks;
    parent.plainSource = m == EditorViewMode::source || m_plainForManyLinks;
    parent.plainForManyLinks = m_plainForManyLinks;
    parent.sourceLineOffset = m_note.frontmatterRaw ? int(m_note.frontmatterRaw->split(QLatin1Char('\n')).size()) : 0;
    parent.onSelectionChange = [weakStore, id](TextRange range) {
        if (weakStore)
            weakStore->rememberEditorPosition(range, id);
    };
    parent.onExternalLinkRefused = [weakStore](const QString &message) {
        if (weakStore)
            weakStore->setErrorMessage(message);
    };
    parent.formattingState = m_formattingState;
    parent.onFindSession = [self](FindReplaceSession *session) {
        if (self)
            self->setFindSession(session);
    };
    QPointer<EditorPanePopups> popups = m_popups;
    parent.onWikilinkTrigger = [popups](const QString &partial, QRectF caret) {
        if (popups)
            popups->wikilinkTrigger(partial, caret);
    };
    parent.onWikilinkDismiss = [popups] {
        if (popups)
            popups->wikilinkDismiss();
    };
    parent.onSlashTrigger = [popups](const QString &partial, QRectF caret) {
        if (popups)
            popups->slashTrigger(partial, caret);
    };
    parent.onSlashDismiss = [popups] {
        if (popups)
            popups->slashDismiss();
    };
    parent.onAutocompleteKey = [popups](AutocompleteKey key) { return popups && popups->handleAutocompleteKey(key); };
    parent.onAppLink = [weakStore](const QUrl &url) {
        if (weakStore)
            TovelURLRouter::route(url, *weakStore);
    };
    return parent;
}

void EditorView::buildTextView()
{
    // A text view made anew (a change of mode or face) keeps the keys its predecessor had.
    QWidget *focus = QApplication::focusWidget();
    const bool hadFocus = m_textView && focus && (focus == m_textView || m_textView->isAncestorOf(focus));
    if (hadFocus)
        focus->clearFocus();
    if (m_textView) {
        // The draft outlives the view that held it; the new view takes it from the draft.
        holdDraft(draftBody());
        m_textView->setDelegate(nullptr);
        m_host.reset();
        delete m_textView.data();
    }
    m_identity = textViewIdentity();
    m_host = std::make_unique<TovelTextViewHost>(m_scheduler, m_defaults);
    const TovelTextView parent = inputs();
    m_textView = m_host->makeNSView(parent);
    m_host->updateNSView(parent);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setAccessibleName(QStringLiteral("Note text"));
    m_textColumn->layout()->addWidget(m_textView);
    // Whoever gives the pane the keys gives them to its text.
    setFocusProxy(m_textView);
    if (m_plainForManyLinks)
        emit AppSignals::instance().tovelEditorNotice({{QStringLiteral("text"), StyledLinkLimit::notice()}}, m_textView);
    followViewText();
    if (hadFocus)
        m_textView->setFocus(Qt::OtherFocusReason);
}

void EditorView::refresh()
{
    if (!m_host || m_refreshing)
        return;
    m_refreshing = true;
    m_host->updateNSView(inputs());
    m_refreshing = false;
    // The view holds the draft now, set from it where it held another text.
    if (m_textView)
        followViewText();
}

void EditorView::applyLayout()
{
    const Prefs p = prefs();
    const bool focusing = isFocusing();
    const qreal column = measure();
    m_header->setVisible(!focusing);
    m_cardColumn->setVisible(p.showPropertiesCard && !focusing);
    m_formattingBarSlot->setVisible(p.showFormattingBar && !focusing);
    static_cast<ColumnBox *>(m_header)->setColumn(column, int(horizontalMargin));
    static_cast<ColumnBox *>(m_cardColumn)->setColumn(column, int(horizontalMargin));
    auto *textBox = static_cast<ColumnBox *>(m_textColumn->parentWidget());
    if (mode() == EditorViewMode::source) {
        const qreal reserve = TovelTextViewHost::sourceGutterReserve();
        textBox->setColumn(column + 2 * reserve, int(std::max<qreal>(horizontalMargin - reserve, 0)));
    } else {
        textBox->setColumn(column, int(horizontalMargin));
    }
}

void EditorView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), ZanthTheme::canvasBg().resolved());
    followCanvasOpacity();
}

// The pane covers all it stands on with its colour, so the window need not fill the backdrops
// behind it first on each of the pane's repaints (a keystroke's among them). A see-through colour
// shows them: then they are drawn, and a frame painted without them is painted again.
void EditorView::followCanvasOpacity()
{
    const bool opaque = ZanthTheme::canvasBg().resolved().alpha() == 255;
    if (opaque == testAttribute(Qt::WA_OpaquePaintEvent))
        return;
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    if (!opaque)
        update();
}

void EditorView::setFindSession(FindReplaceSession *session)
{
    if (m_findSession == session)
        return;
    m_findSession = session;
    delete m_findCapsule.data();
    m_findCapsule = session ? new TovelFindCapsule(session, this) : nullptr;
}
