#pragma once

#include "Tovel/CommandRouter.h"
#include "TovelCore/Daily/SelectionCount.h"
#include "TovelCore/Editing/BlockFormatCommand.h"
#include "TovelCore/Editing/EditorEdit.h"
#include "TovelCore/Editing/MarkdownTableCommand.h"
#include "TovelEditorKit/CaretBackdrop.h"
#include "TovelEditorKit/EditorCaretBlinker.h"
#include "TovelEditorKit/EditorContextMenu.h"
#include "TovelEditorKit/EditorEditing.h"
#include "TovelEditorKit/EditorFocusPainter.h"
#include "TovelEditorKit/EditorFormattingState.h"
#include "TovelEditorKit/EditorInsertItem.h"
#include "TovelEditorKit/EditorTypewriter.h"
#include "TovelEditorKit/TypingMarks.h"
#include "TovelEditorKit/VimControlling.h"
#include "TovelEditorKit/WritingAidsController.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelText/TextView.h"

#include <QPointer>
#include <QRegion>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class EditorFolding;
class EditorFootnoteHover;
class TableChrome;
class FileOpenPanel;
class FindReplaceSession;
class EditorLayoutManager;
class Pasteboard;
class Preferences;
class QMenu;
class QMimeData;
class QVariantAnimation;
class SelectionBarView;
class TovelTextViewCoordinator;

// A slash command's text and the caret's offset in it, waiting for the focused editor.
struct SlashInsertion {
    QString text;
    qsizetype caretOffset = 0;
};

// A navigation key that an open completion popup may take before the editor does.
enum class AutocompleteKey { up, down, commit, cancel };

// The editor's text view, on the editor kit's layout manager. It carries what the editor host
// copies onto it and the helpers it works with; the host and its coordinator drive it.
class TovelNSTextView : public TextView, public ParagraphKeyAccepting, public CommandResponder {
    Q_OBJECT
public:
    // The view on a fresh text stack of its own: a storage, the editor layout manager (painting
    // code backgrounds) and a container tracking the view's width.
    static TovelNSTextView *withTovelLayoutManager(QWidget *parent = nullptr);
    ~TovelNSTextView() override;

    EditorLayoutManager *editorLayoutManager() const;

    QString noteTitle;
    QStringList tags;
    std::function<std::optional<QString>(const QUrl &)> onFileDrop;
    bool autoPairsDelimiters = true;
    bool focusViewDimsSentence = false;
    bool focusViewTypewriter = false;
    EditorFocusPainter focusPainter;
    EditorTypewriter typewriter;
    // Overrides the hiding of Markdown marks; absent follows the coordinator.
    std::optional<bool> hidesMarksOverride;
    EditorCaretBlinker caretBlinker;
    WritingAidsController writingAids;
    QPointer<EditorFormattingState> formattingState;
    // Never published differs from published as "no selection".
    std::optional<std::optional<SelectionCount>> lastPublishedSelection;
    bool pointerIsSelecting = false;
    bool findBarHostedByEditor = false;
    std::function<bool(AutocompleteKey)> autocompleteKey;
    // Marks armed with an empty selection for the next typed text.
    TypingMarks typingMarks;

    // The vim controller's key handler, present while vim keys are on; true consumes the key.
    std::function<bool(const QKeyEvent &)> vim;
    // Whether a typed character only steps over the equal hidden mark at the caret.
    std::function<bool(const QString &typed, qsizetype caret)> overtypesHiddenMark;
    // Tells the editor's reports about the block format at the caret after each change.
    std::function<void()> publishBlockFormat;

    // The slash command's typed text after "/", set by the command's sender and taken by its action.
    static inline std::optional<QString> pendingSlashPartial;

    // The vim key mode; the keys themselves come with the vim controller.
    bool vimKeysEnabled() const { return m_vimKeys; }
    void setVimKeys(bool on) { m_vimKeys = on; }

    // Heading-section folding for this view, made on first use.
    EditorFolding &folding();
    // The preferences read while typing; the application's own unless the host gives others.
    Preferences &defaults() const;
    void setDefaults(Preferences *defaults) { m_defaults = defaults; }

    // Folds or unfolds the heading section at the caret; beeps when there is none.
    void tovelFoldSection();
    // Unfolds the section at the caret; beeps when nothing there is folded.
    void tovelUnfoldSection();
    void tovelUnfoldAll();

    // Typed text first sets the quote and dash substitution for where it lands.
    void insertText(const QString &text, std::optional<TextRange> replacementRange = std::nullopt) override;
    // A caret never rests inside a folded body.
    void setSelectedRanges(const QList<TextRange> &ranges, SelectionAffinity affinity, bool stillSelecting) override;
    // An edit that touches a folded section unfolds it first.
    bool shouldChangeTextInRange(TextRange range, const std::optional<QString> &replacement) override;

