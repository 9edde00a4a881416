#pragma once

#include <QWidget>

// A rounded box behind a group of panel rows, stacked without spacing at the full width. The rows
// are clipped to the box's corners.
class TovelPanelGroup : public QWidget {
    Q_OBJECT
public:
    explicit TovelPanelGroup(QWidget *parent = nullptr);

    static constexpr qreal cornerRadius = 10;

    void addContent(QWidget *content);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
