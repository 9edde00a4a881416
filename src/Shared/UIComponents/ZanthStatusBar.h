#pragma once

#include <QWidget>

class QHBoxLayout;

// The strip of status items along the bottom of a pane: items 16 points apart, inset 12 at the
// sides and 4 at the top and bottom, on the window colour with a divider along the top.
class ZanthStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit ZanthStatusBar(QWidget *parent = nullptr);

    void addItem(QWidget *item);
    QWidget *divider() const { return m_divider; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_row;
    QWidget *m_divider;
};
