/*
 * Opens a folder as the store's vault, whether it comes from a panel, the recent vaults, a vault
 * name in a link, another program or the last session. These routes meet in resolveAndOpen, which
 * turns down what it can on the calling thread, walks the folder on a worker and lands back on the
 * main thread in finishOpen; until then the vault already open stays in place. m_openWalkToken
 * tells the latest walk from those it overtook, and m_openWalkUnderWay holds back the steps given
 * to afterOpenWalk. A folder picked afresh passes through openAndBookmark first, which stores its
 * bookmark and takes it back when the walk finds too many entries.
 */
#include "TovelStore/VaultStore.h"

#include "TovelStore/BackgroundRelease.h"
#include "TovelStore/VaultWatcher.h"
#include "TovelCore/Support/TovelTrace.h"
#include "TovelCore/Url/OpenRequestRouter.h"
#include "TovelCore/Url/VaultURL.h"
#include "TovelCore/Vault/SnapshotStore.h"
#include "TovelCore/Vault/StarterVault.h"
#include "TovelCore/Vault/SystemFolders.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QUrl>
#include <filesystem>

namespace {

QString folderName(const QString &folderUrl)
{
    // cleanPath drops a trailing slash, after which fileName() would be empty: "/home/me/Notes/"
    // gives "Notes".
    return QFileInfo(QDir::cleanPath(folderUrl)).fileName();
}

QString notConnectedMessage(const std::optional<QString> &name)
{
    // A missing name reads as "That vault", without quotes, so the sentence holds either way.
    return (name ? QLatin1Char('"') + *name + QLatin1Char('"') : QStringLiteral("That vault"))
        + QStringLiteral(" isn't connected. If it is on a network drive or an external disk, connect it, then open it again.");
}

// Creates the folder with any missing parents; an existing folder is fine. Throws FileError.
void makeVaultFolder(const QString &folderUrl)
{
    std::error_code error;
    // The overload with an error code does not throw for file system errors; they become a
    // FileError below, the kind of error createVault reports.
    std::filesystem::create_directories(QFile::encodeName(folderUrl).toStdString(), error);
    // The isDir check stands beside the error code so that success means a folder is really there;
    // with no system error to quote, the message is "Not a directory".
    if (error || !QFileInfo(folderUrl).isDir())
        throw FileError(error ? QString::fromLocal8Bit(error.message().c_str()) : QStringLiteral("Not a directory"), folderUrl);
}

// Writes `text` as UTF-8 into a new file of the folder, atomically; a file of that name is kept
// as it is. Throws FileError.
void writeUnlessPresent(const QString &folderUrl, const QString &fileName, const QString &text)
{
    const QString path = folderUrl + QLatin1Char('/') + fileName;
    if (QFileInfo::exists(path))
        return;
    FileAccess::writeAtomically(path, text.toUtf8());
}

QString tooManyEntriesMessage(const QString &folderUrl)
{
    // QLocale groups the digits the user's way: a limit of 12000 would read 12,000 in English.
    return QStringLiteral("Couldn't open \"") + folderName(folderUrl) + QStringLiteral("\" as a vault: it holds more than ")
        + QLocale().toString(qlonglong(Vault::entryLimit))
        + QStringLiteral(" files and folders, more than Tovel reads as one vault. Choose the folder that holds your Markdown "
                         "notes, or move the other files out of this one.");
}

} // namespace

const QString &VaultStore::welcomeText()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QString text = QStringLiteral(
        "Your notes are plain markdown files in this folder. They're yours: any app can read them, and Tovel never "
        "locks them away.\n\nA few things to try:\n\n- Link to another note by typing [[Ideas]] - if it doesn't exist "
        "yet, you can create it from the link.\n- Press Cmd+O to jump to any note by name.\n- Press Cmd+Shift+D to "
        "open today's daily note.\n- Add #tags anywhere in a note.\n- Open the graph (Cmd+Opt+G) to see how notes "
        "connect: parents above, children below, related notes to the sides.\n\nDelete this note whenever you like.");
    return text;
}

void VaultStore::setWatcher(std::shared_ptr<VaultWatcher> watcher)
{
    assignAlways(m_watcher, std::move(watcher), Prop::watcher);
}

