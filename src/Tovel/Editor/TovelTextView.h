#pragma once

#include "Tovel/Editor/TovelNSTextView.h"
#include "TovelCore/Support/Executor.h"
#include "TovelCore/Support/TextEdit.h"
#include "TovelCore/Support/TextRange.h"
#include "TovelStore/VaultStore.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class EditorFormattingState;
class FindReplaceSession;
class Preferences;
class Scheduler;
class TovelTextViewCoordinator;

// The pane's inputs to the editor's text view, taken afresh on every update of the pane. The
// host builds the view from the first record and reconciles the view with each later one.
struct TovelTextView {
    // A two-way binding to the pane's draft of the note's Markdown.
    struct Binding {
        std::function<QString()> get;
        std::function<void(const QString &)> set;
        // Taken instead of `set` when given: with the edit that turned the text last handed over
        // into this one, when the view knows it.
        std::function<void(const QString &, std::optional<TextEdit>)> setAfterEdit;
        QString value() const { return get ? get() : QString(); }
    };

    Binding text;
    std::function<void(const QString &query, QRectF anchor)> onWikilinkTrigger;
    std::function<void()> onWikilinkDismiss;
    std::function<bool(AutocompleteKey)> onAutocompleteKey;
    std::function<void(const QString &query, QRectF anchor)> onSlashTrigger;
    std::function<void()> onSlashDismiss;
    QString noteTitle;
    QStringList tags;
    std::function<bool(const QString &target)> wikilinkResolves;
    std::function<std::optional<QString>(const QString &target)> embedBody;
    int wikilinkRevision = 0;
    std::optional<QString> vaultRoot;
    std::optional<QString> noteFolder;
    std::function<std::optional<QString>(const QUrl &)> onFileDrop;
    bool spellCheckEnabled = false;
    bool smartPunctuationEnabled = false;
    bool autoPairDelimiters = true;
    bool vimKeys = false;
    bool focusViewDimsSentence = false;
    bool focusViewTypewriter = false;
    bool renderMarkdown = true;
    bool plainSource = false;
    // Plain because the note holds more links than are styled (not because of the mode).
    bool plainForManyLinks = false;
    int sourceLineOffset = 0;
    std::optional<QString> highlightQuery;
    std::optional<int> highlightOccurrence;
    std::optional<VaultStore::OutlineTarget> outlineTarget;
    std::optional<TextRange> restoreSelection;
    std::function<void(TextRange)> onSelectionChange;
    std::function<void(const QString &message)> onExternalLinkRefused;
    QPointer<EditorFormattingState> formattingState;
    // When given, the pane hosts the find bar itself and receives the view's find session once,
    // on the main queue's next turn.
    std::function<void(FindReplaceSession *)> onFindSession;
    // A clicked link of the application's own scheme, for the URL router of this process.
    std::function<void(const QUrl &)> onAppLink;

    using Coordinator = TovelTextViewCoordinator;
};

// One per editor pane: builds the editor's text view once and reconciles it with every new record
// of the pane's inputs. The coordinator keeps the first record's callbacks and binding.
class TovelTextViewHost {
public:
    // Deferred steps go through `mainQueue`; preferences are read from `defaults`. Both must
    // outlive the host.
    TovelTextViewHost(Scheduler &mainQueue, Preferences &defaults);
    ~TovelTextViewHost();

    // The room kept for line numbers in plain source: four of the gutter font's widest digit plus
    // 16, rounded up to a whole point.
    static qreal sourceGutterReserve();
    // The distance from the bottom within which a replaced text keeps the reader at the end.
    static constexpr qreal bottomSlack = 40;

    // Builds the view (once); the caller places it and takes ownership.
    TovelNSTextView *makeNSView(const TovelTextView &parent);
    // Brings the view in line with a new record.
    void updateNSView(const TovelTextView &parent);

    TovelNSTextView *textView() const { return m_textView; }
    TovelTextViewCoordinator *coordinator() const { return m_coordinator.get(); }

private:
    void installParagraphStyleCallback(EditorFormattingState *state);
    void copyCommonInputs(const TovelTextView &parent);
    void selectClamped(TextRange range, bool scroll);

    Scheduler &m_mainQueue;
    Preferences &m_defaults;
    QPointer<TovelNSTextView> m_textView;
    std::unique_ptr<TovelTextViewCoordinator> m_coordinator;
    // Where a long note is parsed whole while its styling runs in slices.
    ThreadPoolExecutor m_backgroundWork;
};
