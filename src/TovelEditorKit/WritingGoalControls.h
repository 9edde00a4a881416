#pragma once

#include "TovelCore/Daily/WritingGoal.h"
#include "TovelCore/Support/Scheduler.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The panel that edits a word goal and runs a writing sprint. It keeps nothing but the text of its
// fields: the goal, the count and the sprint come from the host on every update, and every change
// goes back to the host through the three closures.
class WritingGoalControls : public QWidget {
    Q_OBJECT
public:
    using SetGoal = std::function<void(std::optional<int> goal)>;
    using StartSprint = std::function<void(int minutes, int words)>;
    using EndSprint = std::function<void()>;

    // The sprint's clock ticks on `scheduler`, which also says what time it is.
    WritingGoalControls(std::optional<int> goal, int current, std::optional<WritingSprint> sprint, SetGoal setGoal,
                        StartSprint startSprint, EndSprint endSprint, Scheduler &scheduler, QWidget *parent = nullptr);
    ~WritingGoalControls() override;

    // New values from the host; the fields keep what was typed in them.
    void update(std::optional<int> goal, int current, std::optional<WritingSprint> sprint);

    // Typed minutes: the characters that are numbers in the Unicode sense, read strictly as ASCII
    // digits; none for an empty text, any other numeral or a number too large.
    static std::optional<int> minutes(const QString &text);

    QLineEdit *goalField() const { return m_goalField; }
    QPushButton *setButton() const { return m_set; }
    QPushButton *clearButton() const { return m_clear; }
    QLabel *progressLabel() const { return m_progress; }
    QLineEdit *minutesField() const { return m_minutes; }
    QLineEdit *sprintWordsField() const { return m_sprintWords; }
    QPushButton *startButton() const { return m_start; }
    QLabel *sprintLabel() const { return m_sprintLabel; }
    QPushButton *endButton() const { return m_end; }

    static constexpr qint64 tickMs = 1000;

private:
    void build();
    void refresh();
    void refreshSprint();
    void scheduleTick();
    void commit();
    void clear();
    void start();

    std::optional<int> m_goal;
    int m_current;
    std::optional<WritingSprint> m_sprint;
    SetGoal m_setGoal;
    StartSprint m_startSprint;
    EndSprint m_endSprint;
    Scheduler &m_scheduler;
    Scheduler::TaskId m_tick = 0;

    QLineEdit *m_goalField = nullptr;
    QPushButton *m_set = nullptr;
    QPushButton *m_clear = nullptr;
    QLabel *m_progress = nullptr;
    QWidget *m_startSection = nullptr;
    QLineEdit *m_minutes = nullptr;
    QLineEdit *m_sprintWords = nullptr;
    QPushButton *m_start = nullptr;
    QWidget *m_runningSection = nullptr;
    QLabel *m_sprintLabel = nullptr;
    QPushButton *m_end = nullptr;
};
