#pragma once

#include "Shared/MarkdownRichContent/MarkdownRichProjection.h"
#include "TovelCore/Editing/EditorEdit.h"
#include "TovelCore/Editing/ParagraphEditing.h"
#include "TovelCore/Markdown/IncrementalHighlightScope.h"
#include "TovelEditorKit/BlockTypography.h"
#include "TovelEditorKit/EditorCaretStyle.h"
#include "TovelEditorKit/EditorTypewriter.h"
#include "TovelEditorKit/MarkdownWritingStyle.h"
#include "TovelText/TextAttachment.h"
#include "TovelText/TextEditTrail.h"
#include "TovelText/TextViewDelegate.h"

#include <QMarginsF>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class EditorLayoutManager;
class EditorMarkerLayoutDelegate;
class QContextMenuEvent;
class QMenu;
class QUndoStack;
class TextContainer;
class TextStorage;
class WritingTextView;

// A writing surface for one Markdown text. It holds the text either plainly (the text view shows
// the source, styled in place by the live-preview passes) or through a rich projection, where
// each rich object of the chosen kinds is one object character carrying an attachment the host
// supplies; the host always reads and writes Markdown source. Restyling covers only what changed,
// and the text is laid out as a centred column of the style's measure, with optional typewriter
// scrolling.
//
// The view's only child is its text view, which is its own scroll area: "the scroll view" is that
// area with its viewport, and the document area below the viewport is the text view's frame.
// Layout runs on resize and after a deferred request (at most one per event-loop turn);
// layoutSubtreeIfNeeded() runs a pending one at once. Main thread only.
class MarkdownWritingView : public QWidget, private TextViewDelegate {
    Q_OBJECT
public:
    using Object = MarkdownRichProjection::Object;
    using Kinds = MarkdownRichProjection::Kinds;

    explicit MarkdownWritingView(const MarkdownWritingStyle &style, QWidget *parent = nullptr);
    ~MarkdownWritingView() override;

    // -- The text
    // The Markdown source, with the projection on or off.
    QString text() const;
    // Replaces the whole source: no undo, no onTextChange; the caret stays at its source position.
    void setText(const QString &text);
    // Switches the projection on or off, or changes its kinds; clears the undo history.
    void setRichProjectionEnabled(bool enabled, const Kinds &kinds = MarkdownRichProjection::defaultKinds());
    const std::optional<MarkdownRichProjection> &richProjection() const { return m_richProjection; }
    // Forgets the last styled text and restyles all of it.
    void rehighlight();

    // -- The style. Every assignment restyles the whole text and asks for layout, even an equal one.
    const MarkdownWritingStyle &style() const { return m_style; }
    void setStyle(const MarkdownWritingStyle &style);
    // Changes fields of the style in place; acts as an assignment of the result.
    void editStyle(const std::function<void(MarkdownWritingStyle &style)> &change);

    // -- Host callbacks. Ranges given to and by these are in source coordinates.
    // Told the whole source after each change of the text, except the view's own replacements.
    std::function<void(const QString &source)> onTextChange;
    // After a source edit that rebuilt the projection (a snapshot or an object replacement).
    std::function<void()> onRichObjectChange;
    // Sees every text-view command first; true stops it.
    std::function<bool(const QString &selector)> onCommand;
    // Rewrites typed text: another text is typed in its place.
    std::function<std::optional<QString>(TextRange sourceRange, const QString &typed)> typingFilter;
    // Typed text turned into an arbitrary source edit.
    struct TypingEdit {
        TextRange range;
        QString replacement;
        TextRange selection;          // in the source after the edit
        std::function<void()> didApply; // after the edit was made
    };
    std::function<std::optional<TypingEdit>(TextRange sourceRange, const QString &typed)> typingEdit;
    // Word completions for a partial word; the system's words follow those it lacks.
    std::function<QStringList(const QString &partialWord)> completionProvider;
    // Told of every change before it happens: the source range and the replacement's length.
    std::function<void(TextRange sourceRange, qsizetype replacementLength)> onTextEdit;
    // Whether a wiki-link target names a note; read at every highlight pass.
    std::function<bool(const QString &target)> wikiIsResolved;

    using AttachmentProvider = std::function<std::shared_ptr<TextAttachment>(const Object &object)>;
    // The attachment shown for a rich object; null leaves a bare object character. The image's
    // "Description" text (QImage::text) is the object's spoken label. Setting it restyles fully.
    const AttachmentProvider &richObjectAttachment() const { return m_richObjectAttachment; }
    void setRichObjectAttachment(AttachmentProvider provider);

