/*
 * Stores the scale as a dynamic property on a widget, `metric` in a point's x and `type` in its y,
 * and finds it again by walking up the parents.
 */
#include "Shared/UIComponents/ZanthSettingsScale.h"

#include <QPointF>
#include <QVariant>
#include <QWidget>

namespace {
constexpr const char *scaleProperty = "zanthSettingsScale";
}

ZanthSettingsScale zanthSettingsScale(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(scaleProperty);
        // A widget without the property gives an invalid variant, so the walk goes on.
        if (value.canConvert<QPointF>() && value.isValid()) {
            const QPointF p = value.toPointF();
            return {p.x(), p.y()};
        }
    }
    return ZanthSettingsScale::unscaled();
}

void setZanthSettingsScale(QWidget *widget, ZanthSettingsScale scale)
{
    widget->setProperty(scaleProperty, QPointF(scale.metric, scale.type));
}
