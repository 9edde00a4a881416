#include "Tovel/Window/TovelWindowChrome.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QTimer>

TovelWindowChrome::TovelWindowChrome(std::optional<QColor> background, QWidget *parent) : QWidget(parent), m_background(background)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    schedule();
}

void TovelWindowChrome::update(std::optional<QColor> background)
{
    m_background = background;
    schedule();
}

void TovelWindowChrome::schedule()
{
    QPointer<TovelWindowChrome> self(this);
    const std::optional<QColor> background = m_background;
    QTimer::singleShot(0, this, [self, background] {
        if (self)
            applyLook(self, background);
    });
}

void TovelWindowChrome::applyLook(QWidget *view, const std::optional<QColor> &background)
{
    QWidget *window = view->window();
    if (window == view)
        return; // in no window on this turn; the next update tries again
    // Only the window role is the window's own: a copy of the whole palette would pin every other
    // role (text, buttons, the menu bar's) to the appearance of this moment.
    QPalette palette;
    palette.setColor(QPalette::Window, background.value_or(QGuiApplication::palette().color(QPalette::Window)));
    window->setPalette(palette);
}
