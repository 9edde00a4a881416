/*
 * Builds the status bar and keeps it in step with the store, the preferences and the editor's
 * signals. Most triggers end in refresh(), which reads the selected note anew, decides which items
 * are visible and hands the note's figures to showStatistics(). Scheduler tasks run beside it: a
 * sprint tick that re-arms itself, and one-shot waits that end the tag-rename and editor notices,
 * each with an id that is 0 while nothing is pending. A bar hidden on purpose ignores reports and
 * refreshes, and showing it again rebuilds it from the store.
 */
#include "Tovel/StatusBar/StatusBarView.h"

#include "Shared/Themes/ApplicationAppearance.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/SymbolView.h"
#include "Shared/UIComponents/ZanthStatusBar.h"
#include "Shared/CanvasKit/CanvasSummaryCache.h"
#include "Tovel/StatusBar/StatusBarReports.h"
#include "Tovel/StatusBar/StatusGoalButton.h"
#include "Tovel/StatusBar/StatusPlainButton.h"
#include "Tovel/StatusBar/SteadyCountLabel.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "Tovel/Window/PaneChoice.h"
#include "TovelCore/Daily/ReadingTime.h"
#include "TovelCore/Daily/WritingGoal.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Url/AppSignals.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/Font.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QSet>
#include <QShowEvent>

#include <algorithm>
#include <exception>
#include <limits>

namespace {

// The secondary text at 85% of its own opacity, resolved for whichever appearance draws it.
Color barTextColor()
{
    return Color::dynamic([](Appearance appearance) {
        QColor color = ZanthTheme::textSecondary().resolved(appearance);
        // The alpha is multiplied rather than replaced, so a translucent theme colour stays
        // translucent in proportion: 0.5 becomes 0.425.
        color.setAlphaF(color.alphaF() * 0.85f);
        return color;
    });
}

QLabel *makeLabel()
{
    auto *label = new QLabel;
    // Left to itself a QLabel guesses the format, and a notice or vim label that looks like markup
    // would be drawn as rich text.
    label->setTextFormat(Qt::PlainText);
    // A fixed width keeps each label at its size hint, so spare room goes to the flexible space
    // and not to the texts.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return label;
}

// A 9-point symbol and a text 3 points apart, centred on each other.
QWidget *makeSymbolItem(const QString &symbol, QLabel *text)
{
    auto *item = new QWidget;
    item->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    row->addWidget(new SymbolView(symbol, 9, barTextColor), 0, Qt::AlignVCenter);
    row->addWidget(text, 0, Qt::AlignVCenter);
    return item;
}

int clampedToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// The scheduler is borrowed from the store's services and the preferences are kept by reference,
// so the preferences have to outlive the bar. The store sits in a QPointer that turns null when it
// is destroyed, which is why the methods test it before use. The items have to exist before the
// closing applyColors() and refresh(), which write to them.
StatusBarView::StatusBarView(VaultStore &store, Preferences &preferences, QWidget *parent)
    : QWidget(parent), m_store(&store), m_preferences(preferences), m_scheduler(*store.services().scheduler),
      m_bar(new ZanthStatusBar), m_vim(makeLabel()), m_noteCount(makeLabel()), m_canvasSummary(makeLabel()),
      m_words(makeLabel()), m_characters(makeLabel()), m_readingTime(makeLabel()), m_goal(new StatusGoalButton),
      m_sprintLabel(makeLabel()), m_sprintButton(new StatusPlainButton), m_block(makeLabel()),
      m_selectionCount(makeLabel()), m_tagNoticeLabel(makeLabel()), m_editorNoticeLabel(makeLabel())
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(Font::systemFont(11).qfont());
    QFont semibold = font();
    semibold.setWeight(QFont::DemiBold);
    m_vim->setFont(semibold);

