/*
 * Builds the switcher's panel and keeps its rows, chips and footer in step with the store's query,
 * order and notes. A typed key goes to the store, whose change signal leads to queryChanged, which
 * starts a title ranking at once and a full-text pass after a pause. Both compute on workers and
 * come back through adopt methods that drop answers carrying an outdated generation number. The
 * quick stage lists title and text hits, the other stage lists the occurrences inside the text
 * hits, grouped by note. Widgets are derived from those fields by refresh, so a method changes the
 * fields first and calls it afterwards. Row indices count only rows that can be opened, and the
 * list, the highlight and the opening code must agree on them.
 */
#include "Tovel/QuickSwitcher/QuickSwitcherView.h"

#include "Tovel/Overlay/QueryFieldLimit.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/MenuTitle.h"
#include "Tovel/Overlay/OverlayControlStyle.h"
#include "Tovel/Overlay/OverlayFocus.h"
#include "Tovel/Overlay/OverlayFocusProbeView.h"
#include "Tovel/Overlay/OverlayKeys.h"
#include "Tovel/Overlay/OverlayPanelBackground.h"
#include "Tovel/Overlay/OverlayPanelSurface.h"
#include "Tovel/Overlay/SearchPalette.h"
#include "Tovel/QuickSwitcher/QuickSwitcherList.h"
#include "TovelCore/Search/SearchFilter.h"
#include "TovelCore/Support/Executor.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelText/Font.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Read anew on each call, so chips and footer items built later use the overlay's appearance at
// that moment.
SearchPalette currentPalette()
{
    return SearchPalette(SearchPalette::tokens(overlayIsDark()));
}

class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), ZanthTheme::dividerColor().resolved()); }
};

// Plain text is forced because QLabel otherwise guesses the format, and a note or filter name
// holding markup would be rendered as rich text. The label has no parent yet: the caller must put
// it in a layout or give it one.
QLabel *textLabel(const QString &text, qreal size, QFont::Weight weight, const QColor &ink)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Font::systemFont(size, weight).qfont());
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ink);
    label->setPalette(p);
    return label;
}

// The image is drawn for the label's device pixel ratio as it is now; a later move to another
// screen doesn't redraw it.
QLabel *symbolLabel(const QString &name, qreal size, const QColor &ink, QWidget *parent = nullptr)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(QPixmap::fromImage(SymbolIcon::named(name).image(size, ink, label->devicePixelRatioF())));
    return label;
}

// The keypad's Enter carries KeypadModifier, which is masked out so both keys count. Any further
// modifier, as in Ctrl+Shift+Return, makes this false.
bool isCtrlReturn(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// Only the last suffix is dropped: "v1.2 plan.md" becomes "v1.2 plan".
QString fileTitle(const TovelNote &note)
{
    return QFileInfo(note.fileUrl).completeBaseName();
}

// "a/b/c.md" gives "a/b"; a note at the top level has no slash and gives an empty string.
QString parentFolder(const QString &relativePath)
{
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : relativePath.left(slash);
}

} // namespace

