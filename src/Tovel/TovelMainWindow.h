#pragma once

#include <QMainWindow>
#include <functional>

// The main editor window, "Tovel". Closing it only hides it; the next show after a close (or the
// first show) runs `onAppear`, which the application uses to rebuild the content and rerun its
// start-up. Hiding it for the launcher is not a close.
class TovelMainWindow : public QMainWindow {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("tovel.editor");

    explicit TovelMainWindow(QWidget *parent = nullptr);

    std::function<void()> onAppear;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_appearPending = true;
};
