#include "Shared/MermaidReading/MermaidStyle.h"

const MermaidStyle &MermaidStyle::print()
{
    // One third white: the dark grey of the platform palette, not Qt's darkGray (#808080).
    static const MermaidStyle style{QColor::fromRgbF(0, 0, 0), QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3),
                                    QColor::fromRgbF(1, 1, 1), QColor::fromRgbF(0.34f, 0.44f, 0.58f), 13};
    return style;
}

const QList<QColor> &MermaidStyle::series()
{
    static const QList<QColor> colours{
        QColor::fromRgbF(0.34f, 0.44f, 0.58f), // slate blue
        QColor::fromRgbF(0.80f, 0.52f, 0.25f), // orange
        QColor::fromRgbF(0.36f, 0.58f, 0.40f), // green
        QColor::fromRgbF(0.70f, 0.36f, 0.40f), // red
        QColor::fromRgbF(0.55f, 0.47f, 0.68f), // violet
        QColor::fromRgbF(0.72f, 0.64f, 0.30f), // ochre
        QColor::fromRgbF(0.35f, 0.62f, 0.64f), // teal
        QColor::fromRgbF(0.55f, 0.55f, 0.55f), // grey
    };
    return colours;
}

QColor MermaidStyle::seriesColour(int index)
{
    return series().at(((index % 8) + 8) % 8);
}
