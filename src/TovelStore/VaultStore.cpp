#include "TovelStore/VaultStore.h"

#include "TovelStore/UnsavedTyping.h"

#include "TovelStore/FileJobQueue.h"
#include "TovelStore/VaultWatcher.h"

#include <QCoreApplication>

#include <QDir>
#include <QFileInfo>

VaultStore::VaultStore(const StoreServices &services, QObject *parent)
    : QObject(parent), m_services(services.withDefaults()), m_index(std::make_shared<NoteIndex>())
{
    for (TovelPane pane : TovelPanes::allCases())
        m_histories.insert(pane, NavigationHistory());
    readPreferencesAtCreation();
    loadRecentVaults();
    m_fileJobs = std::make_unique<FileJobQueue>(*m_services.executor, this);
    // Writes still queued in the background are finished before the application goes.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { finishBackgroundWrites(); });
}

VaultStore::~VaultStore()
{
    // Teardown runs in this order on purpose, whatever the order of the members: everything that
    // holds a timer of the scheduler (the watcher's batcher, the debounces) lets go of it first,
    // while the services are still whole; the services go last. Writes still queued in the
    // background are finished first: nothing the user changed is lost.
    m_fileJobs.reset();
    // Typing still waiting to be kept is kept now: the program may be going away for good.
    m_services.scheduler->cancel(std::exchange(m_keepTypingTask, 0));
    m_services.scheduler->cancel(std::exchange(m_retryTask, 0));
    flushKeptTyping();
    m_services.scheduler->cancel(std::exchange(m_keepTypingTask, 0));
    UnsavedTyping::waitForBackgroundWrites();
    if (m_watcher)
        m_watcher->stop();
    m_watcher.reset();
    m_services.scheduler->cancel(m_derivedRebuildTask);
    m_derivedRebuildTask = 0;
    m_services.scheduler->cancel(m_focusFadeTask);
    m_focusFadeTask = 0;
    m_services.externalAccess->endSessionAccess();
}

void VaultStore::readPreferencesAtCreation()
{
    const Preferences &prefs = defaults();
    m_editorMode = prefs.boolValue(QStringLiteral("TovelOpenInReadingMode")).value_or(false) ? EditorViewMode::read
                                                                                             : EditorViewMode::write;
    // Matched exactly against the raw values: anything else, letter case included, is the default.
    m_sortOrder = NoteSortOrder::fromRawValue(prefs.stringValue(QStringLiteral("TovelSortOrder")).value_or(QString()))
                      .value_or(NoteSortOrder::nameAscending);
    m_listOrder = m_sortOrder;
    m_switcherOrder = SearchRanking::orderFromRawValue(prefs.stringValue(QStringLiteral("TovelSwitcherOrder")).value_or(QString()))
                          .value_or(SearchRanking::Order::bestMatch);
    m_showFormattingBar = prefs.boolValue(QStringLiteral("TovelShowFormattingBar")).value_or(true);
    QList<FormatItem> items;
    if (const auto stored = prefs.stringListValue(QStringLiteral("TovelFormattingBarItems"))) {
        for (const QString &name : *stored) {
            if (const auto item = FormatItems::fromRawValue(name))
                items.append(*item);
        }
    }
    m_formattingBarItems = items.isEmpty() ? FormatItems::defaultBar() : items;
}

void VaultStore::setSelectedNoteID(std::optional<QString> id)
{
    const std::optional<QString> previous = m_selectedNoteID;
    assignSelectedNoteID(std::move(id));
    selectionDidChange(previous);
}

void VaultStore::setSplitNoteID(std::optional<QString> id)
{
    const std::optional<QString> previous = m_splitNoteID;
    assignSplitNoteID(std::move(id));
    splitNoteDidChange(previous);
}

void VaultStore::setIsSplit(bool split)
{
    const bool wasSplit = m_isSplit;
    assignIsSplit(split);
    splitDidChange(wasSplit);
}

QString VaultStore::vaultFolderName() const
{
    return m_vault ? QFileInfo(QDir::cleanPath(m_vault->rootUrl())).fileName() : QString();
}

void VaultStore::setSidebarTagFilter(std::optional<QString> tag)
{
    if (tag == m_sidebarTagFilter)
        return;
    assignSidebarTagFilter(std::move(tag));
    rebuildTreeNodes();
}

QString VaultStore::perVaultKey(const QString &prefix) const
{
    return prefix + (m_vault ? vaultFolderName() : QStringLiteral("none"));
}

void VaultStore::resetPerVaultState()
{
    // The vault being left gets its queued writes; whatever is still building for it must not
    // land in the next one.
    finishBackgroundWrites();
    ++m_vaultEpoch;
    m_toldPastEntryLimit = false;
    // A batch still in flight is dropped when it comes back; those waiting are about the old vault.
    m_outsideBatches.clear();
    m_services.scheduler->cancel(m_derivedRebuildTask);
    m_derivedRebuildTask = 0;
    assignSidebarTagFilter(std::nullopt);
    setSearchIndex(nullptr);
    setIndex(std::make_shared<NoteIndex>());
    setSelectedNoteID(std::nullopt);
    setSplitNoteID(std::nullopt);
    setIsSplit(false);
    setOpenTabs({});
    setPreviewTabID(std::nullopt);
    setRecentNoteIDs({});
    setStubNoteIDs({});
    // Fresh histories: whatever the reactions above recorded belongs to the vault being left.
    for (TovelPane pane : TovelPanes::allCases())
        m_histories.insert(pane, NavigationHistory());
    bump(m_historyRevision, Prop::historyRevision);
    setFocusedPane(TovelPane::primary);
    // The vault being left keeps its unsaved typing outside it, offered when it opens again.
    m_services.scheduler->cancel(std::exchange(m_keepTypingTask, 0));
    flushKeptTyping();
    m_services.scheduler->cancel(std::exchange(m_keepTypingTask, 0));
    m_services.scheduler->cancel(std::exchange(m_retryTask, 0));
    m_savesToRetry.clear();
    m_fileMissingSince.clear();
    m_retryDelayMs = firstRetryMs;
    liveDrafts.clear();
    m_draftLinkRewrites.clear();
    m_conflictCopiedBodies.clear();
    m_unwrittenTexts.clear();
    m_movedNoteIds.clear();
    m_editorPositions.clear();
    setPendingHighlightQuery(std::nullopt);
    setPendingHighlightOccurrence(std::nullopt);
    highlightArmed = false;
    setSelfWrittenPaths({});
    setUndoableRename(std::nullopt);
    setUndoableDelete(std::nullopt);
}