void VaultStore::openRecent(const RecentVault &vault)
{
    // Passing true marks the open as the user's own, so a drive that is missing or not answering
    // is reported instead of passed over.
    resolveAndOpen(vault.bookmarkData, true);
}

// Returns failed when the folder is refused before the walk, and walking once the walk has been
// handed to the worker; the real result then comes through `finished`. On a refusal `finished` is
// called before this returns, so a caller must be ready for it at once. It is not called at all
// when a later open overtakes the walk or the store is gone.
VaultStore::OpenOutcome VaultStore::resolveAndOpen(const QByteArray &bookmarkData, bool userInitiated, OpenFinished finished)
{
    // Holds `finished` by reference, which is sound only above the point where the walk's job
    // takes it over by move.
    const auto refused = [&finished] {
        if (finished)
            finished(OpenOutcome::failed);
        return OpenOutcome::failed;
    };
    VaultBookmarks &bookmarks = *m_services.bookmarks;
    // Asked before the bookmark is resolved, so that an unplugged drive gets advice to connect it
    // rather than a resolve error. At launch, with userInitiated false, it is passed over in
    // silence.
    if (!bookmarks.isVolumeMounted(bookmarkData)) {
        if (userInitiated) {
            const auto label = bookmarks.label(bookmarkData);
            setErrorMessage(notConnectedMessage(label ? std::optional<QString>(label->name) : std::nullopt));
        }
        return refused();
    }
    VaultBookmarkAccess::Resolved resolved;
    try {
        resolved = bookmarks.resolve(bookmarkData);
    } catch (const TovelError &error) {
        qWarning("TOVEL bookmark resolve failed: %s", qUtf8Printable(error.message()));
        // Shown at launch too, unlike the mount and reachability failures around it.
        setErrorMessage(QStringLiteral("Couldn't reopen that vault: ") + error.message());
        return refused();
    }
    const QString folder = resolved.url;
    // Tested on the resolved path: recent vaults and the reopening at launch arrive here without
    // passing openAndBookmark's own check.
    if (const std::optional<QString> systemFolder = SystemFolders::refusal(folder)) {
        setErrorMessage(*systemFolder);
        return refused();
    }
    // Access to a folder here is the right to list it.
    const QFileInfo info(folder);
    // Reading a folder gives the names in it, while reaching the entries behind those names takes
    // the execute (search) permission, so both are required.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable()) {
        qWarning("TOVEL startAccessingSecurityScopedResource refused for %s", qUtf8Printable(folder));
        setErrorMessage(QStringLiteral("Couldn't reopen ") + folderName(folder)
                        + QStringLiteral(": Linux did not grant access to that folder. Open it again to restore permission."));
        return refused();
    }
    if (!bookmarks.isReachable(folder, reachabilityTimeoutSeconds)) {
        if (userInitiated)
            setErrorMessage(QLatin1Char('"') + folderName(folder)
                            + QStringLiteral("\" isn't responding. Check the connection to the drive it is on, then open it again."));
        return refused();
    }
    // Walked before anything of the open vault is let go: a folder too large to be one keeps the
    // open vault open. Walked in the background, the window answering meanwhile (at launch too: a
    // vault of 50,000 notes takes a second or more to walk); what is asked of the store while the
    // walk runs waits for it (see afterOpenWalk).
    const quint64 token = ++m_openWalkToken;
    // An overtaken walk leaves this set, so waiting steps go on waiting until the latest walk
    // lands.
    m_openWalkUnderWay = true;
    // Kept for the landing, which compares it with the status then shown and clears only its own
    // text.
    const QString walkingStatus = QStringLiteral("Opening \"") + folderName(folder) + QStringLiteral("\"...");
    setVaultOpeningStatus(walkingStatus);
    const bool staleBookmark = resolved.isStale;
    Executor *executor = m_services.executor;
    // The jobs hold the executor as a plain pointer; this copy goes with them and keeps what
    // m_services.owned holds alive until they are done.
    const auto keepAlive = m_services.owned;
    // A large vault's stubs are dated, sorted and turned into the sidebar's tree beside the walk,
    // for the order and hidden folder of now; the load checks they still hold when it installs them.
    const NoteSortOrder order = m_sortOrder;
    // Read on the calling thread, with the daily folder and format below, so that the worker gets
    // fixed values and not settings that may change while it walks.
    const QString hiddenFolder = hiddenFolderPath();
    const std::pair<QString, QString> daily{dailyNoteFolder(), dailyNoteFormat()};
    QPointer<VaultStore> self(this);
    executor->runInBackground([=, finished = std::move(finished)] {
        const Vault walked(folder);
        Vault::Listing listing = walked.listNotesAndFolders();
        // Stays empty for a listing past the entry limit, which finishOpen turns down, and for one
        // of at most stagedLoadThreshold notes.
        std::optional<PreparedStubs> prepared;
        if (!listing.pastEntryLimit && listing.noteURLs.size() > stagedLoadThreshold)
            prepared = prepareStubs(walked, listing, order, hiddenFolder, {}, true, daily);
        // keepAlive is named in the capture because [=] takes only variables the body uses, and
        // this body never mentions it. The lambda is mutable so that the listing and stubs can be
        // moved on into finishOpen instead of copied.
        executor->runOnMain(self, [=, listing = std::move(listing), prepared = std::move(prepared), finished = std::move(finished),
                                   keepAlive = keepAlive]() mutable {
            // Neither `finished` nor the waiting steps run here; the steps belong to the walk that
            // took over, whose landing runs them.
            if (!self || self->m_openWalkToken != token) {
                releaseInBackground(executor, std::move(prepared));
                return; // a later open took over
            }
            const OpenOutcome outcome =
                self->finishOpen(folder, std::move(listing), std::move(prepared), userInitiated, staleBookmark);
            // A large vault's load has put its own status up; a small one is loaded by now.
            if (self->vaultOpeningStatus() == walkingStatus)
                self->setVaultOpeningStatus(std::nullopt);
            // Called before the waiting steps and while the walk still counts as under way, so a
            // step that `finished` hands to afterOpenWalk joins the end of the queue.
            if (finished)
                finished(outcome);
            self->runStepsAfterOpenWalk();
        });
    });
    return OpenOutcome::walking;
}

