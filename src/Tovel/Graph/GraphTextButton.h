#pragma once

#include "TovelText/Color.h"

#include <QAbstractButton>
#include <QFont>
#include <functional>

// A plain button of the graph views: its text, or a symbol, in one colour role, with no face of
// its own. Return and Space press it while it has focus.
class GraphTextButton : public QAbstractButton {
    Q_OBJECT
public:
    GraphTextButton(const QString &text, const QFont &font, std::function<Color()> role, QWidget *parent = nullptr);
    // A symbol button: `symbol` drawn `pointSize` points high.
    static GraphTextButton *symbol(const QString &symbol, qreal pointSize, std::function<Color()> role, QWidget *parent = nullptr);

    const QString &symbolName() const { return m_symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // The ring shows only for focus that came from the keyboard.
    bool m_keyboardFocus = false;
    std::function<Color()> m_role;
    QString m_symbol;
    qreal m_symbolSize = 0;
};
