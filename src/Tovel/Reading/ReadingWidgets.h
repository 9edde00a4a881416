#pragma once

#include "TovelText/Color.h"

#include <QMargins>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

// Small pieces the reading blocks are put together from.

// A label's (or any widget's) text colour.
void setForeground(QWidget *widget, const QColor &color);

// A widget that holds a layout of reading blocks. Its size hint is its layout's without the height
// for the hint's width that QWidget works out: the page gives every row the height for the
// column's width, so laying each text out again at the width of its hint would only be thrown away.
class ReadingContainer : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    QSize sizeHint() const override;
};

// Paints a rounded rectangle of one colour behind its children.
class RoundedBox : public ReadingContainer {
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
// the bottom space of their last child. A top-level row also keeps the extra space after a list run
// above it, apart from the block's own.
class ReadingBlockBox : public ReadingContainer {
    Q_OBJECT
public:
    ReadingBlockBox(QWidget *content, QMargins space, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    QMargins space() const;
    void setSpace(QMargins space);
    int leadingGap() const { return m_leadingGap; }
    void setLeadingGap(int gap);

    // Keeps the content out of layout, and so its text unmeasured, until `realize()`: meanwhile the
    // box answers `estimate(width)` (its spaces included) for its height. Only a box whose content
    // has not been shown yet can wait; otherwise this does nothing.
    void deferContent(std::function<int(int width)> estimate);
    bool isDeferred() const { return bool(m_estimate); }
    // Shows the content and lays the box out with it.
    void realize();
    // Measures the waiting content for the width without showing it, so that the box keeps
    // waiting with its true height for that width instead of the estimate. The page is not told:
    // it takes the heights of many rows at once.
    void measureWaiting(int width);
    bool isMeasuredFor(int width) const { return m_measured && m_measured->first == width; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    void applyMargins();
    // Gives the content's labels the text they hold for a row out of view.
    void releaseText();

    QWidget *m_content;
    QMargins m_space;
    int m_leadingGap = 0;
    QVBoxLayout *m_layout;
    std::function<int(int width)> m_estimate;
    std::optional<std::pair<int, int>> m_measured; // width, height of the waiting content's box
};