QuickSwitcherView::QuickSwitcherView(VaultStore &store, Scheduler &scheduler, QWidget *parent)
    : QWidget(parent), m_store(store), m_scheduler(scheduler)
{
    // The pass asks for its text hits through this member. It holds a bare pointer to the store,
    // so the store has to outlive any call made through it.
    m_fullText = [s = &store](const QString &query, std::function<void(QList<SearchIndex::Result>)> done) {
        s->fullTextResults(query, std::move(done));
    };
    const SearchPalette palette = currentPalette();

    m_content = new QWidget;
    m_content->setFixedWidth(quickWidth);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Field row.
    m_fieldRow = new QWidget(m_content);
    m_fieldRow->setFixedHeight(52);
    // The probe can report focus after the view has gone, so its callback holds a QPointer and
    // checks it.
    m_probe = OverlayFieldFocus{[self = QPointer<QuickSwitcherView>(this)](bool focused) {
                  if (self)
                      self->focusField(focused);
              }}.makeView(m_fieldRow);
    auto *row = new QHBoxLayout(m_fieldRow);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    QLabel *chevron = symbolLabel(QStringLiteral("chevron.left"), 13, palette.secondary.color());
    chevron->setFixedSize(28, 28);
    m_back = new OverlayControlStyle::StyledLabel({palette.primary.color(), OverlayControlStyle::roundedRectangle(7), 0, 0, 0},
                                                  chevron, m_fieldRow);
    m_back->setToolTip(QStringLiteral("Back to results (esc)"));
    m_back->setAccessibleName(QStringLiteral("Back to results"));
    // The panel's buttons refuse focus, so a click on one leaves the caret in the field and typing
    // goes on.
    m_back->setFocusPolicy(Qt::NoFocus);
    connect(m_back, &QAbstractButton::clicked, this, [this] { setStage(Stage::quick); });
    row->addWidget(m_back);
    m_glass = symbolLabel(QStringLiteral("magnifyingglass"), 17, palette.secondary.color(), m_fieldRow);
    m_glass->setFixedSize(20, 20);
    row->addWidget(m_glass);
    m_field = new QLineEdit(m_fieldRow);
    new QueryFieldLimit(m_field);
    m_field->setPlaceholderText(QStringLiteral("Search notes and text..."));
    m_field->setFrame(false);
    m_field->setFont(Font::systemFont(16).qfont());
    m_field->setToolTip(QStringLiteral("“exact phrase” · -exclude · OR · tag:name · path:folder"));
    QPalette fieldColours = m_field->palette();
    fieldColours.setColor(QPalette::Base, Qt::transparent);
    fieldColours.setColor(QPalette::Text, palette.primary.color());
    fieldColours.setColor(QPalette::Highlight, palette.accentText.color());
    fieldColours.setColor(QPalette::HighlightedText, palette.onHighlight.color());
    fieldColours.setColor(QPalette::PlaceholderText, palette.secondary.color());
    m_field->setPalette(fieldColours);
    // Set before the signals are connected, so taking over the store's query doesn't come back as
    // a change.
    m_field->setText(m_store.overlayQuery());
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);
    m_orderButton = new QToolButton(m_fieldRow);
    m_orderButton->setFixedSize(28, 28);
    m_orderButton->setAutoRaise(true);
    m_orderButton->setFocusPolicy(Qt::NoFocus);
    m_orderButton->setIcon(QIcon(QPixmap::fromImage(SymbolIcon::named(QStringLiteral("arrow.up.arrow.down")).image(13, palette.secondary.color(), devicePixelRatioF()))));
    m_orderButton->setToolTip(QStringLiteral("Order note results"));
    m_orderButton->setAccessibleName(QStringLiteral("Order note results"));
    m_orderButton->setPopupMode(QToolButton::InstantPopup);
    m_orderButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_orderMenu = new QMenu(m_orderButton);
    m_orderMenu->addSection(QStringLiteral("Order"));
    for (SearchRanking::Order order : SearchRanking::allOrders) {
        QAction *action = m_orderMenu->addAction(SearchRanking::label(order));
        action->setCheckable(true);
        // refresh reads this number back to tick the entry that matches the store's order.
        action->setData(int(order));
        connect(action, &QAction::triggered, this, [this, order] { m_store.setSwitcherOrder(order); });
    }
    m_orderButton->setMenu(m_orderMenu);
    new OverlayControlHover(m_orderButton, palette.primary.color(), 7);
    row->addWidget(m_orderButton);
    // The probe spans the whole row, so it is placed beneath the row's controls. It is in no
    // layout; showEvent gives it its geometry.
    m_probe->lower();
    column->addWidget(m_fieldRow);

    // Chips row.
    m_chipsRow = new QWidget(m_content);
    auto *chipsOuter = new QHBoxLayout(m_chipsRow);
    chipsOuter->setContentsMargins(0, 0, 10, 8);
    chipsOuter->setSpacing(6);
    // The chips keep their natural width; when they need more room than the row has, the row
    // scrolls sideways instead of squeezing them.
    m_chipsScroll = new QScrollArea(m_chipsRow);
    m_chipsScroll->setFrameShape(QFrame::NoFrame);
    m_chipsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipsScroll->setFixedHeight(24);
    m_chipsScroll->setWidgetResizable(true);
    m_chipsScroll->setFocusPolicy(Qt::NoFocus);
    m_chipsScroll->viewport()->setAutoFillBackground(false);
    auto *chipsHolder = new QWidget;
    chipsHolder->setFixedHeight(24);
    m_chipsLayout = new QHBoxLayout(chipsHolder);
    m_chipsLayout->setContentsMargins(14, 0, 0, 0);
    m_chipsLayout->setSpacing(6);
    // This makes the holder's minimum width the sum of its chips. A resizable scroll area never
    // shrinks its widget below that minimum, so surplus chips overflow and scroll.
    m_chipsLayout->setSizeConstraint(QLayout::SetMinimumSize);
    // The stretch stays last and keeps the chips to the left: rebuildChips inserts each chip at an
    // index before it.
    m_chipsLayout->addStretch(1);
    m_chipsScroll->setWidget(chipsHolder);
    chipsHolder->setAutoFillBackground(false);
    chipsOuter->addWidget(m_chipsScroll, 1);
    // The menu is passed by reference so that the new QMenu lands in the member, where
    // rebuildMenus fills it later.
    const auto addFilterMenu = [&](const QString &title, const QString &symbol, const QString &help, QMenu *&menu) {
        auto *button = new QToolButton(m_chipsRow);
        button->setText(title);
        button->setIcon(QIcon(QPixmap::fromImage(SymbolIcon::named(symbol).image(11, palette.accentText.color(), devicePixelRatioF()))));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setFont(Font::systemFont(12, QFont::Medium).qfont());
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedHeight(24);
        button->setToolTip(help);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setStyleSheet(QStringLiteral("QToolButton { color: %1; padding: 0 8px; } QToolButton::menu-indicator { image: none; width: 0; }")
                                  .arg(palette.accentText.color().name()));
        menu = new QMenu(button);
        button->setMenu(menu);
        new OverlayControlHover(button, palette.primary.color(), 12);
        chipsOuter->addWidget(button);
    };
    addFilterMenu(QStringLiteral("Tag"), QStringLiteral("number"), QStringLiteral("Only notes with a tag"), m_tagMenu);
    // The layout already puts 6 between its items; the spacer of -4 brings the gap between the two
    // menus down to 2.
    chipsOuter->addSpacing(2 - 6);
    addFilterMenu(QStringLiteral("Folder"), QStringLiteral("folder"), QStringLiteral("Only notes in a folder"), m_folderMenu);
    column->addWidget(m_chipsRow);

    // Results.
    m_divider = new Divider(m_content);
    column->addWidget(m_divider);
    m_emptyText = textLabel(QString(), 12, QFont::Normal, palette.secondary.color());
    m_emptyText->setParent(m_content);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    column->addWidget(m_emptyText);
    m_list = new QuickSwitcherList(m_content);
    column->addWidget(m_list);
    // The list reports row numbers, not notes. They are the indices of quickRows or deepRows for
    // the current stage.
    connect(m_list, &QuickSwitcherList::rowHovered, this, [this](int row) { setHighlightedIndex(row); });
    connect(m_list, &QuickSwitcherList::rowClicked, this, [this](int row) { openRow(row); });
    connect(m_list, &QuickSwitcherList::showAllClicked, this, &QuickSwitcherView::expandGroup);

    // Footer.
    m_footer = new QWidget(m_content);
    auto *footerColumn = new QVBoxLayout(m_footer);
    footerColumn->setContentsMargins(0, 0, 0, 0);
    footerColumn->setSpacing(0);
    footerColumn->addWidget(new Divider(m_footer));
    auto *footerRow = new QWidget(m_footer);
    footerRow->setFixedHeight(30);
    m_footerLayout = new QHBoxLayout(footerRow);
    m_footerLayout->setContentsMargins(14, 0, 14, 0);
    m_footerLayout->setSpacing(16);
    footerColumn->addWidget(footerRow);
    column->addWidget(m_footer);

    m_surface = new OverlayPanelSurface(m_content, 16, this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_surface, 0, Qt::AlignHCenter);
    setAttribute(Qt::WA_TranslucentBackground);

    m_keys = new OverlayKeys(
        this, [this] { escape(); }, [this] { moveHighlight(-1); }, [this] { moveHighlight(1); });
    // The filter sits on the application because Ctrl+Return must be caught whichever widget has
    // the focus.
    qApp->installEventFilter(this);
    // textEdited fires for the person's edits only, not for setText, so queryChanged can write to
    // the field without feeding the text back to the store.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { m_store.setOverlayQuery(text); });
    connect(m_field, &QLineEdit::returnPressed, this, &QuickSwitcherView::openHighlighted);
    // A changed query or order alters the ranking, and a new index can too. A new order also
    // refreshes at once, to move the tick in the menu, while the index case waits for the new
    // hits, whose adoption refreshes. Changed notes need no ranking here, only a redraw.
    connect(&m_store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        switch (prop) {
        case VaultStore::Prop::overlayQuery: queryChanged(); break;
        case VaultStore::Prop::switcherOrder:
            rankTitles();
            refresh();
            break;
        case VaultStore::Prop::index: rankTitles(); break;
        case VaultStore::Prop::notes:
        case VaultStore::Prop::notesByID: refresh(); break;
        default: break;
        }
    });

    // The choices are still empty here, so both menus show their disabled placeholder until the
    // worker's counts arrive.
    rebuildMenus();
    // Counting a large vault's folders and tags takes longer than a frame: the menus are filled on
    // a worker, from the notes and index of this moment. Even the notes' paths are read there:
    // reading 50,000 of them here held the switcher's first frame for milliseconds.
    // Every job here holds the store's services: the executor it answers through is theirs, and a
    // window closed or an application quitting meanwhile would free it under the job.
    Executor *executor = m_store.services().executor;
    // The worker only carries the QPointer along; it is tested in the hop back to the main thread,
    // where the view lives.
    executor->runInBackground([executor, keepAlive = m_store.services().owned, self = QPointer<QuickSwitcherView>(this), tagCounts = m_store.index().tagCounts(),
                               names = m_store.index().tagDisplayNames(), notes = m_store.notes()]() mutable {
        QStringList paths;
        paths.reserve(notes.size());
        for (const TovelNote &note : std::as_const(notes))
            paths.append(note.relativePath);
        // Let go at once: the store copies a list it changes while another holds it.
        notes = {};
        FilterChoices choices = FilterChoices::make(tagCounts, names, paths);
        executor->runOnMain(QCoreApplication::instance(), [self, choices = std::move(choices)]() mutable {
            if (!self)
                return;
            self->m_filterChoices = std::move(choices);
            self->rebuildMenus();
        });
    });
    // Recorded before the first ranking, so a change signal that repeats this same query makes
    // queryChanged return early.
    m_shownQuery = m_store.overlayQuery();
    // The first refresh shows the panel without hits. The ranking and the pass started here each
    // refresh again when their answers are adopted.
    rankTitles();
    restartPass();
    refresh();
}

