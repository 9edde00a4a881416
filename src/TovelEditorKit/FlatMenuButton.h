#pragma once

#include <QToolButton>

// A borderless pull-down button: only its icon and text, no panel and no menu arrow, padded left and
// right. It paints itself rather than through a style sheet, so the editors' bars, each made with a
// few of these, parse no sheet and hold no style of their own.
class FlatMenuButton : public QToolButton {
    Q_OBJECT
public:
    explicit FlatMenuButton(int horizontalPadding = 0, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_horizontalPadding;
};
