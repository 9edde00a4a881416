/*
 * Builds a Markdown writing page out of a text storage, a layout manager, a container and a text
 * view, and keeps the host's source text apart from what is displayed. With a rich projection,
 * source text and caret positions are translated through it; without one, source and display are
 * the same string. Replacing the text or switching the projection first remembers the caret in
 * source coordinates, then swaps the display, restores the caret, restyles and asks for layout.
 * Most host callbacks are handed on to the text view, some through relays that check that this
 * view still exists.
 */
#include "TovelEditorKit/MarkdownWritingView.h"

#include "TovelEditorKit/EditorLayoutManager.h"
#include "TovelEditorKit/EditorMarkerLayoutDelegate.h"
#include "TovelEditorKit/WritingTextView.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QResizeEvent>
#include <QUndoStack>

#include <algorithm>

// -- Construction -------------------------------------------------------------------------------

MarkdownWritingView::MarkdownWritingView(const MarkdownWritingStyle &style, QWidget *parent)
    : QWidget(parent), m_style(style), m_storage(std::make_unique<TextStorage>()),
      m_layoutManager(std::make_unique<EditorLayoutManager>()),
      m_container(std::make_unique<TextContainer>(QSizeF(1, TextContainer::unboundedHeight))),
      m_markerLayoutDelegate(std::make_unique<EditorMarkerLayoutDelegate>(true))
{
    // The real width comes with the first layout; the container must not start wider than the
    // column could ever be.
    m_container->setLineFragmentPadding(0);
    // The container's size is set by this view alone; were it to track the text view, the column
    // could not keep its own measure.
    m_container->setWidthTracksTextView(false);
    m_container->setHeightTracksTextView(false);
    // The chain from storage to layout manager to container is joined up before the text view is
    // built on the container. It is joined by raw pointers, while this view owns the parts.
    m_storage->addLayoutManager(m_layoutManager.get());
    m_layoutManager->addTextContainer(m_container.get());
    m_layoutManager->setDelegate(m_markerLayoutDelegate.get());

    m_textView = new WritingTextView(m_container.get(), this);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setDelegate(this);
    m_textView->setAllowsUndo(true);
    m_textView->setEditable(true);
    // Spelling, substitutions and the smart punctuation belong to the editor, not to this page.
    m_textView->setContinuousSpellCheckingEnabled(false);
    m_textView->setAutomaticQuoteSubstitutionEnabled(false);
    m_textView->setAutomaticDashSubstitutionEnabled(false);
    // A change of the scroller's presence changes the width the column is measured in.
    m_textView->viewport()->installEventFilter(this);
    setAutoFillBackground(true);
    // No projection exists yet, so the hooks start in their plain form; setRichProjectionEnabled
    // installs them again when that changes.
    installTextViewHooks(false);
    // After the text view's own handler, which keeps the first visible line in place.
    connect(m_layoutManager.get(), &LayoutManager::layoutCompletedInBackground, this, [this] { updateDocumentHeight(); });

    applySurfaceStyle();
}

// Left to QWidget, the child text view would be deleted only after this class's members, and so
// after the storage and layout manager it still uses.
MarkdownWritingView::~MarkdownWritingView()
{
    // The text view lets go of the layout manager and storage as it goes, so it goes first.
    delete m_textView;
    m_textView = nullptr;
}

bool MarkdownWritingView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_textView && watched == m_textView->viewport() && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        // Only the width matters to the column: a scroller that narrows the viewport from 800 to
        // 785 asks for layout, a change of height alone does not. The event is passed on either
        // way.
        if (resize->size().width() != resize->oldSize().width())
            setNeedsLayout();
    }
    return QWidget::eventFilter(watched, event);
}

// -- The text -----------------------------------------------------------------------------------

QString MarkdownWritingView::displayText() const
{
    // A copy of its own, never a view into the storage that the next edit changes.
    return QString(m_storage->string());
}

QString MarkdownWritingView::text() const
{
    return m_richProjection ? m_richProjection->source() : displayText();
}

// Only the start of the selection is kept, so a selected range comes back as a plain caret. Where
// the projection cannot map the start, the display offset stands in for the source offset.
qsizetype MarkdownWritingView::rememberedSourceCaret() const
{
    const qsizetype start = m_textView->selectedRange().location;
    if (!m_richProjection)
        return start;
    return m_richProjection->sourceLocation(start).value_or(start);
}

