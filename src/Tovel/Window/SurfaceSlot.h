#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// A place in the window that holds one view under an identity. Showing the same identity again
// keeps the view; a new identity destroys the old view and makes a new one, so that a view never
// carries its state (or unsaved text) over to another note. An empty slot hides itself. A new view
// takes the keyboard focus when the view it replaces held it.
class SurfaceSlot : public QWidget {
    Q_OBJECT
public:
    using Make = std::function<QWidget *(QWidget *parent)>;

    explicit SurfaceSlot(QWidget *parent = nullptr);

    // `make` runs only when `identity` differs from the one shown; it may return null.
    void show(const QString &identity, const Make &make);
    // Destroys the view, if any.
    void clear();
    // The view shown stays under a new identity: the thing it shows was renamed, not replaced.
    void rename(const QString &identity);

    // Gives the keyboard focus to the view: to the part it names as its focus, else to its first
    // part that takes the focus.
    void focusView();

    const QString &identity() const { return m_identity; }
    QWidget *view() const { return m_view; }

private:
    void dropView();

    QString m_identity;
    QPointer<QWidget> m_view;
    bool m_hasIdentity = false;
};
