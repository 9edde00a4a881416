#pragma once

#include <QWidget>

#include <functional>

// An empty widget of zero size that reports every pointer move over the application's windows for
// as long as it exists. The move itself goes on to its target unchanged.
class FocusPointerMonitor : public QWidget {
    Q_OBJECT
public:
    explicit FocusPointerMonitor(std::function<void()> onPointerMoved, QWidget *parent = nullptr);
    ~FocusPointerMonitor() override;

    // The host hands in a new closure whenever it updates.
    void setOnPointerMoved(std::function<void()> onPointerMoved) { m_onPointerMoved = std::move(onPointerMoved); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_onPointerMoved;
};
