#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The ready-made shortcuts the application offers for its intents. With no system catalogue to
// register them in, they are data that `tovel intent shortcuts` prints for launchers and voice
// tools to pick up.
namespace TovelShortcuts {

// Where a phrase names the application; `spokenPhrases(name)` puts the name in its place.
inline const QString applicationNameToken = QStringLiteral("${applicationName}");

struct AppShortcut {
    QString intent;          // the intent's subcommand of `tovel intent`
    QJsonObject parameters;  // what the intent is created with; the rest stays unset
    QStringList phrases;     // each holds `applicationNameToken` once
    QString shortTitle;
    QString systemImageName; // a name of the symbol table

    QStringList spokenPhrases(const QString &applicationName) const;
    QJsonObject toJson(const QString &applicationName) const;
    bool operator==(const AppShortcut &) const = default;
};

// Built anew on each call.
QList<AppShortcut> appShortcuts();

} // namespace TovelShortcuts