QuickSwitcherView::~QuickSwitcherView()
{
    // Rankings not started yet are skipped; those under way are not adopted.
    m_latestTitleRanking->store(0);
    // A pass whose search or counting is already under way can't be cancelled through the
    // scheduler; the new number marks its answer as outdated.
    ++m_passGeneration;
    m_scheduler.cancel(m_passTask);
}

// Ranking and day labels both take their moment from the scheduler's clock, so they follow the
// same time.
QDateTime QuickSwitcherView::now() const
{
    return m_scheduler.clock().now();
}

void QuickSwitcherView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Done on show because the probe is outside the row's layout and the row's size isn't final in
    // the constructor.
    m_probe->setGeometry(m_fieldRow->rect());
    setHighlightedIndex(0);
    if (m_store.overlayStartsDeep()) {
        // The request is cleared as it is used, so it applies to this one showing and not to the
        // next.
        m_store.setOverlayStartsDeep(false);
        setStage(Stage::all);
    }
    OverlayFocus::take(
        [self = QPointer<QuickSwitcherView>(this)](bool focused) {
            if (self)
                self->focusField(focused);
        },
        m_scheduler);
}

// Focus granted to a hidden view is ignored, since the grant can arrive after the panel was
// closed. Losing focus is honoured in either case.
void QuickSwitcherView::focusField(bool focused)
{
    if (focused && isVisible())
        m_field->setFocus(Qt::OtherFocusReason);
    else if (!focused)
        m_field->clearFocus();
}

