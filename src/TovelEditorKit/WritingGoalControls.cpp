/*
 * The panel shows copies of the goal, the word count and the sprint, and passes clicks to the
 * host's closures. A click does not change those copies: the panel shows a new goal or sprint only
 * when the host calls update(). refresh() derives what is visible and enabled from the copies and
 * the typed text, then arms the next tick. While a sprint exists, each tick renews only the
 * sprint's label and button. build() has to run before refresh(), which uses the widgets without
 * testing for null.
 */
#include "TovelEditorKit/WritingGoalControls.h"

#include "Shared/Themes/ZanthTheme.h"
#include "TovelText/Font.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Serves both as the first text of the minutes field and as the fallback in start().
constexpr int defaultMinutes = 25;

QLabel *secondaryText(const QString &text, qreal pointSize, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Font::systemFont(pointSize, weight).qfont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
    label->setPalette(palette);
    return label;
}

QLineEdit *field(const QString &title, const QString &text, int width, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setPlaceholderText(title);
    edit->setAccessibleName(title);
    edit->setFixedWidth(width);
    return edit;
}

QVBoxLayout *column(QWidget *owner, int spacing)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return layout;
}

// Made without a parent; the column that receives it through addLayout() becomes its owner.
QHBoxLayout *row(int spacing)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

WritingGoalControls::WritingGoalControls(std::optional<int> goal, int current, std::optional<WritingSprint> sprint,
                                         SetGoal setGoal, StartSprint startSprint, EndSprint endSprint,
                                         Scheduler &scheduler, QWidget *parent)
    : QWidget(parent), m_goal(goal), m_current(current), m_sprint(std::move(sprint)), m_setGoal(std::move(setGoal)),
      m_startSprint(std::move(startSprint)), m_endSprint(std::move(endSprint)), m_scheduler(scheduler)
{
    build();
    refresh();
}

WritingGoalControls::~WritingGoalControls()
{
    // The scheduler belongs to the host and can outlive the panel, so a pending tick is withdrawn
    // here.
    m_scheduler.cancel(m_tick);
}

void WritingGoalControls::build()
{
    auto *layout = column(this, 12);

    auto *goalSection = new QWidget(this);
    auto *goalColumn = column(goalSection, 6);
    goalColumn->addWidget(secondaryText(QStringLiteral("Goal"), 11, QFont::DemiBold, goalSection));
    auto *goalRow = row(8);
    m_goalField = field(QStringLiteral("Words"), m_goal ? QString::number(*m_goal) : QString(), 90, goalSection);
    m_set = new QPushButton(QStringLiteral("Set"), goalSection);
    m_clear = new QPushButton(QStringLiteral("Clear"), goalSection);
    // Inside a dialog, push buttons are auto-default and Return in a field could click one. Turned
    // off, Return in the goal field only runs commit().
    for (QPushButton *button : {m_set, m_clear})
        button->setAutoDefault(false);
    goalRow->addWidget(m_goalField);
    goalRow->addWidget(m_set);
    goalRow->addWidget(m_clear);
    goalRow->addStretch(1);
    goalColumn->addLayout(goalRow);
    m_progress = secondaryText(QString(), 11, QFont::Normal, goalSection);
    goalColumn->addWidget(m_progress);
    layout->addWidget(goalSection);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::WindowText, ZanthTheme::dividerColor().resolved());
    divider->setPalette(dividerPalette);
    layout->addWidget(divider);

    auto *sprintSection = new QWidget(this);
    auto *sprintColumn = column(sprintSection, 6);
    sprintColumn->addWidget(secondaryText(QStringLiteral("Sprint"), 11, QFont::DemiBold, sprintSection));

    m_runningSection = new QWidget(sprintSection);
    auto *running = column(m_runningSection, 6);
    m_sprintLabel = new QLabel(m_runningSection);
    m_sprintLabel->setTextFormat(Qt::PlainText);
    m_sprintLabel->setFont(Font::systemFont(12).qfont());
    m_end = new QPushButton(m_runningSection);
    m_end->setAutoDefault(false);
    running->addWidget(m_sprintLabel);
    running->addWidget(m_end);
    sprintColumn->addWidget(m_runningSection);

    m_startSection = new QWidget(sprintSection);
    auto *starting = column(m_startSection, 6);
    auto *startRow = row(6);
    const QFont small = Font::systemFont(12).qfont();
    m_minutes = field(QStringLiteral("Minutes"), QString::number(defaultMinutes), 52, m_startSection);
    m_sprintWords = field(QStringLiteral("Words"), QStringLiteral("500"), 64, m_startSection);
    auto *minLabel = new QLabel(QStringLiteral("min"), m_startSection);
    auto *wordsLabel = new QLabel(QStringLiteral("words"), m_startSection);
    for (QWidget *w : std::initializer_list<QWidget *>{m_minutes, minLabel, m_sprintWords, wordsLabel}) {
        w->setFont(small);
        startRow->addWidget(w);
    }
    startRow->addStretch(1);
    starting->addLayout(startRow);
    m_start = new QPushButton(QStringLiteral("Start Sprint"), m_startSection);
    m_start->setAutoDefault(false);
    starting->addWidget(m_start, 0, Qt::AlignLeft);
    sprintColumn->addWidget(m_startSection);
    layout->addWidget(sprintSection);

    // Connected after all widgets exist: a textChanged during building would reach refresh() while
    // some of its buttons are still null.
    connect(m_goalField, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_goalField, &QLineEdit::returnPressed, this, &WritingGoalControls::commit);
    connect(m_set, &QPushButton::clicked, this, &WritingGoalControls::commit);
    connect(m_clear, &QPushButton::clicked, this, &WritingGoalControls::clear);
    connect(m_minutes, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_start, &QPushButton::clicked, this, &WritingGoalControls::start);
    connect(m_end, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so each closure is tested before use and a host
        // may leave it out.
        if (m_endSprint)
            m_endSprint();
    });
}

