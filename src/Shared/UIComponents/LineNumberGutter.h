#pragma once

#include "Shared/UIComponents/LineStartList.h"
#include "TovelText/Color.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "TovelText/TextView.h"

// Line numbers beside a text view: one per line of the file (wrapped continuations get none) or
// one per laid-out line. It sits in the text view's viewport along its left edge and works in
// document coordinates, drawn through the view's scroll offset. The host tells it about every
// change of the text. Without its text view it draws nothing.
class LineNumberGutter : public QWidget {
    Q_OBJECT
public:
    enum class Counting { fileLines, laidOutLines };

    // The host makes the gutter this much narrower than the room it keeps beside the text.
    static constexpr qreal gap = 16;

    explicit LineNumberGutter(QWidget *parent = nullptr);

    // Holds the view weakly and becomes a child of its viewport, at its left edge and full height.
    void setTextView(TextView *textView);
    TextView *textView() const { return m_textView; }

    Color numberColor;
    QFont numberFont;
    Counting counting = Counting::fileLines;
    int firstNumber = 1;

    int lineOffset() const { return m_lineOffset; }
    // Redraws only when the offset changes.
    void setLineOffset(int offset);

    // Recomputes the line starts from the whole text and redraws.
    void textDidChange(const QString &text);
    // Follows one edit of the text: `edited` is the changed range in the new `text`, which is
    // `changeInLength` longer than before. Only the lines around the edit are read again, so a
    // keystroke costs the same in a long note as in a short one.
    void textDidEdit(const QString &text, TextRange edited, qsizetype changeInLength);
    void adoptLineStarts(const LineNumberGutter &other);
    QList<qsizetype> lineStarts() const { return m_lineStarts.toList(); }
    qsizetype lineCount() const { return m_lineStarts.size(); }

    // The width the numbers need: at least two digits.
    qreal requiredWidth() const;
    // The 1-based number of the file line holding the offset.
    int lineNumber(qsizetype offset) const;

    // One number as drawn: its text and rectangle, in the gutter's coordinates.
    struct DrawnNumber {
        QString text;
        QRectF rect;
        friend bool operator==(const DrawnNumber &, const DrawnNumber &) = default;
    };
    // The numbers a redraw of `rect` (gutter coordinates) draws, top to bottom.
    QList<DrawnNumber> numbersIn(const QRectF &rect) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool startsFileLine(qsizetype offset) const;

    QPointer<TextView> m_textView;
    int m_lineOffset = 0;
    LineStartList m_lineStarts{{0}};
    bool m_textEmpty = true;
};