// Returning true stops the event before its target sees it. The filter is installed on the
// application and on the field, so a key for the field that passes the first time comes through
// here again; the branches that act must therefore swallow it.
bool QuickSwitcherView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && isVisible()) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A shown switcher owns Ctrl+Return before any menu command holding it: taking the
        // override keeps Qt's shortcut map out, and the key press then switches the stage.
        if (isCtrlReturn(key)) {
            if (type == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            toggleStage();
            return true;
        }
        // Without a modifier only: Shift or Ctrl with an arrow keeps its editing meaning in the
        // field.
        if (watched == m_field && type == QEvent::KeyPress && key->modifiers() == Qt::NoModifier) {
            // The caret uses the arrows first: only at the field's ends do they move between stages.
            if (key->key() == Qt::Key_Right && !m_field->hasSelectedText() && m_field->cursorPosition() == m_field->text().size()) {
                drillIn();
                // Right is swallowed when the occurrence stage is showing, whether drillIn just
                // opened it or it was open before. If the row couldn't be drilled into, the key
                // goes on to the field.
                return m_stage == Stage::all;
            }
            if (key->key() == Qt::Key_Left && !m_field->hasSelectedText() && m_field->cursorPosition() == 0 && m_stage == Stage::all) {
                goBack();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Used by the chips and filter menus. The text goes to the store, and queryChanged then brings the
// field in line.
void QuickSwitcherView::setQuery(const QString &query)
{
    m_store.setOverlayQuery(query);
    m_field->setFocus(Qt::OtherFocusReason);
}

void QuickSwitcherView::queryChanged()
{
    const QString query = m_store.overlayQuery();
    // setText moves the caret to the end, so it is skipped when the field already holds this text.
    // Otherwise typing in the middle of a query would throw the caret to the end on each key.
    if (m_field->text() != query)
        m_field->setText(query);
    if (query == m_shownQuery)
        return;
    // The highlight, the expanded groups and the "Copied" label belong to the previous query's
    // results, so they are reset together before any redraw.
    m_shownQuery = query;
    m_highlightedIndex = 0;
    m_expandedGroups.clear();
    m_copiedCount.reset();
    rankTitles();
    restartPass();
    // An empty query has no text answer to wait for, and in the occurrence stage the whole list is
    // rebuilt straight away, including its empty text.
    if (query.isEmpty() || m_stage == Stage::all) {
        refresh();
        return;
    }
    // The quick stage's rows stay as they are until the newest answer is in: only what follows
    // the typed text itself changes now.
    rebuildChips();
    rebuildFooter();
    m_list->setHighlightedRow(m_highlightedIndex);
    fitSize();
}

// Starts a ranking of the current query on a worker and returns at once; adoptTitleHits takes the
// answer. Everything the job needs is captured by value here, so the worker never reads the view
// or the store's changing fields.
void QuickSwitcherView::rankTitles()
{
    const quint64 generation = ++m_titleGeneration;
    // The same number is kept twice: the plain member is compared when an answer is adopted, and
    // the shared one is what waiting jobs read from the worker. The job holds a share of it, so it
    // may be read after the view is gone.
    m_latestTitleRanking->store(generation);
    m_titlesPending = true;
    Executor *executor = m_store.services().executor;
    QPointer<QuickSwitcherView> self(this);
    // The index never changes once built: the copy shares its data with the store's.
    executor->runInBackground([executor, keepAlive = m_store.services().owned, self, generation, latest = m_latestTitleRanking, index = m_store.index(),
                               query = m_store.overlayQuery(), order = m_store.switcherOrder(), moment = now()] {
        // Keys typed faster than the ranking leave the rankings between them undone.
        if (latest->load() != generation)
            return;
        QList<SearchRanking::Hit> hits = QuickSwitcherAnswers::titleHits(index, query, order, moment);
        // The application outlives every view: the answer's hop never names a view that may be gone.
        executor->runOnMain(QCoreApplication::instance(), [self, generation, hits = std::move(hits)]() mutable {
            if (self)
                self->adoptTitleHits(generation, std::move(hits));
        });
    });
}

void QuickSwitcherView::adoptTitleHits(quint64 generation, QList<SearchRanking::Hit> hits)
{
    // Hits ranked for an older query or order would stand over the newer one's.
    if (generation != m_titleGeneration)
        return;
    m_titleHits = std::move(hits);
    // Cleared before openHighlighted runs: with the ranking still marked as pending, that method
    // would only note the wish to open once more and nothing would open.
    m_titlesPending = false;
    if (m_opensWhenRanked) {
        m_opensWhenRanked = false;
        openHighlighted();
        return;
    }
    refresh();
}

// The stage is assigned first, because restartPass and refresh lead to code that reads it. Asking
// for the current stage does nothing and so keeps the highlight and a running pass.
void QuickSwitcherView::setStage(Stage stage)
{
    if (m_stage == stage)
        return;
    m_stage = stage;
    m_highlightedIndex = 0;
    restartPass();
    refresh();
}

// Debounces the full-text search: each call replaces the waiting one, so a query is searched only
// after passPauseMs without a newer query or stage. Until the answer is adopted the earlier text
// hits stay in place. The generation is compared after every wait, since cancelling reaches the
// pause alone.
void QuickSwitcherView::restartPass()
{
    // A new key (query and stage) cancels the pass in flight: its pause or its answer.
    const quint64 generation = ++m_passGeneration;
    m_scheduler.cancel(m_passTask);
    m_passTask = 0;
    const QString query = m_store.overlayQuery();
    if (query.isEmpty()) {
        // No pass will run for an empty query and so none would replace these, hence they are
        // emptied here.
        m_textHits.clear();
        m_textRowTexts.clear();
        m_groups.clear();
        return;
    }
    QPointer<QuickSwitcherView> self(this);
    m_passTask = m_scheduler.schedule(passPauseMs, [self, generation, query] {
        if (!self || self->m_passGeneration != generation)
            return;
        // The task has fired, so its number is forgotten and a later restart has nothing stale to
        // cancel.
        self->m_passTask = 0;
        self->m_fullText(query, [self, generation, query](QList<SearchIndex::Result> results) {
            if (!self || self->m_passGeneration != generation)
                return;
            // The rows' match counts read up to a hundred and twenty whole notes: counted on a
            // worker, from the bodies as they are now.
            QHash<QString, QString> bodies;
            // Looked up here rather than on the worker, because the store's map may change
            // meanwhile. A result whose note has gone since gets no body, but stays among the
            // results.
            const QHash<QString, TovelNote> &notes = self->m_store.notesByID();
            for (const SearchIndex::Result &result : results) {
                const auto it = notes.constFind(result.id);
                if (it != notes.constEnd())
                    bodies.insert(result.id, it->body);
            }
            Executor *executor = self->m_store.services().executor;
            // isFilterOnly reads the store, so it is evaluated while capturing and only its answer
            // travels to the worker.
            executor->runInBackground([executor, keepAlive = self->m_store.services().owned, self, generation, query, results = std::move(results), bodies = std::move(bodies),
                                       filterOnly = self->isFilterOnly()]() mutable {
                QHash<QString, QuickSwitcherAnswers::TextRowText> texts = QuickSwitcherAnswers::textRowTexts(query, results, bodies, filterOnly);
                executor->runOnMain(QCoreApplication::instance(),
                                    [self, generation, results = std::move(results), texts = std::move(texts)]() mutable {
                                        if (self)
                                            self->adoptTextHits(generation, std::move(results), std::move(texts));
                                    });
            });
        });
    });
}

void QuickSwitcherView::adoptTextHits(quint64 generation, QList<SearchIndex::Result> results,
                                      QHash<QString, QuickSwitcherAnswers::TextRowText> texts)
{
    // A newer query or stage has started a pass of its own.
    if (generation != m_passGeneration)
        return;
    // Results and row texts are replaced together: rebuildList looks up each text by the result's
    // id, and a mismatch would leave rows without their counts.
    m_textHits = std::move(results);
    m_textRowTexts = std::move(texts);
    // The stage is read now, at adoption. The groups take another trip to the worker, so the
    // refresh below still draws the earlier groups, and assignGroups refreshes again with the new
    // ones.
    if (m_stage == Stage::all) {
        const QString query = m_store.overlayQuery();
        QPointer<QuickSwitcherView> self(this);
        computeGroups(m_textHits, [self, query](QList<MatchGroup> groups) {
            if (self)
                self->assignGroups(query, std::move(groups));
        });
    }
    refresh();
}

// Copies what the scan needs from the notes, scans the bodies on a worker and hands the groups to
// done on the main thread. The groups keep the order of the results, so the best-ranked note stays
// first.
void QuickSwitcherView::computeGroups(const QList<SearchIndex::Result> &results, std::function<void(QList<MatchGroup>)> done)
{
    struct Source {
        QString id, title, folder, body;
    };
    QList<Source> sources;
    for (const SearchIndex::Result &result : results) {
        // A note can disappear between the search and this call; such a result is left out.
        const auto it = m_store.notesByID().constFind(result.id);
        if (it == m_store.notesByID().constEnd())
            continue;
        sources.append({it->id(), fileTitle(*it), parentFolder(it->relativePath), it->body});
    }
    const QString query = m_store.overlayQuery();
    Executor *executor = m_store.services().executor;
    QPointer<QuickSwitcherView> self(this);
    executor->runInBackground([executor, keepAlive = m_store.services().owned, self, sources, query, done = std::move(done)] {
        QList<MatchGroup> groups;
        for (const Source &source : sources) {
            // Scanning can find nothing in a note the search returned, and that note then gets no
            // group, so each group has at least one row.
            QList<SearchOccurrences::Occurrence> occurrences = SearchOccurrences::scan(query, source.body);
            if (!occurrences.isEmpty())
                groups.append({source.id, source.title, source.folder, std::move(occurrences)});
        }
        executor->runOnMain(self.data(), [groups, done] { done(groups); });
    });
}

void QuickSwitcherView::assignGroups(const QString &query, QList<MatchGroup> groups)
{
    // Groups made for a query the person has since changed would show its matches under the new one.
    if (query != m_store.overlayQuery())
        return;
    m_groups = std::move(groups);
    // This needs the new groups to find its row and must precede the refresh, which draws the
    // highlight.
    applyPendingTarget();
    refresh();
}

// Moves the highlight to the first occurrence of the note that drillIn remembered. If the first
// group shows two rows and the wanted note is second, the highlight lands on index 2.
void QuickSwitcherView::applyPendingTarget()
{
    if (!m_pendingDeepTarget)
        return;
    const QString target = *m_pendingDeepTarget;
    // Used up even if the note has no group, so that a later set of groups doesn't move the
    // highlight unexpectedly.
    m_pendingDeepTarget.reset();
    const QList<DeepRow> rows = deepRows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).group.id == target) {
            setHighlightedIndex(i);
            return;
        }
    }
}

