#pragma once

#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <optional>

// The field of the capture panel: Escape cancels and does nothing else.
class CaptureField : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    std::function<void()> onCancel;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// A small frameless panel above other windows with one field: "Capture a thought". It hides on
// Return, on Escape and whenever it stops being the active window. Having no title bar, it is
// moved by dragging its background.
class QuickCapturePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize panelSize{520, 56};

    QuickCapturePanel();

    // Return in the field, with the text as typed.
    std::function<void(const QString &)> onCommit;

    // Empties the field, places the panel one panel height above the middle of the screen and
    // brings it forward with the field focused.
    void present();
    CaptureField *field() const { return m_field; }

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CaptureField *m_field;
    // Where the drag took hold, from the panel's origin.
    std::optional<QPoint> m_dragOffset;
};
