#pragma once

#include "Tovel/Settings/SettingsCaption.h"
#include "TovelText/Color.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class Preferences;
class QLabel;
class QVBoxLayout;
class ZanthSettingsSidebar;
class ZanthSettingsWindowChrome;

// The whole content of the settings window: the sidebar of panes and the chosen pane under its
// title. The chosen pane is the preference "TovelSettingsPane", so the window reopens where the
// user left it. The content is built anew whenever "TovelTheme" or "appearancePreference"
// changes, so every colour is read again; only the preferences survive.
class TovelSettingsView : public QWidget {
    Q_OBJECT
public:
    class Pane {
    public:
        enum Case : quint8 { appearance, writing, vault, capture, about };

        constexpr Pane(Case value = appearance) : m_case(value) {}
        constexpr operator Case() const { return m_case; }

        static QList<Pane> allCases() { return {appearance, writing, vault, capture, about}; }
        // Exactly the five raw values, case-sensitive.
        static std::optional<Pane> fromRawValue(const QString &rawValue);
        // The pane a stored value opens, older names included; appearance for anything else.
        static Pane stored(const QString &value);

        QString rawValue() const;
        QString title() const;
        QString symbol() const;

    private:
        Case m_case;
    };

    static inline const QString paneKey = QStringLiteral("TovelSettingsPane");

    explicit TovelSettingsView(Preferences &defaults, QWidget *parent = nullptr);

    // "theme-", the theme, "-" and the appearance preference, with their defaults.
    static QString identity(const Preferences &defaults);
    QString identity() const { return m_identity; }

    // The window's fixed size and the title's top padding, for the presentation in use.
    static QSize windowSize();
    static int titleTopPadding();

    Pane pane() const { return m_shown; }
    QWidget *content() const { return m_content; }
    ZanthSettingsSidebar *sidebar() const { return m_sidebar; }
    QLabel *title() const { return m_title; }
    QWidget *detail() const { return m_detail; }
    ZanthSettingsWindowChrome *chrome() const { return m_chrome; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void scheduleRebuild();
    void showStoredPane();
    QWidget *makeDetail(Pane pane);
    void sidebarPicked(const QString &item);

    Preferences &m_defaults;
    QString m_identity;
    Pane m_shown;
    bool m_syncing = false;
    bool m_rebuildPending = false;
    // The light or dark appearance the content was made in.
    Appearance m_appearance = Appearance::light;
    QPointer<QWidget> m_content;
    ZanthSettingsSidebar *m_sidebar = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_detail = nullptr;
    QVBoxLayout *m_column = nullptr;
    ZanthSettingsWindowChrome *m_chrome = nullptr;
};