    auto *frame = new QHBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_bar);

    auto *indexingLabel = makeLabel();
    indexingLabel->setText(StatusBarText::indexing);
    m_indexing = makeSymbolItem(QStringLiteral("bolt"), indexingLabel);
    m_tagNotice = makeSymbolItem(QStringLiteral("tag"), m_tagNoticeLabel);
    m_editorNoticeLabel->setObjectName(QStringLiteral("StatusEditorNotice"));
    m_editorNotice = makeSymbolItem(QStringLiteral("exclamationmark.triangle"), m_editorNoticeLabel);
    // refresh() settles the other conditional items but leaves this one alone, so its starting
    // state is set here.
    m_editorNotice->setVisible(false);
    m_goal->setToolTip(StatusBarText::goalHelp);

    // The flexible space between the left-hand items and the right-hand ones.
    auto *space = new QWidget;
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    space->setMinimumWidth(0);

    for (QWidget *item : {static_cast<QWidget *>(m_vim), static_cast<QWidget *>(m_noteCount),
                          static_cast<QWidget *>(m_canvasSummary), static_cast<QWidget *>(m_words),
                          static_cast<QWidget *>(m_characters), static_cast<QWidget *>(m_readingTime),
                          static_cast<QWidget *>(m_goal), static_cast<QWidget *>(m_sprintLabel),
                          static_cast<QWidget *>(m_sprintButton), static_cast<QWidget *>(m_block), space,
                          static_cast<QWidget *>(m_selectionCount), m_indexing, m_tagNotice, m_editorNotice})
        m_bar->addItem(item);
    // The strip's own trailing stretch would share the room with the flexible space and leave the
    // right-hand items short of the edge; the flexible space takes all of it.
    if (auto *row = qobject_cast<QBoxLayout *>(m_bar->layout())) {
        // Relies on the strip's stretch being the last entry of the row, so this has to run after
        // the loop has added the items.
        row->setStretch(row->count() - 1, 0);
        row->setStretchFactor(space, 1);
    }

    connect(m_goal, &QAbstractButton::clicked, this, [this] {
        if (!m_store)
            return;
        // The click only puts a request on the store, and does nothing while no note is selected.
        if (const std::optional<QString> id = m_store->selectedNoteID())
            m_store->setWritingGoalPrompt(VaultStore::WritingGoalPrompt::note(*id));
    });
    connect(m_sprintButton, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            m_store->endSprint();
    });

    connect(&store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        // Only properties that refresh() reads are listed. One that the bar newly shows has to be
        // added here, or its item stays stale until some other trigger arrives.
        switch (prop) {
        case VaultStore::Prop::selectedNoteID:
        case VaultStore::Prop::notesByID:
        case VaultStore::Prop::notes:
        case VaultStore::Prop::sprint:
        case VaultStore::Prop::isIndexing:
        case VaultStore::Prop::lastTagRenameCount:
            refresh();
            break;
        default:
            break;
        }
    });
    connect(&preferences, &Preferences::changed, this, [this](const QString &key) {
        if (key == writingAidsKey || key == readingSpeedKey)
            refresh();
    });
    // Colours are resolved into the palette, so a new theme or appearance needs them again.
    const auto recolor = [this] {
        applyColors();
        update();
    };
    connect(&TovelThemeManager::Events::shared(), &TovelThemeManager::Events::applied, this, recolor);
    connect(&ApplicationAppearance::shared(), &ApplicationAppearance::changed, this, recolor);

    // The trailing underscore keeps the name apart from Qt's `signals` macro.
    AppSignals &signals_ = AppSignals::instance();
    connect(&signals_, &AppSignals::tovelBlockFormatChanged, this, [this](const QVariantMap &userInfo) {
        report([&] { m_activeBlock = StatusBarReports::blockFormat(userInfo); });
    });
    connect(&signals_, &AppSignals::tovelWritingAidsReadability, this, [this](const QVariantMap &userInfo) {
        report([&] { m_readabilitySummary = StatusBarReports::readabilitySummary(userInfo); });
    });
    connect(&signals_, &AppSignals::tovelEditorNotice, this, [this](const QVariantMap &userInfo) {
        // Bypasses report(): a notice is shown at once and not remembered, so there is no state to
        // store and nothing to refresh.
        if (!isAway())
            showEditorNotice(userInfo.value(QStringLiteral("text")).toString());
    });
    connect(&signals_, &AppSignals::tovelVimModeChanged, this, [this](const QVariantMap &userInfo) {
        report([&] { m_vimMode = StatusBarReports::vimMode(userInfo); });
    });
    connect(&signals_, &AppSignals::tovelSelectionCountChanged, this, [this](const QVariantMap &userInfo) {
        report([&] { m_selection = StatusBarReports::selection(userInfo); });
    });

    // Once here and again for each theme or appearance (above): a refresh per keystroke set the
    // palette anew and repainted the whole bar.
    applyColors();
    refresh();
}

