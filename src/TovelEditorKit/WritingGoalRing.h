#pragma once

#include "TovelCore/Daily/WritingGoal.h"
#include "TovelText/Color.h"

#include <QWidget>

// A small ring that fills clockwise from the top toward a word goal: a full track circle, and over
// it an arc for the share reached, in the fill colour until the goal is met and in the reached
// colour after. Pure presentation; the host hands in every value.
class WritingGoalRing : public QWidget {
    Q_OBJECT
public:
    WritingGoalRing(WritingGoalProgress progress, qreal size, Color track, Color fill, Color reached,
                    QWidget *parent = nullptr);

    const WritingGoalProgress &progress() const { return m_progress; }
    void setProgress(WritingGoalProgress progress);
    qreal ringSize() const { return m_size; }
    void setColors(Color track, Color fill, Color reached);

    // The stroke is a seventh of the size, never thinner than 1.5 points.
    static qreal lineWidth(qreal size);
    // The share of the arc, from 0 to 1; 0 without a target.
    static double fraction(const WritingGoalProgress &progress);
    // The colour the arc is drawn in.
    Color arcColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateAccessibleValue();

    WritingGoalProgress m_progress;
    qreal m_size;
    Color m_track;
    Color m_fill;
    Color m_reached;
};