void QuickSwitcherView::toggleStage()
{
    if (m_stage == Stage::all) {
        setStage(Stage::quick);
        return;
    }
    // With filters alone there is no searched text whose occurrences could be listed, so the quick
    // stage stays.
    if (isFilterOnly())
        return;
    setStage(Stage::all);
    const QString query = m_store.overlayQuery();
    QPointer<QuickSwitcherView> self(this);
    // The groups are made from the hits already held, so the stage fills without waiting for the
    // pause of the pass that setStage restarted. When that pass answers, adoptTextHits builds them
    // again from its own results.
    computeGroups(m_textHits, [self, query](QList<MatchGroup> groups) {
        if (self)
            self->assignGroups(query, std::move(groups));
    });
}

// Opens the row and closes the overlay. An index outside the rows does neither, which covers
// Return on an empty list and a highlight left beyond a list that has shrunk.
void QuickSwitcherView::openRow(int i)
{
    const QString query = m_store.overlayQuery();
    if (m_stage == Stage::all) {
        const QList<DeepRow> rows = deepRows();
        if (i < 0 || i >= rows.size())
            return;
        // The occurrence goes along so that the note opens at this very match and not just at the
        // query.
        m_store.openSearchResult(rows.at(i).group.id, query, rows.at(i).occurrence);
    } else {
        const QList<QuickRow> rows = quickRows();
        if (i < 0 || i >= rows.size())
            return;
        const QuickRow &row = rows.at(i);
        // A title row only selects its note. A text row passes the query too, but no particular
        // occurrence, because it stands for the whole note.
        if (row.isTitle())
            m_store.setSelectedNoteID(row.hit().id);
        else
            m_store.openSearchResult(row.result().id, query, std::nullopt);
    }
    m_store.setOverlay(VaultStore::Overlay::none);
}

void QuickSwitcherView::openHighlighted()
{
    // The rows shown belong to an earlier query until the ranking of the typed one is in.
    if (m_stage == Stage::quick && m_titlesPending) {
        // Remembered instead of ignored: adoptTitleHits opens the highlighted row as soon as the
        // current ranking is in, so typing fast and pressing Return needs no second press.
        m_opensWhenRanked = true;
        return;
    }
    openRow(m_highlightedIndex);
}

// Moves through the current stage's rows and wraps at both ends. With five rows, up from 0 gives
// -1 and so 4, and down from 4 gives 5 and so 0.
void QuickSwitcherView::moveHighlight(int delta)
{
    const int n = int(m_stage == Stage::all ? deepRows().size() : quickRows().size());
    if (n == 0) {
        setHighlightedIndex(0);
        return;
    }
    int index = m_highlightedIndex + delta;
    if (index < 0)
        index = n - 1;
    else if (index >= n)
        index = 0;
    setHighlightedIndex(index);
}

// Goes from a highlighted text row to that note's occurrences. Title rows are excluded, as they
// carry no search result to look into.
void QuickSwitcherView::drillIn()
{
    if (m_stage != Stage::quick)
        return;
    const QList<QuickRow> rows = quickRows();
    if (m_highlightedIndex < 0 || m_highlightedIndex >= rows.size() || rows.at(m_highlightedIndex).isTitle())
        return;
    // Stored before the switch, because the highlight can be placed only when the groups come back
    // from the worker and setStage has set it to 0 by then.
    m_pendingDeepTarget = rows.at(m_highlightedIndex).result().id;
    toggleStage();
}