    // Callbacks that live on the text view: setting one hands it (or a relay) to the text view.
    using ObjectHandler = std::function<void(const Object &object)>;
    const ObjectHandler &onRichObjectDoubleClick() const { return m_onRichObjectDoubleClick; }
    void setOnRichObjectDoubleClick(ObjectHandler handler);
    void setOnFootnoteClick(std::function<void(const QString &label)> handler);
    void setOnFootnoteHover(std::function<void(const std::optional<QString> &label, QRectF frame)> handler);
    void setOnFootnoteNoteClick(std::function<bool(const QString &label)> handler);
    void setMentionAt(std::function<std::optional<std::pair<TextRange, QUrl>>(qsizetype characterIndex)> provider);
    using LinkOpener = std::function<bool(const QUrl &url)>;
    const LinkOpener &onOpenLink() const { return m_onOpenLink; }
    void setOnOpenLink(LinkOpener handler);
    // The rectangle is in this view's coordinates.
    using LinkHover = std::function<void(const std::optional<QUrl> &url, QRectF frame, qsizetype characterIndex)>;
    void setOnHoverLink(LinkHover handler);
    using WikiCompletionProvider = std::function<QStringList(const QString &partialTitle)>;
    const WikiCompletionProvider &wikiCompletionProvider() const { return m_wikiCompletionProvider; }
    // A provider switches the text view's wiki-link offer on; clearing it switches it off.
    void setWikiCompletionProvider(WikiCompletionProvider provider);
    const std::optional<ParagraphEditing::Rule> &paragraphRule() const { return m_paragraphRule; }
    // A rule switches the text view's paragraph pasting on; clearing it switches it off.
    void setParagraphRule(std::optional<ParagraphEditing::Rule> rule);
    std::optional<EditorCaretStyle> caretStyle() const;
    void setCaretStyle(const std::optional<EditorCaretStyle> &style);
    QUndoStack *pageUndoManager() const;
    void setPageUndoManager(QUndoStack *stack);
    using ContextMenuProvider = std::function<void(QMenu &menu, QContextMenuEvent *event)>;
    ContextMenuProvider contextMenuProvider() const;
    void setContextMenuProvider(ContextMenuProvider provider);

    // -- Source-backed editing. Each change is one named undo step on the text view's undo stack.
    // The text view's selection in source coordinates; an empty range at the smaller of the
    // source's length and the selection's start where it does not map.
    TextRange sourceSelectedRange() const;
    void setSourceSelectedRange(TextRange range);
    // The Markdown behind a display range when the range stands for more than its characters
    // (hidden marks, whole objects, whole constructs); absent otherwise.
    std::optional<QString> copySource(TextRange displayRange) const;
    bool removeSourceBackedSelection(TextRange displayRange, const QString &actionName);
    // Pastes Markdown holding rich objects as one "Paste" step; false leaves the paste to the
    // text view.
    bool pasteRichSource(const QString &text);
    bool applySourceEdit(const EditorEdit &edit, const std::optional<QString> &actionName = std::nullopt,
                         bool breakUndoCoalescing = true);
    // Edits from the end of the text towards its start, without overlaps; all or nothing.
    bool applySourceEdits(const QList<EditorEdit> &edits, const QString &actionName);
    bool toggleTask(qsizetype displayLocation);
    bool replaceRichObject(qsizetype displayLocation, const QString &source, const QString &actionName);
    // Return, the line break and the deletions by the paragraph rule; false leaves the key to the
    // text view.
    bool applyParagraphKey(const QString &selector, bool lineBreak = false);

    // -- Layout and typewriter scrolling
    bool typewriterMode() const { return m_typewriterMode; }
    void setTypewriterMode(bool on);
    // In typewriter mode the text starts at the top inset and the room goes below it.
    bool typewriterStartsAtTop() const { return m_typewriterStartsAtTop; }
    void setTypewriterStartsAtTop(bool on);
    // Whether a layout is pending.
    bool needsLayout() const { return m_needsLayout; }
    // Asks for a layout on the next event-loop turn (once, however often asked).
    void setNeedsLayout();
    // Runs a pending layout now.
    void layoutSubtreeIfNeeded();
    // Lays the column out now: margins, insets, scroll room, attachments for a new width. Runs on
    // every resize. The text on screen is laid out at once; the rest of a long text follows in the
    // layout manager's idle slices, and the document height with it.
    void layoutText();

    // -- Parts
    WritingTextView *textView() const { return m_textView; }
    // Makes the text view the focus of the view's window; nothing without a window.
    void focus();
    // Where the footnote labelled `label` is drawn, in text-view document coordinates.
    std::optional<QRectF> footnoteFrame(const QString &label) const;
    // The rich object drawn under a point in text-view document coordinates.
    std::optional<Object> richObject(QPointF point) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // TextViewDelegate
    bool shouldChangeTextInRange(TextView &view, TextRange range, const std::optional<QString> &replacement) override;
    void textDidChange(TextView &view) override;
    void textViewDidChangeSelection(TextView &view) override;
    bool doCommandBySelector(TextView &view, const QString &selector) override;
    bool clickedOnLink(TextView &view, const QUrl &link, qsizetype characterIndex) override;
    QStringList completions(TextView &view, const QStringList &words, TextRange partialWordRange, int &indexOfSelectedItem) override;

