#pragma once

#include <QLabel>

// A plain-text label that keeps to the width its panel gives it: the text wraps over at most
// `maximumLines` lines (1: a single line; 0: as many as it takes), breaking a word wider than the line where it must, and
// the last line ends in an ellipsis when the text goes on. A QLabel would claim its longest word
// or its whole line as its least width and push the panel past its edge.
class FittedLabel : public QLabel {
    Q_OBJECT
public:
    FittedLabel(const QString &text, int maximumLines, QWidget *parent = nullptr);

    int maximumLines() const { return m_maximumLines; }
    // The lines as drawn at the current width.
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maximumLines != 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The lines of the text laid out `width` wide.
    QStringList linesFor(qreal width) const;
    int m_maximumLines;
};
