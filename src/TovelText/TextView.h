#pragma once

#include "TovelText/AttributedString.h"
#include "TovelCore/Markdown/StylingBacklog.h"
#include "TovelCore/Support/TextRange.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QHash>
#include <QKeyCombination>
#include <QMarginsF>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CompletionList;
class LayoutManager;
class LayoutManagerDelegate;
class QMenu;
class QContextMenuEvent;
class WordCompleter;
class Pasteboard;
class QAccessibleEvent;
class SpellChecker;
class QUndoStack;
class TextContainer;
class TextStorage;
class TextViewDelegate;

// Which side of a line break a caret at a wrap belongs to: upstream is the end of the upper line.
enum class SelectionAffinity { upstream, downstream };
enum class SelectionGranularity { character, word, paragraph };
// How a completion ended: the key that ended it, `other` for anything else, `cancel` when the
// partial word was put back.
enum class TextMovement { other, returnKey, tab, backtab, left, right, up, down, cancel };

// The editing widget of the text system: shows a text storage through a layout manager and a text
// container, and edits it.
//
// Every user edit is bracketed by shouldChangeTextInRange() and didChangeText(); the bracket
// records one undo step (typing coalesces into one step until something breaks it). A subclass
// may edit the storage directly inside such a bracket and the change is undoable as well; changes
// outside a bracket (styling) never reach the undo stack.
//
// Keys go through one table of named commands ("moveWordLeft:", "deleteBackward:", …); the
// delegate sees each command first, then doCommandBySelector() runs the virtual action of the same
// name, so that a subclass can intercept either.
class TextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // A view on a text stack of its own (storage, layout manager, container tracking the width).
    explicit TextView(QWidget *parent = nullptr);
    // A view on an existing container, which must be in a layout manager with a storage. The view
    // does not own the stack.
    explicit TextView(TextContainer *container, QWidget *parent = nullptr);
    ~TextView() override;

    TextStorage *textStorage() const;
    LayoutManager *layoutManager() const;
    TextContainer *textContainer() const { return m_container; }
    LayoutManagerDelegate *layoutManagerDelegate() const;

    TextViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(TextViewDelegate *delegate) { m_delegate = delegate; }

    QString string() const;
    // Replaces the whole text without undo and puts the caret at its start.
    void setString(const QString &text);

    // -- Geometry. The container's origin in the document is its inset; the document scrolls.
    QSizeF textContainerInset() const { return m_inset; }
    void setTextContainerInset(QSizeF inset);
    // Where the container's origin lies in document coordinates.
    QPointF textContainerOrigin() const { return {m_inset.width(), m_inset.height()}; }
    // Document coordinates (not scrolled) ↔ viewport coordinates.
    QPointF documentPoint(QPointF viewportPoint) const;
    QPointF viewportPoint(QPointF documentPoint) const;
    QRectF visibleDocumentRect() const;
    qsizetype characterIndexForInsertionAtPoint(QPointF documentPoint) const;
    // The rectangle of the first line of the range in document coordinates.
    QRectF firstRectForCharacterRange(TextRange range) const;
    // Extra room around the document in the scroll range, as a scroll view's content insets: at
    // the start of the range the document lies `top` below the viewport's top (the scroll value
    // is then -top), and the range runs `bottom` past the document's end. Left and right act the
    // same way across.
    QMarginsF contentInsets() const { return m_contentInsets; }
    void setContentInsets(const QMarginsF &insets);
    // Whether the system may change the content insets by itself (for bars laid over the view).
    // Nothing does on this platform; the flag is kept for hosts that save and restore it with the
    // insets they set.
    bool automaticallyAdjustsContentInsets() const { return m_adjustsContentInsets; }
    void setAutomaticallyAdjustsContentInsets(bool adjusts) { m_adjustsContentInsets = adjusts; }
    // The document is at least this tall (0 by default): for a host that wants more room below the
    // text than the text-container inset gives. Setting it brings the scroll range up to date.
    qreal minimumDocumentHeight() const { return m_minimumDocumentHeight; }
    void setMinimumDocumentHeight(qreal height);

    // -- Selection
    // A stretch of the text that answers questions about the selection's blocks (their format,
    // a table around the caret, the inline marks and the references inside) as the whole text
    // would, and the selection within it; absent when the view knows of none, and then only the
    // whole text answers.
    struct SelectionContext {
        QString text;
        TextRange selection;
    };
    virtual std::optional<SelectionContext> selectionContext() const { return std::nullopt; }
    QList<TextRange> selectedRanges() const { return m_selectedRanges; }
    TextRange selectedRange() const { return m_selectedRanges.value(0); }
    SelectionAffinity selectionAffinity() const { return m_affinity; }
    SelectionGranularity selectionGranularity() const { return m_granularity; }
    // True while the mouse is dragging a selection.
    bool isStillSelecting() const { return m_stillSelecting; }
    // Every selection change passes through here; subclasses adjust ranges and call the base.
    virtual void setSelectedRanges(const QList<TextRange> &ranges, SelectionAffinity affinity, bool stillSelecting);
    void setSelectedRange(TextRange range);
    void selectAll();
    // Scrolls so that the range's first line is visible.
    void scrollRangeToVisible(TextRange range);

    // -- Editing
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);
    TextAttributes typingAttributes() const { return m_typingAttributes; }
    void setTypingAttributes(const TextAttributes &attributes) { m_typingAttributes = attributes; }
    // Opens an edit bracket: asks the delegate (and refuses in a read-only view), and begins the
    // undo step. False means: do not change the text.
    virtual bool shouldChangeTextInRange(TextRange range, const std::optional<QString> &replacement);
    // Closes the bracket: records the undo step and tells the delegate. Undo and redo call it too,
    // outside any bracket, so that an override sees every change of the text.
    virtual void didChangeText();
    // Replaces characters in the storage with the typing attributes, without a bracket.
    void replaceCharacters(TextRange range, const QString &text);
    // Types text over the range (the selection when absent): bracket, replace, caret after it.
    virtual void insertText(const QString &text, std::optional<TextRange> replacementRange = std::nullopt);
    // Marked (composing) text of an input method; absent when none.
    std::optional<TextRange> markedRange() const { return m_markedRange; }
    bool hasMarkedText() const { return m_markedRange.has_value(); }
    // Forgets the composition, leaving its text in place.
    void unmarkText();
    // Ends the composition, keeping its text as typed.
    void commitMarkedText();
    // While on, a straight quote or apostrophe (quotes) or a hyphen after a hyphen (dashes) typed
    // through insertText() becomes typographic where Markdown allows, in the typing's undo step.
    bool automaticQuoteSubstitutionEnabled() const { return m_quoteSubstitution; }
    virtual void setAutomaticQuoteSubstitutionEnabled(bool enabled) { m_quoteSubstitution = enabled; }
    bool automaticDashSubstitutionEnabled() const { return m_dashSubstitution; }
    virtual void setAutomaticDashSubstitutionEnabled(bool enabled) { m_dashSubstitution = enabled; }

    // -- Undo
    QUndoStack *undoStack() const { return m_undoStack; }
    // Every later undo step of the view goes to `stack` (which the caller owns); null restores the
    // view's own. Steps already recorded stay where they are.
    void setUndoStack(QUndoStack *stack);
    // The next edit starts a new undo step even where it would have joined the previous one.
    void breakUndoCoalescing() { m_breakCoalescing = true; }
    // The next edit bracket continues the last undo step ("continues typing"): an edit a subclass
    // makes after a typed character (an auto-inserted closing pair, a continued list marker) is
    // undone together with it, wherever it lies. Used once, by the next bracket opened.
    void continueUndoGroup();
    // Names the undo step just recorded ("Typing", "Paste", …).
    void setUndoActionName(const QString &name);
    bool allowsUndo() const { return m_allowsUndo; }
    void setAllowsUndo(bool allows) { m_allowsUndo = allows; }

    // -- Commands
    // The key event being handled, readable while its command runs; null otherwise.
    const QKeyEvent *currentKeyEvent() const { return m_currentKeyEvent; }
    // The mouse event the viewport is handling (press, release, move, double-click), readable while
    // its handlers run, including the selection changes they cause; null otherwise.
    const QMouseEvent *currentMouseEvent() const { return m_currentMouseEvent; }
    // The command names bound to keys.
    static const QHash<QKeyCombination, QString> &standardKeyBindings();
    // The command for a key, or empty for text input.
    virtual QString commandForKey(const QKeyEvent &event) const;
    // Runs a named command: the delegate first, then the action of that name. False when nobody
    // knows the command.
    virtual bool doCommandBySelector(const QString &selector);

    // Named actions, each the command of the same name with a colon.
    virtual void insertNewline();
    virtual void insertLineBreak();
    virtual void insertTab();
    virtual void insertBacktab();
    virtual void deleteBackward();
    virtual void deleteForward();
    virtual void deleteWordBackward();
    virtual void deleteWordForward();
    virtual void deleteToBeginningOfLine();
    virtual void deleteToEndOfLine();
    virtual void moveLeft();
    virtual void moveRight();
    virtual void moveUp();
    virtual void moveDown();
    virtual void moveWordLeft();
    virtual void moveWordRight();
    virtual void moveToBeginningOfLine();
    virtual void moveToEndOfLine();
    virtual void moveToBeginningOfDocument();
    virtual void moveToEndOfDocument();
    virtual void moveLeftAndModifySelection();
    virtual void moveRightAndModifySelection();
    virtual void moveUpAndModifySelection();
    virtual void moveDownAndModifySelection();
    virtual void moveWordLeftAndModifySelection();
    virtual void moveWordRightAndModifySelection();
    virtual void moveToBeginningOfLineAndModifySelection();
    virtual void moveToEndOfLineAndModifySelection();
    virtual void moveToBeginningOfDocumentAndModifySelection();
    virtual void moveToEndOfDocumentAndModifySelection();
    virtual void pageUp();
    virtual void pageDown();
    virtual void cancelOperation();
    virtual void undo();
    virtual void redo();

    // -- Completion ("complete:")
    // Offers the words that complete the partial word before the caret in a list under it; beeps
    // when there is no partial word or no word to offer.
    virtual void complete();
    // The partial word that complete() completes; absent when there is none.
    virtual std::optional<TextRange> rangeForUserCompletion() const;
    // Puts `word` where the partial word (first at `partialRange`) stands now. A non-final
    // completion is shown while the list stays open; the final one ends the completion with the
    // movement that ended it (`cancel` puts the partial word back).
    virtual void insertCompletion(const QString &word, TextRange partialRange, TextMovement movement, bool isFinal);
    // Where the words of a completion come from; the shared one (which offers none) unless set.
    std::shared_ptr<WordCompleter> wordCompleter() const;
    void setWordCompleter(std::shared_ptr<WordCompleter> completer) { m_wordCompleter = std::move(completer); }
    // The open completion list, or null.
    CompletionList *completionList() const;

    // -- Context menu
    // A new menu for the event, with the view's default items; the caller owns it. Each call builds
    // a fresh one, so a caller may add to it freely.
    virtual std::unique_ptr<QMenu> menuForEvent(QContextMenuEvent *event);

    // -- Pasteboard
    Pasteboard &pasteboard() const;
    // Null restores the general pasteboard.
    void setPasteboard(Pasteboard *pasteboard) { m_pasteboard = pasteboard; }
    virtual void copy();
    virtual void cut();
    virtual void paste();
    // The pasteboard's plain text over the selection as if typed, line endings made line feeds,
    // with none of a subclass's paste handling; undone as "Paste".
    virtual void pasteAsPlainText();
    // Writes the selection: plain text, and HTML of the same text.
    virtual void writeSelectionToPasteboard(Pasteboard &pasteboard);
    // Inserts what the pasteboard holds over the selection; true when something was read.
    virtual bool readSelectionFromPasteboard(const Pasteboard &pasteboard);
    // Inserts dropped data at the index; `moveSelection` (a drag within the view) removes the
    // selected text first, and the move is one undo step.
    void dropPasteboard(const Pasteboard &pasteboard, qsizetype index, bool moveSelection);

    // -- Drawing
    QColor insertionPointColor() const { return m_insertionPointColor; }
    void setInsertionPointColor(const QColor &color) { m_insertionPointColor = color; }
    QColor selectedTextBackgroundColor() const { return m_selectionColor; }
    void setSelectedTextBackgroundColor(const QColor &color) { m_selectionColor = color; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    // Off: nothing is filled under the text, so whatever lies behind the view shows through (a
    // read-only text set into a card or a page).
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws);
    // The caret's rectangle for an insertion point, in document coordinates.
    virtual QRectF caretRectForInsertionPoint(qsizetype index, SelectionAffinity affinity) const;
    // Whether the caret is in its visible phase.
    bool isCaretVisible() const { return m_caretOn; }
    // Stops the caret from blinking (tests, screenshots); it stays in its visible phase.
    void setCaretBlinks(bool blinks);
    // Whether the caret's drawing reads the blink phase at all: a caret drawn steady, or faded by
    // a timer of its own, needs no half-second toggle and the repaint each toggle makes.
    void setCaretPhaseNeeded(bool needed);
    // Marks part of the view (document coordinates) for redrawing; every partial redraw of the
    // view's own, such as the caret's blink, goes through here.
    virtual void setNeedsDisplay(const QRectF &documentRect);

    // -- Links and spelling
    // How runs carrying a link look: their foreground colour, and the pointer shape over them
    // (TextAttribute::cursor). Only drawing changes; the storage keeps its attributes.
    TextAttributes linkTextAttributes() const { return m_linkTextAttributes; }
    void setLinkTextAttributes(const TextAttributes &attributes);
    // Misspelt words get a red wavy underline as a temporary attribute of the layout manager, so
    // it never reaches the storage or the undo stack. After an edit only the paragraphs it
    // touched are checked again.
    bool isContinuousSpellCheckingEnabled() const { return m_spellChecking; }
    // A check of a stretch `from` long or longer marks what the view shows at once and the rest in
    // slices of about `milliseconds` on later turns of the event loop, `step` characters at a time
    // (at least one step a slice).
    struct SpellingSlices {
        qsizetype from = 64 * 1024;
        qsizetype step = 8 * 1024;
        qint64 milliseconds = 6;
    };
    SpellingSlices spellingSlices;
    // Whether part of the text still waits for its spelling to be checked.
    bool isCheckingSpellingInSlices() const { return !m_uncheckedBacklog.isEmpty(); }
    void setContinuousSpellCheckingEnabled(bool enabled);
    // The shared checker unless one was set.
    std::shared_ptr<SpellChecker> spellChecker() const;
    void setSpellChecker(std::shared_ptr<SpellChecker> checker);
    // "checkSpelling:": selects the next misspelt word after the selection, from the start again
    // past the end; beeps when there is none.
    void checkSpellingOfDocument();
    // "toggleContinuousSpellChecking:".
    void toggleContinuousSpellChecking() { setContinuousSpellCheckingEnabled(!m_spellChecking); }

    // -- Accessibility
    // The text as assistive technology reads it.
    virtual QString accessibilityString(TextRange range) const;
    virtual QList<QObject *> accessibilityChildren() const;
    // The storage offset of an offset in the accessibility string, and back.
    qsizetype characterIndexForAccessibilityOffset(int offset) const;
    int accessibilityOffsetForCharacterIndex(qsizetype index) const;
    // The whole accessibility text with, for each storage offset and the end, its offset in that
    // text (never decreasing). Absent, the map is built from accessibilityString() a character at
    // a time, which suits projections where each character reads on its own.
    virtual std::optional<std::pair<QString, std::vector<int>>> accessibilityTextAndOffsets() const { return std::nullopt; }