    class SnapshotStep;
    class ObjectStep;
    // The hooks through which the text view asks for source-backed copy, cut, task toggles and,
    // with the projection on, rich paste and composition.
    void installTextViewHooks(bool projected);
    std::optional<TextRange> sourceBackedRange(TextRange displayRange) const;
    void applyRichSourceSnapshot(const QString &source, TextRange selection, TextRange editRange, qsizetype replacementLength,
                                 const QString &actionName);
    void installRichSourceSnapshot(const MarkdownRichProjection &projection, TextRange selection, TextRange editRange,
                                   qsizetype replacementLength);
    bool installReplacedObject(qsizetype displayLocation, const QString &source, std::optional<MarkdownRichProjection> replaced);
    // Puts `display` into the text view outside any edit bracket, keeping the undo history.
    void replaceDisplayKeepingHistory(const QString &display);
    void followComposition();
    // Brings the projection to the text view's string; false when it cannot follow.
    bool followDisplay(const QString &display);
    void alignTypingIndent(const QString &display);
    void watchUndoStack();
    void dropTakenBackStep();

    void applySurfaceStyle();
    void styleChanged();
    // Styles what changed since the last pass, or the whole text when that is unknown.
    void highlight();
    // The next pass styles the whole text.
    void forgetHighlighted();
    void attachRichObjects(const QString &text, TextStorage &storage, TextRange scope);
    void remakeRichObjectAttachments();
    MarkdownHighlighter::Options highlighterOptions() const;
    // The display text of the text view as a string of its own.
    QString displayText() const;
    // The caret's place in the source: the projection's mapping of the selection start, or the
    // start itself.
    qsizetype rememberedSourceCaret() const;
    // Puts `display` into the text view without undo and without reporting a change, restores the
    // caret from `sourceCaret` and restyles everything.
    void replaceDisplay(const QString &display, qsizetype sourceCaret);

    // The text view's frame height from the used height, exact or estimated where the layout
    // manager has not laid the text out yet.
    void updateDocumentHeight();
    void layOutVisibleText();
    void applyTypewriterScrollRoom(std::optional<qreal> room);
    void centreCaret(bool animated);
    void typewriterSwitchChanged();

    MarkdownWritingStyle m_style;
    std::unique_ptr<TextStorage> m_storage;
    std::unique_ptr<EditorLayoutManager> m_layoutManager;
    std::unique_ptr<TextContainer> m_container;
    std::unique_ptr<EditorMarkerLayoutDelegate> m_markerLayoutDelegate;
    WritingTextView *m_textView = nullptr;

    std::optional<MarkdownRichProjection> m_richProjection;
    Kinds m_richProjectionKinds = MarkdownRichProjection::defaultKinds();
    AttachmentProvider m_richObjectAttachment;
    ObjectHandler m_onRichObjectDoubleClick;
    LinkOpener m_onOpenLink;
    WikiCompletionProvider m_wikiCompletionProvider;
    std::optional<ParagraphEditing::Rule> m_paragraphRule;

    // What the last pass styled, known by its length and the storage's edits since, never by a
    // copy of the text: holding one kept the storage's text shared, so that every key copied the
    // whole note. With them, the document-wide facts of the text styled.
    std::optional<qsizetype> m_highlightedLength;
    TextEditTrail m_editTrail;
    IncrementalHighlightScope::Census m_census;
    BlockTypography::Numbering m_lastFootnoteNumbering;
    BlockTypography::FootnoteTally m_footnotes;
    std::optional<qreal> m_lastRichObjectMeasure;
    bool m_suppressesChangeCallback = false;
    bool m_compositionUnreported = false;
    // How deep the typing filter's own insertions are nested.
    int m_filterDepth = 0;
    // Steps recorded on the undo stack (pushed or merged), and their number when the last change
    // was allowed: a change taken back drops the step recorded for it.
    quint64 m_undoRecords = 0;
    std::optional<quint64> m_recordsAtCheck;
    QPointer<QUndoStack> m_watchedUndoStack;
    QMetaObject::Connection m_undoWatch;

    bool m_typewriterMode = false;
    bool m_typewriterStartsAtTop = false;
    EditorTypewriter m_typewriter;
    qreal m_typewriterLaidOutHeight = 0;
    struct SavedContentInsets {
        bool automatic = true;
        QMarginsF insets;
    };
    std::optional<SavedContentInsets> m_savedContentInsets;

    bool m_needsLayout = false;
    bool m_layoutQueued = false;
};