void QuickSwitcherView::goBack()
{
    if (m_stage == Stage::all)
        setStage(Stage::quick);
}

// Esc works in two steps: it first leaves the occurrence stage and closes the overlay only from
// the quick stage.
void QuickSwitcherView::escape()
{
    if (m_stage == Stage::all)
        setStage(Stage::quick);
    else
        m_store.setOverlay(VaultStore::Overlay::none);
}

// The group stays open when the stage is left and entered again; queryChanged clears the set.
void QuickSwitcherView::expandGroup(const QString &id)
{
    m_expandedGroups.insert(id);
    refresh();
}

// The index isn't checked here. Callers that step keep it in range, and openRow and drillIn check
// it before use.
void QuickSwitcherView::setHighlightedIndex(int index)
{
    m_highlightedIndex = index;
    m_list->setHighlightedRow(index);
    m_list->showRow(index);
}

// Besides removable chips, any result brings the row up, because it also holds the Tag and Folder
// menus for narrowing. An empty query hides it altogether.
bool QuickSwitcherView::showsChipsRow() const
{
    if (m_store.overlayQuery().isEmpty())
        return false;
    if (!visibleChips().isEmpty())
        return true;
    return m_stage == Stage::all ? !m_groups.isEmpty() : !quickRows().isEmpty();
}

QList<SearchQueryChip> QuickSwitcherView::visibleChips() const
{
    QList<SearchQueryChip> chips;
    for (const SearchQueryChip &chip : SearchQueryParser::chips(m_store.overlayQuery())) {
        if (chip.isRemovable())
            chips.append(chip);
    }
    return chips;
}

// Called once with empty choices and again when the counts are in, so each menu is cleared before
// it is filled.
void QuickSwitcherView::rebuildMenus()
{
    const auto fill = [this](QMenu *menu, const QStringList &values, const QString &empty, const QString &key, const QString &prefix) {
        menu->clear();
        if (values.isEmpty()) {
            menu->addAction(empty)->setEnabled(false);
            return;
        }
        for (const QString &value : values) {
            // Qt takes a single & in an action's text as a mnemonic mark, which is why the name is
            // passed through MenuTitle::literal. The filter itself uses the bare value, without
            // the # prefix, and is added to the query as it stands at the click, not when the menu
            // was built.
            connect(menu->addAction(MenuTitle::literal(prefix + value)), &QAction::triggered, this,
                    [this, key, value] { setQuery(SearchQueryParser::adding(key, value, m_store.overlayQuery())); });
        }
    };
    fill(m_tagMenu, m_filterChoices.tags, QStringLiteral("No tags in this vault"), QStringLiteral("tag"), QStringLiteral("#"));
    fill(m_folderMenu, m_filterChoices.folders, QStringLiteral("No folders in this vault"), QStringLiteral("path"), QString());
}

void QuickSwitcherView::rebuildChips()
{
    // Most keys leave the chips as they were: the buttons are made again only when they change.
    const bool shown = showsChipsRow();
    const QList<SearchQueryChip> chips = shown ? visibleChips() : QList<SearchQueryChip>();
    if (m_shownChips && m_shownChips->first == shown && m_shownChips->second == chips)
        return;
    m_shownChips = std::make_pair(shown, chips);
    for (QAbstractButton *chip : std::as_const(m_chipButtons)) {
        // A click on a chip changes the query and so leads back here while that button is still
        // emitting its signal. Deleting it directly would destroy it under its own handler; hiding
        // it takes it out of sight until the event loop deletes it.
        chip->hide();
        chip->deleteLater();
    }
    m_chipButtons.clear();
    m_chipsRow->setVisible(shown);
    if (!shown)
        return;
    const SearchPalette palette = currentPalette();
    for (const SearchQueryChip &chip : chips) {
        auto *label = new QWidget;
        auto *layout = new QHBoxLayout(label);
        layout->setContentsMargins(10, 0, 10, 0);
        layout->setSpacing(5);
        layout->addWidget(textLabel(chip.label, 12, QFont::Medium, palette.primary.color()));
        layout->addWidget(symbolLabel(QStringLiteral("xmark"), 9, palette.secondary.color()));
        label->setFixedHeight(24);
        auto *button = new OverlayControlStyle::StyledLabel({palette.primary.color(), OverlayControlStyle::capsule(), 0.055, 0, 0}, label);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QStringLiteral("Remove ") + chip.label);
        button->setAccessibleName(QStringLiteral("Remove filter ") + chip.label);
        button->setText(chip.label);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The handler keeps its own copy of the chip and removes it from the query held at the
        // time of the click.
        connect(button, &QAbstractButton::clicked, this, [this, chip] { setQuery(SearchQueryParser::removing(chip, m_store.overlayQuery())); });
        // The number of chips placed so far is the next index: 0, 1, 2 and so on, always just
        // before the stretch.
        m_chipsLayout->insertWidget(int(m_chipButtons.size()), button);
        m_chipButtons.append(button);
    }
}

