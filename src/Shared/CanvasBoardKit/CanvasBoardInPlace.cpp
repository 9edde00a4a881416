// Editing a card's text, a group's label, a picture's caption or an edge's label on the board
// itself, and the selection summary the floating bar shows.

#include "Shared/CanvasBoardKit/CanvasBoardView.h"

#include "Shared/CanvasBoardKit/CanvasCardEditor.h"
#include "Shared/CanvasBoardKit/CanvasEdgeLabelPlacement.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "TovelText/TextStorage.h"

#include <QApplication>
#include <QPalette>

namespace {

using Kind = CanvasBoardView::EditTarget::Kind;

struct EditorLook {
    // The size at a magnification of 1. placeEditor() multiplies it by the current zoom.
    double pointSize;
    QFont::Weight weight;
    std::optional<double> backgroundAlpha; // none: nothing drawn behind the text
};

// Captions and edge labels get a background because they are edited over a picture or a line. Card
// text and group labels are drawn without one.
EditorLook lookFor(Kind kind)
{
    switch (kind) {
    case Kind::cardText:
        return {13, QFont::Normal, std::nullopt};
    case Kind::groupLabel:
        return {12, QFont::DemiBold, std::nullopt};
    case Kind::caption:
        return {12, QFont::Normal, 0.92};
    case Kind::edgeLabel:
        return {11, QFont::Medium, 1.0};
    }
    return {13, QFont::Normal, std::nullopt};
}

// Text made only of white space comes back empty, because start then meets end. "  Plan " becomes
// "Plan".
QString trimmed(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).isSpace())
        ++start;
    while (end > start && text.at(end - 1).isSpace())
        --end;
    return text.mid(start, end - start);
}

} // namespace

// Opens the editor that suits the card: the label of a group, the caption of an image, the text of
// a text card. Other files and links have nothing to edit here, and the call leaves an open edit
// alone.
void CanvasBoardView::beginEditing(const QString &id)
{
    const CanvasDocument::Node *found = findNode(id);
    if (!found)
        return;
    // Copied because endEditing(true) below may commit another edit and install a new document,
    // after which the pointer could dangle.
    const CanvasDocument::Node card = *found;
    Kind kind;
    if (card.type() == CanvasDocument::NodeType::group)
        kind = Kind::groupLabel;
    else if (card.isImage())
        kind = Kind::caption;
    else if (card.type() == CanvasDocument::NodeType::text)
        kind = Kind::cardText;
    else
        return;
    // The card is already being edited, so the editor stays with what has been typed. The kind is
    // compared as well because an edge's id is not a card's id, even if the strings match.
    if (m_editing && m_editing->kind != Kind::edgeLabel && m_editing->id == id)
        return;
    endEditing(true);
    if (m_chrome)
        m_chrome->setSelection(std::nullopt);
    const QRectF r = viewRect(card);
    QRectF frame;
    QString text;
    switch (kind) {
    case Kind::groupLabel:
        // Lies over the group's tab, above the frame. A group 300 wide gets an editor 240 wide.
        frame = QRectF(r.left() + 4, r.top() - 22, std::min(r.width(), 240.0), 20);
        text = card.label().value_or(QString());
        break;
    case Kind::caption:
        // Sits at the bottom edge of the picture, inset by 8 on each side, and never narrower than
        // 40.
        frame = QRectF(r.left() + 8, r.bottom() - 24, std::max(r.width() - 16, 40.0), 20);
        text = card.caption().value_or(QString());
        break;
    default:
        frame = r.adjusted(12, 13, -12, -13);
        text = card.text().value_or(QString());
        break;
    }
    startEditor({kind, id}, text, frame);
}

void CanvasBoardView::beginEditingEdge(const QString &edgeId)
{
    const CanvasDocument::Edge *found = findEdge(edgeId);
    if (!found)
        return;
    // A copy for the same reason as in beginEditing(): ending the previous edit can replace the
    // document.
    const CanvasDocument::Edge edge = *found;
    std::optional<QPointF> point;
    if (m_look.straightLinksOverCards)
        if (const std::optional<CanvasEdgeSegment> segment = straightSegment(edge))
            point = segment->midpoint();
    // Used when the look has no straight links or the two cards leave no segment between them.
    if (!point) {
        const std::optional<EdgeCurve> c = curve(edge);
        if (!c)
            return;
        point = CanvasEdgeLabelPlacement::Curve{c->start, c->c1, c->c2, c->end}.midpoint();
    }
    // Runs only once a place for the label is known. An edge without a curve returns earlier and
    // leaves the open edit as it is.
    endEditing(true);
    if (m_chrome)
        m_chrome->setSelection(std::nullopt);
    // With this hook set, the label is edited elsewhere and no editor opens on the board. The
    // previous edit has been committed by then.
    if (onEditEdgeLabel) {
        onEditEdgeLabel(edgeId, *point);
        return;
    }
    // An editor of 160 by 20 centred on the label point.
    startEditor({Kind::edgeLabel, edgeId}, edge.label().value_or(QString()),
                QRectF(point->x() - 80, point->y() - 10, 160, 20));
}