    // Focus dimming follows the focus flags.
    void applyFocus(bool animated);

    // Live preview: marks hidden and the Markdown typing rules on; off in plain source.
    bool isLivePreview() const;

    // -- Keys. An open popup, then table navigation, then the typing rules see each key.
    bool doCommandBySelector(const QString &selector) override;
    void insertNewline() override;
    void insertLineBreak() override;
    void insertTab() override;
    void insertBacktab() override;
    void undo() override;
    void redo() override;
    // Pasted text with CR LF or CR line endings arrives with LF only.
    bool readSelectionFromPasteboard(const Pasteboard &pasteboard) override;
    // The base's bracket close, then focus, typewriter, block-format report and writing aids.
    void didChangeText() override;

    // Insert > Footnote: goes to the footnote at the caret or inserts a new one.
    void tovelFootnote();
    void tovelSlashFootnote();
    void tovelSlashLineBreak();
    // Removes "/" and the partial typed just before the caret; nothing when they aren't there.
    void eatSlashTrigger(const QString &partial);

    // -- Write paths shared by keys and commands. Each unfolds what it touches, asks the base
    // view's permission (so the typing rules don't run) and changes nothing on refusal; inline
    // images inside a rewritten range keep showing where their source survives.
    void replaceSelection(const QString &text);
    // The whole text becomes `text` by its smallest differing middle; then selects `selection`.
    bool replaceMinimally(const QString &text, TextRange selection);
    // Replaces the selection with `text` on lines of its own.
    void insertAsBlock(const QString &text);
    // Applies a block-format result as one undoable edit of its edited range, then selects its
    // selection; nothing when the view refuses the change.
    void applyBlockResult(const BlockFormatCommand::Result &result);
    struct TableEditResult {
        QString text;
        TextRange selection;
    };
    using TableTransform = std::function<std::optional<TableEditResult>(const QString &text, TextRange selection)>;
    // A whole-table edit written as the smallest change; an unchanged text only moves the selection.
    void applyTableEdit(const TableTransform &transform);

    // -- Copy, paste and drop. Copy gives the selection's Markdown (inline images' sources put
    // back) as plain text plus HTML; in plain source it is the standard copy.
    void copy() override;
    // Copies the selection's Markdown, or the whole note's without a selection, as plain text only.
    void tovelCopyAsMarkdown();
    // The same text as plain text plus HTML.
    void tovelCopyAsRichText();
    // A link over the selection, then imported files or a pasted bitmap (with an import callback),
    // then paragraphs in live preview, then the standard paste.
    void paste() override;
    // Pasted HTML or RTF as Markdown; anything else pastes as Paste does.
    void tovelPasteAsMarkdown();
    // Tab-separated rows as a Markdown table; beeps when there is no table to make.
    void tovelPasteAsTable();
    // Imports the files and inserts their Markdown on lines of its own at the index.
    void dropFiles(const QList<QUrl> &files, qsizetype index);
    // The Markdown of a range of the display text: each inline image's source put back.
    QString markdownIn(TextRange range) const;
    // Takes the place of the system beep when set (tests count the beeps).
    std::function<void()> onBeep;

    // Accessibility reads the text as shown while marks are hidden.
    QString accessibilityString(TextRange range) const override;
    QList<QObject *> accessibilityChildren() const override;
    // The floating selection bar, when one is shown over the text.
    QPointer<QWidget> selectionBar;

    // -- Find. The view's find session: made on first use with the accent as highlight colour,
    // attached to this view and kept for its life.
    FindReplaceSession &findSession();
    // "performTextFinderAction:" and "performFindPanelAction:": the sender's tag chooses the
    // action; showing the find or replace interface lays the bar over this view first.
    void performTextFinderAction(const QVariant &sender);
    // The find bar over this view, unless the editor pane hosts it.
    void installFindBar();

    // Whether the floating selection bar may show: "TovelFormatBar" when it holds a Bool, else false.
    static bool showsFormatBar(const Preferences &defaults);
    // The file URLs of a drag's pasteboard; none when it carries none.
    static QList<QUrl> fileURLs(const Pasteboard &pasteboard);

    // -- Responder actions. A command surface fills the slot its command reads, then sends the
    // command to the focused editor; the action empties the slot it used. A value the action
    // cannot use, or one it never reached (a read-only view), stays for the next sender.
    static inline std::optional<QString> pendingBlockFormat;
    static inline std::optional<QString> pendingInlineItem;
    static inline std::optional<InsertTemplate> pendingInsertTemplate;
    static inline std::optional<MarkdownTableCommand> pendingTableCommand;
    using Insertion = SlashInsertion;
    static inline std::optional<Insertion> pendingInsertion;

