#pragma once

#include <QAbstractButton>
#include <QString>

// One row of a completion popup: a symbol, then one line of text, on an accent-filled rounded
// rectangle while highlighted. It never takes the keyboard focus: the editor keeps the keys.
class CompletionPopupRow : public QAbstractButton {
    Q_OBJECT
public:
    CompletionPopupRow(const QString &symbol, const QString &text, bool highlighted, QWidget *parent = nullptr);

    const QString &symbol() const { return m_symbol; }
    bool isHighlighted() const { return m_highlighted; }
    // A hairline along the top edge, parting the row from the rows above it.
    void setDividerAbove(bool divider);
    bool hasDividerAbove() const { return m_dividerAbove; }

    static constexpr qreal symbolSize = 11;
    static constexpr qreal symbolFrame = 16;
    static constexpr qreal textSize = 12.5;
    static constexpr qreal spacing = 7;
    static constexpr qreal horizontalPadding = 8;
    static constexpr qreal verticalPadding = 5;
    static constexpr qreal cornerRadius = 5;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    bool m_highlighted;
    bool m_dividerAbove = false;
};