// Turns the current stage's fields into entries for the list widget. Headers and the "Show all"
// button get row -1, so they take no part in the numbering that the keyboard and openRow rely on.
void QuickSwitcherView::rebuildList()
{
    using Entry = QuickSwitcherList::Entry;
    using Kind = QuickSwitcherList::Kind;
    const QString query = m_store.overlayQuery();
    QList<Entry> entries;
    QString emptyText;
    bool showsList = true;
    int padding = 4;
    if (m_stage == Stage::quick) {
        const QList<QuickRow> rows = quickRows();
        const QDateTime moment = now();
        const bool filterOnly = isFilterOnly();
        // With an empty query and no rows, both the list and the text stay hidden, leaving just
        // the field.
        if (rows.isEmpty()) {
            showsList = false;
            if (!query.isEmpty())
                emptyText = QStringLiteral("Nothing, which is odd, because you clearly remember writing it. Try fewer words.");
        }
        for (int i = 0; i < rows.size(); ++i) {
            const QuickRow &row = rows.at(i);
            if (row.isTitle()) {
                // Without a query the titles stand alone and need no heading to set them apart
                // from text matches.
                if (i == 0 && !query.isEmpty())
                    entries.append({Kind::sectionHeader, -1, QStringLiteral("Notes")});
                Entry entry{Kind::titleRow, i, row.hit().title, row.hit().matchedOffsets, subtitle(row.hit(), moment)};
                entries.append(entry);
            } else {
                // The heading belongs before the first text row: either the list starts with one
                // or the row before it is still a title.
                if (i == 0 || rows.at(i - 1).isTitle()) {
                    Entry header{Kind::sectionHeader, -1,
                                 filterOnly ? QStringLiteral("Matching notes") : QStringLiteral("Text matches, ranked")};
                    // This counts every text hit, also those whose note already appears as a
                    // title. With five hits of which two are titled, three rows follow under "5
                    // notes".
                    header.trailing = textHitsCount(int(m_textHits.size()));
                    entries.append(header);
                }
                const SearchIndex::Result &result = row.result();
                Entry entry{Kind::textRow, i, result.title};
                const QuickSwitcherAnswers::TextRowText text = m_textRowTexts.value(result.id);
                entry.trailing = text.trailing;
                entry.runs = text.runs;
                entries.append(entry);
            }
        }
    } else {
        padding = 6;
        if (m_groups.isEmpty()) {
            showsList = false;
            emptyText = query.isEmpty() ? QStringLiteral("Type to search every note") : QStringLiteral("No matches");
        }
        // The number runs on across groups, as in deepRows: two rows in the first group make the
        // second group start at 2.
        int rowIndex = 0;
        for (const MatchGroup &group : m_groups) {
            Entry header{Kind::groupHeader, -1, group.title, {}, group.folder, countedMatches(int(group.occurrences.size()))};
            header.groupId = group.id;
            entries.append(header);
            for (const SearchOccurrences::Occurrence &occurrence : visibleOccurrences(group)) {
                Entry entry{Kind::occurrenceRow, rowIndex++, QString::number(occurrence.lineNumber)};
                entry.runs = SearchOccurrences::attributed(occurrence);
                entry.groupId = group.id;
                entry.occurrence = occurrence.id;
                entries.append(entry);
            }
            // Offered only if something is held back. A group with exactly collapsedOccurrences
            // matches is already complete.
            if (group.occurrences.size() > collapsedOccurrences && !m_expandedGroups.contains(group.id)) {
                Entry button{Kind::showAll, -1,
                             QStringLiteral("Show all ") + QString::number(group.occurrences.size()) + QStringLiteral(" matches")};
                button.groupId = group.id;
                entries.append(button);
            }
        }
    }
    // The line under the field appears only when something follows it, be it the list or the
    // message.
    m_divider->setVisible(showsList || !emptyText.isEmpty());
    m_emptyText->setVisible(!emptyText.isEmpty());
    m_emptyText->setText(emptyText);
    if (m_stage == Stage::quick) {
        m_emptyText->setFont(Font::systemFont(12).qfont());
        m_emptyText->setContentsMargins(24, 18, 24, 18);
    } else {
        m_emptyText->setFont(ZanthTheme::captionFont().qfont());
        m_emptyText->setContentsMargins(0, 20, 0, 20);
    }
    m_list->setVisible(showsList);
    m_list->setEntries(entries, padding);
    m_list->setHighlightedRow(m_highlightedIndex);
    const int maximum = m_stage == Stage::quick ? quickListMaximumHeight : allListMaximumHeight;
    // The list is as tall as its content up to the stage's maximum; beyond that the panel stops
    // growing.
    m_list->setFixedHeight(std::min(m_list->contentHeight(), maximum));
}

QStringList QuickSwitcherView::footerTexts() const
{
    QStringList texts;
    // isHidden asks about the footer's own flag, so the texts can be read even while the panel
    // itself isn't on screen.
    if (m_footer->isHidden())
        return texts;
    for (QWidget *item : m_footerItems) {
        if (auto *label = qobject_cast<QLabel *>(item))
            texts.append(label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(item))
            texts.append(button->text());
    }
    return texts;
}

// Finds a button by its exact text, so the copy button answers to another text once it says
// "Copied". Gives null when no button matches.
QAbstractButton *QuickSwitcherView::footerButton(const QString &text) const
{
    for (QWidget *item : m_footerItems) {
        if (auto *button = qobject_cast<QAbstractButton *>(item); button && button->text() == text)
            return button;
    }
    return nullptr;
}

