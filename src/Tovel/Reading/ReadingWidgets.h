#pragma once

#include "TovelText/Color.h"

#include <QMargins>
#include <QWidget>

class QVBoxLayout;

// Small pieces the reading blocks are put together from.

// A label's (or any widget's) text colour.
void setForeground(QWidget *widget, const QColor &color);

// Paints a rounded rectangle of one colour behind its children.
class RoundedBox : public QWidget {
    Q_OBJECT
public:
    RoundedBox(const Color &fill, qreal radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Color m_fill;
    qreal m_radius;
};

// A bar of one colour, a fixed number of points wide, as tall as its row makes it.
class FillBar : public QWidget {
    Q_OBJECT
public:
    FillBar(const Color &fill, int width, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Color m_fill;
};

// One block of the page: its view with the space the block keeps around it. Containers take back
// the bottom space of their last child.
class ReadingBlockBox : public QWidget {
    Q_OBJECT
public:
    ReadingBlockBox(QWidget *content, QMargins space, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    QMargins space() const;
    void setSpace(QMargins space);

private:
    QWidget *m_content;
    QVBoxLayout *m_layout;
};