void VaultStore::afterOpenWalk(std::function<void()> step)
{
    // With no walk running the step runs before this returns; otherwise it waits its turn, in the
    // order asked.
    if (!m_openWalkUnderWay) {
        step();
        return;
    }
    m_stepsAfterOpenWalk.append(std::move(step));
}

void VaultStore::runStepsAfterOpenWalk()
{
    // Cleared before the loop, which would otherwise run nothing. With steps a and b waiting, if a
    // starts another walk the flag is set again, the loop ends, and b runs when that walk lands.
    m_openWalkUnderWay = false;
    // One at a time: a step may open another folder, and the steps after it then wait for that.
    while (!m_openWalkUnderWay && !m_stepsAfterOpenWalk.isEmpty()) {
        // Taken off the list before it runs, so nothing the step sets going can run it a second
        // time.
        const std::function<void()> step = m_stepsAfterOpenWalk.takeFirst();
        step();
    }
}

// The main thread's half of an open. The order matters: the size check comes before any state of
// the open vault is touched, and an interrupted rename is finished before the notes load.
VaultStore::OpenOutcome VaultStore::finishOpen(const QString &folder, Vault::Listing listing,
                                               std::optional<PreparedStubs> prepared, bool userInitiated, bool staleBookmark)
{
    if (listing.pastEntryLimit) {
        // Cleared first: with no vault open, the window waits for this walk before it shows the
        // launcher again.
        setVaultOpeningStatus(std::nullopt);
        if (userInitiated)
            setErrorMessage(tooManyEntriesMessage(folder));
        return OpenOutcome::tooLarge;
    }

    // From here on the previous vault is let go; the only refusal in this method has already
    // returned.
    m_services.externalAccess->endSessionAccess();
    m_accessedURL = folder;
    resetPerVaultState();
    setVault(std::make_shared<const Vault>(folder));
    setSnapshots(std::make_shared<SnapshotStore>(folderName(folder), defaults(), *m_services.clock));
    loadRecents();
    // Before the notes are read, so that they are read as the finished rename left them.
    const std::optional<std::pair<QString, QString>> finishedRename = finishInterruptedRename();
    // A finished rename moved files since the walk.
    std::optional<Vault::Listing> walked = finishedRename ? std::nullopt : std::optional(std::move(listing));
    // The stubs were prepared from the same outdated listing, so they are dropped along with it.
    if (finishedRename)
        prepared.reset();
    // Both this callback and the watcher's hold the store through a QPointer: either may be called
    // after the store is gone, and neither should keep it alive.
    beginInitialLoad([store = QPointer<VaultStore>(this), folder, finishedRename] {
        if (!store)
            return;
        // Retargeted before the watcher starts, from the rename's first path to its second.
        if (finishedRename)
            store->retargetBoards(finishedRename->first, finishedRename->second);
        auto watcher = std::make_shared<VaultWatcher>(*store->m_services.scheduler, [store](const QStringList &paths) {
            if (store)
                store->reloadFromDisk(paths);
        });
        watcher->start(folder);
        store->setWatcher(std::move(watcher));
        store->offerKeptTyping();
    }, std::move(walked), std::move(prepared));
    // The folder was found through an outdated bookmark, so a fresh one is stored for next time.
    // If none can be made, the stored one is left alone and the open still counts.
    if (staleBookmark) {
        if (const auto fresh = m_services.bookmarks->makeBookmark(folder))
            storeBookmark(*fresh, folderName(folder));
    }
    return OpenOutcome::opened;
}

