#pragma once

#include "Tovel/Canvas/CanvasChromeSurface.h"

class QLabel;
class QLineEdit;
class QToolButton;

// The find panel over the canvas pane: the field, the count of matches, a close button and the
// hint. It holds no state of the search: the pane reads the field and writes the count.
class CanvasFindPanel : public CanvasChromeSurface {
    Q_OBJECT
public:
    explicit CanvasFindPanel(QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QLabel *countLabel() const { return m_count; }
    QToolButton *closeButton() const { return m_close; }
    QLabel *hint() const { return m_hint; }

    // The count shows only with a query.
    void setCount(const QString &text, bool shown);

    static inline const QString placeholder = QStringLiteral("Find in canvas");
    static inline const QString hintText = QStringLiteral("Return glides to the next match");
    static constexpr int panelWidth = 288;

signals:
    void queryEdited(const QString &query);
    void submitted();
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *m_field = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_close = nullptr;
    QLabel *m_hint = nullptr;
};