std::optional<int> WritingGoalControls::minutes(const QString &text)
{
    QString kept;
    // Walks whole code points, so a numeral stored as a surrogate pair is judged as one character.
    // Other characters are dropped: "25 min" gives 25, and "1h30" gives 130.
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isNumber(c))
            kept += QString::fromUcs4(&c, 1);
    }
    if (kept.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : std::as_const(kept)) {
        // A numeral that is not an ASCII digit, such as ½, was kept above and makes the whole text
        // unreadable here, instead of being skipped.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Tested after each digit, so value is at most 2147483647 before the next multiplication,
        // and ten times that plus 9 fits easily in 64 bits. The text 2147483648 is refused at its
        // last digit.
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return int(value);
}

void WritingGoalControls::update(std::optional<int> goal, int current, std::optional<WritingSprint> sprint)
{
    m_goal = goal;
    m_current = current;
    m_sprint = std::move(sprint);
    refresh();
}

void WritingGoalControls::refresh()
{
    // The same parse decides in commit(), so Set is enabled exactly when a click would have a goal
    // to send.
    m_set->setEnabled(WritingGoals::parse(m_goalField->text()).has_value());
    m_clear->setVisible(m_goal.has_value());
    m_progress->setVisible(m_goal.has_value());
    // Negative numbers are raised to zero first: a count of -3 against a goal of 500 is shown as 0
    // against 500.
    if (m_goal)
        m_progress->setText(WritingGoalProgress(std::max(m_current, 0), std::max(*m_goal, 0)).label());

    const std::optional<int> typedMinutes = minutes(m_minutes->text());
    // Zero minutes can be read but not started, so both an unreadable text and 0 disable the
    // button.
    m_start->setEnabled(typedMinutes && *typedMinutes >= 1);
    // The two sections are opposites, so exactly one of them is shown at a time.
    m_startSection->setVisible(!m_sprint);
    m_runningSection->setVisible(m_sprint.has_value());
    refreshSprint();
    // Each refresh restarts the one-second wait, even for a keystroke in a field. The label does
    // not fall behind, because refreshSprint() has just renewed it.
    scheduleTick();
}

void WritingGoalControls::refreshSprint()
{
    if (!m_sprint)
        return;
    // Read once, so the label and the button judge the same moment. At the very end time the
    // button already says "Done".
    const QDateTime now = m_scheduler.clock().now();
    m_sprintLabel->setText(m_sprint->label(m_current, now));
    m_end->setText(now >= m_sprint->ends() ? QStringLiteral("Done") : QStringLiteral("End Sprint"));
}

void WritingGoalControls::scheduleTick()
{
    // Any earlier tick is cancelled first, so repeated refreshes leave at most one pending. With
    // no sprint the chain stops here.
    m_scheduler.cancel(std::exchange(m_tick, 0));
    if (!m_sprint)
        return;
    QPointer<WritingGoalControls> self(this);
    m_tick = m_scheduler.schedule(tickMs, [self] {
        if (!self)
            return;
        // This task has already run, so its id is forgotten before scheduleTick() would try to
        // cancel it. Each tick arms the next, and this goes on past the sprint's end until the
        // host takes the sprint away.
        self->m_tick = 0;
        self->refreshSprint();
        self->scheduleTick();
    });
}

void WritingGoalControls::commit()
{
    const std::optional<int> goal = WritingGoals::parse(m_goalField->text());
    // Return reaches this method even while Set is disabled, so the text is checked again.
    if (!goal)
        return;
    // The field takes the parsed number in plain digits, so it shows just what is sent. The host
    // is called last, as it may answer with update() at once.
    m_goalField->setText(QString::number(*goal));
    if (m_setGoal)
        m_setGoal(goal);
}

void WritingGoalControls::clear()
{
    // Only the field is emptied here. The Clear button and the progress line stay until the host's
    // update() arrives without a goal.
    m_goalField->clear();
    if (m_setGoal)
        m_setGoal(std::nullopt);
}

void WritingGoalControls::start()
{
    // The fallback of 25 covers text that gives no number, though refresh() keeps the button
    // disabled then.
    const int typed = minutes(m_minutes->text()).value_or(defaultMinutes);
    // Unreadable words do not stop the sprint; the host receives 0 for them.
    const int words = WritingGoals::parse(m_sprintWords->text()).value_or(0);
    if (m_startSprint)
        m_startSprint(typed, words);
}