    // Runs the named command ("tovelApplyBlockFormat:", ...); false for a command it doesn't know.
    // A string payload of "tovelApplyBlockFormat:" is the sending menu item's data.
    bool respondToCommand(const QString &command, const QVariant &payload) override;

    void tovelApplyBlockFormat(const QVariant &representedObject = {});
    void tovelApplyInlineItem();
    void tovelInsertTemplate();
    void tovelTableCommand();
    void tovelFormatTable();
    void tovelInsertTable();
    void tovelHardWrapParagraph();
    void insertWikilink();
    void insertExternalLink();
    void insertImageFile();
    void tovelRunSlashCommand();
    void tovelInsertSlashText();
    // The link sheet's answer: the link's Markdown over `range`, when the range still lies in the text.
    void insertLink(TextRange range, const QString &markdown);

    // Asks for the files "Insert Image or File" adds; the desktop's file dialog when null.
    FileOpenPanel *filePanel = nullptr;
    // Shows the link sheet for the text and selection and calls back with a range and the link.
    using LinkSheetAnswer = std::function<void(TextRange range, const QString &markdown)>;
    // Replaces the link sheet when set (tests answer through it).
    std::function<void(QWidget *window, const QString &text, TextRange selection, LinkSheetAnswer then)> linkSheetPresenter;

    // -- Hidden marks: the caret never rests inside them, deletions take them as units.
    void deleteBackward() override;
    void deleteForward() override;
    void moveLeft() override;
    void moveRight() override;
    // Spans the text of the caret's line, not the line's extra spacing; 2 wide.
    QRectF caretRectForInsertionPoint(qsizetype index, SelectionAffinity affinity) const override;
    // The caret rectangle last drawn while shown; null when none is.
    QRectF lastDrawnCaretRect;
    // The viewport region of the paint under way; empty outside a paint.
    QRegion paintingRegion;

    // -- The smooth blink's steps (TovelNSTextViewBlink.cpp).
    // Paints a step of the blink from the kept backdrop; false when `region` is not a step's alone
    // or nothing fit is kept, and the view paints as usual.
    bool paintBlinkStep(const QRegion &region);
    // After a usual paint: what lies under the caret may have changed.
    void afterPaint(const QRegion &region);
    // Draws what lies under the caret in `area` (viewport coordinates), the caret left out.
    void keepCaretBackdrop(const QRect &area);
    CaretBackdrop caretBackdrop;
    // The area a step asked to repaint, until the next paint.
    std::optional<QRect> pendingBlinkStep;
    // While the backdrop is drawn: the caret is left out.
    bool drawingBackdrop = false;
    // Where a step draws the caret, measured when its backdrop was kept.
    std::optional<QRectF> knownCaretRect;
    bool overtypesHiddenMarkAt(const QString &typed, qsizetype caret) const;

    // -- Selection bar and reports. Delays run on `mainQueue`, the host's scheduler when it set one.
    Scheduler &mainQueue();
    void setMainQueue(Scheduler *queue) { m_mainQueue = queue; }
    // The pointer's location on screen; QCursor::pos() unless replaced.
    std::function<QPointF()> pointerLocation;
    QPointF pointerScreenLocation() const;
    // The pending check of a resting pointer; 0 when none waits.
    Scheduler::TaskId selectionBarWork = 0;
    SelectionBarView *selectionBarView() const;
    // Toggles the mark around the selection, the word at the caret, or arms it for typing.
    void wrapInline(const InlineMark &mark);
    void barFormat(int tag);
    void barLink();
    void barWikilink();
    // Block format, inline formats and counts to the formatting state and the status bar.
    void reportBlockFormat();
    // The parts around the selection with the definitions their labels use, from the styling's
    // parts of the note; absent while the styling does not know the text as it stands.
    std::optional<SelectionContext> selectionContext() const override;
    void publishSelectionCount();

