/*
 * Builds a sheet around a month calendar and reports what the user does through signals; it does
 * not close itself. Clicks and selection changes leave as dayChosen, while Open, Cancel, Return
 * and Escape go through finish(), which sends one closing signal at most. showDay() is the way
 * back in and moves the calendar without a signal.
 */
#include "Tovel/Window/Prompts/GoToDateSheet.h"

#include "TovelText/Font.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

GoToDateSheet::GoToDateSheet(const QDate &day, QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Go to Date"));
    setFixedWidth(320);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);

    auto *title = new QLabel(QStringLiteral("Go to Date"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(Font::systemFont(15, QFont::DemiBold).qfont());
    layout->addWidget(title);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    layout->addWidget(m_calendar);
    // The calendar's own view takes Return and Escape before they reach the sheet.
    for (QAbstractItemView *view : m_calendar->findChildren<QAbstractItemView *>())
        view->installEventFilter(this);
    showDay(day);
    // A click on the day already selected changes no selection, so only this signal reports it. A
    // click on another day can report that day twice, so receivers must accept repeats.
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate d) { emit dayChosen(d); });
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] { emit dayChosen(m_calendar->selectedDate()); });

    auto *row = new QHBoxLayout;
    m_today = new QPushButton(QStringLiteral("Today"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *open = new QPushButton(QStringLiteral("Open"), this);
    // An auto-default button in a dialog becomes the default when focused, which would take that
    // role from Open.
    for (QPushButton *button : {m_today, cancel, open})
        button->setAutoDefault(false);
    open->setDefault(true);
    // Only the press is reported; the calendar turns when showDay() is called.
    connect(m_today, &QPushButton::clicked, this, &GoToDateSheet::todayPressed);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(open, &QPushButton::clicked, this, [this] { finish(true); });
    row->addWidget(m_today);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(open);
    layout->addLayout(row);
    setFocusProxy(m_calendar);
}

void GoToDateSheet::showDay(const QDate &day)
{
    // Without the blocker, setSelectedDate() would emit selectionChanged and send the given day
    // back out as dayChosen.
    const QSignalBlocker quiet(m_calendar);
    m_calendar->setSelectedDate(day);
    m_calendar->setCurrentPage(day.year(), day.month());
}

void GoToDateSheet::keyPressEvent(QKeyEvent *event)
{
    // Keys that a focused child leaves unhandled arrive here, such as Escape on a button.
    if (!handleKey(event->key()))
        QWidget::keyPressEvent(event);
}

bool GoToDateSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool GoToDateSheet::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finish(true);
        return true;
    case Qt::Key_Escape:
        finish(false);
        return true;
    default:
        return false;
    }
}

void GoToDateSheet::finish(bool open)
{
    // exchange() returns the old value: false on the first call, which goes on, and true on later
    // ones, which stop. The flag is not reset, so one sheet answers once.
    if (std::exchange(m_finished, true))
        return;
    if (open)
        emit opened();
    else
        emit cancelled();
}
