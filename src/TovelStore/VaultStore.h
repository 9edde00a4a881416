#pragma once

#include "TovelCore/Daily/DailyNote.h"
#include "TovelCore/Daily/TemplateTokens.h"
#include "TovelCore/Daily/WritingGoal.h"
#include "TovelCore/Editing/FormatItem.h"
#include "TovelCore/Html/ExportFormat.h"
#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Markdown/TovelLinkRefactorer.h"
#include "TovelCore/Markdown/LinkNavigation.h"
#include "TovelCore/Navigation/NavigationHistory.h"
#include "TovelCore/Navigation/TovelPane.h"
#include "TovelCore/Support/TextRange.h"
#include "TovelCore/Vault/FolderAppearance.h"
#include "TovelCore/Vault/NoteSortOrder.h"
#include "TovelCore/Vault/PropertyVocabulary.h"
#include "TovelCore/Vault/RenameDetection.h"
#include "TovelCore/Vault/SnapshotStore.h"
#include "TovelCore/Vault/TovelNote.h"
#include "TovelCore/Vault/TovelTreeNode.h"
#include "TovelCore/Vault/Vault.h"
#include "TovelCore/Search/SearchIndex.h"
#include "TovelCore/Search/SearchQueryParser.h"
#include "TovelCore/Search/SearchRanking.h"
#include "TovelStore/BackgroundRelease.h"
#include "TovelStore/LiveDraft.h"
#include "TovelStore/StoreServices.h"
#include "TovelStore/TypingTrails.h"

class CanvasDocument;
class FileJobQueue;
struct ExpectedFile;
struct NoteFileWrite;
struct NoteWriteTurn;
struct OutsidePathFacts;
class VaultWatcher;
namespace TagRenameFiles {
class Progress;
}

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <functional>
#include <deque>
#include <memory>
#include <optional>
#include <tuple>

// The attachments folder's name, as the preferences give it.
namespace TovelVaultFolders {
// Blanks and line breaks trimmed, then "/" trimmed from both ends; `fallback` when nothing is left.
QString normalised(const std::optional<QString> &value, const QString &fallback);
QString attachments(const Preferences &preferences);
} // namespace TovelVaultFolders

