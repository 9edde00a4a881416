#pragma once

#include "TovelCore/Daily/WritingGoal.h"

#include <QAbstractButton>

class QLabel;
class WritingGoalRing;

// The writing goal in the status bar: a progress ring and the progress text, 5 points apart, the
// whole row one plain button.
class StatusGoalButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit StatusGoalButton(QWidget *parent = nullptr);

    void setProgress(const WritingGoalProgress &progress);
    // Follows the theme: track, fill and reached colours of the ring.
    void refreshColors();

    WritingGoalRing *ring() const { return m_ring; }
    QLabel *label() const { return m_label; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WritingGoalRing *m_ring;
    QLabel *m_label;
};
