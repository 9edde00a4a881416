#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The applications offered to open a file, other than this one, and opening it with one of them.
namespace OpenWith {

struct App {
    QString url; // the application's desktop entry
    QString name;
    bool isDefault = false;

    // For lists: the standardised path of `url`.
    QString id() const;
    friend bool operator==(const App &, const App &) = default;
};

inline constexpr qsizetype maximumCount = 12;

// The applications to offer for the file, in menu order.
QList<App> apps(const QString &fileUrl);

// Behind `apps`: drops repeats (by resolved path) and this application, marks the default, puts it
// first and the rest in the file browser's order of names (numbers by value, equal names in the
// order given), at most `maximumCount`.
QList<App> choices(const QStringList &handlers, const std::optional<QString> &defaultHandler, const QString &tovel,
                   const std::function<QString(const QString &)> &name);

// The application's display name with every ".app" removed.
QString name(const QString &application);

// Hands the file to the application; false, opening nothing, for a file that opening could run.
bool open(const QString &fileUrl, const App &app);

} // namespace OpenWith
