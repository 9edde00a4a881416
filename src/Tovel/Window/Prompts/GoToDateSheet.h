#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QPushButton;

// Picks a calendar day: the title "Go to Date", a month calendar of days, then "Today", "Cancel"
// (Escape) and "Open" (Return). The chosen day belongs to the window; the sheet reports each
// choice and shows the day it is given.
class GoToDateSheet : public QWidget {
    Q_OBJECT
public:
    explicit GoToDateSheet(const QDate &day, QWidget *parent = nullptr);

    // Selects the day and turns the calendar to its month.
    void showDay(const QDate &day);

    QCalendarWidget *calendar() const { return m_calendar; }
    QPushButton *todayButton() const { return m_today; }

signals:
    void dayChosen(const QDate &day);
    void todayPressed();
    void cancelled();
    void opened();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Return and Escape, wherever the focus is in the sheet; false for other keys.
    bool handleKey(int key);
    void finish(bool open);

    QCalendarWidget *m_calendar = nullptr;
    QPushButton *m_today = nullptr;
    bool m_finished = false;
};
