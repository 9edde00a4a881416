#pragma once

#include "Shared/Themes/ZanthTheme.h"
#include "TovelText/Color.h"

#include <QWidget>
#include <functional>
#include <optional>

class Preferences;

// The root of the main window's content: rebuilds everything below it when the stored theme
// ("TovelTheme") or appearance ("appearancePreference") changes, or when the colours they stand
// for change (an edit of the custom theme, the desktop turning dark), so that nothing keeps
// colours of the look before. Its identity is "theme-", the theme, "-" and the appearance.
class ThemedRoot : public QWidget {
    Q_OBJECT
public:
    using ContentFactory = std::function<QWidget *(QWidget *parent)>;

    ThemedRoot(Preferences &preferences, ContentFactory makeContent, QWidget *parent = nullptr);

    static QString identity(const Preferences &preferences);
    QString identity() const { return m_identity; }
    QWidget *content() const { return m_content; }
    // Replaces the content with a new one.
    void rebuild();

private:
    // The colours the content was made in: the palette override and the light or dark appearance.
    struct Look {
        std::optional<ZanthTheme::PaletteOverride> palette;
        Appearance appearance = Appearance::light;
        friend bool operator==(const Look &, const Look &) = default;
    };
    static Look currentLook();
    // On the next turn of the event loop: by then the theme manager, which hears of the same
    // preference change, has put the new colours in place, and the control that made the change
    // has finished handling its click.
    void scheduleRebuild();

    Preferences &m_preferences;
    ContentFactory m_makeContent;
    QString m_identity;
    Look m_look;
    bool m_rebuildPending = false;
    QWidget *m_content = nullptr;
};
