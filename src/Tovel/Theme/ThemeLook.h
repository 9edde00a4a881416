#pragma once

#include <QObject>

// One signal for every change of the colours anything draws with: after each theme apply (a new
// theme, an edited custom theme) and after each change of the application's light or dark
// appearance, which the appearance setting and the desktop make without an apply. Painters that
// resolve colours ahead of drawing, and the roots that make their content anew, listen here.
class ThemeLook : public QObject {
    Q_OBJECT
public:
    static ThemeLook &shared();

signals:
    void changed();

private:
    ThemeLook();
};