// `finished` is passed on to resolveAndOpen, so the two refusals made here report by error message
// alone and do not call it.
void VaultStore::openAndBookmark(const QString &folderUrl, OpenFinished finished)
{
    trace(QStringLiteral("openAndBookmark %1").arg(folderUrl));
    // Refused before it becomes a recent vault.
    if (const std::optional<QString> refused = SystemFolders::refusal(folderUrl)) {
        setErrorMessage(*refused);
        return;
    }
    const auto bookmark = m_services.bookmarks->makeBookmark(folderUrl);
    if (!bookmark) {
        // The bookmark records what stat() says of the folder; that failing is the reason.
        const QString reason = QFileInfo::exists(folderUrl) ? QStringLiteral("Permission denied")
                                                            : QStringLiteral("No such file or directory");
        trace(QStringLiteral("bookmarkData THREW: %1").arg(reason));
        setErrorMessage(QStringLiteral("Couldn't open that folder: ") + reason);
        return;
    }
    trace(QStringLiteral("bookmark made, %1 bytes").arg(bookmark->size()));
    // The whole list is kept, not just the new entry, so that putting it back also undoes any
    // other change storing the bookmark made.
    const QList<QByteArray> storedBefore = storedBookmarks();
    storeBookmark(*bookmark, folderName(folderUrl));
    // Capturing plain `this` is enough: the callback runs either inside this call or from the
    // landing, which has checked that the store still exists.
    resolveAndOpen(*bookmark, true, [this, storedBefore, finished = std::move(finished)](OpenOutcome outcome) {
        // Only a folder that is too large is forgotten again; after any other failure its bookmark
        // stays, and it can be tried once more.
        if (outcome == OpenOutcome::tooLarge)
            setStoredBookmarks(storedBefore);
        // After a refusal "set" can mean the vault that was open before, which is still there.
        trace(QStringLiteral("after resolveAndOpen, vault=%1 error=%2")
                  .arg(m_vault ? QStringLiteral("set") : QStringLiteral("none"), m_errorMessage.value_or(QStringLiteral("none"))));
        if (finished)
            finished(outcome);
    });
}

void VaultStore::presentOpenPanel()
{
    tracePanel(QStringLiteral("presentOpenPanel"));
    m_services.executor->runOnMain(this, [this] {
        const auto result = m_services.panels->runOpenPanel(
            {QStringLiteral("Open Vault"), QStringLiteral("Choose a folder of markdown notes to open as a Tovel vault.")});
        trace(QStringLiteral("panel returned %1 url=%2").arg(result.response).arg(result.url.value_or(QStringLiteral("nil"))));
        // The url is optional and is read only once the panel says it was confirmed.
        if (result.isConfirmed())
            openAndBookmark(*result.url);
    });
}

void VaultStore::presentCreateVaultPanel()
{
    tracePanel(QStringLiteral("presentCreateVaultPanel"));
    m_services.executor->runOnMain(this, [this] {
        const auto result = m_services.panels->runSavePanel({QStringLiteral("Create New Vault"), QStringLiteral("Create Vault"),
                                                             QStringLiteral("Vault name:"), QStringLiteral("My Vault")});
        if (result.isConfirmed())
            createVault(*result.url, false);
    });
}