StatusBarView::~StatusBarView()
{
    // The scheduler came from the store's services, so it is touched only while the store is
    // alive. Cancelling matters because the pending tasks capture `this` and would otherwise run
    // on a destroyed bar.
    if (m_store) {
        stopSprintTicks();
        stopTagNotice();
        stopEditorNotice();
    }
}

// isHidden() is already true for a child widget that was never shown; the second test tells that
// case from an explicit hide. The constructor's refresh() depends on this, since it runs before
// the first show.
bool StatusBarView::isAway() const
{
    // Hidden on purpose (focus mode), not merely inside a window that is not shown yet.
    return isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// The assignment comes in as a callback so that a bar that is away skips it altogether. Storing
// the value without refreshing would bring back, on the next show, a report from the time the bar
// was hidden.
void StatusBarView::report(const std::function<void()> &remember)
{
    if (isAway())
        return;
    remember();
    refresh();
}

void StatusBarView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window
    // returns, and nothing was dropped then. After an explicit show the bar has to catch up, as
    // refresh() returned early while it was away.
    if (!event->spontaneous())
        refresh();
}

void StatusBarView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Minimising the window or hiding a parent also sends this event, but the bar itself is not
    // hidden then, so its reports and clocks are kept.
    if (!isAway())
        return;
    // A bar put away forgets what the editor told it and stops its clocks.
    m_activeBlock.reset();
    m_readabilitySummary.reset();
    m_selection.reset();
    m_vimMode.reset();
    stopSprintTicks();
    stopTagNotice();
    stopEditorNotice();
}

void StatusBarView::applyColors()
{
    QPalette colors = palette();
    const QColor text = barTextColor().resolved();
    // The labels inherit these roles from the bar's palette. The sprint button and the goal ring
    // hold colours of their own and are told separately below.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colors.setColor(role, text);
    setPalette(colors);
    m_sprintButton->setTextColor(TovelThemeManager::accentNSColor());
    m_goal->refreshColors();
}

qint64 StatusBarView::readingSpeed() const
{
    return m_preferences.integerValue(readingSpeedKey).value_or(defaultReadingSpeed);
}

// Takes the cheapest way to the selected note's counts: unchanged text returns the held counts, a
// single known edit is applied to them, and anything else is counted in full. m_countedSerial
// marks the typing state the held counts stand for, with 0 meaning there is none.
TextCounts::Counts StatusBarView::typedCounts()
{
    const std::optional<TovelNote> note = m_store ? m_store->selectedNote() : std::nullopt;
    if (!note) {
        m_countedSerial = 0;
        return {};
    }
    const TypingTrails::Since since = m_store->typingSince(note->id(), m_countedSerial);
    // Has to be read before the serial is overwritten. With 0 there are no earlier counts to build
    // on, so both shortcuts are skipped and the text is recounted.
    const bool known = m_countedSerial != 0;
    m_countedSerial = since.serial;
    if (known && since.unchanged)
        return m_counts.counts();
    // A live draft wins over the note's body, which serves only when the store holds no draft.
    const QString text = m_store->liveDraft(note->id()).value_or(note->body);
    // If apply() returns false, the full recount below takes over.
    if (known && since.edit && m_counts.apply(text, *since.edit))
        return m_counts.counts();
    return m_counts.recount(text);
}

std::optional<QString> StatusBarView::canvasSummary(const TovelNote &note)
{
    if (!note.isCanvas())
        return std::nullopt;
    // An unreadable or broken board is shown like a text note.
    return CanvasSummaryCache::shared().summary(note.fileUrl);
}

