#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <array>

class QWidget;

// The title bar of a window as the window kit sees it: a container widget, its subwidgets, and
// the three window buttons. A window decorated by the window manager has none of it (`of` answers
// null), and the chrome work ends there. A window that draws its own title bar installs one.
//
// Button frames are in the bottom-up coordinates of the button's parent widget (y grows upwards
// from its bottom edge), so that the centring arithmetic reads as the title bar's own; each
// implementation converts where it places its widgets.
class WindowChrome : public QObject {
    Q_OBJECT
public:
    enum class Button { close, miniaturize, zoom };
    // The order in which every loop visits the buttons.
    static constexpr std::array<Button, 3> lightTypes{Button::close, Button::miniaturize, Button::zoom};

    explicit WindowChrome(QWidget *window);

    // The chrome installed on `window`, or null for a window the window manager decorates.
    static WindowChrome *of(const QWidget *window);

    // The widget that holds the title and the buttons; null when there is none.
    virtual QWidget *titlebarContainer() const = 0;
    // Null for a button the window does not have.
    virtual QWidget *button(Button which) const = 0;
    virtual QRectF frame(Button which) const = 0;
    virtual void setFrameOrigin(Button which, QPointF origin) = 0;

signals:
    // A button's frame changed, whoever moved it.
    void frameChanged(WindowChrome::Button which);
};

// A title bar drawn inside the window: a container along the top edge holding the three buttons,
// for windows without a decoration of their own (and as the kit's test host).
class ClientTitlebarChrome final : public WindowChrome {
    Q_OBJECT
public:
    static constexpr qreal buttonSize = 14;

    ClientTitlebarChrome(QWidget *window, qreal height);

    QWidget *titlebarContainer() const override { return m_container; }
    QWidget *button(Button which) const override;
    QRectF frame(Button which) const override;
    void setFrameOrigin(Button which, QPointF origin) override;
    // Places a button in the container's top-left coordinates, as a title bar would lay it out.
    void setTopLeftFrame(Button which, const QRectF &frame);
    // Drops a button, as a window without it would have.
    void removeButton(Button which);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place(Button which);

    QPointer<QWidget> m_container;
    std::array<QPointer<QWidget>, 3> m_buttons;
    // Top-left coordinates: the buttons keep their distance from the top as the bar grows.
    std::array<QRectF, 3> m_frames;
};
