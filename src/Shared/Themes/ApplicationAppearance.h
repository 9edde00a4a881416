#pragma once

#include "TovelText/Color.h"

#include <QObject>
#include <QPalette>
#include <QPointer>

#include <optional>

class QApplication;

// The process's light or dark appearance. Qt of this generation can neither set nor read a
// colour scheme, so this is where the choice lives: setting it installs a matching palette on the
// application (standard widgets follow), makes it the main thread's drawing appearance (our own
// colours follow) and announces the change. Main thread only.
class ApplicationAppearance : public QObject {
    Q_OBJECT
public:
    static ApplicationAppearance &shared();

    // Light, dark, or nothing to follow the desktop's colour scheme (and its later changes).
    void set(QApplication &application, std::optional<Appearance> appearance);

    // What was chosen: nothing while following the desktop.
    std::optional<Appearance> choice() const { return m_choice; }
    // Light or dark, as drawn now.
    Appearance effective() const { return m_effective; }

    // The widget palette of an appearance, from the platform's named colours.
    static QPalette palette(Appearance appearance);

signals:
    void changed(Appearance effective);

private:
    ApplicationAppearance();
    void update();

    QPointer<QApplication> m_application;
    std::optional<Appearance> m_choice;
    Appearance m_effective = Appearance::light;
    bool m_installed = false;
};
