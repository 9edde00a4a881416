#pragma once

#include "Tovel/Menus/TovelWatchdog.h"

#include <QDateTime>
#include <QList>
#include <QString>

class VaultStore;

// A plain-text report about the application, the open vault, its last reload and the stall
// watchdog, composed on demand and saved where the user chooses. It holds no note text and no
// file name but the vault folder's, and goes nowhere else.
namespace TovelDiagnostics {

// What the report says beyond the store.
struct Facts {
    QDateTime now;
    QString version = QStringLiteral("dev");
    QString build = QStringLiteral("-");
    QString system;
    StallLog stalls;
    WindowCensus census;
    QList<WindowChoice::State> windows;
};

// The identifier the build system gave this build; empty when it gave none.
QString buildIdentifier();

// The facts of this moment: the application's version and build, the system's name, the shared
// watchdog's tallies and the application's windows.
Facts currentFacts(const VaultStore &store);

// Lines joined by line feeds, none at the end.
QString report(const VaultStore &store, const Facts &facts);
QString report(const VaultStore &store);

// "tovel-diagnostics-2025-03-02-0905.txt" for 9:05 on 2 March 2025, local time.
QString proposedFileName(const QDateTime &now);

// True when the folder lies in the cloud drive's folders of a user library.
bool isInCloudFolder(const QString &folder);

// Builds the report, asks where to save it and writes it there; a failed write is reported
// through the store's error message. A cancelled panel does nothing.
void save(VaultStore &store);

} // namespace TovelDiagnostics
