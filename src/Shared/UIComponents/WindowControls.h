#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

// The title and the window buttons of a window that draws its own title bar: the title, then
// minimise, maximise (restore while maximised) and close, drawn in the palette's colours so that
// every theme, light, dark or custom, carries them. The buttons take no keyboard focus: the
// window's focus stays where the user left it.
class WindowControls : public QWidget {
    Q_OBJECT
public:
    enum class Button { minimise = 0x1, maximise = 0x2, close = 0x4 };
    Q_DECLARE_FLAGS(Buttons, Button)
    static constexpr int buttonSize = 20;

    WindowControls(QWidget *window, Buttons buttons, bool showsTitle, QWidget *parent = nullptr);

    // Null for a button this window does not have.
    QAbstractButton *button(Button which) const;
    // The title as drawn (empty when the title is not shown).
    QString shownTitle() const;

signals:
    // The title changed, and with it the room the controls ask for.
    void titleChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followState();

    QPointer<QWidget> m_window;
    QWidget *m_title = nullptr;
    QAbstractButton *m_minimise = nullptr;
    QAbstractButton *m_maximise = nullptr;
    QAbstractButton *m_close = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(WindowControls::Buttons)