// An empty query with rows gets key hints; a query with results gets the stage's hints and the two
// note actions; otherwise the footer is hidden. The two conditions exclude each other, since one
// needs an empty query and the other a non-empty one.
void QuickSwitcherView::rebuildFooter()
{
    const QString query = m_store.overlayQuery();
    const QStringList ids = resultNoteIds();
    const bool hints = query.isEmpty() && m_stage == Stage::quick && !quickRows().isEmpty();
    const bool actions = !query.isEmpty() && !ids.isEmpty();
    int matches = 0;
    for (const MatchGroup &group : m_groups)
        matches += int(group.occurrences.size());
    // Everything the footer shows; most keys leave it as it was, and its widgets are then kept.
    const QString shown = QStringList{QString::number(hints), QString::number(actions), QString::number(int(m_stage)),
                                      QString::number(!isFilterOnly() && !m_textHits.isEmpty()), QString::number(ids.size()),
                                      m_copiedCount ? QString::number(*m_copiedCount) : QString(), QString::number(matches),
                                      QString::number(m_groups.size())}
                              .join(QLatin1Char('|'));
    // The separator keeps neighbouring numbers apart: 1 and 12 would otherwise read the same as 11
    // and 2. Anything new that the footer displays must be added to this string, or a change in it
    // won't reach the screen.
    if (m_shownFooter == shown)
        return;
    m_shownFooter = shown;
    for (QWidget *item : std::as_const(m_footerItems)) {
        item->hide();
        // "Copy as links" leads here from its own click by way of refresh, so the buttons must
        // outlive this call and are deleted later.
        item->deleteLater();
    }
    m_footerItems.clear();
    // takeAt hands over the layout item, which is the caller's to delete; the widget isn't deleted
    // with it. This also removes the stretches, which would otherwise pile up with each rebuild.
    while (QLayoutItem *item = m_footerLayout->takeAt(0))
        delete item;
    m_footer->setVisible(hints || actions);
    if (!hints && !actions)
        return;
    const SearchPalette palette = currentPalette();
    const auto hint = [&](const QString &text) {
        QLabel *label = textLabel(text, 11, QFont::Normal, palette.secondary.color());
        m_footerLayout->addWidget(label);
        m_footerItems.append(label);
    };
    // The same text is given to the label, which is what is seen, and to the button, where
    // footerTexts and footerButton read it.
    const auto button = [&](const QString &text, QFont::Weight weight, const QColor &ink, const QString &help, std::function<void()> action) {
        QLabel *label = textLabel(text, 11, weight, ink);
        label->setContentsMargins(5, 0, 5, 0);
        label->setFixedHeight(22);
        auto *styled = new OverlayControlStyle::StyledLabel({palette.primary.color(), OverlayControlStyle::capsule(), 0, 0, 0}, label);
        styled->setText(text);
        styled->setToolTip(help);
        styled->setFocusPolicy(Qt::NoFocus);
        connect(styled, &QAbstractButton::clicked, this, std::move(action));
        m_footerLayout->addWidget(styled);
        m_footerItems.append(styled);
    };
    if (hints) {
        hint(QStringLiteral("↑↓ move"));
        hint(QStringLiteral("↩ open"));
        hint(QStringLiteral("esc close"));
        m_footerLayout->addStretch(1);
        return;
    }
    if (m_stage == Stage::all) {
        hint(countedMatches(matches) + QStringLiteral(" in ") + countedNotes(int(m_groups.size())));
        m_footerLayout->addStretch(1);
        hint(QStringLiteral("↩ go to match"));
        hint(QStringLiteral("esc back"));
    } else {
        hint(QStringLiteral("↩ open"));
        // The way to the occurrences is shown only when there are text hits to look into and
        // toggleStage would not refuse.
        if (!isFilterOnly() && !m_textHits.isEmpty()) {
            hint(QStringLiteral("→ preview"));
            button(QStringLiteral("Ctrl+↩ all matches"), QFont::Normal, palette.controlText.color(),
                   QStringLiteral("Every occurrence, line by line (Ctrl+↩)"), [this] { toggleStage(); });
        }
        m_footerLayout->addStretch(1);
    }
    const int count = int(ids.size());
    // The handlers ask for the ids at the click. The footer is kept when only the notes behind an
    // equal count change, so ids stored here could be those of earlier results.
    button(m_copiedCount ? QStringLiteral("Copied ") + QString::number(*m_copiedCount) : QStringLiteral("Copy as links"), QFont::Medium,
           palette.accentText.color(), QStringLiteral("Copy a [[wikilink]] for each of these ") + QString::number(count) + QStringLiteral(" notes"),
           [this] { copyAsLinks(resultNoteIds()); });
    button(QStringLiteral("Open in tabs"), QFont::Medium, palette.accentText.color(),
           count <= openedTabsLimit ? QStringLiteral("Open these ") + QString::number(count) + QStringLiteral(" notes as tabs")
                                    : QStringLiteral("Open the first 10 of ") + QString::number(count) + QStringLiteral(" notes as tabs"),
           [this] { openInTabs(resultNoteIds()); });
}

// Ids without a note are skipped, and if none is left the clipboard keeps its content.
void QuickSwitcherView::copyAsLinks(const QStringList &ids)
{
    QStringList titles;
    for (const QString &id : ids) {
        const auto it = m_store.notesByID().constFind(id);
        if (it != m_store.notesByID().constEnd())
            titles.append(fileTitle(*it));
    }
    if (titles.isEmpty())
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(SearchFilter::links(titles));
    // Counts the links really copied, which can be fewer than the ids given. The refresh puts the
    // number on the button, where it stays until the query changes.
    m_copiedCount = int(titles.size());
    refresh();
}

// Opens at most openedTabsLimit notes and closes the overlay. The ids keep their display order, so
// the highest results are the ones taken.
void QuickSwitcherView::openInTabs(const QStringList &ids)
{
    const QStringList taken = ids.mid(0, openedTabsLimit);
    if (taken.isEmpty())
        return;
    for (const QString &id : taken) {
        // The preview tab is let go before each selection and the note's tab is promoted after it,
        // so the notes end up in tabs of their own rather than following one another through the
        // preview.
        m_store.setPreviewTabID(std::nullopt);
        m_store.setSelectedNoteID(id);
        m_store.promoteTab(id);
    }
    // The loop leaves the last note selected; this goes back to the first, which is the top
    // result.
    m_store.setSelectedNoteID(taken.first());
    m_store.setOverlay(VaultStore::Overlay::none);
}

// Brings every widget in line with the fields. Sizes are fitted last, because the chips, the list
// and the footer decide how tall the content is.
void QuickSwitcherView::refresh()
{
    m_back->setVisible(m_stage == Stage::all);
    m_content->setFixedWidth(m_stage == Stage::all ? allWidth : quickWidth);
    for (QAction *action : m_orderMenu->actions()) {
        // The menu's section heading is an action as well, but not a checkable one, and is passed
        // over.
        if (action->isCheckable())
            action->setChecked(action->data().toInt() == int(m_store.switcherOrder()));
    }
    rebuildChips();
    rebuildList();
    rebuildFooter();
    fitSize();
}

void QuickSwitcherView::fitSize()
{
    if (QLayout *layout = m_content->layout()) {
        // The rows' new visibility and heights reach the layout only when it is activated, so this
        // comes before measuring. The sizes then go from the inside out: content, surface, and the
        // view itself.
        layout->activate();
        m_content->adjustSize();
    }
    m_surface->adjustSize();
    // The layer centres the panel when it places it; a stage that widens it keeps it centred.
    const int centre = x() + width() / 2;
    // The centre was taken before this resize. At x 100 and width 600 it is 400; grown to 800, the
    // view moves to x 0 and stays centred on 400. A view not yet visible is left for its layer to
    // place.
    adjustSize();
    if (isVisible())
        move(centre - width() / 2, y());
}