void CanvasBoardView::startEditor(const EditTarget &target, const QString &text, const QRectF &frame)
{
    // The board is the parent, so Qt deletes the editor with it if discardEditor() has not done so
    // before.
    auto *editor = new CanvasCardEditor(this);
    const EditorLook look = lookFor(target.kind);
    const QPalette colours = QApplication::palette(this);
    editor->setTextContainerInset(QSizeF(0, 0));
    if (look.backgroundAlpha) {
        QColor base = colours.color(QPalette::Base);
        base.setAlphaF(*look.backgroundAlpha);
        editor->setBackgroundColor(base);
        editor->setDrawsBackground(true);
    } else {
        editor->setDrawsBackground(false);
    }
    editor->setInsertionPointColor(colours.color(QPalette::Text));
    // Edge labels keep the text view's defaults, which substitute nothing.
    if (target.kind != Kind::edgeLabel) {
        // Without the hook both substitutions are turned off.
        const bool smart = smartPunctuationEnabled && smartPunctuationEnabled();
        editor->setAutomaticQuoteSubstitutionEnabled(smart);
        editor->setAutomaticDashSubstitutionEnabled(smart);
    }
    editor->setAllowsUndo(true);
    // The guarded pointer turns null when the board is destroyed, so a late callback does nothing.
    QPointer<CanvasBoardView> board(this);
    editor->onCancel = [board] {
        if (board)
            board->endEditing(true);
    };
    // Cancelling and the end of editing run the same code, and both commit the text.
    editor->onEndEditing = editor->onCancel;
    // These three fields have to be set before placeEditor(), which returns at once without an
    // editor and a target and reads the frame.
    m_editor = editor;
    m_editing = target;
    m_editorFrame = frame;
    placeEditor();
    // Follows placeEditor(), which has set the typing attributes while the editor was still empty.
    editor->setString(text);
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    // An empty range after the last character: the caret stands at the end and nothing is
    // selected.
    editor->setSelectedRange(TextRange(text.size(), 0));
    QWidget::update();
}

void CanvasBoardView::placeEditor()
{
    if (!m_editor || !m_editing)
        return;
    // Widgets do not scale: the editor is laid out at the board's magnification instead.
    const double m = std::max(magnification(), 0.05);
    const EditorLook look = lookFor(m_editing->kind);
    const QPointF topLeft = toWidget(m_editorFrame.topLeft());
    // toAlignedRect() rounds outwards, so the widget is never smaller than the frame. At a
    // magnification of 1.5 a 160 by 20 frame becomes 240 by 30, and an 11 point font 16.5.
    m_editor->setGeometry(QRectF(topLeft, m_editorFrame.size() * m).toAlignedRect());
    TextAttributes typing;
    typing.insert(TextAttribute::font, Font::systemFont(look.pointSize * m, look.weight));
    typing.insert(TextAttribute::foregroundColor, QApplication::palette(this).color(QPalette::Text));
    m_editor->setTypingAttributes(typing);
    // Typing attributes affect only new input, so text already in the editor has to be restyled
    // separately.
    if (TextStorage *storage = m_editor->textStorage(); storage && storage->length() > 0)
        storage->setAttributes(typing, TextRange(0, storage->length()));
}

// Closes the editor and, if asked, writes the text to its target. Without an open edit it does
// nothing, so callers may call it freely.
void CanvasBoardView::endEditing(bool commit)
{
    if (!m_editing || !m_editor)
        return;
    // Target and text are read before discardEditor() clears them. The editor is gone before the
    // commit, so a nested call during the commit finds nothing to end.
    const EditTarget target = *m_editing;
    const QString text = m_editor->string();
    discardEditor();
    if (!commit)
        return;
    switch (target.kind) {
    case Kind::cardText:
        // Card text is stored as typed. The other kinds are trimmed first.
        commitText(text, target.id);
        break;
    case Kind::groupLabel:
        commitLabel(trimmed(text), target.id);
        break;
    case Kind::edgeLabel:
        commitEdgeLabel(trimmed(text), target.id);
        break;
    case Kind::caption:
        // A caption is kept on one line: "Red\nbarn" becomes "Red barn".
        commitCaption(trimmed(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), target.id);
        break;
    }
}

void CanvasBoardView::discardEditor()
{
    CanvasCardEditor *editor = m_editor;
    // Cleared before the widget is touched, so that a nested endEditing() returns at once.
    m_editor = nullptr;
    m_editing.reset();
    if (editor) {
        // Removed before hide(), since hiding takes the focus away and could otherwise report the
        // end of editing a second time.
        editor->onEndEditing = nullptr;
        editor->onCancel = nullptr;
        // Has to be read before hide(), after which the editor no longer has the focus.
        const bool hadFocus = editor->hasFocus();
        editor->hide();
        // Deferred because this may run inside one of the editor's own callbacks. Deleting it at
        // once would pull the object from under its running code.
        editor->deleteLater();
        if (hadFocus)
            setFocus(Qt::OtherFocusReason);
    }
    QWidget::update();
}