// Declares an observed property: a getter, a setter that announces `changed(Prop::name)` only
// when the value really changes, and the storage (initialised where the macro is used).
#define TOVEL_OBSERVED(Type, name, setter)                                                                             \
public:                                                                                                                \
    const Type &name() const { return m_##name; }                                                                     \
    void setter(Type value) { assign(m_##name, std::move(value), Prop::name); }                                       \
                                                                                                                       \
private:                                                                                                               \
    Type m_##name

// The application's state: the open vault, its notes and folder tree, the selection, tabs, panes
// and history, the window chrome, prompts, undo records and the error slot. One object for the
// life of the process, on the main thread; background work hands its results back to it.
//
// Observation: views connect to `changed` and refresh what they show of the property named. An
// assignment announces a change only when the new value differs from the stored one; properties
// without a meaningful equality (shared objects, the tree, the recent list) announce every
// assignment; in-place changes (counters) always announce.
class VaultStore : public QObject {
    Q_OBJECT
public:
    enum class Prop {
        vault, recentVaults, vaultOpeningStatus, notes, treeNodes, notesByID, noteTitles, notesRevision,
        vaultFolderPaths, notesGeneration, stubNoteIDs, reloadNotesCount, externalReloadCount, fullReloadCount,
        selectedNoteID, historyRevision, focusedPane, recentNoteIDs, homepageGeneration, openTabs, previewTabID,
        isSplit, splitNoteID, pendingCaretOffset, pendingHighlightQuery, pendingHighlightOccurrence,
        sidebarTagFilter, isSidebarShown, editorMode, historyNoteID, sidebarWidth, overlayQuery,
        overlayStartsDeep, isInspectorShown, isGraphShown, isFocusing, isExploring, exploreCentreID, sortOrder,
        showFormattingBar, formattingBarItems, errorMessage, selfWrittenPaths, selectedFolderPath, index,
        searchIndex, isIndexing, derivedRebuildTask, mentionsRevision, switcherOrder, folderAppearance,
        newCanvasPromptShown, folderPromptShown, folderPromptParent, folderDeletePrompt, renamePromptNoteID, undoableRename,
        lastReloadTimings, linkedFolders,
        overlay, inspectorTab, panelsBeforeFocus, focusBaselineWords, isFocusChromeFaded, tagPromptNoteID, renameTagPrompt, lastTagRenameCount, outlineTarget,
        snapshots, lastCanvasWrite, externalRename,
        watcher,
        undoableDelete, movePrompt, journalScanCount,
        writingGoalPrompt, sprint, folderGoalsGeneration, pendingTemplate, templateSourceNote,
    };
    Q_ENUM(Prop)

    // One row of the launcher's list of recently opened vaults.
    struct RecentVault {
        int id = 0; // position of the bookmark in the stored list (0 = newest); gaps where one no longer resolves
        QString name;
        QString path;
        QByteArray bookmarkData;
        bool isAvailable = true;
        friend bool operator==(const RecentVault &, const RecentVault &) = default;
    };

    // Files the application wrote itself, with the time of the write.
    using SelfWrittenPaths = QHash<QString, QDateTime>;

    explicit VaultStore(const StoreServices &services = {}, QObject *parent = nullptr);
    ~VaultStore() override;

    const StoreServices &services() const { return m_services; }
    Preferences &defaults() const { return *m_services.defaults; }

    // ---- Open vault ----
    const std::shared_ptr<const Vault> &vault() const { return m_vault; }
    void setVault(std::shared_ptr<const Vault> vault) { assignAlways(m_vault, std::move(vault), Prop::vault); }
    // The last component of the open vault's root folder: the vault's name in the desktop search
    // index and the key of its per-vault preferences. Empty while no vault is open.
    QString vaultFolderName() const;
    const QString &bookmarkKey() const { return m_bookmarkKey; }
    const QList<RecentVault> &recentVaults() const { return m_recentVaults; }
    TOVEL_OBSERVED(std::optional<QString>, vaultOpeningStatus, setVaultOpeningStatus);

    // ---- Recent vaults ----
public:
    // Rebuilds `recentVaults` from the stored list; the launcher calls it when it is shown.
    void refreshRecentVaults() { loadRecentVaults(); }
    // Puts a bookmark at the front of the stored list, replacing any of a folder with the same
    // name, and keeps the five newest.
    void storeBookmark(const QByteArray &bookmark, const QString &displayName);
    // Removes every stored entry with exactly that row's bookmark.
    void forgetRecentVault(const RecentVault &vault);
    static constexpr int recentVaultLimit = 5;

    // ---- Notes and folder tree ----
    TOVEL_OBSERVED(QList<TovelNote>, notes, assignNotes);
    TOVEL_OBSERVED(QStringList, vaultFolderPaths, setVaultFolderPaths);
    TOVEL_OBSERVED(QSet<QString>, stubNoteIDs, setStubNoteIDs);

public:
    const QList<TovelTreeNode> &treeNodes() const { return m_treeNodes; }
    const QHash<QString, TovelNote> &notesByID() const { return m_notesByID; }
    const QStringList &noteTitles() const { return m_noteTitles; }
    qint64 notesGeneration() const { return m_notesGeneration; }
    qint64 notesRevision() const { return m_notesRevision; }
    qint64 reloadNotesCount() const { return m_reloadNotesCount; }
    qint64 externalReloadCount() const { return m_externalReloadCount; }
    qint64 fullReloadCount() const { return m_fullReloadCount; }
    // While the note set's announcements of a board's own save run: that board's id. Such a save
    // changes only what the store keeps to know its own write (dates, identity, digest), never a
    // name, a title, a link, a tag or a word count, so views of the vault's notes have nothing to
    // show anew. Empty for every other change of the note set.
    std::optional<QString> boardSaveBeingAnnounced() const;

    // The only way the note set is replaced: installs the list as given (callers sort it first
    // when order matters), rebuilds the id map and titles, and raises the generation counters.
    void setNotes(const QList<TovelNote> &notes, bool rebuildTree);
    // What a note list implies besides itself: its lookup table, its titles and, when known, its
    // tree. A reload builds it off the main thread, so that adopting 10,000 notes stays short.
    struct JournalScan;
    struct NoteSetDerived {
        QHash<QString, TovelNote> byId;
        QStringList titles;
        std::optional<QList<TovelTreeNode>> tree; // absent: built from the store's state
        QStringList boardUrls; // the boards' files, in the list's order
        // Whether the list and the lookup table equal the store's, when the background found
        // that already; absent: compared when they are set.
        std::optional<bool> sameNotes;
        std::optional<bool> sameById;
        // The daily notes among exactly these notes, found beside them off the window's thread.
        std::shared_ptr<const JournalScan> journal;
    };
    static NoteSetDerived deriveNoteSet(const QList<TovelNote> &notes);
    void setNotes(const QList<TovelNote> &notes, NoteSetDerived derived, bool rebuildTree);
    // Freeing a replaced set of 10,000 notes takes milliseconds: a reload hands the old set to a
    // background thread, which drops the last references there.
    using RetiredNoteSet =
        std::shared_ptr<std::tuple<QList<TovelNote>, QHash<QString, TovelNote>, QList<TovelTreeNode>, QStringList>>;
    RetiredNoteSet retireNoteSet() const;
    void freeInBackground(RetiredNoteSet retired) const;
    // Rebuilds the sidebar tree from the notes, folders, tag filter and sort order.
    void rebuildTreeNodes();

    // ---- Sort orders ----
    NoteSortOrder sortOrder() const { return m_sortOrder; }
    // A change writes the preference and re-orders the notes and the tree; an equal value does nothing.
    void setSortOrder(NoteSortOrder order);
    // The quick switcher's order of title results; a change is written to the preferences.
    SearchRanking::Order switcherOrder() const { return m_switcherOrder; }
    void setSwitcherOrder(SearchRanking::Order order);
    // `notes` ordered by the sort order: stable, with no second key.
    QList<TovelNote> sorted(QList<TovelNote> notes) const;
    // The same order for any sort order, safe off the main thread.
    static QList<TovelNote> sortedBy(QList<TovelNote> notes, NoteSortOrder order);
    // All notes by title, whatever the sort order; cached until the notes change.
    const QList<TovelNote> &notesSortedByTitle();

    // ---- Derived indexes ----
    const NoteIndex &index() const { return *m_index; }
    // Installs an index: always announced; raises the index generation and, while the sidebar is
    // filtered by a tag, rebuilds the tree.
    void setIndex(std::shared_ptr<const NoteIndex> index);
    qint64 indexGeneration() const { return m_indexGeneration; }
    const std::shared_ptr<SearchIndex> &searchIndex() const { return m_searchIndex; }
    void setSearchIndex(std::shared_ptr<SearchIndex> index) { assignAlways(m_searchIndex, std::move(index), Prop::searchIndex); }
    bool isIndexing() const { return m_isIndexing; }
    qint64 mentionsRevision() const { return m_mentionsRevision; }
    static constexpr qint64 derivedRebuildDelayMs = 1500;
    // Rebuilds the derived indexes 1.5 s after the last call, off the main thread.
    void scheduleDerivedRebuild();
    // Installs a new index at once and refreshes the full-text database in the background.
    void rebuildDerivedIndexes();
    // Starts building a new index now, off the main thread, without the quiet period; it is
    // installed (and the full-text database refreshed) when done, unless a later build or
    // another vault superseded it.
    void rebuildDerivedIndexesInBackground();
    // Starts (or restarts) the background search for notes that mention `note` without linking it;
    // the result arrives in the mentions cache and raises `mentionsRevision`.
    void scheduleMentionsScan(const TovelNote &note);
    // The cached unlinked mentions of the note with `id`, when they belong to the current notes.
    std::optional<QList<TovelNote>> cachedMentions(const QString &id) const;
    bool hasPendingDerivedRebuild() const { return m_derivedRebuildTask != 0; }

    // ---- Selection, history, tabs and panes ----
    TOVEL_OBSERVED(std::optional<QString>, selectedNoteID, assignSelectedNoteID);
    TOVEL_OBSERVED(TovelPane, focusedPane, setFocusedPane) = TovelPane::primary;
    TOVEL_OBSERVED(QStringList, recentNoteIDs, setRecentNoteIDs);
    TOVEL_OBSERVED(QStringList, openTabs, setOpenTabs);
    TOVEL_OBSERVED(std::optional<QString>, previewTabID, setPreviewTabID);
    TOVEL_OBSERVED(bool, isSplit, assignIsSplit) = false;
    TOVEL_OBSERVED(std::optional<QString>, splitNoteID, assignSplitNoteID);
    TOVEL_OBSERVED(std::optional<qsizetype>, pendingCaretOffset, setPendingCaretOffset);
    TOVEL_OBSERVED(std::optional<QString>, pendingHighlightQuery, setPendingHighlightQuery);
    TOVEL_OBSERVED(std::optional<int>, pendingHighlightOccurrence, setPendingHighlightOccurrence);

public:
    // Assigning runs the pane's reaction after every assignment, changed or not.
    void setSelectedNoteID(std::optional<QString> id);
    void setSplitNoteID(std::optional<QString> id);
    void setIsSplit(bool split);
    const QHash<TovelPane, NavigationHistory> &histories() const { return m_histories; }
    NavigationHistory &history(TovelPane pane) { return m_histories[pane]; }
    qint64 historyRevision() const { return m_historyRevision; }
    qint64 homepageGeneration() const { return m_homepageGeneration; }
    QHash<QString, TextRange> &editorPositions() { return m_editorPositions; }
    bool highlightArmed = false;
    bool isNavigatingHistory = false;

    // ---- Window chrome ----
    TOVEL_OBSERVED(std::optional<QString>, sidebarTagFilter, assignSidebarTagFilter);
    TOVEL_OBSERVED(bool, isSidebarShown, setIsSidebarShown) = true;
    TOVEL_OBSERVED(EditorViewMode, editorMode, setEditorMode) = EditorViewMode::write;
    TOVEL_OBSERVED(std::optional<QString>, historyNoteID, setHistoryNoteID);
    TOVEL_OBSERVED(double, sidebarWidth, assignSidebarWidth) = defaultSidebarWidth;
    TOVEL_OBSERVED(QString, overlayQuery, setOverlayQuery);
    TOVEL_OBSERVED(bool, overlayStartsDeep, setOverlayStartsDeep) = false;
    TOVEL_OBSERVED(bool, isInspectorShown, setIsInspectorShown) = false;
    TOVEL_OBSERVED(bool, isGraphShown, setIsGraphShown) = false;
    TOVEL_OBSERVED(bool, isFocusing, setIsFocusing) = false;
    TOVEL_OBSERVED(bool, isExploring, setIsExploring) = false;
    TOVEL_OBSERVED(std::optional<QString>, exploreCentreID, setExploreCentreID);
    TOVEL_OBSERVED(bool, showFormattingBar, assignShowFormattingBar) = true;
    TOVEL_OBSERVED(QList<FormatItem>, formattingBarItems, assignFormattingBarItems);

public:
    // The sidebar width, kept per vault folder name: a change is written at once; loading a
    // vault applies its stored width, clamped.
    static constexpr double defaultSidebarWidth = 248;
    static double clampSidebarWidth(double width) { return std::clamp(width, 170.0, 520.0); }
    void setSidebarWidth(double width);
    void loadSidebarWidth();

    // The sidebar tag filter; a change of it rebuilds the tree.
    void setSidebarTagFilter(std::optional<QString> tag);

    // ---- Chrome, tags, search and links ----
    // Which overlay covers the main window.
    enum class Overlay { none, switcher, palette, move };

    // The inspector's tabs, in the order the inspector lists them.
    class InspectorTab {
    public:
        enum Case : quint8 { backlinks, outgoing, tags, properties, outline };
        constexpr InspectorTab(Case value = backlinks) : m_case(value) {}
        constexpr operator Case() const { return m_case; }
        static QList<InspectorTab> allCases() { return {backlinks, outgoing, tags, properties, outline}; }
        static std::optional<InspectorTab> fromRawValue(const QString &rawValue);
        QString rawValue() const;

    private:
        Case m_case;
    };

    // The panels focus mode hides, as they were when it began.
    struct PanelVisibility {
        bool sidebar = true;
        bool graph = false;
        bool inspector = false;
        friend bool operator==(const PanelVisibility &, const PanelVisibility &) = default;
    };

    TOVEL_OBSERVED(InspectorTab, inspectorTab, setInspectorTab);
    TOVEL_OBSERVED(int, focusBaselineWords, setFocusBaselineWords) = 0;
    TOVEL_OBSERVED(bool, isFocusChromeFaded, setIsFocusChromeFaded) = false;

public:
    Overlay overlay() const { return m_overlay; }
    // A different overlay empties the typed query; the one already shown changes nothing.
    void setOverlay(Overlay overlay);
    bool isQuickSwitcherShown() const { return m_overlay == Overlay::switcher; }
    void setIsQuickSwitcherShown(bool shown) { setOverlay(shown ? Overlay::switcher : Overlay::none); }
    bool isPaletteShown() const { return m_overlay == Overlay::palette; }
    void setIsPaletteShown(bool shown) { setOverlay(shown ? Overlay::palette : Overlay::none); }
    bool isReading() const { return m_editorMode == EditorViewMode::read; }
    void setIsReading(bool reading) { setEditorMode(reading ? EditorViewMode::read : EditorViewMode::write); }

    void showInspector(InspectorTab tab);
    // Hides the inspector when it already shows `tab`, otherwise shows it on `tab`.
    void toggleInspector(InspectorTab tab);
    void toggleInspector() { setIsInspectorShown(!m_isInspectorShown); }
    void closeInspector() { setIsInspectorShown(false); }
    void toggleGraph() { setIsGraphShown(!m_isGraphShown); }
    void closeGraph() { setIsGraphShown(false); }
    void toggleSidebar() { setIsSidebarShown(!m_isSidebarShown); }

    // Explore mode: the explore web in place of the editor, centred on one note.
    void toggleExplore();
    void openFromExplore(const QString &id);
    void exploreRecentre(const QString &id);
    void closeExplore() { setIsExploring(false); }

    // Focus mode hides the panels while writing on a Markdown note; its chrome fades after typing
    // and comes back when the pointer reaches it.
    void toggleFocus();
    void focusTyped();
    void focusPointerMoved();
    static constexpr qint64 focusFadeDelayMs = 400;
    const std::optional<PanelVisibility> &panelsBeforeFocus() const { return m_panelsBeforeFocus; }

    // A change is written to the preferences; an equal value writes nothing.
    void setShowFormattingBar(bool show);
    // Every assignment is written to the preferences; only a change is announced.
    void setFormattingBarItems(QList<FormatItem> items);

private:
    Overlay m_overlay = Overlay::none;
    std::optional<PanelVisibility> m_panelsBeforeFocus;
    Scheduler::TaskId m_focusFadeTask = 0;
    void setPanelsBeforeFocus(std::optional<PanelVisibility> panels)
    {
        assignAlways(m_panelsBeforeFocus, std::move(panels), Prop::panelsBeforeFocus);
    }

public:
    // Search results and link suggestions.
    static constexpr int searchResultWindow = 120;
    // Answers a search-box query on the main thread through `done` (not at all when the store is
    // gone first): full-text hits, searched off the main thread, or for filters alone the notes
    // that pass them by title; at most 120, only notes the store still holds.
    void fullTextResults(const QString &query, std::function<void(QList<SearchIndex::Result>)> done);
    // Selects the note with the searched text to be highlighted; a read view switches to writing.
    void openSearchResult(const QString &noteID, const QString &query, std::optional<int> occurrence);
    // The cached mentions of the note, or none for now while a scan is started.
    QList<TovelNote> unlinkedMentions(const TovelNote &note);
    // The unlinked mentions not dismissed, while a panel that shows them is visible.
    QList<TovelNote> suggestedLinks(const TovelNote &note);
    // Makes every reader of the suggestions read them again, after a dismissal was recorded.
    void raiseMentionsRevision();
    // Appends "[[target]]" as a paragraph of its own to the source's body (not its draft) and
    // saves it, unless the index already holds a link to the target's title.
    void link(const TovelNote &source, const TovelNote &target);
    // Every title but the note's own (and those of the notes sharing it), for completion.
    QStringList noteTitles(const QString &excludingID);
    // The note a link target names, resolved from the top of the vault.
    std::optional<TovelNote> note(const QString &titled) const;
    // The first note in the store's order, boards aside, whose title is exactly `title` (case and
    // accents count). Answered from a table built on first need and kept while the note set keeps
    // its titles, so that quick pastes on a board never walk the vault.
    std::optional<QString> noteIdTitledExactly(const QString &title) const;

private:
    struct ExactTitles {
        qint64 generation = -1;
        QHash<QString, QString> ids;
    };
    mutable ExactTitles m_exactTitles;
    struct TitlesExcluding {
        QString id;
        qint64 generation = 0;
        QStringList titles;
    };
    std::optional<TitlesExcluding> m_titlesExcludingCache;
    QList<SearchIndex::Result> finishedSearchResults(QList<SearchIndex::Result> results,
                                                     const SearchQueryParser::Parsed &parsed) const;

    // Tags and frontmatter properties.
    TOVEL_OBSERVED(std::optional<QString>, tagPromptNoteID, setTagPromptNoteID);
    TOVEL_OBSERVED(std::optional<QString>, renameTagPrompt, setRenameTagPrompt);
    TOVEL_OBSERVED(std::optional<int>, lastTagRenameCount, setLastTagRenameCount);

public:
    // Adds the tag to the note's "tags" list unless it is there in any letter case.
    void addTag(const QString &tag, const TovelNote &note);
    // Drops the tag from the "tags" list (the key goes with the last tag); saves in any case.
    void removeTag(const QString &tag, const TovelNote &note);
    // Rewrites every note file that carries the tag, inline or in its "tags", keeping a version
    // of each. The files are read and written off the window's thread; `renamed` hears the
    // number of files rewritten once the store holds them (at once, with 0, for a refusal).
    void renameTag(const QString &oldTag, const QString &newTag, std::function<void(int renamed)> renamed = {});
    // Shows the tag's notes in the switcher, or filters the sidebar by it.
    void browseTag(const QString &tag, bool inSearch);
    // Every tag of the installed index in its usual spelling, in file-browser order.
    const QStringList &allTags();
    const PropertyVocabulary &propertyVocabulary();
    // The property operations answer false when there was nothing to act on or the file could
    // not be written, true otherwise (also when nothing had to change).
    bool setProperty(const QString &value, const QString &key, const QString &noteID);
    bool addProperty(const QString &key, const QString &value, const QString &noteID);
    bool removeProperty(const QString &key, const QString &noteID);
    bool setNestedProperty(const QString &value, const QStringList &keyPath, const QString &noteID);
    bool removeNestedProperty(const QStringList &keyPath, const QString &noteID);
    // Replaces the note's whole frontmatter block; a block with nothing in it removes it.
    bool setFrontmatterBlock(const QString &block, const QString &noteID);

private:
    qint64 m_allTagsCacheGeneration = -1;
    // Whether a note has a linked note to step to, for the index of one generation: the menus ask
    // after every change, and the answer only changes with the index.
    struct LinkStepAnswer {
        qint64 generation = -1;
        QString origin;
        bool canStep = false;
    };
    mutable LinkStepAnswer m_linkStepAnswer;
    QStringList m_allTagsCache;
    std::optional<std::pair<qint64, PropertyVocabulary>> m_vocabularyCache;
    // Shows the note's frontmatter change at once and writes it to the note's file in the
    // background; a write that fails or finds the file changed puts the stored note back.
    bool writeFrontmatterChange(const TovelNote &changed, const std::function<QString(const QString &)> &failure);

public:
    // Links, outline and positions in notes.
    // A request to scroll the editor or the reading view to a heading.
    struct OutlineTarget {
        QString heading;
        qint64 request = 0; // new for every request, so that asking again still changes the value
        std::optional<int> headingIndex; // which of several headings with this text
        std::optional<QString> noteID;
        friend bool operator==(const OutlineTarget &, const OutlineTarget &) = default;
    };
    TOVEL_OBSERVED(std::optional<OutlineTarget>, outlineTarget, setOutlineTarget);

public:
    // The vault's homepage, kept in the preferences per vault folder name.
    std::optional<QString> homepageID() const;
    void setHomepageID(const std::optional<QString> &id);
    // Selects the homepage and pins its tab when nothing is selected yet.
    void openHomepageIfSet();
    // The wiki link at the remembered caret of the selected note.
    std::optional<TovelParser::LinkNode> linkUnderCaret() const;
    bool canOpenLinkUnderCaret() const { return linkUnderCaret().has_value(); }
    // Opens the note the link names in the focused pane; an unresolved link opens nothing.
    void openLinkUnderCaret();
    // The notes the note links to, then those linking to it, each once.
    QStringList linkedDestinations(const QString &id) const;
    // Walks the linked notes of the note a walk started from, one per call, wrapping around.
    void stepLinkedNote(LinkNavigation::Direction direction);
    bool canStepLinkedNote() const;
    void revealHeading(const QString &heading, std::optional<int> index = std::nullopt,
                       std::optional<QString> noteID = std::nullopt);
    // The latest heading request when it is meant for that note.
    std::optional<OutlineTarget> outlineTarget(const QString &id) const;
    std::optional<TextRange> editorPosition(const QString &id) const;
    void rememberEditorPosition(TextRange range, const QString &id) { m_editorPositions.insert(id, range); }
    // Ticks or unticks the task on the body's line (from 0); false when it is no task line.
    bool toggleTask(const TovelNote &note, qsizetype line);

private:
    struct LinkWalkAnchor {
        QString from;
        QString at;
    };
    std::optional<LinkWalkAnchor> m_linkWalkAnchor;
    qint64 m_outlineRequests = 0;
    QString linkWalkOrigin(const QString &current) const;
    void openInFocusedPane(const QString &id);
    // A per-vault preference key: the prefix and the vault folder's name ("none" without a vault),
    // so that vaults in folders of the same name share the value.
    QString perVaultKey(const QString &prefix) const;
    // ---- end of chrome, tags, search and links ----

public:

    // ---- Prompts and messages ----
    // The error slot: one user-facing sentence at a time, the newest wins; none when dismissed.
    TOVEL_OBSERVED(std::optional<QString>, errorMessage, setErrorMessage);

    // ---- Writes and drafts ----
    TOVEL_OBSERVED(SelfWrittenPaths, selfWrittenPaths, setSelfWrittenPaths);

public:
    // Unsaved editor text by note id.
    QHash<QString, LiveDraft> liveDrafts;

    // Records that the store itself just wrote, moved or removed the file at `fileUrl`.
    void recordSelfWrite(const QString &fileUrl);
    // The same for a write made off the main thread, with the file's date (UTC) and size as that
    // write left them.
    void recordSelfWrite(const QString &fileUrl, const QDateTime &modified, qint64 size);
    struct WriteLeft {
        QString key; // the file's path as normalisedPath gives it (which any thread may call)
        QDateTime modified; // UTC
        qint64 size = -1;
    };
    // The same for many writes at once, announced once: a vault-wide rewrite records thousands,
    // their paths resolved by the thread that wrote them.
    void recordSelfWrites(const QList<WriteLeft> &writes);
    // True when the store wrote the file at `path` within the last 10 seconds and the file still
    // is what the store wrote (same modification date and size): a change another program made
    // inside the window is not mistaken for our own.
    bool isSelfWritten(const QString &path) const;
    // The same test on a file's state as found: `key` as normalisedPath gives it, `modified` in UTC.
    bool isSelfWrittenAsFound(const QString &key, bool exists, qint64 size, const QDateTime &modified) const;
    // The path with symbolic links resolved and redundant components removed, also for a file
    // that no longer exists (its folder is resolved).
    static QString normalisedPath(const QString &path);
    static constexpr qint64 selfWriteWindowMs = 10000;
    // Puts a few re-read files into the note set without a full reload: drops the notes with the
    // ids in `removing`, reads `reloading` (all or nothing), re-sorts and installs, then rebuilds
    // the derived indexes now or after the usual quiet period. False when nothing changed.
    bool adoptChangedFiles(const QStringList &removing, const QStringList &reloading, bool rebuildTree,
                           bool rebuildIndexNow);
    // Finishes the file writes still queued or running in the background and adopts their outcome
    // now. A step that reads or writes notes' files on the main thread calls it first, so that it
    // finds those writes done; quitting calls it, so that none is lost.
    void finishBackgroundWrites();
    // Writes queued or running in the background.
    bool hasBackgroundWrites() const;

private:
    // Drops the notes with the ids in `removed` and puts the `read` ones in: in place when that
    // gives what sorting and installing would, else sorted and installed.
    void adoptNotes(const QSet<QString> &removed, QList<TovelNote> read, bool rebuildTree, bool rebuildIndexNow);
    // The background writes of notes' files not adopted yet, by file URL: how many, and what the
    // next write of the file will find there once the newest one is done.
    struct QueuedNoteWrite {
        int count = 0;
        // Filled by the newest queued write when it ends: the bytes it wrote, or, when it wrote
        // nothing, what it expected itself.
        std::shared_ptr<const ExpectedFile> leaves;
    };
    QHash<QString, QueuedNoteWrite> m_queuedNoteWrites;
    // A tag's rename whose files are being rewritten in the background, if any.
    std::shared_ptr<TagRenameFiles::Progress> m_tagRenameProgress;
    std::function<void(const QString &fileUrl)> m_afterNoteWriteCheck;
    std::unique_ptr<FileJobQueue> m_fileJobs;

public:

    // ---- Saving ----
public:
    // The open vault's version history; installed with the vault, always announced.
    const std::shared_ptr<SnapshotStore> &snapshots() const { return m_snapshots; }
    void setSnapshots(std::shared_ptr<SnapshotStore> snapshots) { assignAlways(m_snapshots, std::move(snapshots), Prop::snapshots); }
    // For each board the store wrote, the file's modification date just after the write.
    const QHash<QString, QDateTime> &lastCanvasWrite() const { return m_lastCanvasWrite; }

    // Writes a text note back, keeping the previous text as a version. When another program
    // changed the file since it was loaded, the note's text goes to a conflict copy beside it
    // instead, the notes are reloaded and `errorMessage` explains. Failures go to `errorMessage`.
    // Takes the file's write lock: callers must not hold it.
    void save(const TovelNote &note);
    // The same for the editor's autosave: the file is encoded, checked and written on the store's
    // file queue, and the saved note is taken in once the write is done; conflicts and failures
    // end as save()'s do. A note that needs more than a plain write is saved at once by save().
    void saveInBackground(const TovelNote &note);
    // The note whose own saved text the store is taking in now, if any: nothing but its body and
    // what the store knows of its file changed.
    const QString &settlingSaveOf() const { return m_settlingSaveOf; }
    // Writes a board back; true only when its file was written. A document equal to what the
    // file holds writes nothing.
    bool saveCanvas(const CanvasDocument &document, const TovelNote &note);
    // Hands a board's edit to the background writes and returns at once: the file is written
    // there as saveCanvas writes it, after the writes queued before it, and the outcome is settled
    // here as a save's. An edit that arrives while the board's write still waits takes its place,
    // so quick edits write the newest board once rather than every step of it.
    void commitCanvas(const CanvasDocument &document, const TovelNote &note);
    // The edit an editor made of its draft as registered last (`before`: the stamp that
    // registration answered; 0 for the stored body it started from) to give the new one.
    struct DraftEdit {
        quint64 before = 0;
        TextEdit edit;
    };
    // The editor's unsaved text of a note; text equal to the stored body drops the draft. `edit`,
    // when the editor knows it, lets a reader of the typed text follow the change without
    // comparing texts (typingSince). An editor hands over a reader of its text, not the text.
    // Answers the stamp of the state registered, for the editor's next edit; 0 when nothing
    // changed in the store.
    quint64 registerLiveDraft(const LiveDraft &draft, const QString &id, std::optional<DraftEdit> edit = std::nullopt);
    // How the note's text as typed (its draft, else its body) changed since the state `serial`
    // stood for (0: none seen): unchanged, by one known edit, or otherwise (read it whole). One
    // reader, one note at a time: asking about a note stops following the others.
    TypingTrails::Since typingSince(const QString &id, quint64 serial);
    std::optional<QString> liveDraft(const QString &id) const;
    void clearLiveDraft(const QString &id);
    // Whether the user typed text for the note that the store does not hold.
    bool hasUnsavedDraft(const QString &id) const;
    // Whether `body` is the text the store last put in a conflict copy of the note instead of its
    // file: that text is safe on disk, and the note's own file keeps the other program's text.
    bool isInConflictCopy(const QString &body, const QString &id) const;
    // Whether the board's file is still the one the store wrote last.
    bool canvasIsOurOwnLastWrite(const TovelNote &note) const;
    // Tries again the saves that did not reach the disk (a full or read-only disk, a folder that
    // moved, a file another program held or removed), as the retry timer does; the window calls
    // it when it becomes active again, since the user may have mended the cause meanwhile.
    void retryUnsavedTyping();
    // Notes whose typing waits for a save to be tried again.
    const QSet<QString> &unsavedTypingToRetry() const { return m_savesToRetry; }
    // The first retry waits this long; each failed one doubles the wait, up to the longest.
    static constexpr qint64 firstRetryMs = 1000;
    static constexpr qint64 longestRetryMs = 30000;
    // A note whose file is missing at save time waits this long for the watcher to tell whether
    // it was renamed; then its typing goes to a recovered note.
    static constexpr qint64 vanishedFileGraceMs = 3000;
    // Kept typing is written at once on the first change, then at most this often.
    static constexpr qint64 keptTypingIntervalMs = 500;

    // Dates this close together are the same modification.
    static constexpr qint64 modificationMarginMs = 1000;
    // How long a write of a note waits for another writer of the same file before it gives up.
    static constexpr int writeLockWaitMs = 300;
    // Runs when a write of a note's text (on the store's file queue, or on the window's thread)
    // has found the file as it expected, just before its bytes take the file's place: tests let
    // another program's write land in that moment.
    void setAfterNoteWriteCheck(std::function<void(const QString &fileUrl)> hook) { m_afterNoteWriteCheck = std::move(hook); }

private:
    enum class NoteWrite { written, conflict, busy, failed };
    // The one guarded write of a note's file: under its write lock (a short wait), a conflict
    // copy instead when the file changed since it was read, otherwise a version of `replaced`
    // and the write. Conflicts and failures are reported through `errorMessage`.
    NoteWrite writeNoteFile(const TovelNote &note, const std::optional<QString> &replaced,
                            const std::function<QString(const TovelError &)> &failure);
    bool fileChangedSinceLoad(const TovelNote &note) const;
    // What a write of the note expects to find in its file: the file as the note was read.
    ExpectedFile expectedAsLoaded(const TovelNote &note) const;
    // Remembers the body that went to a conflict copy; a live draft of exactly that text is
    // dropped, so that no pane resumes it over the other program's version.
    void bodyWentToConflictCopy(const QString &id, const QString &body);
    QHash<QString, QString> m_conflictCopiedBodies;
    // The copies never replace a file holding other text: a taken name gets " 2", " 3", ...
    QString writeConflictCopy(const TovelNote &note);
    QString writeCanvasConflictCopy(const TovelNote &note, const QByteArray &data);
    QString writeConflictCopy(const QString &fileUrl, const QString &extension, const QByteArray &data);
    // A vault file that leads out of the vault (a symbolic link to a file elsewhere) is never
    // written through: what would have been written goes to a conflict copy inside the vault
    // instead, and the user is told. Returns whether the copy was written.
    bool leadsOutOfVault(const QString &fileUrl) const;
    bool keepInVaultInstead(const QString &fileUrl, const QString &extension, const QByteArray &data);
    // Writes "<stem>.<extension>" in the folder, or "<stem> 2.<extension>", ... when the name holds
    // other bytes; never replaces a file. The path written; throws FileError.
    QString writeUnderFreeName(const QString &folder, const QString &stem, const QString &extension,
                               const QByteArray &data);
    // The same on any thread, without recording the write: the path, and whether it was created
    // (false: a file there already held these bytes).
    static std::pair<QString, bool> freeNamedCopy(const QString &folder, const QString &stem, const QString &extension,
                                                  const QByteArray &data);
    // On the store's file queue, under the file's write lock: a version of `previous` kept and
    // `bytes` written over the file, or, when another program changed it since `expected`, a
    // conflict copy of `contents` beside it. The turn's `leaves` is set to what the file then
    // holds, for the write queued after this one to expect.
    static NoteFileWrite writeNoteFile(const QString &url, const QString &contents, const QByteArray &bytes, quint64 hash,
                                       const NoteWriteTurn &turn, const TovelNote &previous,
                                       SnapshotStore *snapshots, const QDateTime &now);
    // Queues a write of the note's file behind those of the same file still waiting.
    NoteWriteTurn takeNoteWriteTurn(const QString &url, const TovelNote &previous);
    void reportConflict(const QString &fileUrl, const QString &copyUrl, bool isBoard);
    static std::optional<QDateTime> modificationDate(const QString &url);
    void noteWasSaved(const TovelNote &note, const std::optional<CanvasDigest> &canvasDigest);
    // Takes in a note just written, with what the store knows of its file already set.
    void adoptSavedNote(TovelNote note);
    static bool refusesTextSave(const QString &fileUrl);
    QString m_settlingSaveOf;
    // Files with an autosave on the file queue.
    QSet<QString> m_backgroundSaves;
    // Notes whose text the store shows but whose autosave did not reach the file: unsaved typing
    // as a live draft is, kept outside the vault and tried again.
    QSet<QString> m_unwrittenTexts;
    void backgroundSaveEnded(const TovelNote &saved, quint64 hash, quint64 epoch, bool retrying, const NoteFileWrite &outcome);
    // Where the text of a background write that met another program's change went: its
    // conflict copy, brought up to the typing made on top of it since when `typingOnTop` (the
    // store still shows that text, or a later write of it). `failure`: why the newer typing
    // could not join the copy.
    struct CopiedTyping {
        QString copyUrl;
        QString body;
        QString failure;
    };
    CopiedTyping copyTypingOnTop(const TovelNote &taken, bool typingOnTop, const NoteFileWrite &outcome);
    void keepVersion(const QString &id, const std::optional<QString> &previousContents);
    // A board's write, on any thread: under the file's write lock, nothing when the file holds
    // the same board, a conflict copy when another program changed it, else a version of what it
    // held and the write. It reads and writes files only; `settleBoardWrite` brings its outcome
    // into the store, which answers whether the file was written.
    struct BoardFileWrite;
    struct BoardFileExpectation;
    static BoardFileWrite writeBoardFile(const CanvasDocument &document, const QString &fileUrl, const QString &id,
                                         const BoardFileExpectation &expected, SnapshotStore *snapshots,
                                         const QDateTime &now);
    BoardFileExpectation boardFileExpectation(const TovelNote &note) const;
    bool settleBoardWrite(const TovelNote &note, const BoardFileWrite &outcome);
    // The boards' writes handed to the background and not settled yet, by note id.
    struct BoardWriteSlot;
    QHash<QString, std::shared_ptr<BoardWriteSlot>> m_boardWrites;
    bool boardWriteIsPending(const QString &id) const;

    std::shared_ptr<SnapshotStore> m_snapshots;
    QHash<QString, QDateTime> m_lastCanvasWrite;

    // What to do with typing whose save did not reach the disk.
    void retryLater(const QString &id);
    void scheduleRetry();
    // The note's file is gone although the store holds the note: nothing is written (that would
    // undo another program's delete or rename); the watcher's report decides, or, when none comes
    // within the grace period, the vault is looked at again.
    void keepTypingOfVanishedFile(const TovelNote &note, const QString &body);
    QSet<QString> m_savesToRetry;
    QHash<QString, QDateTime> m_fileMissingSince;
    quint64 m_retryTask = 0;
    qint64 m_retryDelayMs = firstRetryMs;
    // Set while retrying: the failure was reported when it first happened.
    bool m_retryingSaves = false;

    // Unsaved typing is kept outside the vault until it is on disk.
    void keepTyping(const QString &id);
    void keepTypingSoon(const QString &id);
    void writeKeptTyping(const QString &id);
    // Keeps `typing` for the note read as `readAs`, whose file is now `newId`, before the store
    // holds it by its new id.
    void keepTypingAt(const QString &readAs, const QString &newId, const QString &typing);
    // Nothing of the note's typing needs keeping any more: it is on disk, or kept in a file of
    // the vault, or kept under another name.
    void forgetKeptTyping(const QString &id);
    void flushKeptTyping();
    QSet<QString> m_typingToKeep;
    quint64 m_keepTypingTask = 0;

public:
    // Finishes a rename of the open vault that an earlier session started and never finished (it
    // was killed, or a write failed half way) from the plan it kept: the notes that still hold
    // the old text get the new links, notes changed since by someone else are left as they are and
    // named to the user. A rename whose file never moved had touched nothing and is forgotten.
    // Answers the note's old and new ids when its file had moved, for the boards to follow.
    std::optional<std::pair<QString, QString>> finishInterruptedRename();
    // Typing kept from an earlier session of the open vault that never reached its note (the
    // program was killed, the disk or the vault went away) is offered as a recovered note beside
    // it, and the user is told. Typing whose note's file holds it after all is simply forgotten.
    void offerKeptTyping();

private:

    // ---- Outside renames ----
public:
    // The banner offered after another program renamed a note that other notes link to.
    struct ExternalRename {
        QString oldTitle;
        QString newTitle;
        QStringList linkingNoteIDs; // the notes that linked to the old title
        qsizetype linkedNoteCount() const { return linkingNoteIDs.size(); }
        friend bool operator==(const ExternalRename &, const ExternalRename &) = default;
    };
    TOVEL_OBSERVED(std::optional<ExternalRename>, externalRename, setExternalRename);

public:
    // Takes a rename another program made as the note's own: versions, history, tabs, panes,
    // recent notes, unsaved typing and board cards follow it to the new id. Offers the link
    // update through `externalRename` when other notes link to the old title.
    void adoptExternalRename(const RenameDetection::Rename &rename) { adoptExternalRename(rename, std::nullopt); }
    // The same with the renamed file already read (none: read here).
    void adoptExternalRename(const RenameDetection::Rename &rename, const std::optional<TovelNote> &read);
    // Rewrites the links the pending banner names to the new title, then clears it.
    void acceptExternalRename();

private:
    void retargetBoards(const QString &oldId, const QString &newId);
    // The same, read and written in the background; the boards' writes are recorded when done.
    void retargetBoardsInBackground(const QString &oldId, const QString &newId);
    // The files of the loaded boards, kept with the note set: a walk of 10,000 notes for the few
    // boards among them would hold the window on every rename.
    const QStringList &boardUrls() const { return m_boardUrls; }
    static bool isBoardFile(const QString &fileUrl);
    QStringList m_boardUrls;
    // Versions, unsaved typing, board cards and history follow a note whose file now has `newId`;
    // the boards are rewritten in the background when `boardsInBackground`.
    void carryNoteToNewId(const QString &oldId, const QString &newId, bool boardsInBackground = false);
    // Closes the tab of a note id that no longer names a file and takes it out of both panes.
    void releaseNoteId(const QString &oldId);
    // Where a note shows (selected, in a tab, in the split), taken before its old id is let go so
    // that the same places show it under its new one.
    struct NoteShownAt {
        bool selected = false;
        bool inSplit = false;
        bool inTab = false;
    };
    NoteShownAt whereShown(const QString &id) const;
    void showAgainAt(const NoteShownAt &where, const QString &newId);
    // Old id to the id the note took next, for every rename and move since the vault opened.
    void recordNoteIdMove(const QString &oldId, const QString &newId);
    QHash<QString, QString> m_movedNoteIds;

public:
    // The id the note that had `id` has now, following its renames and moves since the vault
    // opened; `id` itself when it never moved. A view of a note follows it with this.
    QString currentNoteId(const QString &id) const;

private:

    // ---- Folders ----
    TOVEL_OBSERVED(std::optional<QString>, selectedFolderPath, setSelectedFolderPath);

public:
    using FolderAppearanceMap = QHash<QString, FolderAppearance>;
    const FolderAppearanceMap &folderAppearance() const { return m_folderAppearance; }
    void setFolderSymbol(const std::optional<QString> &symbol, const QString &folder);
    void setFolderColour(const std::optional<QString> &colour, const QString &folder);
    void resetFolderAppearance(const QString &folder);
    // Re-lists the vault's folders (without the attachments folder) and rebuilds the tree.
    void refreshFolderPaths();
    // `paths` without the attachments folder and what lies below it, whatever the case, unless
    // "TovelShowAttachmentsFolder" is on.
    QStringList visibleFolderPaths(const QStringList &paths) const;
    // The folder the sidebar leaves out (the attachments folder unless it is shown), or empty.
    QString hiddenFolderPath() const;
    static QStringList visibleFolderPaths(const QStringList &paths, const QString &hiddenFolder);
    // Loads ".tovel/folders.json", dropping folders that no longer exist (and saving the file
    // back only when something was dropped).
    void loadFolderAppearance();
    // The listed folders and every folder above a loaded note.
    QSet<QString> knownFolderPaths() const;
    void writeFolderAppearance(const FolderAppearance &appearance, const QString &folder);
    void persistFolderAppearance();

private:
    FolderAppearanceMap m_folderAppearance;

    // ---- Creating notes, boards and folders ----
    TOVEL_OBSERVED(bool, newCanvasPromptShown, setNewCanvasPromptShown) = false;
    TOVEL_OBSERVED(bool, folderPromptShown, setFolderPromptShown) = false;
    TOVEL_OBSERVED(QString, folderPromptParent, setFolderPromptParent);
    TOVEL_OBSERVED(std::optional<QString>, folderDeletePrompt, setFolderDeletePrompt);

public:
    // A new empty note under the first free title of `title` in the folder ("" = the vault root),
    // selected as the preview tab. Absent when no vault is open or the file couldn't be made (the
    // reason is in `errorMessage`).
    std::optional<TovelNote> createNote(const QString &title, const QString &inSubfolder);
    // A note at the top of the vault under exactly `title`, filled from the template with the
    // prompts' answers (blank without a template), then selected and pinned.
    void createNote(const QString &title, const std::optional<TovelNote> &fromTemplate,
                    const QHash<QString, QString> &answers);
    // A new board "<title>.canvas" (or "<title> 2.canvas", ...) in the folder, selected and pinned.
    void createCanvas(const QString &title, const QString &inSubfolder);
    // `title`, or the first of "<title> 2" ... "<title> 100" with no ".md" file of that name in the
    // folder; `title` again when all are taken.
    static QString availableTitle(const QString &title, const QString &inFolder, const Vault &vault);
    static constexpr int lastNumberedTitle = 100;
    // The note whose file is `fileUrl`, symbolic links resolved on both sides.
    std::optional<TovelNote> noteAt(const QString &fileUrl) const;
    // The notes at any depth below the folder, in the order of `notes`; none for the vault root.
    QList<TovelNote> notes(const QString &inFolder) const;

    // Creates the folder `name` inside `parent` ("" = the vault root), with missing folders above it.
    void createFolder(const QString &name, const QString &parent);
    // Moves the folder and everything in it to the Trash, keeping a version of each note first.
    void deleteFolder(const QString &path);
    // Selects the folder and opens its folder note, if it has one.
    void folderClicked(const QString &path);
    std::optional<QString> folderNoteID(const QString &forFolder) const;
    // The folder the creation commands put a new note in.
    QString newNoteFolder() const;
    // The vault root ("") followed by every listed folder, in file-browser order; cached per
    // note-set generation.
    QStringList allMoveTargets();

private:
    // What follows the creation of a file by the store: own write, note set, derived rebuild.
    void noteWasCreated(const TovelNote &note);
    qint64 m_moveTargetsCacheGeneration = -1;
    QStringList m_moveTargetsCache;

    // ---- Renaming notes ----
public:
    // What undoing the last rename needs: the file's two places and names, and the text of every
    // linking note before its links were rewritten.
    struct RenameUndo {
        QString oldUrl;
        QString newUrl;
        QString oldTitle;
        QString newTitle;
        QString oldId;
        QHash<QString, QString> previousContents; // file path to its whole text before the rewrite
        // Raised by an undo: the rename's link rewriting, not begun yet, is not begun at all.
        std::shared_ptr<std::atomic<bool>> linksCalledOff;
        friend bool operator==(const RenameUndo &, const RenameUndo &) = default;
    };
    TOVEL_OBSERVED(std::optional<QString>, renamePromptNoteID, setRenamePromptNoteID);
    TOVEL_OBSERVED(std::optional<RenameUndo>, undoableRename, setUndoableRename);

public:
    // Renames the note's file in its folder and makes links, boards, history, tabs and panes
    // follow; unsaved typing is saved first.
    void renameNote(const TovelNote &note, const QString &newTitle);
    // Puts the last rename's file name and link texts back; at most once.
    void undoRename();
    // How renames see cloud-synchronised files; local by default.
    TovelLinkRefactorer::CloudFiles cloudFiles = TovelLinkRefactorer::CloudFiles::local();

    // Unsaved typing of a note whose links a rename or its undo rewrote: the typing as the store
    // found it, and the same typing with the links rewritten.
    struct DraftLinkRewrite {
        QString typed;
        QString rewritten;
        QString fromTitle;
        QString toTitle;
        // Where a position in `typed` is in `rewritten`: moved by the links rewritten before it.
        qsizetype rewrittenPosition(qsizetype position) const;
        friend bool operator==(const DraftLinkRewrite &, const DraftLinkRewrite &) = default;
    };
    // The rewrite of the note's typing when `draft` is the typing the store found there; none
    // otherwise. A pane holding `draft` takes the rewritten text instead, so that neither the
    // typing nor the link change is lost.
    std::optional<DraftLinkRewrite> draftWithRewrittenLinks(const QString &id, const QString &draft) const;
    // Linking notes written in the background and not yet put into the note set, or still being
    // written.
    bool hasPendingLinkRewrites() const { return m_linkRewritesInFlight > 0 || !m_pendingLinkAdoptions.empty(); }
    // Rewritten linking notes are put into the note set a few at a time, each turn of the window's
    // thread taking at most about this long.
    static constexpr qint64 linkAdoptionSliceMs = 4;

private:
    // The renamed note's entry in the recent notes takes the new id, listed once.
    void rekeyRecentNote(const QString &oldId, const QString &newId);

    // A linking note rewritten in the background, read back there, waiting for the note set.
    struct RewrittenLinkingNote {
        TovelNote note;
        QString fromTitle; // the links' title before this rewrite, and after it: for unsaved typing
        QString toTitle;
        quint64 epoch = 0;
    };
    // Queues rewritten notes for the note set; they go in over the next turns of the event loop,
    // and the derived indexes are built again off the window's thread once the last is in. Empty
    // titles leave unsaved typing alone (a rewrite that changed no link).
    void adoptRewrittenLinkingNotes(const QList<TovelNote> &read, const QString &fromTitle, const QString &toTitle);
    // Puts one slice in and posts the next.
    void adoptLinkRewriteSlice();
    // Puts every rewritten note still waiting in now.
    void adoptPendingLinkRewrites();
    void adoptRewrittenLinkingNote(const RewrittenLinkingNote &rewritten);
    // Keeps only the last of each property announced since `from` in the batch being held.
    void collapseHeldAnnouncements(qsizetype from);
    std::deque<RewrittenLinkingNote> m_pendingLinkAdoptions;
    bool m_linkAdoptionPosted = false;
    // Link rewrites queued or running in the background; outside changes wait for them, since
    // the files they write are only known as the store's own once they are done.
    int m_linkRewritesInFlight = 0;
    void linkRewriteLanded();
    // Per note id: the unsaved typing found when its links were last rewritten, until more is typed.
    QHash<QString, DraftLinkRewrite> m_draftLinkRewrites;
    TypingTrails m_typingTrails;
    quint64 m_lastDraftStamp = 0;
    TypingTrails::Typed typedText(const QString &id) const;

    // ---- Loading ----
public:
    // Stage times of the last full load, in milliseconds on the monotonic clock.
    struct ReloadTimings {
        double listFoldersMS = 0;
        double loadAllNotesMS = 0;
        double setNotesMS = 0;
        double derivedIndexesMS = 0;
        double totalMS() const { return listFoldersMS + loadAllNotesMS + setNotesMS + derivedIndexesMS; }
    };
    // Up to this many note files a vault loads at once; above it stubs come first.
    static constexpr qsizetype stagedLoadThreshold = 200;

    const ReloadTimings &lastReloadTimings() const { return m_lastReloadTimings; }
    // Reads the whole vault again on the main thread: folders, notes, linked folders, tree and
    // indexes. Leaves no stub. `listed`: the vault's folder as a walk just listed it, read
    // instead of walking it again.
    void reloadNotes(std::optional<Vault::Listing> listed = std::nullopt);
    // A large vault's placeholder notes as a walk listed them (known by path and date only, so
    // the sidebar shows the whole vault at once): dated, sorted, with their lookup table and,
    // when `buildsTree`, their tree. Touches no store: built on the walk's worker, so that the
    // window's thread only installs them. `linkedNotes` are sorted in with them, not as stubs.
    struct PreparedStubs {
        QList<TovelNote> notes;
        QSet<QString> ids;
        QStringList visibleFolders;
        NoteSetDerived derived;
        NoteSortOrder order;
        QString hiddenFolder;
    };
    // `dailyFolderAndFormat`: the daily notes' folder and format when the walk began, for finding
    // the daily notes among the stubs there too.
    static PreparedStubs prepareStubs(const Vault &vault, const Vault::Listing &listing, NoteSortOrder order,
                                      const QString &hiddenFolder, const QList<TovelNote> &linkedNotes, bool buildsTree,
                                      const std::optional<std::pair<QString, QString>> &dailyFolderAndFormat = std::nullopt);
    // The first load of a newly installed vault. `completion` runs on the main thread once the
    // notes are in (at once without a vault, or for a small vault); never when another vault was
    // opened before a large load finished.
    // `listed`: the vault's folder walked a moment ago (used only when it walked this vault's
    // folder), sparing a second walk.
    // `prepared`: the placeholders built beside that walk (see prepareStubs), installed as they
    // are while the store still sorts and filters as it did then.
    // With granted linked folders, their notes are read and the placeholders built on a worker:
    // they show once it is back.
    void beginInitialLoad(std::function<void()> completion = {}, std::optional<Vault::Listing> listed = std::nullopt,
                          std::optional<PreparedStubs> prepared = std::nullopt);
    // Turns a stub into the full note by reading its file. True when the note is not a stub
    // afterwards (also for ids that never were stubs); false while it stays one because its file
    // could not be read. Anything that writes a note calls this first and writes nothing on
    // false: a stub's empty body must never replace the file.
    bool hydrateStub(const QString &id);
    // Puts a fully read note in the place of the stub with `id`; nothing when it is no stub.
    void adopt(TovelNote note, const QString &id);
    bool isStub(const QString &id) const { return m_stubNoteIDs.contains(id); }

private:
    void setLastReloadTimings(const ReloadTimings &timings) { assignAlways(m_lastReloadTimings, timings, Prop::lastReloadTimings); }
    // Installs the vault's full-text index unless one is installed: `opened` when given (opened
    // off the main thread for this vault), else one opened here.
    void openSearchIndexIfNeeded(std::shared_ptr<SearchIndex> opened = nullptr);
    static std::shared_ptr<SearchIndex> openedSearchIndex(const QString &vaultRoot);
    // A read of a vault that has grown past the walk's entry limit holds only part of it: the
    // notes and folders already listed that are still on disk stay listed beside it.
    void keepListedPastEntryLimit(QList<TovelNote> &read, QStringList &folders) const;
    static void keepListedFolders(QStringList &folders, const QStringList &listed, const QString &root);
    // Says once per open vault that its folder has grown past the entry limit.
    void tellPastEntryLimitOnce();
    bool m_toldPastEntryLimit = false;
    // Brings a read made in the background up to what the store did meanwhile: notes it saved
    // later are kept, notes it deleted stay gone, notes it created are added. Stubs and the ids
    // in `linkedIds` are left to the caller. True when `read` changed.
    bool keepConcurrentChanges(QList<TovelNote> &read, const QSet<QString> &linkedIds) const;
    // The store's note set as a read began: the read is brought up to it in the background, and
    // adoption redoes that on the main thread only when the set moved since.
    struct NoteSetAtRead {
        QList<TovelNote> notes;
        QHash<QString, TovelNote> byId;
        QSet<QString> stubs;
        // The store's count of note set edits then: the set is unchanged while the count is.
        quint64 edits = 0;
        // The sidebar's tree then, whose levels a read's equal ones take over: the sidebar then
        // finds them unchanged by their storage instead of comparing a vault's worth of rows.
        // Shared, not copied: an edit of the store's tree copies only the levels it changes.
        QList<TovelTreeNode> tree;
    };
    NoteSetAtRead noteSetNow() const;
    // A read's view of the note set, until its job has copied it (the pool may be busy for
    // seconds before the job starts). The store's next in-place edit withdraws it: the set moves then, so the read is
    // brought up to date after it comes back anyway, and the window's thread does not copy the
    // store's whole list and table just to keep this view alive.
    struct OfferedReadBase {
        QMutex mutex;
        std::optional<NoteSetAtRead> base;
        // Raised before the store takes the lock to withdraw: the copying worker stops asking for
        // the lock, which it would otherwise win slice after slice while the window's thread waits.
        std::atomic<bool> withdrawing = false;
    };
    std::shared_ptr<OfferedReadBase> offerReadBase();
    // Taken on the worker: the offered view with copies of its own, or the store's edit count at
    // the offer with empty containers when the store withdrew it, before or during the copy. A
    // list or table the store shares with a read would be copied whole at the store's next edit
    // of it: the read copies them itself instead, and lets go of the store's.
    static NoteSetAtRead takeReadBase(OfferedReadBase &offered, quint64 editsAtOffer, bool &withdrawn);
    void withdrawOfferedReadBases();
    static bool keepConcurrentChanges(QList<TovelNote> &read, const QSet<QString> &linkedIds, const NoteSetAtRead &store);
    bool noteSetUnchangedSince(const NoteSetAtRead &atRead) const;
    // What a reload read off the main thread.
    struct VaultRead {
        QStringList folders; // unfiltered: the folder filter reads the main thread's preferences
        // The folders without `hiddenFolder`, the one the preferences hid when the read began,
        // and the note set built from them; adoption uses both only if nothing moved since.
        QString hiddenFolder;
        QStringList visibleFolders;
        NoteSetDerived derived;
        QList<TovelNote> notes; // sorted, linked folders' notes included
        NoteSortOrder order;
        std::shared_ptr<const NoteIndex> index;
        ReloadTimings timings;
        // The note set the read was brought up to in the background.
        NoteSetAtRead base;
        // Brought up to a moved set after its index was built: the index of the adopted notes is
        // built in the background after adoption, the read's standing in until then.
        bool indexFollows = false;
        // The vault's full-text index, opened in the background when none was installed.
        std::shared_ptr<SearchIndex> searchIndex;
        // The walk stopped at the entry limit: the folder holds more than was read.
        bool pastEntryLimit = false;
    };
    // `full`: the tail of a full reload follows (recovering typing of vanished notes, dropping
    // tabs and selections of notes that are gone).
    enum class ReloadKind { keepTyping, full };
    // Reads the whole vault again in the background and adopts it on the main thread, keeping
    // the version under the user's unsaved typing. A later reload or another vault drops it.
    void reloadNotesInBackground(ReloadKind kind);
    void adoptBackgroundReload(VaultRead read, const QList<TovelNote> &linkedNotes, ReloadKind kind);
    // Brings `read` up to the store's note set of now in the background (merge, order, lookup
    // table, tree) and hands it to `land` on the main thread, unless `stillWanted` says a later
    // read or another vault took over.
    void rebaseReadInBackground(VaultRead read, const QSet<QString> &linkedIds,
                                std::function<bool(const VaultStore &)> stillWanted,
                                std::function<void(VaultStore &, VaultRead)> land);
    // Whether what the background derived for `read` still describes the store's note set.
    bool readStillFits(const VaultRead &read) const;
    // Derives what adoption takes from `read.notes` as brought up to `base` (sorted by `order`),
    // the note index aside.
    static void deriveRead(VaultRead &read, const NoteSetAtRead &base, bool buildsTree, NoteSortOrder order);
    void adoptInitialLoad(VaultRead read, const QList<TovelNote> &linkedNotes, std::function<void()> completion);
    // The placeholders shown and the whole read started on a worker, to be adopted when it is back.
    void installStubsAndRead(const std::shared_ptr<const Vault> &vault, PreparedStubs stubs, const QList<TovelNote> &linkedNotes,
                             std::function<void()> completion);
    void finishFullReload(const QList<TovelNote> &typed);
    quint64 m_backgroundReloadToken = 0;
    // The newest open whose walk of the folder is under way; an older walk coming back is dropped.
    quint64 m_openWalkToken = 0;
    ReloadTimings m_lastReloadTimings;

    // ---- Tabs, panes and selection ----
public:
    static constexpr qsizetype recentNotesLimit = 15;
    std::optional<TovelNote> selectedNote() const;
    // More than one note (boards included) to show side by side.
    bool canSplit() const { return m_notes.size() > 1; }
    bool canGoBack() const;
    bool canGoForward() const;
    QString focusedPaneName() const;
    QList<TovelNote> recentNotes() const;
    // "TovelRecents-" and the open vault's folder name ("none" without a vault).
    QString recentsKey() const;

    void goBack();
    void goForward();
    // Pins a note's tab: it stops being the preview tab, and gets a tab when it had none.
    void promoteTab(const QString &id);
    void closeTab(const QString &id);
    void openInNewTab(const QString &id);
    void openInSplit(const QString &id);
    void openBeside(const QString &id);
    void toggleSplit();
    void swapSplit();
    // Opens the note a link target names; false when it names none.
    bool openNote(const QString &title);

    // Shows the note in the pane: the selection for the primary pane, the split note otherwise.
    void show(const std::optional<QString> &id, TovelPane pane);
    void record(const std::optional<QString> &leaving, const std::optional<QString> &arrivingAt, TovelPane pane);
    void recordRecent(const std::optional<QString> &id);
    void syncTabs();
    std::optional<QString> companionForSplit() const;
    void forgetInHistory(const QString &id);
    void rekeyHistory(const QString &oldId, const QString &newId);

private:
    std::optional<QString> noteID(TovelPane pane) const;
    void step(bool back);

    // ---- Linked folders ----
public:
    // A top-level link of the vault to a folder elsewhere; its notes load once access is granted.
    struct LinkedFolder {
        QString name;   // the link's file name; the first component of its notes' ids
        QString target; // where access was started, or the link's resolved target
        bool isGranted = false;
        const QString &id() const { return name; }
        friend bool operator==(const LinkedFolder &, const LinkedFolder &) = default;
    };
    const QList<LinkedFolder> &linkedFolders() const { return m_linkedFolders; }
    // Refreshes `linkedFolders` and returns the notes of the granted ones, in loading order.
    QList<TovelNote> loadLinkedFolders(const Vault &vault);
    // Refreshes `linkedFolders` only: the granted ones' folders, as readLinkedFolders reads them.
    // Grants are the window thread's; the reading is not, and may run on a worker.
    QList<LinkedFolder> grantLinkedFolders(const Vault &vault);
    static QList<TovelNote> readLinkedFolders(const QList<LinkedFolder> &granted);
    // Asks the user for access to the folder and reloads when it was granted.
    void grantAccess(const LinkedFolder &folder);
    // The folders of the granted linked folders, where writes may go besides the vault.
    QStringList grantedFolderPaths() const;
    // True when a write to `path` lands in the vault or a granted linked folder once symbolic
    // links are resolved; false without a vault.
    bool writesInsideVault(const QString &path) const;

private:
    QList<LinkedFolder> m_linkedFolders;
    // ---- Writing goals and sprints ----
public:
    // A request that the window show the writing-goal sheet for one note or one folder.
    struct WritingGoalPrompt {
        enum class Kind { note, folder };
        Kind kind = Kind::note;
        QString target; // a note id or a vault-relative folder path

        static WritingGoalPrompt note(QString id) { return {Kind::note, std::move(id)}; }
        static WritingGoalPrompt folder(QString path) { return {Kind::folder, std::move(path)}; }
        // "note:<id>" or "folder:<path>".
        QString id() const;
        friend bool operator==(const WritingGoalPrompt &, const WritingGoalPrompt &) = default;
    };
    TOVEL_OBSERVED(std::optional<WritingGoalPrompt>, writingGoalPrompt, setWritingGoalPrompt);
    TOVEL_OBSERVED(std::optional<WritingSprint>, sprint, setSprint);

public:
    // Raised on every folder-goal change, so that views showing folder goals refresh.
    qint64 folderGoalsGeneration() const { return m_folderGoalsGeneration; }
    // Words of the note's unsaved typing, else of its stored body; 0 for an unknown id.
    int wordCountOfNote(const QString &id) const;
    // Words of the notes in the folder and its subfolders (boards and documents left out).
    int wordCountOfFolder(const QString &folder) const;
    // The note's "word-goal"; none without a note or a valid goal.
    std::optional<int> noteGoal(const QString &id) const;
    // Writes the goal as decimal text into the note's frontmatter, or removes it for none.
    bool setNoteGoal(std::optional<int> goal, const QString &id);
    // Folder goals are kept per vault folder name in the preferences.
    std::optional<int> folderGoal(const QString &folder);
    // A goal of none or below 1 removes the folder's goal. Nothing happens without a vault.
    void setFolderGoal(std::optional<int> goal, const QString &folder);
    // Starts a sprint from now with the selected note's words as its baseline, replacing any.
    void startSprint(int minutes, int words);
    void endSprint() { setSprint(std::nullopt); }

private:
    // The open vault's folder goals: read from the preferences once per vault key, then from memory.
    const QHash<QString, int> &loadedFolderGoals();
    qint64 m_folderGoalsGeneration = 0;
    QHash<QString, int> m_folderGoalsCache;
    std::optional<QString> m_folderGoalsCacheVault;

    // ---- Import, export, print and attachments ----
public:
    // Copies a folder written with another editor's syntax, or a Notion export, into a new folder
    // at the vault root named after it, then shows the import's summary in the error slot.
    void importMarkdownFolder(const QString &source);
    void importNotionExport(const QString &source);
    // Exports the selected note to a file picked in a save panel (on a later turn of the event loop).
    void exportCurrentNote(TovelExporter::Format format);
    // Exports the selected note into the Downloads folder, under a free name: an existing file is
    // never replaced ("Plan.pdf", then "Plan 2.pdf").
    void exportCurrentNoteToDownloads(TovelExporter::Format format);
    void printCurrentNote();
    using ExternalOpener = std::function<ExternalEditor::Target(const QString &fileUrl)>;
    // Saves the selected note and hands its file to another application (by default the one the
    // export services name); none without a selected note.
    std::optional<ExternalEditor::Target> openSelectedNoteExternally(const ExternalOpener &open = {});
    // Copies a file into the attachments folder under a free name and returns the Markdown link to it.
    std::optional<QString> importAttachment(const QString &fileUrl);
    // The existing file an attachment name or vault-relative path names: at the vault root first,
    // then in the attachments folder. Names that would leave the vault name nothing.
    std::optional<QString> attachmentFileUrl(const QString &name) const;
    // The same for a percent-encoded name.
    std::optional<QString> attachmentUrl(const QString &encodedName) const;
    // The vault-relative path of a file, copying it into the attachments folder when it lies outside.
    std::optional<QString> vaultRelativePathImporting(const QString &fileUrl);
    // The vault-relative path of a file inside the vault (symbolic links resolved when needed).
    std::optional<QString> vaultRelativePathIfInside(const QString &fileUrl) const;

private:
    void importFolder(const QString &source, const QString &fallbackName, const QString &failure,
                      const std::function<QString(const QString &destination)> &run);
    void exportNote(const TovelNote &note, TovelExporter::Format format, const QString &fileUrl, bool freeName);
    void writeExport(const QByteArray &bytes, const QString &fileUrl, const TovelNote &note, const QString &failure,
                     bool freeName);

    // ---- Templates ----
public:
    // The template chosen for a new note while the window asks for its name and answers.
    TOVEL_OBSERVED(std::optional<TovelNote>, pendingTemplate, setPendingTemplate);
    // The note being saved as a template while the window asks for the template's name.
    TOVEL_OBSERVED(std::optional<TovelNote>, templateSourceNote, setTemplateSourceNote);

public:
    // The result of inserting a template into a note: the changed note and, when the template
    // marks one, the caret's place in its body, counted in characters (grapheme clusters).
    struct TemplateInsertion {
        TovelNote note;
        std::optional<qsizetype> caret;
        friend bool operator==(const TemplateInsertion &, const TemplateInsertion &) = default;
    };
    // "TovelTemplateFolder" as stored, or "templates"; read at every use.
    QString templateFolderName() const;
    // The notes (and boards) at any depth below the templates folder, its name compared ignoring
    // case, in the order of `notes`.
    QList<TovelNote> templates() const;
    // Writes "Meeting Notes.md" into the templates folder and selects it; an existing one is kept
    // and reported.
    void createExampleTemplate();
    // Writes the note's whole text as a new template "<name>.md"; an existing one is kept and reported.
    void saveAsTemplate(const TovelNote &note, const QString &name);
    // The questions the template asks, frontmatter included, each label once.
    QList<TemplateTokens::Prompt> templatePrompts(const TovelNote &templateNote) const;
    // The text of a new note titled `title` in `folder` made from the template.
    QString applyTemplate(const TovelNote &templateNote, const QString &title, const QHash<QString, QString> &answers,
                          const QString &folder) const;
    // The template's body (without its frontmatter) expanded for the target note.
    QString templateInsertion(const TovelNote &templateNote, const TovelNote &target,
                              const QHash<QString, QString> &answers) const;
    // The target with the template's properties merged in and its body appended; none when that
    // would change nothing.
    std::optional<TemplateInsertion> templateInsertionNote(const TovelNote &templateNote, const TovelNote &target,
                                                           const QHash<QString, QString> &answers) const;
    // "New Note", or "New Note in <folder>" when new notes go to a folder.
    QString newNoteMenuTitle() const;
    static const QString exampleTemplateText;

private:
    // The templates folder inside the vault, created when missing; none when the preference would
    // lead out of the vault.
    std::optional<QString> templateFolderPath() const;

    // ---- Daily notes and quick capture ----
public:
    // One note of the journal: the day it stands for and its id.
    struct DailyNoteEntry {
        QDateTime date;
        QString id;
        friend bool operator==(const DailyNoteEntry &, const DailyNoteEntry &) = default;
    };
    struct JournalScan {
        QString folder;
        QString format;
        QList<DailyNoteEntry> entries; // by date; notes of one day in the notes' order
        QStringList ids;               // every note's id in the notes' order
    };
    // Touches no store: runs on a worker with the preferences' folder and format read before.
    static std::shared_ptr<const JournalScan> scanJournal(const QList<TovelNote> &notes, const QString &folder,
                                                          const QString &format);
    // Opens the note of today (or of `date`), creating it empty when missing.
    void openDailyNote();
    void openDailyNote(const QDateTime &date);
    // Where the note of `date` lives under the current preferences.
    DailyNote::Location dailyNoteLocation(const QDateTime &date) const;
    // The day the note stands for; absent when it is no daily note (named by the date format, at
    // the top of the vault or directly in the daily-notes folder).
    std::optional<QDateTime> dailyNoteDate(const TovelNote &note);
    // Every daily note, by date; notes of one day keep the order of `notes`. Cached until the
    // notes, the format or the folder change.
    QList<DailyNoteEntry> dailyNotes();
    // Opens the nearest daily note after (or before) the selected daily note, or today.
    void stepDailyNote(bool after);
    bool hasAdjacentDailyNote(bool after);
    // Appends the text as one line to the daily note of `now`, through `save`. False when there
    // was nothing to capture, no vault, or the note couldn't be made. Leaves the selection alone.
    bool capture(const QString &text, const QDateTime &now);
    QString captureFormat() const;
    qint64 journalScanCount() const { return m_journalScanCount; }

private:
    QString dailyNoteFormat() const;
    QString dailyNoteFolder() const;
    std::optional<QString> adjacentDailyNote(bool after);
    std::optional<QDateTime> dailyNoteDate(const QString &id, const QString &folder, const QString &format);
    const DateFormat::Formatter &dailyFormatter(const QString &format);
    struct DailyFormatterCache {
        QString format;
        QString zone;
        QString locale;
        std::shared_ptr<DateFormat::Formatter> formatter;
    };
    std::optional<DailyFormatterCache> m_dailyFormatterCache;
    struct JournalCache {
        qint64 generation = -1;
        QString format;
        QString folder;
        QList<DailyNoteEntry> entries;
        // Every note's id in the note set's order at the scan, held so that their storage stays
        // theirs: the same storage in the same order again is the same journal.
        QStringList ids;
    };
    std::optional<JournalCache> m_journalCache;
    qint64 m_journalScanCount = 0;
    // Carries the daily notes read for the note set of `previousGeneration` over to the current
    // one after the notes with the ids in `removed` left it and `added` (if any) came in, rather
    // than reading every note's name again at the next look.
    void followJournal(const QSet<QString> &removed, const TovelNote *added, qint64 previousGeneration);
    // Keeps the journal of `previousGeneration` for the same notes in another order.
    void followJournalOverNewOrder(qint64 previousGeneration);

    // ---- Moving notes ----
public:
    // A move waiting for the user's confirmation: a daily note about to leave the journal.
    struct MoveWarning {
        TovelNote note;
        QString destination; // trimmed
        QString message;
        QString id() const;
        friend bool operator==(const MoveWarning &, const MoveWarning &) = default;
    };
    TOVEL_OBSERVED(std::optional<MoveWarning>, movePrompt, setMovePrompt);

public:
    // Puts the note's file into another folder ("" = the top of the vault) under the same name;
    // boards, versions, history, tab, selection and split follow it. Never replaces a file there.
    // A daily note leaving the journal for another folder waits in `movePrompt` until confirmed.
    void moveNote(const TovelNote &note, const QString &destination, bool confirmed);
    // Every folder the note can go to, in the order of `allMoveTargets()`, without its own.
    QStringList moveDestinations(const TovelNote &note);

    // ---- Deleting notes and restoring versions ----
public:
    // What putting a deleted note back needs: where it was and its whole text as it was stored.
    struct DeleteUndo {
        QString noteID;
        QString fileURL;
        QString title;
        QString contents; // frontmatter included
        // Written back in the encoding the file had, so a UTF-16 note comes back as UTF-16.
        TextFileEncoding encoding = TextFileEncoding::utf8;
        friend bool operator==(const DeleteUndo &, const DeleteUndo &) = default;
    };
    TOVEL_OBSERVED(std::optional<DeleteUndo>, undoableDelete, setUndoableDelete);

public:
    // Moves the note's file to the Trash (never erases it) and removes the note from the store,
    // keeping its text as a version and as the undo record.
    void deleteNote(const TovelNote &note);
    // Writes the deleted note back in place from its kept text; refused when the name is taken again.
    void undoDelete();
    // Writes an older version into the note, keeping the text it replaces as the newest version.
    void restore(const SnapshotStore::Snapshot &version, const TovelNote &note);

    // ---- Outside changes ----
public:
    // Brings the notes back in line with the disk after other programs changed the files at
    // `changedPaths` (a batch of the watcher): own writes, hidden paths, paths outside the vault
    // and files that are not notes are dropped; known notes whose contents changed are re-read
    // (unless the user is typing in them); vanished and new notes are paired as renames; a
    // folder event, the rescan marker or anything unexplained reloads the whole vault.
    // The batch is decided on the main thread once its files have been looked at off it, after
    // the batches reported before it.
    void reloadFromDisk(const QStringList &changedPaths);
    // Batches reported and not decided yet.
    bool hasPendingOutsideChanges() const { return m_outsideBatchInFlight || !m_outsideBatches.isEmpty(); }
    // Reloads the whole vault, keeping the version under the user's unsaved typing, and drops
    // the tabs, selection, split and recents of notes that are gone.
    void fullReload();
    // Markdown notes, boards and documents, by extension in any letter case.
    static bool isNoteFileKind(const QString &path);

private:
    // Batches reported while one is in flight wait here, in order.
    QList<QStringList> m_outsideBatches;
    bool m_outsideBatchInFlight = false;
    // Raised by every own write recorded: a batch read before it may hold what the write replaced.
    quint64 m_ownWritesRecorded = 0;
    // How often a batch is read again because the note set moved while it was read; the last
    // time it is read and decided on the main thread.
    static constexpr int outsideBatchAttempts = 3;
    void startNextOutsideBatch(int attempt);
    // Where the store stood when a batch went to be read: the batch is read again when it moved.
    struct OutsideBatchBase {
        const Vault *vault = nullptr;
        quint64 epoch = 0;
        qint64 generation = 0;
        quint64 ownWrites = 0;
    };
    void finishOutsideBatch(const QStringList &batch, const QList<OutsidePathFacts> &facts, const OutsideBatchBase &base,
                            int attempt);
    // Decides a batch on what was found on disk and the note set as it stands.
    void reconcileOutsideBatch(const QList<OutsidePathFacts> &facts);
    // `foldersChanged`: the batch also created or removed folders, so a full reload follows the
    // renames it explains.
    void reconcileRenames(const QStringList &vanished, const QStringList &appeared, bool contentsChanged,
                          bool foldersChanged, const QList<OutsidePathFacts> &facts);
    void reconcileContents(const QStringList &changedFiles, const QList<OutsidePathFacts> &facts);
    // A folder the store lists, or one that holds a loaded note.
    bool isKnownFolder(const QString &folder) const;
    // The stored versions of the notes shown in a pane while the user has unsaved typing in them.
    QList<TovelNote> notesUnderTyping() const;
    // Puts those versions back over reloaded ones whose text differs, so that the next save sees
    // the file changed and keeps both texts.
    void restoreNotesUnderTyping(const QList<TovelNote> &typedOver);
    // The stored notes with unsaved typing, whether on screen or not: a live draft, or a text the
    // store shows whose write did not reach the file (or is still on its way).
    QList<TovelNote> notesWithUnsavedTyping() const;
    // Typing whose note is gone after a reload is written to "<title> (recovered).md" beside where
    // the note was (at the vault root when that folder is gone), and the user is told.
    void recoverTypingOfVanishedNotes(const QList<TovelNote> &typed);
    // The note the full reload found holding the very file `typed` was read from (same device and
    // inode) under another name, when one did and nothing else claims it.
    std::optional<QString> sameFileElsewhere(const TovelNote &typed, const QList<TovelNote> &allTyped) const;
    // Moves what belongs to the note `oldId` (typing, tab, selection, split, history) to `newId`,
    // whose file the note set already holds.
    void followNoteToItsFile(const QString &oldId, const QString &newId);

    // ---- Opening vaults ----
public:
    static constexpr double reachabilityTimeoutSeconds = 3;
    // The whole text of "Welcome.md" in a newly created vault.
    static const QString &welcomeText();

    // The folder whose access the store holds: the open vault's, once an open got that far.
    const std::optional<QString> &accessedURL() const { return m_accessedURL; }
    // The open vault's watcher; replaced (and the previous one stopped) when a newly opened
    // vault's first load completes.
    const std::shared_ptr<VaultWatcher> &watcher() const { return m_watcher; }
    void setWatcher(std::shared_ptr<VaultWatcher> watcher);

    // A row of the launcher's recent list.
    void openRecent(const RecentVault &vault);
    // The one road into a vault: the volume is mounted, the bookmark resolves, the folder can be
    // listed and answers within the time limit; then the per-vault state is reset, the vault
    // installed and loaded, and its watcher started once the load completes. Any failure keeps
    // the open vault as it is and reports through `errorMessage` (some silently at launch). A
    // folder past the entry limit of a walk is refused with its size.
    // The folder is walked in the background while `vaultOpeningStatus` says so (at launch too);
    // the rest of the open follows on the main thread, and `finished` is told how it ended. Only
    // the newest open that reached its walk goes on: an earlier one is dropped without a word.
    // Returns `walking` while the walk runs, otherwise how the open ended.
    enum class OpenOutcome { walking, opened, failed, tooLarge };
    using OpenFinished = std::function<void(OpenOutcome)>;
    OpenOutcome resolveAndOpen(const QByteArray &bookmarkData, bool userInitiated, OpenFinished finished = {});
    // Remembers a folder the user chose as the newest recent vault and opens it; one refused as
    // too large to be a vault is not remembered.
    void openAndBookmark(const QString &folderUrl, OpenFinished finished = {});
    // The launcher's panels, run on a later turn of the main thread.
    void presentOpenPanel();
    void presentCreateVaultPanel();
    void presentCreateStarterVaultPanel();
    // At launch: the newest recent vault, unless "TovelReopenLastVault" is false.
    void reopenLastVaultIfAvailable();
    // A folder handed over by the system; the open vault's own folder is left as it is.
    void openFolderFromOutside(const QString &folderUrl);
    // The vault route of a URL: a recent vault by name.
    void openVaultNamed(const QString &name);
    // `recentNoteIDs` from the open vault's stored list.
    void loadRecents();
    // Runs `step` once the folder being walked for an open is open (or refused), in the order
    // asked; at once when no walk is under way. What arrives with the launch (a note named on the
    // command line, a link, a capture) is meant for the vault that opens, not for none.
    void afterOpenWalk(std::function<void()> step);
    bool isOpenWalkUnderWay() const { return m_openWalkUnderWay; }

private:
    void runStepsAfterOpenWalk();
    bool m_openWalkUnderWay = false;
    QList<std::function<void()>> m_stepsAfterOpenWalk;
    void createVault(const QString &folderUrl, bool starter);
    // The open after the walk of `folder` came back: refused when the walk stopped at its limit,
    // otherwise the vault installed and loaded.
    OpenOutcome finishOpen(const QString &folder, Vault::Listing listing, std::optional<PreparedStubs> prepared,
                           bool userInitiated, bool staleBookmark);
    void trace(const QString &line) const;
    void tracePanel(const QString &operation) const;
    std::optional<QString> m_accessedURL;
    std::shared_ptr<VaultWatcher> m_watcher;

public:
    // Clears what belongs to one vault, before another vault is installed. The notes, the tree
    // and the watcher stay until the new vault's load replaces them.
    void resetPerVaultState();

signals:
    void changed(VaultStore::Prop prop);

protected:
    template <typename T> void assign(T &field, T value, Prop prop)
    {
        if (field == value)
            return;
        field = std::move(value);
        announce(prop);
    }
    template <typename T> void assignAlways(T &field, T value, Prop prop)
    {
        field = std::move(value);
        announce(prop);
    }
    // As assignAlways, but what the field held is freed on a worker: a vault's tree or index
    // takes longer than a frame to free. Its other holders, if any, keep it as before.
    template <typename T> void assignFreeingOld(T &field, T value, Prop prop)
    {
        T old = std::exchange(field, std::move(value));
        announce(prop);
        releaseInBackground(m_services.executor, std::move(old));
    }
    template <typename T> void bump(T &counter, Prop prop)
    {
        ++counter;
        announce(prop);
    }
    // Emits `changed(prop)` now, or, inside an AnnouncementBatch, when the outermost batch ends.
    void announce(Prop prop);

    // Holds back the announcements of a change that assigns several properties until all of them
    // are assigned, so that an observer of any one of them reads a consistent store. They are
    // emitted in the order they were made.
    class AnnouncementBatch {
    public:
        explicit AnnouncementBatch(VaultStore &store);
        ~AnnouncementBatch();
        AnnouncementBatch(const AnnouncementBatch &) = delete;
        AnnouncementBatch &operator=(const AnnouncementBatch &) = delete;

    private:
        VaultStore &m_store;
    };

private:
    void loadRecentVaults();
    QList<QByteArray> storedBookmarks() const;
    void setStoredBookmarks(const QList<QByteArray> &bookmarks);
    void readPreferencesAtCreation();
    // The reactions that follow every assignment of the pane properties; the tab and history
    // rules hang off these.
    void selectionDidChange(const std::optional<QString> &previous);
    void splitNoteDidChange(const std::optional<QString> &previous);
    void splitDidChange(bool wasSplit);

    int m_announcementBatchDepth = 0;
    QList<Prop> m_heldAnnouncements;

    StoreServices m_services;
    std::shared_ptr<const Vault> m_vault;
    QString m_bookmarkKey = QStringLiteral("TovelRecentVaultBookmarks");
    QList<RecentVault> m_recentVaults;

    QList<TovelTreeNode> m_treeNodes;
    QHash<QString, TovelNote> m_notesByID;
    QStringList m_noteTitles;
    qint64 m_notesGeneration = 0;
    qint64 m_notesRevision = 0;
    struct BoardSaveAnnounced {
        QString id;
        qint64 generation = 0;
    };
    std::optional<BoardSaveAnnounced> m_boardSaveAnnounced;
    // Counts every change of the list or its lookup table, announced or not.
    quint64 m_noteSetEdits = 0;
    QList<std::weak_ptr<OfferedReadBase>> m_offeredReadBases;
    qint64 m_reloadNotesCount = 0;
    qint64 m_externalReloadCount = 0;
    qint64 m_fullReloadCount = 0;

    NoteSortOrder m_sortOrder = NoteSortOrder::nameAscending;
    // The order the note list and its tree stand in: the sort order, or the one before it while
    // the new one is sorted in the background. Edits in place follow it.
    NoteSortOrder m_listOrder = NoteSortOrder::nameAscending;
    // The edits made in place since a background sort took its copy of the note set, made again
    // on the sorted set when it lands; null while no sort is under way.
    struct EditsSinceSort {
        struct Edit {
            QSet<QString> removed;
            std::optional<TovelNote> note;
        };
        QList<Edit> edits;
        quint64 noteSetEditsCovered = 0; // the note set's edits these stand for
    };
    std::shared_ptr<EditsSinceSort> m_editsSinceSort;
    // Notes each edited in place since a sort began: logs them for that sort.
    void logEditSinceSort(QList<EditsSinceSort::Edit> edits);
    // Makes the logged edits again on a set sorted when the log began; false when the store's set
    // moved in ways the log does not hold, or an edit could not be placed.
    bool placeEditsSinceSort(const EditsSinceSort &log, quint64 noteSetEditsSince, QList<TovelNote> &sortedNotes,
                             NoteSetDerived &derived, NoteSortOrder order) const;
    SearchRanking::Order m_switcherOrder = SearchRanking::Order::bestMatch;
    QList<TovelNote> m_titleSortedCache;
    qint64 m_titleSortedCacheGeneration = -1;

    std::shared_ptr<const NoteIndex> m_index;
    qint64 m_indexGeneration = 0;
    std::shared_ptr<SearchIndex> m_searchIndex;
    bool m_isIndexing = false;
    void setIsIndexing(bool indexing) { assign(m_isIndexing, indexing, Prop::isIndexing); }
    Scheduler::TaskId m_derivedRebuildTask = 0;
    // Raised by every schedule: a build whose token is no longer current was cancelled.
    quint64 m_derivedRebuildToken = 0;
    // Raised by every per-vault reset: background results of another vault are dropped.
    quint64 m_vaultEpoch = 0;
    int m_pendingSearchRefreshes = 0;
    QList<std::function<void()>> m_afterSearchRefresh;
    qint64 m_searchIndexedGeneration = -1;
    // Mentions are kept per note: panels on different notes would otherwise evict each other's
    // result and rescan without end. Only entries of the current notes generation are kept.
    struct MentionsEntry {
        qint64 generation = 0;
        QList<TovelNote> mentions;
    };
    QHash<QString, MentionsEntry> m_mentionsCache;
    // The latest scan of each note: a new scan supersedes only an older one of the same note.
    QHash<QString, quint64> m_mentionsScans;
    quint64 m_mentionsToken = 0;
    qint64 m_mentionsRevision = 0;
    void refreshSearchInBackground(const QList<TovelNote> &notes, std::function<void()> done);
    void buildDerivedIndexesInBackground(quint64 token, quint64 epoch, const QList<TovelNote> &notes, qint64 generation);
    // Cancels the scheduled rebuild and drops the results of builds still running: what is
    // installed next describes newer notes.
    void supersedeDerivedRebuilds();
    void refreshSearchFor(const QList<TovelNote> &notes, qint64 generation);
    // Brings the full-text database up to date with the current notes in the background.
    void refreshSearchForCurrentNotes();

    QHash<TovelPane, NavigationHistory> m_histories;
    qint64 m_historyRevision = 0;
    qint64 m_homepageGeneration = 0;
    QHash<QString, TextRange> m_editorPositions;

    // What each own write left on disk, to tell it from a later write by another program.
    struct WriteFingerprint {
        QDateTime modified;
        qint64 size = -1;
        bool exists = false;
    };
    QHash<QString, WriteFingerprint> m_selfWriteFingerprints;
    QString sidebarWidthKey() const;
};

#undef TOVEL_OBSERVED