    // -- Window, preferences and vim
    void attachWritingAids();
    void updateWritingAidsPalette();
    // Tells the user, once for each text set, that lines past the checked length in `range`'s
    // paragraphs go without spelling and writing aids; `textSet` starts the count again.
    void noticeUncheckedLines(TextRange range, bool textSet = false);
    void setVim(bool enabled);
    static QString vimModeLabel(VimMode mode);
    // Present exactly while vim mode is on; made by `makeVimController`.
    std::unique_ptr<VimControlling> vimController;
    std::function<std::unique_ptr<VimControlling>()> makeVimController;

signals:
    // Sent as the view starts going, its text still whole: whoever reads the text from the view
    // rather than keeping a copy takes it now.
    void aboutToGo();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void drawInsertionPoint(QPainter &painter, const QRectF &rect, const QColor &color, bool turnedOn) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void drawBackground(QPainter &painter, const QRectF &rect) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // File drags are the import callback's when there is one; other drags go to the base view.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

public:
    // -- Context menu. The menu for a right click at a viewport point, made anew each time: the
    // writing aids' suggestions, the items for what lies under the pointer, the block link, the
    // clipboard commands and spelling. Without a selection the caret first moves to the point.
    QMenu *contextMenu(QPoint viewportPoint);
    // Copies "[[Title#^name]]" for the block at the selection, writing the anchor when the block
    // has none; copies nothing when the anchor cannot be written.
    void copyBlockReference();
    // Actions of menu items that carry their argument as the item's data (a string; anything else
    // does nothing, as does a key the action does not know).
    void applyFormat(const QVariant &representedObject);
    void applyParagraph(const QVariant &representedObject);
    void insertBlock(const QVariant &representedObject);
    void insertCallout(const QVariant &representedObject);
    void insertTag(const QVariant &representedObject);
    void insertLinkToNote(const QVariant &representedObject);
    void tableCommand(const QVariant &representedObject);
    void formatTable();
    // Asks for a tag's name and inserts it.
    void insertNewTag();
    // Asks the questions of "Edit Description…" and "New Tag"; the desktop's dialog when empty.
    TextPrompt::Presenter textPrompt;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

public:
    // -- Mouse, hover and table edits.
    // The title the wikilink popup chose, taken by "tovelCompleteWikilink:".
    static inline std::optional<QString> pendingWikilinkTitle;
    void tovelCompleteWikilink();
    // The footnote popover of this view, made on first use.
    EditorFootnoteHover &footnoteHover();
    // The table handles over this view; null until installed.
    TableChrome *tableChrome() const;
    // What the table chrome's handles run: the command at the cell the chrome was used on.
    void runTableCommand(const MarkdownTableCommand &command, std::optional<qsizetype> caret);
    // Whether a view other than this one or its parts lies under the pointer of the event.
    bool somethingInFront(const QMouseEvent &event) const;
    // Ctrl+click on a web, mail or application link opens it; true when it did.
    bool openLink(QPointF documentPoint);
    // A click on a task's source box ("[ ]", "[x]" or right after it) flips it; true when it did.
    bool toggleTask(QPointF documentPoint);

private:
    bool handleSingleClick(QPointF point);
    void installTableChrome();
    std::unique_ptr<EditorFootnoteHover> m_footnoteHover;

private:
    struct Stack;
    QString copiedMarkdown() const;
    QString importFiles(const QList<QUrl> &files);
    bool pasteImportedBitmap();
    bool acceptsFileDrag(const QMimeData *data) const;
    void beep();
    bool exitCodeBlock();
    bool guardedReplace(TextRange range, const QString &text);
    void afterChange();
    void setPendingSelection(TextRange selection);
    // Ends an edit with the caret at `caret`: reports the change, then selects and shows it.
    void finishAtCaret(qsizetype caret);
    void applyBlockFormat(BlockFormat format);
    TovelTextViewCoordinator *coordinator() const;
    // Where the caret's blocks start afresh, for the paragraph rules (0 when unknown).
    qsizetype freshBlockStart() const;
    // Whole blocks around the caret, for the list rules; absent when the styling does not know the
    // text as it stands.
    std::optional<TextRange> caretBlocks() const;
    TovelNSTextView(std::unique_ptr<Stack> stack, QWidget *parent);
    // Owned by a child object, so that the stack outlives the text view's own teardown.
    Stack *m_stack = nullptr;
    bool m_vimKeys = false;
    bool m_toldOfUncheckedLines = false;
    std::unique_ptr<EditorFolding> m_folding;
    Preferences *m_defaults = nullptr;

    bool wantsSelectionBar() const;
    void cancelSelectionBarWork();
    void hideSelectionBar();
    void scheduleSelectionBar();
    void waitForRestingPointer(qreal rested, qreal waited, QPointF last, QList<TextRange> selection);
    void updateSelectionBar();
    SelectionBarView *makeSelectionBar();
    void presentLinkSheet();
    EditorContextMenu::Actions contextMenuActions();
    void insertTagText(const QString &tag);
    void writeTableResult(const std::optional<MarkdownTableEditing::Result> &result);
    void defaultsDidChange();
    Color pageColour() const;
    Color inkColour() const;
    Scheduler *m_mainQueue = nullptr;
    std::unique_ptr<TimerScheduler> m_ownQueue;
    QPointer<QVariantAnimation> m_barFade;
    QMetaObject::Connection m_defaultsObserver;
    FindReplaceSession *m_findSession = nullptr;
};
