#pragma once

#include "TovelCore/Navigation/TovelPane.h"

#include <QMetaObject>
#include <QWidget>

#include <functional>

// An invisible widget laid over an editor pane. It keeps the focused pane in step with the
// keyboard focus, also when the user clicks straight into a pane's text: whenever the window's
// focus widget changes and lies inside this pane, it reports the pane. Clicks pass through it.
class PaneFocusReporter : public QWidget {
public:
    using Report = std::function<void(TovelPane)>;

    PaneFocusReporter(TovelPane pane, Report report, QWidget *parent = nullptr);
    ~PaneFocusReporter() override;

    void update(TovelPane pane, Report report);
    bool isObserving() const { return m_isObserving; }
    // Checks the window's focus widget now.
    void reportIfFocused();

protected:
    bool event(QEvent *event) override;

private:
    void movedToWindow();
    void stopObserving();

    TovelPane m_pane = TovelPane::primary;
    Report m_report;
    QMetaObject::Connection m_observation;
    bool m_isObserving = false;
};
