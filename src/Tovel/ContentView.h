#pragma once

#include "Tovel/ShellContext.h"
#include "Tovel/Window/ContentViewFactory.h"

#include <QPointer>
#include <QWidget>

class WorkingWindow;

// The main window's content. Without a vault it is the plain page colour, while the launcher is in
// front; with one it is the working window. It also holds the turn-taking of the editor window and
// the launcher: once a vault opens the launcher steps aside and the editor window takes its place.
// It keeps no state of the application: all it shows is read from the store, and a theme change
// makes it anew.
class ContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr int retryDelayMs = 50;
    static constexpr int lastAttempt = 100;

    explicit ContentView(ShellContext context, QWidget *parent = nullptr);
    // Hosted views come from `factory`; its empty slots get the standard views.
    ContentView(ShellContext context, const ContentViewFactory &factory, QWidget *parent = nullptr);

    // The working window; null while no vault is open.
    WorkingWindow *workingWindow() const { return m_working; }

    void syncWelcome();
    void parkEditorBehindLauncher(int attempt);
    void handOverToEditor();
    void raiseEditorWhenItExists(int attempt);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *editorWindow() const;
    bool launcherShown() const;
    bool hasVault() const;
    void later(int delayMs, void (ContentView::*step)(int), int attempt);

    void refreshLayout();

    ShellContext m_context;
    ContentViewFactory m_factory;
    WorkingWindow *m_working = nullptr;
    QPointer<QWidget> m_prompts;
    bool m_appeared = false;
    bool m_noVault = true;
};
