#pragma once

#include <QList>
#include <QString>

class QWidget;

// The application's windows, as every choice of window sees them. The application lists its
// top-level widgets; tests hand in the windows they made.
class AppWindows {
public:
    virtual ~AppWindows() = default;
    // Top-level windows in the application's window order.
    virtual QList<QWidget *> windows() const = 0;
    // Brings the application to the front, ignoring other applications.
    virtual void activate() = 0;
};

class QtAppWindows final : public AppWindows {
public:
    QList<QWidget *> windows() const override;
    void activate() override;
};

// The few window operations of the shell, on widgets.
namespace WindowOps {

// The identifier a window is recognised by ("tovel.editor", "tovel-welcome"); empty when none.
QString identifier(const QWidget *window);
void setIdentifier(QWidget *window, const QString &identifier);
// Shows the window, de-miniaturised, raised and active.
void makeKeyAndOrderFront(QWidget *window);
void deminiaturize(QWidget *window);

} // namespace WindowOps