void StatusBarView::refresh()
{
    if (!m_store || isAway())
        return;
    const VaultStore &store = *m_store;
    const std::optional<TovelNote> note = store.selectedNote();

    m_vim->setVisible(m_vimMode.has_value());
    if (m_vimMode) {
        m_vim->setText(*m_vimMode);
        m_vim->setAccessibleName(QStringLiteral("Vim mode: ") + m_vimMode->toLower());
    }

    m_noteCount->setText(StatusBarText::noteCount(store.notes().size()));

    const std::optional<QString> summary = note ? canvasSummary(*note) : std::nullopt;
    m_canvasSummary->setVisible(summary.has_value());
    if (summary)
        m_canvasSummary->setText(*summary);

    // A note past the size the panes open is not counted: counting its words alone would hold the
    // window for most of a second each time it is chosen, for figures nobody is editing against.
    const bool statistics = note && !summary && !m_selection && !PaneChoice::sizePastOpenedLimit(*note);
    showStatistics(statistics ? &*note : nullptr);

    // The size limit is not tested here, so an oversized note shows no totals but still shows the
    // size of a selection.
    const bool selection = m_selection && note && !summary;
    // Its size first: showing it lays the row out.
    if (selection) {
        SteadyCountLabel::setText(*m_selectionCount, m_selection->label());
        m_selectionCount->setToolTip(m_selection->charactersLabel());
    }
    m_selectionCount->setVisible(selection);

    m_indexing->setVisible(store.isIndexing());

    const std::optional<int> renamed = store.lastTagRenameCount();
    if (renamed) {
        m_tagNoticeLabel->setText(StatusBarText::tagRenameNotice(*renamed));
        // A hidden row does not pass its new size up; ask again before it shows.
        m_tagNotice->layout()->invalidate();
        m_tagNotice->updateGeometry();
    }
    m_tagNotice->setVisible(renamed.has_value());
    // Called without a count as well, because a count that has gone must also cancel its wait.
    followTagNotice();
}

// A null note hides the whole group and stops the sprint tick. Otherwise each item gets its text
// first and is entered in `shown`, and settle() applies the visibility last. The sprint is read
// through m_store unchecked, so the caller has to have tested it, as refresh() does.
void StatusBarView::showStatistics(const TovelNote *note)
{
    // Each item is shown or hidden once, with its final state: hiding them all first and showing
    // them again laid the whole bar out anew on every keystroke.
    QSet<QWidget *> shown;
    const auto settle = [&] {
        for (QWidget *item : {static_cast<QWidget *>(m_words), static_cast<QWidget *>(m_characters),
                              static_cast<QWidget *>(m_readingTime), static_cast<QWidget *>(m_goal),
                              static_cast<QWidget *>(m_sprintLabel), static_cast<QWidget *>(m_sprintButton),
                              static_cast<QWidget *>(m_block)})
            item->setVisible(shown.contains(item));
    };
    if (!note) {
        settle();
        stopSprintTicks();
        return;
    }

    const TextCounts::Counts counts = typedCounts();
    const int words = counts.words;
    SteadyCountLabel::setText(*m_words, StatusBarText::words(words));
    const bool aids = m_preferences.boolean(writingAidsKey);
    // An empty tooltip clears an earlier one, so switching the aids off takes effect even though
    // the summary is still remembered.
    m_words->setToolTip(aids ? m_readabilitySummary.value_or(QString()) : QString());
    shown.insert(m_words);

    SteadyCountLabel::setText(*m_characters, StatusBarText::characters(counts.characters));
    shown.insert(m_characters);

    const qint64 speed = readingSpeed();
    const QString reading = ReadingTime::label(words, clampedToInt(speed));
    if (!reading.isEmpty())
        shown.insert(m_readingTime);
    SteadyCountLabel::setText(*m_readingTime, reading);
    m_readingTime->setToolTip(StatusBarText::readingSpeedHelp(speed));

    if (const std::optional<int> goal = WritingGoals::target(note->frontmatter)) {
        m_goal->setProgress(WritingGoalProgress(std::max(words, 0), std::max(*goal, 0)));
        shown.insert(m_goal);
    }

    if (const std::optional<WritingSprint> &sprint = m_store->sprint()) {
        // One reading of the clock serves both the label and the button, so they judge the same
        // moment.
        const QDateTime now = m_scheduler.clock().now();
        m_sprintLabel->setText(sprint->label(words, now));
        shown.insert(m_sprintLabel);
        // Decided now, not at each tick: the label may read "Sprint over" before the button does.
        m_sprintButton->setText(sprint->ends() <= now ? QStringLiteral("Done") : QStringLiteral("End Sprint"));
        m_sprintButton->updateGeometry();
        shown.insert(m_sprintButton);
        startSprintTicks();
    } else {
        stopSprintTicks();
    }

    if (m_activeBlock) {
        m_block->setText(m_activeBlock->title());
        shown.insert(m_block);
    }
    settle();
}