void MarkdownWritingView::setText(const QString &text)
{
    // The comparison is between sources, so setting the same Markdown again keeps the selection
    // and the undo history.
    if (text == this->text())
        return;
    // Read before the projection is rebuilt, because the text view's selection still refers to the
    // old display.
    const qsizetype caret = rememberedSourceCaret();
    if (m_richProjection)
        m_richProjection.emplace(text, m_richProjectionKinds);
    replaceDisplay(m_richProjection ? m_richProjection->display() : text, caret);
}

void MarkdownWritingView::setRichProjectionEnabled(bool enabled, const Kinds &kinds)
{
    // Nothing to do when the projection is already on with these kinds, or already off. In the
    // second case the kinds passed in are not remembered.
    if ((m_richProjection && enabled && kinds == m_richProjectionKinds) || (!m_richProjection && !enabled))
        return;
    // Source and caret are both taken through the old projection, before it is replaced or dropped
    // below.
    const QString source = text();
    const qsizetype caret = rememberedSourceCaret();
    // Kept because setText rebuilds the projection with these kinds.
    m_richProjectionKinds = kinds;
    installTextViewHooks(enabled);
    if (enabled)
        m_richProjection.emplace(source, kinds);
    else
        m_richProjection.reset();
    replaceDisplay(m_richProjection ? m_richProjection->display() : source, caret);
}

void MarkdownWritingView::replaceDisplay(const QString &display, qsizetype sourceCaret)
{
    // Raised until the text, caret and undo history are all in place, so that the host is not told
    // of a change it made itself.
    m_suppressesChangeCallback = true;
    m_textView->setString(display);
    std::optional<qsizetype> caret;
    if (m_richProjection)
        caret = m_richProjection->displayLocation(sourceCaret, MarkdownRichProjection::Affinity::before);
    // Without a projection, or where it has no place for the caret, the source offset is forced
    // into the display: offset 14 in a display of 10 characters becomes 10.
    if (!caret)
        caret = std::clamp<qsizetype>(sourceCaret, 0, display.size());
    m_textView->setSelectedRange({*caret, 0});
    // A replaced text cannot be undone.
    m_textView->undoStack()->clear();
    m_suppressesChangeCallback = false;
    // Must come before the pass: what was remembered describes the old text, and the new one has
    // to be styled whole.
    forgetHighlighted();
    highlight();
    setNeedsLayout();
}

// -- Callbacks on the text view -----------------------------------------------------------------

void MarkdownWritingView::setRichObjectAttachment(AttachmentProvider provider)
{
    m_richObjectAttachment = std::move(provider);
    rehighlight();
}

void MarkdownWritingView::setOnRichObjectDoubleClick(ObjectHandler handler)
{
    m_onRichObjectDoubleClick = std::move(handler);
    // The relay lives on the text view, so it holds a guarded pointer and does nothing once this
    // view is gone. It reads the handler at click time; with an empty one it returns false.
    QPointer<MarkdownWritingView> view = this;
    m_textView->onDoubleClickCharacter = [view](qsizetype characterIndex, QPointF point) {
        if (!view || !view->m_onRichObjectDoubleClick)
            return false;
        const std::optional<Object> object = view->richObject(point);
        // A double-click on a character beside the object (or on its far half landing on the
        // next character) is a word selection, not an opening.
        if (!object || object->displayRange.location != characterIndex)
            return false;
        // Called through a copy, so the handler may replace itself or destroy the view while it
        // runs. The object is a local copy too.
        const ObjectHandler handler = view->m_onRichObjectDoubleClick;
        handler(*object);
        return true;
    };
}

void MarkdownWritingView::setOnFootnoteClick(std::function<void(const QString &)> handler)
{
    m_textView->onFootnoteClick = std::move(handler);
}

void MarkdownWritingView::setOnFootnoteHover(std::function<void(const std::optional<QString> &, QRectF)> handler)
{
    m_textView->onFootnoteHover = std::move(handler);
}

void MarkdownWritingView::setOnFootnoteNoteClick(std::function<bool(const QString &)> handler)
{
    m_textView->onFootnoteNoteClick = std::move(handler);
}

void MarkdownWritingView::setMentionAt(std::function<std::optional<std::pair<TextRange, QUrl>>(qsizetype)> provider)
{
    m_textView->mentionAt = std::move(provider);
}

