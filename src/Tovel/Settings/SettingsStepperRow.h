#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

// A stepper of the settings forms: its label, which carries the value, then a pair of buttons that
// step the value within its range. The row shows the value its owner gives it and reports each
// step; storing it is the owner's.
class SettingsStepperRow : public QWidget {
    Q_OBJECT
public:
    SettingsStepperRow(std::function<QString(int)> label, int minimum, int maximum, int stepSize,
                       QWidget *parent = nullptr);

    int value() const { return m_value; }
    // A value outside the range is shown as it is; the next step brings it inside. No signal.
    void setValue(int value);

    QString text() const;
    QLabel *label() const { return m_label; }
    QToolButton *decreaseButton() const { return m_decrease; }
    QToolButton *increaseButton() const { return m_increase; }

signals:
    void stepped(int value);

private:
    void step(int direction);
    void refresh();

    std::function<QString(int)> m_text;
    int m_minimum;
    int m_maximum;
    int m_step;
    int m_value = 0;
    QLabel *m_label;
    QToolButton *m_decrease;
    QToolButton *m_increase;
};