signals:
    void textChanged();
    void selectionChanged();

protected:
    // Fills the view's background under the text; quote bars and table grids are drawn here by
    // subclasses after the base call. `rect` is in document coordinates.
    virtual void drawBackground(QPainter &painter, const QRectF &rect);
    virtual void drawSelection(QPainter &painter, const QRectF &rect);
    // Draws the caret in `rect` (document coordinates) when it is turned on.
    virtual void drawInsertionPoint(QPainter &painter, const QRectF &rect, const QColor &color, bool turnedOn);

    // Hands an event (text inserted or removed, caret moved, selection) to assistive technology.
    virtual void postAccessibilityEvent(QAccessibleEvent &event);
    // After the composition was set, changed, committed or forgotten.
    virtual void markedTextDidChange() {}
    // Shows the completion list under `anchorRect` (viewport coordinates) and gives it the keys.
    // By default the list is a popup window of its own.
    virtual void presentCompletionList(CompletionList *list, const QRect &anchorRect);

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

    // The click count a press gets (1, 2 or 3) by the rule the press handler counts with: a press
    // soon after the last one, near it, repeats it. Read it before handing the press to the base.
    int clickCountForPress(const QMouseEvent &event) const;
    // Counts a press that a subclass used up without the base handler, so the next press still
    // knows whether it repeats this one.
    void countHandledPress(const QMouseEvent &event);