// Cancelling first keeps at most one tick pending. A refresh 400 ms into a wait therefore moves
// the next tick to 1,000 ms after that refresh.
void StatusBarView::startSprintTicks()
{
    stopSprintTicks();
    m_sprintTick = m_scheduler.schedule(sprintTickMs, [this] { tickSprint(); });
}

void StatusBarView::stopSprintTicks()
{
    m_scheduler.cancel(m_sprintTick);
    m_sprintTick = 0;
}

void StatusBarView::tickSprint()
{
    // The task that led here has already fired, so its id is dropped before any return; otherwise
    // stopSprintTicks() would later cancel a stale one.
    m_sprintTick = 0;
    // Returning here ends the chain of ticks until showStatistics() starts a new one.
    // isVisibleTo(this) asks only about the label within the bar, so a minimised window does not
    // stop the countdown.
    if (!m_store || !m_store->sprint() || !m_sprintLabel->isVisibleTo(this))
        return;
    // The words are counted again at every tick: typing alone does not refresh the bar.
    const int words = typedCounts().words;
    m_sprintLabel->setText(m_store->sprint()->label(words, m_scheduler.clock().now()));
    m_sprintTick = m_scheduler.schedule(sprintTickMs, [this] { tickSprint(); });
}

// Gives each count one wait. A count of 3 starts 6 seconds, and later refreshes that still find 3
// return early, so they cannot prolong the notice. A change to 5 cancels that wait and starts
// another, and a count that has gone only cancels.
void StatusBarView::followTagNotice()
{
    const std::optional<int> count = m_store->lastTagRenameCount();
    if (count == m_noticeCount && (m_noticeWait != 0 || !count))
        return;
    stopTagNotice();
    m_noticeCount = count;
    if (!count)
        return;
    m_noticeWait = m_scheduler.schedule(noticeLifetimeMs, [this] {
        // Both fields are cleared before the store is written, because its change signal can lead
        // through refresh() back into followTagNotice(), which then finds nothing left to do. That
        // refresh is also what hides the item.
        m_noticeWait = 0;
        m_noticeCount.reset();
        if (m_store)
            m_store->setLastTagRenameCount(std::nullopt);
    });
}

// Shown for as long as the tag-rename notice, then gone: the editor tells it once.
void StatusBarView::showEditorNotice(const QString &text)
{
    if (text.isEmpty())
        return;
    // The earlier wait has to go, or it would hide the new text too soon: with notices at 0 and 4
    // seconds, the second stays until 10.
    stopEditorNotice();
    m_editorNoticeLabel->setText(text);
    m_editorNotice->layout()->invalidate();
    m_editorNotice->updateGeometry();
    m_editorNotice->setVisible(true);
    m_editorNoticeWait = m_scheduler.schedule(noticeLifetimeMs, [this] {
        m_editorNoticeWait = 0;
        m_editorNotice->setVisible(false);
    });
}

void StatusBarView::stopEditorNotice()
{
    m_scheduler.cancel(m_editorNoticeWait);
    m_editorNoticeWait = 0;
    m_editorNotice->setVisible(false);
}

// Leaves the item's visibility alone, as that follows the store's count in refresh(). Forgetting
// the count lets a bar that is shown again start a fresh wait for a count the store still holds.
void StatusBarView::stopTagNotice()
{
    m_scheduler.cancel(m_noticeWait);
    m_noticeWait = 0;
    m_noticeCount.reset();
}
