#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class ToolbarComposition;

// An invisible widget in a composed window's content that registers the composition for its
// window and turns the window's resizes, live resizes and split-view resizes into composition
// runs. It follows one window at a time and lets clicks through.
class ToolbarComposerHost final : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarComposerHost(ToolbarComposition *composition, QWidget *parent = nullptr);
    ~ToolbarComposerHost() override;

    ToolbarComposition *composition() const { return m_composition; }
    void setComposition(ToolbarComposition *composition) { m_composition = composition; }
    // The window whose events the host follows.
    QWidget *observedWindow() const { return m_window; }

protected:
    bool event(QEvent *event) override;

private:
    void windowMayHaveChanged();
    void attach(QWidget *window);
    void dropObservers();

    QPointer<ToolbarComposition> m_composition;
    QPointer<QWidget> m_window;
    QList<QMetaObject::Connection> m_connections;
};