void VaultStore::presentCreateStarterVaultPanel()
{
    tracePanel(QStringLiteral("presentCreateStarterVaultPanel"));
    m_services.executor->runOnMain(this, [this] {
        const auto result = m_services.panels->runSavePanel({QStringLiteral("Start With the Starter Vault"),
                                                             QStringLiteral("Create Vault"), QStringLiteral("Vault name:"),
                                                             QStringLiteral("My Notes")});
        if (result.isConfirmed())
            createVault(*result.url, true);
    });
}

// Works on an existing folder too, since files already there are kept. After a failure halfway,
// what was written stays, and a second try on the same folder adds only the files still lacking.
void VaultStore::createVault(const QString &folderUrl, bool starter)
{
    try {
        makeVaultFolder(folderUrl);
        if (!starter) {
            writeUnlessPresent(folderUrl, QStringLiteral("Welcome.md"), welcomeText());
        } else {
            for (const StarterVault::Note &note : StarterVault::notes(StarterVault::Device::mac))
                writeUnlessPresent(folderUrl, note.filename(), note.body);
            writeUnlessPresent(folderUrl, StarterVault::boardFilename, StarterVault::board(StarterVault::Device::mac));
        }
    } catch (const TovelError &error) {
        setErrorMessage(QStringLiteral("Couldn't create the vault: ") + error.message());
        return;
    }
    // The selection waits for the outcome because openAndBookmark returns while the walk is still
    // running, with the previous vault, if any, still open. A note's id is its path within the
    // vault, so the name plus ".md" points at a note in the top folder.
    openAndBookmark(folderUrl, [this, starter](OpenOutcome outcome) {
        if (starter && outcome == OpenOutcome::opened)
            setSelectedNoteID(StarterVault::firstNote + QStringLiteral(".md"));
    });
}

void VaultStore::reopenLastVaultIfAvailable()
{
    if (defaults().boolValue(QStringLiteral("TovelReopenLastVault")) == false)
        return;
    const QList<QByteArray> stored = storedBookmarks();
    // The first stored bookmark is the one reopened. Passing false keeps a start without the
    // vault's drive free of error messages.
    if (!stored.isEmpty())
        resolveAndOpen(stored.first(), false);
}

void VaultStore::openFolderFromOutside(const QString &folderUrl)
{
    trace(QStringLiteral("openFolderFromOutside %1").arg(folderUrl));
    const std::optional<QUrl> open = m_vault ? std::optional<QUrl>(QUrl::fromLocalFile(m_vault->rootUrl())) : std::nullopt;
    // Opening the vault that is already open would reset its state and load it again for nothing.
    // With no vault open there is no folder to match, and the open goes ahead.
    if (OpenRequestRouter::isSameFolder(QUrl::fromLocalFile(folderUrl), open))
        return;
    openAndBookmark(folderUrl);
}

void VaultStore::openVaultNamed(const QString &name)
{
    // Filled in the order of m_recentVaults, because the index that match returns is used on that
    // list.
    QStringList names;
    for (const RecentVault &row : std::as_const(m_recentVaults))
        names.append(row.name);
    const auto index = VaultURL::match(name, names);
    if (!index) {
        setErrorMessage(QStringLiteral("No vault called \"") + name
                        + QStringLiteral("\" in your recent vaults. Open it once from Tovel, then the link will work."));
        return;
    }
    // A copy, so the row stays valid even if opening it changes the list of recent vaults.
    const RecentVault row = m_recentVaults.at(*index);
    if (m_vault && m_vault->rootUrl() == row.path)
        return;
    if (row.isAvailable)
        resolveAndOpen(row.bookmarkData, true);
    else
        setErrorMessage(notConnectedMessage(row.name));
}

void VaultStore::loadRecents()
{
    // Sets the list even when nothing is stored, so the previous vault's recent notes do not
    // linger.
    setRecentNoteIDs(defaults().stringListValue(recentsKey()).value_or(QStringList()));
}

void VaultStore::trace(const QString &line) const
{
    TovelTrace::open(line, defaults());
}

void VaultStore::tracePanel(const QString &operation) const
{
    // Asks for itself whether tracing is on, because the line goes to qInfo and not through
    // TovelTrace::open.
    if (TovelTrace::isOn(defaults()))
        qInfo("[Tovel panel] present %s", qUtf8Printable(operation));
}