void MarkdownWritingView::setOnOpenLink(LinkOpener handler)
{
    // Copied for onOpenLink() before the original is moved into the text view; the reverse order
    // would keep an emptied handler.
    m_onOpenLink = handler;
    m_textView->onFollowLink = std::move(handler);
}

void MarkdownWritingView::setOnHoverLink(LinkHover handler)
{
    // An empty handler clears the hook, since a relay around it would call an empty function at
    // the next hover.
    if (!handler) {
        m_textView->onHoverLink = nullptr;
        return;
    }
    QPointer<MarkdownWritingView> view = this;
    m_textView->onHoverLink = [view, handler = std::move(handler)](const std::optional<QUrl> &url, QRectF frame,
                                                                  qsizetype characterIndex) {
        if (!view)
            return;
        const QWidget *viewport = view->m_textView->viewport();
        // The corner goes from document to viewport to this view's coordinates. The size is
        // carried over unchanged, as the mapping only shifts the frame.
        const QPointF topLeft = viewport->mapTo(view.data(), view->m_textView->viewportPoint(frame.topLeft()));
        handler(url, QRectF(topLeft, frame.size()), characterIndex);
    };
}

void MarkdownWritingView::setWikiCompletionProvider(WikiCompletionProvider provider)
{
    m_wikiCompletionProvider = std::move(provider);
    // Tests the member, because the parameter has just been moved from.
    m_textView->offersWikiLinks = bool(m_wikiCompletionProvider);
}

void MarkdownWritingView::setParagraphRule(std::optional<ParagraphEditing::Rule> rule)
{
    // The rule itself stays here; the text view learns only whether there is one.
    m_paragraphRule = rule;
    m_textView->pastesParagraphs = rule.has_value();
}

std::optional<EditorCaretStyle> MarkdownWritingView::caretStyle() const
{
    return m_textView->caretStyle();
}

void MarkdownWritingView::setCaretStyle(const std::optional<EditorCaretStyle> &style)
{
    m_textView->setCaretStyle(style);
}

QUndoStack *MarkdownWritingView::pageUndoManager() const
{
    return m_textView->pageUndoManager();
}

void MarkdownWritingView::setPageUndoManager(QUndoStack *stack)
{
    m_textView->setPageUndoManager(stack);
}

// The provider is stored on the text view alone, as are the caret style and the page's undo stack,
// so getter and setter cannot disagree.
MarkdownWritingView::ContextMenuProvider MarkdownWritingView::contextMenuProvider() const
{
    return m_textView->contextMenuProvider;
}

void MarkdownWritingView::setContextMenuProvider(ContextMenuProvider provider)
{
    m_textView->contextMenuProvider = std::move(provider);
}

// -- Parts --------------------------------------------------------------------------------------

void MarkdownWritingView::focus()
{
    if (window())
        m_textView->setFocus(Qt::OtherFocusReason);
}

std::optional<QRectF> MarkdownWritingView::footnoteFrame(const QString &label) const
{
    return m_textView->footnoteFrame(label);
}

std::optional<MarkdownWritingView::Object> MarkdownWritingView::richObject(QPointF point) const
{
    if (!m_richProjection)
        return std::nullopt;
    // The layout manager measures from the container's origin, so the text view's inset is taken
    // off first.
    const QPointF inContainer = point - m_textView->textContainerOrigin();
    const qsizetype glyph = m_layoutManager->glyphIndexForPoint(inContainer, m_container.get());
    const qsizetype character = m_layoutManager->characterIndexForGlyph(glyph);
    const QList<Object> &objects = m_richProjection->objects();
    // Relies on the objects being sorted by display location. With objects at 3, 9 and 20,
    // character 9 finds the second; character 10 lands on the one at 20, which the next test
    // rejects.
    const auto found = std::lower_bound(objects.cbegin(), objects.cend(), character,
                                        [](const Object &object, qsizetype at) { return object.displayRange.location < at; });
    if (found == objects.cend() || found->displayRange.location != character)
        return std::nullopt;
    const TextRange glyphs = m_layoutManager->glyphRangeForCharacterRange(found->displayRange);
    // A glyph index alone does not prove a hit: the point must also lie inside the object's drawn
    // rectangle, or empty space beside it would count.
    if (!m_layoutManager->boundingRectForGlyphRange(glyphs, m_container.get()).contains(inContainer))
        return std::nullopt;
    return *found;
}
