#pragma once

#include <QToolButton>

#include <functional>

// A toolbar toggle that shows the store's state and only calls its action when clicked: the action
// decides what changes, and the toolbar's next refresh shows the result.
class TovelToolbarToggle : public QToolButton {
    Q_OBJECT
public:
    TovelToolbarToggle(const QString &symbol, std::function<void()> action, QWidget *parent = nullptr);

    // The help tag ends with the shortcut; the accessible name and the text are the help without it.
    void setState(const QString &help, bool isOn);
    bool isOn() const { return m_isOn; }

private:
    std::function<void()> m_action;
    bool m_isOn = false;
};