private:
    class EditCommand;
    struct AccessibilityProjection;
    friend class TextViewAccessible;
    const AccessibilityProjection &accessibilityProjection() const;
    void announceTextChange(TextRange editedRange, qsizetype changeInLength);
    void announceSelectionChange();
    void setUp();
    void updateInputMethod(Qt::InputMethodQueries queries = Qt::ImQueryInput);
    void clearMarkedText();
    void updateGeometry();
    void restartCaretBlink();
    void modifySelection(const std::function<qsizetype(qsizetype)> &move, bool extend, bool vertical = false);
    void deleteRange(TextRange range, const QString &actionName);
    qsizetype nextGrapheme(qsizetype index) const;
    qsizetype visualStep(qsizetype index, bool towardsLeft);
    qsizetype previousGrapheme(qsizetype index) const;
    qsizetype nextWordEnd(qsizetype index) const;
    qsizetype previousWordStart(qsizetype index) const;
    TextRange lineFragmentRangeAt(qsizetype index, SelectionAffinity affinity) const;
    qsizetype verticalMove(qsizetype index, int lines);
    TextRange rangeForGranularity(qsizetype index, SelectionGranularity granularity) const;
    void applyEdit(qsizetype location, qsizetype replacedLength, const AttributedString &replacement,
                   const QList<TextRange> &selection);
    void ensureGeometry();
    // Redraws only what an edit, a restyle or a selection changed: the paragraphs it touched, and
    // everything below them when heights changed.
    void noteChangedSpan(std::pair<qreal, qreal> span);
    void noteChangedCharacters(TextRange range);
    void redrawChangedText();
    void captureScrollAnchor();
    void restoreScrollAnchor();
    void scrollCaretToVisible();
    void editBy(const std::function<TextRange()> &rangeToDelete);

    std::unique_ptr<TextStorage> m_ownedStorage;
    std::unique_ptr<LayoutManager> m_ownedLayoutManager;
    std::unique_ptr<TextContainer> m_ownedContainer;
    TextContainer *m_container = nullptr;
    TextViewDelegate *m_delegate = nullptr;
    QSizeF m_inset{0, 0};

    QList<TextRange> m_selectedRanges{TextRange{0, 0}};
    SelectionAffinity m_affinity = SelectionAffinity::downstream;
    SelectionGranularity m_granularity = SelectionGranularity::character;
    bool m_stillSelecting = false;
    qsizetype m_anchor = 0; // the fixed end of a selection being extended
    std::optional<qreal> m_goalX; // kept across vertical moves
    TextAttributes m_typingAttributes;
    bool m_editable = true;

    // The edit bracket in progress.
    struct PendingEdit;
    std::unique_ptr<PendingEdit> m_pending;
    QUndoStack *m_undoStack = nullptr;
    QUndoStack *m_ownUndoStack = nullptr;
    QPointer<QUndoStack> m_givenUndoStack;
    bool m_allowsUndo = true;
    bool m_breakCoalescing = false;
    bool m_continuesGroup = false;
    bool m_lastStepWasTyping = false;
    bool m_applyingUndo = false;
    bool m_reportsUndoStep = false;
    QString m_nextActionName;

    const QKeyEvent *m_currentKeyEvent = nullptr;
    QChar m_deadKey;
    std::optional<TextRange> m_markedRange;
    std::optional<QString> m_markedOriginal;

    Pasteboard *m_pasteboard = nullptr;

    QColor m_insertionPointColor = Qt::black;
    QColor m_selectionColor = QColor(0, 120, 215, 90);
    QColor m_backgroundColor = Qt::white;
    bool m_drawsBackground = true;
    bool m_caretOn = true;
    bool m_caretBlinks = true;
    bool m_caretPhaseNeeded = true;
    QBasicTimer m_caretTimer;
    QBasicTimer m_autoScrollTimer;
    bool m_geometryDirty = true;
    // The container's heights (top, bottom) to redraw once the event loop comes round; absent when
    // nothing waits.
    std::optional<std::pair<qreal, qreal>> m_changedSpan;
    // Where the selection (or the caret's paragraph) was last asked to be drawn.
    std::optional<std::pair<qreal, qreal>> m_selectionSpan;
    // The first character of the first visible line and how far the view's top lies below its
    // line's top; -1 at the top of the text.
    qsizetype m_scrollAnchor = -1;
    qreal m_scrollAnchorOffset = 0;
    bool m_restoringAnchor = false;
    bool m_typingEdit = false;
    bool m_quoteSubstitution = false;
    bool m_dashSubstitution = false;
    QMarginsF m_contentInsets;
    bool m_adjustsContentInsets = true;
    qreal m_minimumDocumentHeight = 0;
    const QMouseEvent *m_currentMouseEvent = nullptr;
    int m_clickCount = 0;
    qint64 m_lastClickTime = 0;
    QPointF m_lastClickPoint;
    std::optional<QPointF> m_dragStart;
    QPointF m_lastDragPoint;
    mutable std::unique_ptr<AccessibilityProjection> m_accessibility;
    qsizetype m_dragOrigin = 0;

    void updatePointerShape(QPointF viewportPoint);
    // Checks the paragraphs `range` touches; of a long stretch only what the view shows (and a
    // little around it) at once, the rest in slices between the window's other work.
    void checkSpelling(TextRange range);
    void checkSpellingNow(TextRange paragraphs);
    void checkSpellingSlice();
    // The characters of the lines the view shows.
    TextRange visibleCharacters();
    TextAttributes m_linkTextAttributes;
    bool m_spellChecking = false;
    mutable std::shared_ptr<SpellChecker> m_spellChecker;
    // Edited since the last check; checked once the layout manager has moved its temporary
    // attributes along with the edit.
    std::optional<TextRange> m_uncheckedSpelling;
    QList<QMetaObject::Connection> m_spellingConnections;
    // What a long check left for its slices, kept where it stands while the text is edited.
    StylingBacklog m_uncheckedBacklog;
    QBasicTimer m_spellingSliceTimer;

    std::shared_ptr<WordCompleter> m_wordCompleter;
    QPointer<CompletionList> m_completionList;
    // The length of what stands where the partial word stood while a completion is open.
    qsizetype m_completionLength = -1;
    bool m_completionEdited = false;
};
