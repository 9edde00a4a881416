#pragma once

#include "Shared/MarkdownRichContent/MarkdownRichProjection.h"
#include "TovelCore/Editing/ParagraphEditing.h"
#include "TovelEditorKit/BlockTypography.h"
#include "TovelEditorKit/EditorCaretStyle.h"
#include "TovelEditorKit/EditorTypewriter.h"
#include "TovelEditorKit/MarkdownWritingStyle.h"
#include "TovelText/TextAttachment.h"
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

    // -- Host callbacks
    // Told the whole source after each change of the text, except the view's own replacements.
    std::function<void(const QString &source)> onTextChange;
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
    // every resize.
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
    void textDidChange(TextView &view) override;
    void textViewDidChangeSelection(TextView &view) override;
    bool clickedOnLink(TextView &view, const QUrl &link, qsizetype characterIndex) override;

    void applySurfaceStyle();
    void styleChanged();
    void highlight(const std::optional<QString> &knownText = std::nullopt);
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

    std::optional<QString> m_lastHighlightedText;
    BlockTypography::Numbering m_lastFootnoteNumbering;
    std::optional<qreal> m_lastRichObjectMeasure;
    bool m_suppressesChangeCallback = false;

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
