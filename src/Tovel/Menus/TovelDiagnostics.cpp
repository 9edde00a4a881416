/*
 * Gathers a snapshot of the application's state and turns it, together with the store's vault,
 * notes and reload timings, into a plain-text report. Collecting and composing are separate steps:
 * currentFacts reads the clock, the version, the shared watchdog's tallies and the windows, while
 * report only formats the facts it is handed and measures the note files on disk. The saving path
 * takes the facts once, composes the text from them and only then shows the panel, so the report
 * and its proposed file name carry the same moment.
 */
#include "Tovel/Menus/TovelDiagnostics.h"

#include "Tovel/AppWindows.h"
#include "Tovel/TovelAppDelegate.h"
#include "TovelCore/Support/Clock.h"
#include "TovelStore/VaultStore.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QSysInfo>
#include <algorithm>

#ifndef TOVEL_BUILD_ID
#define TOVEL_BUILD_ID ""
#endif

namespace TovelDiagnostics {

namespace {

QString clockTime(const QDateTime &at)
{
    return at.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

// The closing section of both forms of the report, with or without a vault. The "most recent" line
// needs a recorded stall and the second-window line a recorded duplicate, so a quiet session gives
// just two lines.
QStringList watchdogLines(const Facts &facts)
{
    QStringList lines;
    const StallLog &stalls = facts.stalls;
    if (stalls.count > 0) {
        lines << QStringLiteral("Main thread stalls over 500 ms: ") + QString::number(stalls.count);
        lines << QString::asprintf("  worst: %.1f s, total: %.1f s", stalls.worst, stalls.total);
        if (stalls.lastAt)
            lines << QStringLiteral("  most recent: ") + clockTime(*stalls.lastAt);
    } else {
        lines << QStringLiteral("Main thread: no stall over 500 ms this session");
    }
    lines << QStringLiteral("Editor windows now: ") + QString::number(TovelWatchdog::editorLikeCount(facts.windows))
                 + QStringLiteral(", most at any point this session: ") + QString::number(facts.census.peak);
    if (facts.census.firstDuplicateAt)
        lines << QStringLiteral("  *** A SECOND EDITOR WINDOW APPEARED AT ") + clockTime(*facts.census.firstDuplicateAt) + QStringLiteral(" ***");
    return lines;
}

} // namespace

QString buildIdentifier()
{
    return QStringLiteral(TOVEL_BUILD_ID);
}

Facts currentFacts(const VaultStore &store)
{
    Facts facts;
    // The store's own clock wins when one is supplied; the system clock is the fallback.
    facts.now = store.services().clock ? store.services().clock->now() : QDateTime::currentDateTime();
    const QString version = QCoreApplication::applicationVersion();
    // An empty version or build leaves the defaults of Facts in place, so the report prints "dev
    // (-)" rather than blanks.
    if (!version.isEmpty())
        facts.version = version;
    const QString build = buildIdentifier();
    if (!build.isEmpty())
        facts.build = build;
    facts.system = QSysInfo::prettyProductName();
    const TovelWatchdog &watchdog = TovelWatchdog::shared();
    facts.stalls = watchdog.stalls();
    facts.census = watchdog.census();
    facts.windows = TovelAppDelegate::windowStates(QtAppWindows().windows());
    return facts;
}

// Looks for the marker folders in the path as given and again in its canonical form, which catches
// a vault reached through a symbolic link. The canonical path is empty when the folder does not
// exist, and then only the first test can match.
bool isInCloudFolder(const QString &folder)
{
    const auto marked = [](const QString &path) {
        return path.contains(QLatin1String("/Library/Mobile Documents/")) || path.contains(QLatin1String("/com~apple~CloudDocs/"));
    };
    return marked(folder) || marked(QFileInfo(folder).canonicalFilePath());
}

QString report(const VaultStore &store, const Facts &facts)
{
    QStringList lines{
        QStringLiteral("Tovel diagnostics"),
        QStringLiteral("Generated: ") + facts.now.toUTC().toString(Qt::ISODate),
        QStringLiteral("App: ") + facts.version + QStringLiteral(" (") + facts.build + QLatin1Char(')'),
        QStringLiteral("Linux: ") + facts.system,
        QString(),
    };
    const std::shared_ptr<const Vault> &vault = store.vault();
    if (!vault) {
        // Without a vault the report ends here, since everything below reads the vault, its notes
        // or its last reload.
        lines << QStringLiteral("Vault: none open") << QString() << watchdogLines(facts);
        return lines.join(QLatin1Char('\n'));
    }
    const QList<TovelNote> &notes = store.notes();
    const auto canvases = std::count_if(notes.cbegin(), notes.cend(), [](const TovelNote &note) {
        return QFileInfo(note.fileUrl).suffix().toLower() == QLatin1String("canvas");
    });
    // Cleaning the path drops a trailing slash, after which fileName would be empty:
    // "/home/me/Notes/" gives "Notes". Only this last part is printed, never the full path.
    lines << QStringLiteral("Vault name: ") + QFileInfo(QDir::cleanPath(vault->rootUrl())).fileName();
    lines << QStringLiteral("Notes: ") + QString::number(notes.size()) + QStringLiteral(" (") + QString::number(canvases)
                 + QStringLiteral(" canvases)");
    lines << QStringLiteral("Folders: ") + QString::number(store.vaultFolderPaths().size());

    qint64 total = 0;
    qint64 largest = 0;
    int unreadable = 0;
    // Nothing here downloads on demand, so every readable note counts as fully present.
    const int notDownloaded = 0;
    for (const TovelNote &note : notes) {
        const QFileInfo file(note.fileUrl);
        // A note whose file is gone is counted apart and adds nothing to the sizes, though it
        // still counts in the "Notes" line above.
        if (!file.exists()) {
            ++unreadable;
            continue;
        }
        total += file.size();
        largest = std::max(largest, file.size());
    }
    // Megabytes here are 1024 * 1024 bytes and keep one decimal, while kilobytes are whole and
    // rounded down: a largest note of 2,000 bytes prints as 1 KB.
    lines << QString::asprintf("Total size: %.1f MB, largest note: %lld KB", double(total) / 1048576.0, largest / 1024);
    lines << QStringLiteral("Vault under iCloud Drive: ")
                 + (isInCloudFolder(vault->rootUrl()) ? QStringLiteral("yes") : QStringLiteral("no / not detectable"));
    QString downloaded = QStringLiteral("Notes not fully downloaded (dataless): ") + QString::number(notDownloaded);
    if (unreadable > 0)
        downloaded += QStringLiteral(" (") + QString::number(unreadable) + QStringLiteral(" unreadable)");
    lines << downloaded << QString();

    const VaultStore::ReloadTimings &timings = store.lastReloadTimings();
    lines << QStringLiteral("Last vault reload, by stage:");
    // The padded labels and the fixed width of eight keep the figures in one column.
    lines << QString::asprintf("  list folders:    %8.1f ms", timings.listFoldersMS);
    lines << QString::asprintf("  read all notes:  %8.1f ms", timings.loadAllNotesMS);
    lines << QString::asprintf("  sidebar tree:    %8.1f ms", timings.setNotesMS);
    lines << QString::asprintf("  search + links:  %8.1f ms", timings.derivedIndexesMS);
    lines << QString::asprintf("  total:           %8.1f ms", timings.totalMS());
    lines << QStringLiteral("Reloads caused by external file changes this session: ") + QString::number(store.externalReloadCount());
    lines << QString() << watchdogLines(facts);
    return lines.join(QLatin1Char('\n'));
}

QString report(const VaultStore &store)
{
    return report(store, currentFacts(store));
}

QString proposedFileName(const QDateTime &now)
{
    return QStringLiteral("tovel-diagnostics-") + now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd-HHmm")) + QStringLiteral(".txt");
}

void save(VaultStore &store)
{
    // Composed first, so that "Generated" is the time of the command.
    const Facts facts = currentFacts(store);
    const QString text = report(store, facts);
    VaultPanels::SavePanel panel;
    panel.title = QStringLiteral("Save Diagnostics");
    panel.proposedName = proposedFileName(facts.now);
    // The panel blocks until the user answers, so the facts above may be older than the file that
    // gets written.
    const VaultPanels::Result result = store.services().panels->runSavePanel(panel);
    if (!result.isConfirmed())
        return;
    try {
        FileAccess::writeAtomically(*result.url, text.toUtf8());
    } catch (const FileError &error) {
        store.setErrorMessage(QStringLiteral("Couldn't save the diagnostics report: ") + error.message());
    }
}

} // namespace TovelDiagnostics
