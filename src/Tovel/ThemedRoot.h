#pragma once

#include <QWidget>
#include <functional>

class Preferences;

// The root of the main window's content: rebuilds everything below it when the stored theme
// ("TovelTheme") or appearance ("appearancePreference") changes, so that nothing keeps colours of
// the theme before. Its identity is "theme-", the theme, "-" and the appearance.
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
    Preferences &m_preferences;
    ContentFactory m_makeContent;
    QString m_identity;
    QWidget *m_content = nullptr;
};
