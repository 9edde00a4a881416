#pragma once

#include "Shared/Themes/SettingsPortal.h"
#include "Shared/Themes/SystemSettings.h"

#include <QColor>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLayout>
#include <QString>
#include <QWidget>

#include <memory>

// "r,g,b,a" on the 0 to 255 scale, so that failures read like the colour tables.
inline QString rgba(const QColor &color)
{
    const QColor c = color.toRgb();
    return QStringLiteral("%1,%2,%3,%4").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// What the widget and its children paint over a transparent background, one pixel per point.
inline QImage paintedImage(QWidget &widget)
{
    widget.ensurePolished();
    if (QLayout *layout = widget.layout())
        layout->activate();
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// The pointer entering and leaving the widget.
inline void enter(QWidget *widget)
{
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(widget, &event);
}

inline void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// The desktop's Reduce Motion setting for one test, restored to "off" after.
class ScopedReduceMotion {
public:
    explicit ScopedReduceMotion(bool reduce) { SystemSettings::shared().setPortal(std::make_unique<Portal>(reduce)); }
    ~ScopedReduceMotion() { SystemSettings::shared().setPortal(std::make_unique<Portal>(false)); }

private:
    class Portal : public SettingsPortal {
    public:
        explicit Portal(bool reduce) : m_reduce(reduce) {}
        std::optional<QVariant> read(const QString &, const QString &key) override
        {
            if (key == QLatin1String("reduced-motion"))
                return QVariant(uint(m_reduce ? 1 : 0));
            return std::nullopt;
        }

    private:
        bool m_reduce;
    };
};