// Saves the text through a changed copy of the document. Undo calls this same method with the old
// text, which registers the opposite step in turn.
void CanvasBoardView::commitText(const QString &text, const QString &id)
{
    const CanvasDocument::Node *card = findNode(id);
    if (!card)
        return;
    const QString previous = card->text().value_or(QString());
    CanvasDocument next = m_document;
    // A refused update leaves neither an undo step nor a new document.
    if (!next.updateNodeText(id, text))
        return;
    registerUndo([this, previous, id] { commitText(previous, id); }, QStringLiteral("Edit Card"));
    apply(next);
}

// Works like commitText(). A group without a label counts as having an empty one, and undo hands
// that back.
void CanvasBoardView::commitLabel(const QString &text, const QString &id)
{
    const CanvasDocument::Node *card = findNode(id);
    if (!card)
        return;
    const QString previous = card->label().value_or(QString());
    CanvasDocument next = m_document;
    if (!next.updateNodeLabel(id, text))
        return;
    registerUndo([this, previous, id] { commitLabel(previous, id); }, QStringLiteral("Rename Group"));
    apply(next);
}

void CanvasBoardView::commitCaption(const QString &text, const QString &id)
{
    const CanvasDocument::Node *card = findNode(id);
    if (!card)
        return;
    const QString previous = card->caption().value_or(QString());
    CanvasDocument next = m_document;
    if (!next.updateNodeCaption(id, text))
        return;
    // Holds the old caption and the id by value, so the step does not depend on the card object,
    // which apply() may replace.
    registerUndo([this, previous, id] { commitCaption(previous, id); }, QStringLiteral("Edit Caption"));
    apply(next);
}

// Looks the edge up anew by id, so an undo step that outlives its edge does nothing.
void CanvasBoardView::commitEdgeLabel(const QString &text, const QString &edgeId)
{
    const CanvasDocument::Edge *edge = findEdge(edgeId);
    if (!edge)
        return;
    const QString previous = edge->label().value_or(QString());
    CanvasDocument next = m_document;
    if (!next.updateEdgeLabel(edgeId, text))
        return;
    registerUndo([this, previous, edgeId] { commitEdgeLabel(previous, edgeId); }, QStringLiteral("Label Edge"));
    apply(next);
}

// The rectangle around the selected cards, in view coordinates. Ids no longer in the document are
// passed over, and the result is empty if none is found.
std::optional<QRectF> CanvasBoardView::selectionRect() const
{
    std::optional<QRectF> united;
    for (const QString &id : m_selection)
        if (const CanvasDocument::Node *card = findNode(id))
            united = united ? united->united(viewRect(*card)) : viewRect(*card);
    return united;
}

void CanvasBoardView::showPopoverForSelection()
{
    if (!m_chrome)
        return;
    const CanvasScrollView *scroll = enclosingScrollView();
    const std::optional<QRectF> s = selectionRect();
    // Without a selection, a rectangle or a scroll view to measure against, the bar is hidden.
    if (m_selection.isEmpty() || !s || !scroll) {
        m_chrome->setSelection(std::nullopt);
        return;
    }
    const QRectF v = scroll->clipBounds();
    const double m = scroll->magnification() > 0.05 ? scroll->magnification() : 0.05;
    // Null for several cards, and also for one id that is not found. The single-card options below
    // then stay off.
    const CanvasDocument::Node *single = m_selection.size() == 1 ? findNode(*m_selection.cbegin()) : nullptr;
    const bool isGroup = single && single->type() == CanvasDocument::NodeType::group;
    CanvasController::Selection summary;
    // Converts to viewport coordinates: subtract the visible origin, then multiply by the zoom.
    // With origin (100, 50) and a magnification of 2, a 200 by 100 card at (150, 80) lands at
    // (100, 60) and measures 400 by 200.
    summary.frame = QRectF((s->left() - v.left()) * m, (s->top() - v.top()) * m, s->width() * m, s->height() * m);
    summary.colour = single ? single->color() : std::nullopt;
    // Several cards are reported as a rectangle, whatever their own shapes are.
    summary.shape = single ? CanvasShape::of(*single) : CanvasShape(CanvasShape::rectangle);
    summary.canReshape = single && !isGroup;
    summary.canConnect = single && !isGroup;
    summary.canEdit = single && (isGroup || single->type() == CanvasDocument::NodeType::text);
    summary.canGroup = true;
    // A single group in the selection is enough to rule out grouping.
    for (const QString &id : m_selection)
        if (const CanvasDocument::Node *card = findNode(id); card && card->type() == CanvasDocument::NodeType::group)
            summary.canGroup = false;
    summary.isGroup = isGroup;
    summary.viewport = QSizeF(scroll->viewport()->size());
    m_chrome->setSelection(summary);
}
