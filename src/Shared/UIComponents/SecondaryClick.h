#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <functional>

class QEvent;
class QWidget;

// Lets a view react to a secondary click (right button, any button beyond the first two, or the
// left button with Meta held) while ordinary clicks, moves and scrolling reach the view and the
// controls inside it untouched. It watches the view and every widget inside it, takes the
// secondary presses (and their releases) before any of them sees one, and keeps context menus from
// opening. Assistive technologies get the same action as the view's "show menu" action.
// Owned by the view it watches.
class SecondaryClickCatcher : public QObject {
    Q_OBJECT
public:
    SecondaryClickCatcher(QWidget *view, std::function<void()> action);

    QWidget *view() const { return m_view; }
    const std::function<void()> &action() const { return m_action; }
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void performAction() const;

    // A press that counts as a secondary click; false for no event and for every other type.
    static bool isSecondaryClick(const QEvent *event);

    // The catcher attached to `view`, if any.
    static SecondaryClickCatcher *of(const QWidget *view);

    // The role the view's own accessibility interface had before the catcher took it over.
    QAccessible::Role accessibleRole() const { return m_role; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *object);

    QPointer<QWidget> m_view;
    std::function<void()> m_action;
    Qt::MouseButtons m_takenPresses;
    QAccessible::Role m_role = QAccessible::Client;
};

// Attaches a catcher with `action` to `view`, or gives the view's catcher the new action.
SecondaryClickCatcher *onSecondaryClick(QWidget *view, std::function<void()> action);
