#pragma once

#include "Tovel/ShellContext.h"

#include <QWidget>

// The main window's content. For now it holds the turn-taking of the editor window and the
// launcher: while no vault is open the editor window is out of sight and the launcher in front;
// once one opens the launcher steps aside and the editor window takes its place.
class ContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr int retryDelayMs = 50;
    static constexpr int lastAttempt = 100;

    explicit ContentView(ShellContext context, QWidget *parent = nullptr);

    void syncWelcome();
    void parkEditorBehindLauncher(int attempt);
    void handOverToEditor();
    void raiseEditorWhenItExists(int attempt);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *editorWindow() const;
    bool hasVault() const;
    void later(int delayMs, void (ContentView::*step)(int), int attempt);

    ShellContext m_context;
    bool m_appeared = false;
    bool m_noVault = true;
};
