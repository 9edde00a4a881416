#include "TovelText/TextView.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/Pasteboard.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextViewDelegate.h"
#include "TovelCore/Support/TextLines.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDateTime>
#include <QDrag>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QUndoCommand>
#include <QUndoStack>
#include <cmath>

namespace {

constexpr int typingCommandId = 0x7e57;
const QString typingActionName = QStringLiteral("Typing");

// The combining mark each dead key puts on the next letter.
QChar combiningMarkForDeadKey(int key)
{
    switch (key) {
    case Qt::Key_Dead_Grave:
        return QChar(0x0300);
    case Qt::Key_Dead_Acute:
        return QChar(0x0301);
    case Qt::Key_Dead_Circumflex:
        return QChar(0x0302);
    case Qt::Key_Dead_Tilde:
        return QChar(0x0303);
    case Qt::Key_Dead_Macron:
        return QChar(0x0304);
    case Qt::Key_Dead_Breve:
        return QChar(0x0306);
    case Qt::Key_Dead_Abovedot:
        return QChar(0x0307);
    case Qt::Key_Dead_Diaeresis:
        return QChar(0x0308);
    case Qt::Key_Dead_Abovering:
        return QChar(0x030A);
    case Qt::Key_Dead_Doubleacute:
        return QChar(0x030B);
    case Qt::Key_Dead_Caron:
        return QChar(0x030C);
    case Qt::Key_Dead_Cedilla:
        return QChar(0x0327);
    case Qt::Key_Dead_Ogonek:
        return QChar(0x0328);
    default:
        return {};
    }
}

// The spacing form of a dead key, typed when the next key cannot take the mark.
QString spacingFormOf(QChar mark)
{
    switch (mark.unicode()) {
    case 0x0300:
        return QStringLiteral("`");
    case 0x0301:
        return QStringLiteral("\u00B4");
    case 0x0302:
        return QStringLiteral("^");
    case 0x0303:
        return QStringLiteral("~");
    case 0x0308:
        return QStringLiteral("\u00A8");
    default:
        return QString(QChar(u' ')) + mark;
    }
}

QString htmlOf(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    escaped.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    return QStringLiteral("<meta charset=\"utf-8\"><span style=\"white-space: pre-wrap\">%1</span>").arg(escaped);
}

} // namespace

// -- Undo -------------------------------------------------------------------------------------

struct TextView::PendingEdit {
    TextRange range;
    AttributedString oldText;
    qsizetype lengthBefore = 0;
    QList<TextRange> selectionBefore;
    bool typing = false;
    int depth = 1;
};

// One undoable replacement: `oldText` at `location` became `newText`.
class TextView::EditCommand : public QUndoCommand {
public:
    EditCommand(TextView *view, qsizetype location, AttributedString oldText, AttributedString newText,
                QList<TextRange> selectionBefore, QList<TextRange> selectionAfter, bool typing, bool joinsPrevious,
                const QString &name)
        : QUndoCommand(name), m_view(view), m_location(location), m_old(std::move(oldText)), m_new(std::move(newText)),
          m_selectionBefore(std::move(selectionBefore)), m_selectionAfter(std::move(selectionAfter)), m_typing(typing),
          m_joinsPrevious(joinsPrevious)
    {
    }

    int id() const override { return m_typing ? typingCommandId : -1; }

    void undo() override { m_view->applyEdit(m_location, m_new.length(), m_old, m_selectionBefore); }
    void redo() override
    {
        // The edit is already in the text when the command is pushed.
        if (m_pushed)
            m_view->applyEdit(m_location, m_old.length(), m_new, m_selectionAfter);
        m_pushed = true;
    }

    // Typing that continues where the last step left off joins it: the two replacements become
    // one when the second touches what the first inserted.
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const EditCommand *>(other);
        if (!next->m_typing || !next->m_joinsPrevious || next->m_selectionBefore != m_selectionAfter)
            return false;
        const qsizetype a = m_location;
        const qsizetype aEnd = a + m_new.length();
        const qsizetype b = next->m_location;
        const qsizetype bEnd = b + next->m_old.length();
        if (b > aEnd || bEnd < a)
            return false;
        AttributedString old;
        if (b < a)
            old.append(next->m_old.attributedSubstring({0, a - b}));
        old.append(m_old);
        if (bEnd > aEnd)
            old.append(next->m_old.attributedSubstring({aEnd - b, bEnd - aEnd}));
        AttributedString replacement;
        if (b > a)
            replacement.append(m_new.attributedSubstring({0, b - a}));
        replacement.append(next->m_new);
        if (bEnd < aEnd)
            replacement.append(m_new.attributedSubstring({bEnd - a, aEnd - bEnd}));
        m_location = std::min(a, b);
        m_old = old;
        m_new = replacement;
        m_selectionAfter = next->m_selectionAfter;
        return true;
    }

private:
    TextView *m_view;
    qsizetype m_location;
    AttributedString m_old;
    AttributedString m_new;
    QList<TextRange> m_selectionBefore;
    QList<TextRange> m_selectionAfter;
    bool m_typing;
    bool m_joinsPrevious;
    bool m_pushed = false;
};

// -- Accessibility ----------------------------------------------------------------------------

namespace {

class TextViewAccessible : public QAccessibleWidget {
public:
    explicit TextViewAccessible(TextView *view) : QAccessibleWidget(view, QAccessible::EditableText) {}
    TextView *view() const { return static_cast<TextView *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return view()->accessibilityString({0, view()->string().size()});
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return int(view()->accessibilityChildren().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QObject *> children = view()->accessibilityChildren();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(view()->accessibilityChildren().indexOf(child->object())) : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = view()->isEditable();
        s.readOnly = !view()->isEditable();
        s.multiLine = true;
        return s;
    }
};

QAccessibleInterface *textViewAccessibleFactory(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<TextView *>(object))
        return new TextViewAccessible(view);
    return nullptr;
}

} // namespace

// -- Construction -----------------------------------------------------------------------------

TextView::TextView(QWidget *parent) : QAbstractScrollArea(parent)
{
    m_ownedStorage = std::make_unique<TextStorage>();
    m_ownedLayoutManager = std::make_unique<LayoutManager>();
    m_ownedContainer = std::make_unique<TextContainer>(QSizeF(0, TextContainer::unboundedHeight));
    m_ownedContainer->setWidthTracksTextView(true);
    m_ownedLayoutManager->addTextContainer(m_ownedContainer.get());
    m_ownedStorage->addLayoutManager(m_ownedLayoutManager.get());
    m_container = m_ownedContainer.get();
    setUp();
}

TextView::TextView(TextContainer *container, QWidget *parent) : QAbstractScrollArea(parent), m_container(container)
{
    setUp();
}

TextView::~TextView()
{
    // The undo commands point at the view; drop them before the view goes, and stop listening to
    // a stack that is taken apart after it.
    m_undoStack->clear();
    if (LayoutManager *manager = layoutManager())
        disconnect(manager, nullptr, this, nullptr);
    if (TextStorage *storage = textStorage())
        disconnect(storage, nullptr, this, nullptr);
}

void TextView::setUp()
{
    static const bool installed = [] {
        QAccessible::installFactory(textViewAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    m_undoStack = new QUndoStack(this);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    setAcceptDrops(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    if (LayoutManager *manager = layoutManager()) {
        connect(manager, &LayoutManager::layoutInvalidated, this, [this] {
            m_geometryDirty = true;
            viewport()->update();
            QMetaObject::invokeMethod(this, &TextView::ensureGeometry, Qt::QueuedConnection);
        });
        connect(manager, &LayoutManager::displayInvalidated, viewport(), qOverload<>(&QWidget::update));
    }
    if (TextStorage *storage = textStorage()) {
        connect(storage, &TextStorage::didProcessEditing, this, [this, storage] {
            if (m_pending && (storage->editedMask() & TextStorage::editedCharacters) == 0)
                return;
            // Keep the selection inside the text after changes made behind the view's back.
            const qsizetype length = storage->length();
            bool outside = false;
            for (const TextRange &range : std::as_const(m_selectedRanges))
                outside = outside || range.end() > length;
            if (outside && !m_pending && !m_applyingUndo) {
                QList<TextRange> clamped;
                for (const TextRange &range : std::as_const(m_selectedRanges))
                    clamped.append(range.clamped(length));
                setSelectedRanges(clamped, m_affinity, false);
            }
        });
    }
    m_caretTimer.start(QGuiApplication::styleHints()->cursorFlashTime() / 2, this);
}

TextStorage *TextView::textStorage() const
{
    LayoutManager *manager = layoutManager();
    return manager ? manager->textStorage() : nullptr;
}

LayoutManager *TextView::layoutManager() const
{
    return m_container ? m_container->layoutManager() : nullptr;
}

LayoutManagerDelegate *TextView::layoutManagerDelegate() const
{
    LayoutManager *manager = layoutManager();
    return manager ? manager->delegate() : nullptr;
}

QString TextView::string() const
{
    TextStorage *storage = textStorage();
    return storage ? storage->string() : QString();
}

void TextView::setString(const QString &text)
{
    TextStorage *storage = textStorage();
    if (!storage)
        return;
    unmarkText();
    storage->replaceCharacters({0, storage->length()}, text, m_typingAttributes);
    m_undoStack->clear();
    setSelectedRanges({TextRange{0, 0}}, SelectionAffinity::downstream, false);
}

// -- Geometry ---------------------------------------------------------------------------------

void TextView::setTextContainerInset(QSizeF inset)
{
    m_inset = inset;
    m_geometryDirty = true;
    updateGeometry();
}

void TextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_geometryDirty = true;
    updateGeometry();
}

void TextView::updateGeometry()
{
    if (m_container && m_container->widthTracksTextView()) {
        const qreal width = std::max<qreal>(1, viewport()->width() - 2 * m_inset.width());
        m_container->setSize({width, m_container->size().height()});
    }
    ensureGeometry();
}

void TextView::ensureGeometry()
{
    if (!m_geometryDirty)
        return;
    m_geometryDirty = false;
    LayoutManager *manager = layoutManager();
    if (!manager || !m_container)
        return;
    const QRectF used = manager->usedRectForTextContainer(m_container);
    const qreal documentHeight = used.height() + 2 * m_inset.height();
    const qreal documentWidth = (m_container->widthTracksTextView() ? viewport()->width() : m_container->width() + 2 * m_inset.width());
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(documentHeight)) - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(documentWidth)) - viewport()->width()));
}

QPointF TextView::documentPoint(QPointF point) const
{
    return point + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPointF TextView::viewportPoint(QPointF point) const
{
    return point - QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QRectF TextView::visibleDocumentRect() const
{
    return QRectF(documentPoint({0, 0}), QSizeF(viewport()->size()));
}

qsizetype TextView::characterIndexForInsertionAtPoint(QPointF point) const
{
    LayoutManager *manager = layoutManager();
    return manager ? manager->insertionIndexForPoint(point - textContainerOrigin(), m_container) : 0;
}

QRectF TextView::firstRectForCharacterRange(TextRange range) const
{
    LayoutManager *manager = layoutManager();
    if (!manager)
        return {};
    QRectF first;
    if (range.isEmpty())
        return caretRectForInsertionPoint(range.location, m_affinity);
    manager->enumerateLineFragmentsForGlyphRange(range, [&](QRectF, QRectF, TextContainer *, TextRange glyphs, bool &stop) {
        const TextRange piece = glyphs.intersection(range).value_or(TextRange{range.location, 0});
        first = manager->boundingRectForGlyphRange(piece, m_container);
        stop = true;
    });
    return first.translated(textContainerOrigin());
}

void TextView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void TextView::scrollRangeToVisible(TextRange range)
{
    ensureGeometry();
    const QRectF target = range.isEmpty() ? caretRectForInsertionPoint(range.location, m_affinity) : firstRectForCharacterRange(range);
    if (target.isNull())
        return;
    const QRectF visible = visibleDocumentRect();
    QScrollBar *vertical = verticalScrollBar();
    if (target.top() < visible.top())
        vertical->setValue(int(std::floor(target.top())));
    else if (target.bottom() > visible.bottom())
        vertical->setValue(int(std::ceil(target.bottom() - visible.height())));
    QScrollBar *horizontal = horizontalScrollBar();
    if (target.left() < visible.left())
        horizontal->setValue(int(std::floor(target.left())));
    else if (target.right() > visible.right())
        horizontal->setValue(int(std::ceil(target.right() - visible.width())));
}

void TextView::scrollCaretToVisible()
{
    const TextRange range = selectedRange();
    const qsizetype head = range.location == m_anchor ? range.end() : range.location;
    scrollRangeToVisible({head, 0});
}

// -- Selection --------------------------------------------------------------------------------

void TextView::setSelectedRanges(const QList<TextRange> &ranges, SelectionAffinity affinity, bool stillSelecting)
{
    const qsizetype length = string().size();
    auto clampAll = [length](const QList<TextRange> &in) {
        QList<TextRange> out;
        for (const TextRange &range : in)
            out.append(range.clamped(length));
        if (out.isEmpty())
            out.append(TextRange{0, 0});
        return out;
    };
    QList<TextRange> wanted = clampAll(ranges);
    if (m_delegate)
        wanted = clampAll(m_delegate->willChangeSelection(*this, m_selectedRanges, wanted));
    const bool changed = wanted != m_selectedRanges || affinity != m_affinity;
    const bool finished = m_stillSelecting && !stillSelecting;
    m_selectedRanges = wanted;
    m_affinity = affinity;
    m_stillSelecting = stillSelecting;
    if (!m_selectedRanges.isEmpty()) {
        const TextRange first = m_selectedRanges.first();
        if (m_anchor != first.location && m_anchor != first.end())
            m_anchor = first.location;
    }
    if (changed) {
        m_goalX.reset();
        // New typing takes the attributes of the character before the caret.
        if (TextStorage *storage = textStorage(); storage && storage->length() > 0 && !m_pending && !m_markedRange) {
            const TextRange first = m_selectedRanges.first();
            const qsizetype from = first.isEmpty() ? std::max<qsizetype>(0, first.location - 1) : first.location;
            m_typingAttributes = storage->attributes(std::min(from, storage->length() - 1));
        }
        if (!m_pending && !m_applyingUndo && !m_typingEdit)
            m_breakCoalescing = true;
    }
    restartCaretBlink();
    viewport()->update();
    if ((changed || finished) && !stillSelecting) {
        if (m_delegate)
            m_delegate->textViewDidChangeSelection(*this);
        emit selectionChanged();
    }
}

void TextView::setSelectedRange(TextRange range)
{
    m_anchor = range.location;
    setSelectedRanges({range}, SelectionAffinity::downstream, false);
}

void TextView::selectAll()
{
    setSelectedRange({0, string().size()});
}

void TextView::modifySelection(const std::function<qsizetype(qsizetype)> &move, bool extend, bool vertical)
{
    const TextRange range = selectedRange();
    const qsizetype head = range.location == m_anchor ? range.end() : range.location;
    const qsizetype target = move(head);
    const std::optional<qreal> goal = m_goalX;
    if (extend) {
        const qsizetype anchor = m_anchor;
        setSelectedRanges({TextRange::fromBounds(std::min(anchor, target), std::max(anchor, target))}, SelectionAffinity::downstream, false);
        m_anchor = anchor;
    } else {
        m_anchor = target;
        setSelectedRanges({TextRange{target, 0}}, vertical ? m_affinity : SelectionAffinity::downstream, false);
    }
    if (vertical)
        m_goalX = goal;
    scrollCaretToVisible();
}

// -- Editing ----------------------------------------------------------------------------------

void TextView::setEditable(bool editable)
{
    m_editable = editable;
    setAttribute(Qt::WA_InputMethodEnabled, editable);
    viewport()->update();
}

bool TextView::shouldChangeTextInRange(TextRange range, const std::optional<QString> &replacement)
{
    TextStorage *storage = textStorage();
    if (!m_editable || !storage)
        return false;
    const TextRange r = range.clamped(storage->length());
    if (m_delegate && !m_delegate->shouldChangeTextInRange(*this, r, replacement))
        return false;
    if (m_pending) {
        // A bracket inside a bracket joins the outer one.
        ++m_pending->depth;
        return true;
    }
    m_pending = std::make_unique<PendingEdit>();
    m_pending->range = r;
    m_pending->oldText = storage->attributedSubstring(r);
    m_pending->lengthBefore = storage->length();
    m_pending->selectionBefore = m_selectedRanges;
    m_pending->typing = m_typingEdit;
    return true;
}

void TextView::didChangeText()
{
    TextStorage *storage = textStorage();
    if (!m_pending || !storage)
        return;
    if (--m_pending->depth > 0)
        return;
    const std::unique_ptr<PendingEdit> edit = std::move(m_pending);
    const qsizetype delta = storage->length() - edit->lengthBefore;
    const TextRange newRange = TextRange{edit->range.location, edit->range.length + delta}.clamped(storage->length());
    const AttributedString newText = storage->attributedSubstring(newRange);
    if (m_allowsUndo && !(newText == edit->oldText)) {
        const QString name = !m_nextActionName.isEmpty() ? m_nextActionName : edit->typing ? typingActionName : QString();
        auto *command = new EditCommand(this, edit->range.location, edit->oldText, newText, edit->selectionBefore,
                                        m_selectedRanges, edit->typing, !m_breakCoalescing, name);
        m_undoStack->push(command);
    }
    m_nextActionName.clear();
    m_breakCoalescing = !edit->typing;
    emit textChanged();
    if (m_delegate)
        m_delegate->textDidChange(*this);
}

void TextView::setUndoActionName(const QString &name)
{
    if (m_pending) {
        m_nextActionName = name;
        return;
    }
    if (m_undoStack->index() > 0)
        const_cast<QUndoCommand *>(m_undoStack->command(m_undoStack->index() - 1))->setText(name);
}

void TextView::applyEdit(qsizetype location, qsizetype replacedLength, const AttributedString &replacement,
                         const QList<TextRange> &selection)
{
    TextStorage *storage = textStorage();
    if (!storage)
        return;
    m_applyingUndo = true;
    storage->replaceCharacters({location, replacedLength}, replacement);
    m_anchor = selection.value(0).location;
    setSelectedRanges(selection, SelectionAffinity::downstream, false);
    m_applyingUndo = false;
    m_breakCoalescing = true;
    scrollCaretToVisible();
    emit textChanged();
    if (m_delegate)
        m_delegate->textDidChange(*this);
}

void TextView::replaceCharacters(TextRange range, const QString &text)
{
    if (TextStorage *storage = textStorage())
        storage->replaceCharacters(range, text, m_typingAttributes);
}

void TextView::insertText(const QString &text, std::optional<TextRange> replacementRange)
{
    if (!m_editable)
        return;
    const TextRange range = replacementRange.value_or(selectedRange());
    m_typingEdit = true;
    if (shouldChangeTextInRange(range, text)) {
        const TextRange r = range.clamped(string().size());
        replaceCharacters(r, text);
        m_anchor = r.location + text.size();
        setSelectedRanges({TextRange{r.location + text.size(), 0}}, SelectionAffinity::downstream, false);
        didChangeText();
    }
    m_typingEdit = false;
    scrollCaretToVisible();
}

void TextView::deleteRange(TextRange range, const QString &actionName)
{
    if (!m_editable)
        return;
    const TextRange r = range.clamped(string().size());
    if (r.isEmpty())
        return;
    m_typingEdit = actionName.isEmpty();
    if (shouldChangeTextInRange(r, QString())) {
        replaceCharacters(r, QString());
        m_anchor = r.location;
        setSelectedRanges({TextRange{r.location, 0}}, SelectionAffinity::downstream, false);
        if (!actionName.isEmpty())
            setUndoActionName(actionName);
        didChangeText();
    }
    m_typingEdit = false;
    scrollCaretToVisible();
}

void TextView::editBy(const std::function<TextRange()> &rangeToDelete)
{
    const TextRange selection = selectedRange();
    deleteRange(selection.isEmpty() ? rangeToDelete() : selection, QString());
}

void TextView::unmarkText()
{
    m_markedRange.reset();
    m_markedOriginal.reset();
}

// -- Text boundaries --------------------------------------------------------------------------

qsizetype TextView::nextGrapheme(qsizetype index) const
{
    const QString text = string();
    if (index >= text.size())
        return text.size();
    if (const qsizetype terminator = TextLines::terminatorLength(text, index, true))
        return index + terminator;
    // Look only at the paragraph: boundaries never cross a line break.
    const TextRange paragraph = TextLines::lineRange(text, index);
    const qsizetype end = TextLines::paragraphContentsEnd(text, paragraph.location);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, QStringView(text).mid(paragraph.location, end - paragraph.location));
    finder.setPosition(index - paragraph.location);
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? end : paragraph.location + next;
}

qsizetype TextView::previousGrapheme(qsizetype index) const
{
    const QString text = string();
    if (index <= 0)
        return 0;
    if (index > text.size())
        return text.size();
    if (TextLines::isLineSeparator(text.at(index - 1)))
        return index >= 2 && text.at(index - 1) == u'\n' && text.at(index - 2) == u'\r' ? index - 2 : index - 1;
    const TextRange paragraph = TextLines::lineRange(text, index - 1);
    const qsizetype end = TextLines::paragraphContentsEnd(text, paragraph.location);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, QStringView(text).mid(paragraph.location, end - paragraph.location));
    finder.setPosition(index - paragraph.location);
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? paragraph.location : paragraph.location + previous;
}

qsizetype TextView::nextWordEnd(qsizetype index) const
{
    const QString text = string();
    qsizetype at = index;
    while (at < text.size()) {
        const TextRange paragraph = TextLines::lineRange(text, at);
        const qsizetype end = TextLines::paragraphContentsEnd(text, paragraph.location);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, QStringView(text).mid(paragraph.location, end - paragraph.location));
        finder.setPosition(at - paragraph.location);
        while (finder.toNextBoundary() >= 0) {
            if (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem)
                return paragraph.location + finder.position();
        }
        at = paragraph.end();
        if (at <= index)
            break;
    }
    return text.size();
}

qsizetype TextView::previousWordStart(qsizetype index) const
{
    const QString text = string();
    qsizetype at = std::min(index, text.size());
    while (at > 0) {
        const TextRange paragraph = TextLines::lineRange(text, at - 1);
        const qsizetype end = TextLines::paragraphContentsEnd(text, paragraph.location);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, QStringView(text).mid(paragraph.location, end - paragraph.location));
        finder.setPosition(std::min(at, end) - paragraph.location);
        while (finder.toPreviousBoundary() >= 0) {
            if (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
                return paragraph.location + finder.position();
        }
        at = paragraph.location;
    }
    return 0;
}

TextRange TextView::lineFragmentRangeAt(qsizetype index, SelectionAffinity affinity) const
{
    LayoutManager *manager = layoutManager();
    const qsizetype length = string().size();
    if (!manager || length == 0)
        return {0, 0};
    qsizetype glyph = std::min(index, length - 1);
    if (index == length && TextLines::isParagraphSeparator(string().at(length - 1)))
        return {length, 0};
    TextRange fragment;
    manager->lineFragmentRectForGlyph(glyph, &fragment);
    if (affinity == SelectionAffinity::upstream && index == fragment.location && index > 0)
        manager->lineFragmentRectForGlyph(index - 1, &fragment);
    return fragment;
}

qsizetype TextView::verticalMove(qsizetype index, int lines)
{
    LayoutManager *manager = layoutManager();
    if (!manager)
        return index;
    const QRectF caret = caretRectForInsertionPoint(index, m_affinity).translated(-textContainerOrigin());
    if (!m_goalX)
        m_goalX = caret.x();
    const qsizetype length = string().size();
    qreal y = caret.center().y();
    // Step over whole fragments (zero-height folded lines are skipped by the hit test).
    for (int i = 0; i < std::abs(lines); ++i) {
        const TextRange line = lineFragmentRangeAt(index, m_affinity);
        QRectF fragment = line.isEmpty() && index == length ? manager->extraLineFragmentRect()
                                                            : manager->lineFragmentRectForGlyph(line.location);
        if (lines < 0) {
            if (fragment.top() <= 0.5)
                return 0;
            y = fragment.top() - 0.5;
        } else {
            const qreal bottom = std::max(manager->usedRectForTextContainer(m_container).height(), fragment.bottom());
            if (fragment.bottom() >= bottom - 0.5)
                return length;
            y = fragment.bottom() + 0.5;
        }
        index = manager->insertionIndexForPoint({*m_goalX, y}, m_container);
    }
    return index;
}

TextRange TextView::rangeForGranularity(qsizetype index, SelectionGranularity granularity) const
{
    const QString text = string();
    switch (granularity) {
    case SelectionGranularity::character:
        return {index, 0};
    case SelectionGranularity::paragraph:
        return TextLines::paragraphRange(text, index);
    case SelectionGranularity::word: {
        if (text.isEmpty())
            return {0, 0};
        const TextRange paragraph = TextLines::lineRange(text, std::min(index, text.size() - 1));
        const qsizetype end = TextLines::paragraphContentsEnd(text, paragraph.location);
        if (end == paragraph.location)
            return {paragraph.location, 0};
        const QStringView view = QStringView(text).mid(paragraph.location, end - paragraph.location);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, view);
        const qsizetype at = std::clamp<qsizetype>(index - paragraph.location, 0, view.size() - 1);
        finder.setPosition(at);
        qsizetype start = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
        finder.setPosition(at);
        qsizetype stop = finder.toNextBoundary();
        if (start < 0)
            start = 0;
        if (stop < 0)
            stop = view.size();
        return TextRange::fromBounds(paragraph.location + start, paragraph.location + stop);
    }
    }
    return {index, 0};
}

// -- Commands ---------------------------------------------------------------------------------

const QHash<QKeyCombination, QString> &TextView::standardKeyBindings()
{
    static const QHash<QKeyCombination, QString> bindings = [] {
        QHash<QKeyCombination, QString> b;
        const auto none = Qt::NoModifier;
        const auto shift = Qt::ShiftModifier;
        const auto ctrl = Qt::ControlModifier;
        const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        auto bind = [&b](Qt::KeyboardModifiers modifiers, Qt::Key key, const char *selector) {
            b.insert(QKeyCombination(modifiers, key), QString::fromLatin1(selector));
        };
        bind(none, Qt::Key_Left, "moveLeft:");
        bind(none, Qt::Key_Right, "moveRight:");
        bind(none, Qt::Key_Up, "moveUp:");
        bind(none, Qt::Key_Down, "moveDown:");
        bind(shift, Qt::Key_Left, "moveLeftAndModifySelection:");
        bind(shift, Qt::Key_Right, "moveRightAndModifySelection:");
        bind(shift, Qt::Key_Up, "moveUpAndModifySelection:");
        bind(shift, Qt::Key_Down, "moveDownAndModifySelection:");
        bind(ctrl, Qt::Key_Left, "moveWordLeft:");
        bind(ctrl, Qt::Key_Right, "moveWordRight:");
        bind(ctrlShift, Qt::Key_Left, "moveWordLeftAndModifySelection:");
        bind(ctrlShift, Qt::Key_Right, "moveWordRightAndModifySelection:");
        bind(none, Qt::Key_Home, "moveToBeginningOfLine:");
        bind(none, Qt::Key_End, "moveToEndOfLine:");
        bind(shift, Qt::Key_Home, "moveToBeginningOfLineAndModifySelection:");
        bind(shift, Qt::Key_End, "moveToEndOfLineAndModifySelection:");
        bind(ctrl, Qt::Key_Home, "moveToBeginningOfDocument:");
        bind(ctrl, Qt::Key_End, "moveToEndOfDocument:");
        bind(ctrl, Qt::Key_Up, "moveToBeginningOfDocument:");
        bind(ctrl, Qt::Key_Down, "moveToEndOfDocument:");
        bind(ctrlShift, Qt::Key_Home, "moveToBeginningOfDocumentAndModifySelection:");
        bind(ctrlShift, Qt::Key_End, "moveToEndOfDocumentAndModifySelection:");
        bind(none, Qt::Key_PageUp, "pageUp:");
        bind(none, Qt::Key_PageDown, "pageDown:");
        bind(none, Qt::Key_Return, "insertNewline:");
        bind(none, Qt::Key_Enter, "insertNewline:");
        bind(shift, Qt::Key_Return, "insertLineBreak:");
        bind(shift, Qt::Key_Enter, "insertLineBreak:");
        bind(none, Qt::Key_Tab, "insertTab:");
        bind(shift, Qt::Key_Backtab, "insertBacktab:");
        bind(none, Qt::Key_Backtab, "insertBacktab:");
        bind(none, Qt::Key_Backspace, "deleteBackward:");
        bind(shift, Qt::Key_Backspace, "deleteBackward:");
        bind(none, Qt::Key_Delete, "deleteForward:");
        bind(ctrl, Qt::Key_Backspace, "deleteWordBackward:");
        bind(ctrl, Qt::Key_Delete, "deleteWordForward:");
        bind(ctrl, Qt::Key_A, "selectAll:");
        bind(ctrl, Qt::Key_C, "copy:");
        bind(ctrl, Qt::Key_X, "cut:");
        bind(ctrl, Qt::Key_V, "paste:");
        bind(ctrl, Qt::Key_Z, "undo:");
        bind(ctrlShift, Qt::Key_Z, "redo:");
        bind(ctrl, Qt::Key_Y, "redo:");
        bind(none, Qt::Key_Escape, "cancelOperation:");
        return b;
    }();
    return bindings;
}

QString TextView::commandForKey(const QKeyEvent &event) const
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    return standardKeyBindings().value(QKeyCombination(modifiers, Qt::Key(event.key())));
}

bool TextView::doCommandBySelector(const QString &selector)
{
    if (m_delegate && m_delegate->doCommandBySelector(*this, selector))
        return true;
    using Action = void (TextView::*)();
    static const QHash<QString, Action> actions = {
        {QStringLiteral("insertNewline:"), &TextView::insertNewline},
        {QStringLiteral("insertLineBreak:"), &TextView::insertLineBreak},
        {QStringLiteral("insertTab:"), &TextView::insertTab},
        {QStringLiteral("insertBacktab:"), &TextView::insertBacktab},
        {QStringLiteral("deleteBackward:"), &TextView::deleteBackward},
        {QStringLiteral("deleteForward:"), &TextView::deleteForward},
        {QStringLiteral("deleteWordBackward:"), &TextView::deleteWordBackward},
        {QStringLiteral("deleteWordForward:"), &TextView::deleteWordForward},
        {QStringLiteral("deleteToBeginningOfLine:"), &TextView::deleteToBeginningOfLine},
        {QStringLiteral("deleteToEndOfLine:"), &TextView::deleteToEndOfLine},
        {QStringLiteral("moveLeft:"), &TextView::moveLeft},
        {QStringLiteral("moveRight:"), &TextView::moveRight},
        {QStringLiteral("moveUp:"), &TextView::moveUp},
        {QStringLiteral("moveDown:"), &TextView::moveDown},
        {QStringLiteral("moveWordLeft:"), &TextView::moveWordLeft},
        {QStringLiteral("moveWordRight:"), &TextView::moveWordRight},
        {QStringLiteral("moveToBeginningOfLine:"), &TextView::moveToBeginningOfLine},
        {QStringLiteral("moveToEndOfLine:"), &TextView::moveToEndOfLine},
        {QStringLiteral("moveToBeginningOfDocument:"), &TextView::moveToBeginningOfDocument},
        {QStringLiteral("moveToEndOfDocument:"), &TextView::moveToEndOfDocument},
        {QStringLiteral("moveLeftAndModifySelection:"), &TextView::moveLeftAndModifySelection},
        {QStringLiteral("moveRightAndModifySelection:"), &TextView::moveRightAndModifySelection},
        {QStringLiteral("moveUpAndModifySelection:"), &TextView::moveUpAndModifySelection},
        {QStringLiteral("moveDownAndModifySelection:"), &TextView::moveDownAndModifySelection},
        {QStringLiteral("moveWordLeftAndModifySelection:"), &TextView::moveWordLeftAndModifySelection},
        {QStringLiteral("moveWordRightAndModifySelection:"), &TextView::moveWordRightAndModifySelection},
        {QStringLiteral("moveToBeginningOfLineAndModifySelection:"), &TextView::moveToBeginningOfLineAndModifySelection},
        {QStringLiteral("moveToEndOfLineAndModifySelection:"), &TextView::moveToEndOfLineAndModifySelection},
        {QStringLiteral("moveToBeginningOfDocumentAndModifySelection:"), &TextView::moveToBeginningOfDocumentAndModifySelection},
        {QStringLiteral("moveToEndOfDocumentAndModifySelection:"), &TextView::moveToEndOfDocumentAndModifySelection},
        {QStringLiteral("pageUp:"), &TextView::pageUp},
        {QStringLiteral("pageDown:"), &TextView::pageDown},
        {QStringLiteral("selectAll:"), &TextView::selectAll},
        {QStringLiteral("copy:"), &TextView::copy},
        {QStringLiteral("cut:"), &TextView::cut},
        {QStringLiteral("paste:"), &TextView::paste},
        {QStringLiteral("undo:"), &TextView::undo},
        {QStringLiteral("redo:"), &TextView::redo},
        {QStringLiteral("cancelOperation:"), &TextView::cancelOperation},
    };
    const auto it = actions.constFind(selector);
    if (it == actions.cend())
        return false;
    (this->*it.value())();
    return true;
}

void TextView::insertNewline() { insertText(QStringLiteral("\n")); }
void TextView::insertLineBreak() { insertText(QString(QChar(0x2028))); }
void TextView::insertTab() { insertText(QStringLiteral("\t")); }
void TextView::insertBacktab() {}

void TextView::deleteBackward()
{
    const TextRange selection = selectedRange();
    if (!selection.isEmpty()) {
        deleteRange(selection, QString());
        return;
    }
    const qsizetype caret = selection.location;
    deleteRange(TextRange::fromBounds(previousGrapheme(caret), caret), QString());
}

void TextView::deleteForward()
{
    editBy([this] {
        const qsizetype caret = selectedRange().location;
        return TextRange::fromBounds(caret, nextGrapheme(caret));
    });
}

void TextView::deleteWordBackward()
{
    editBy([this] {
        const qsizetype caret = selectedRange().location;
        return TextRange::fromBounds(previousWordStart(caret), caret);
    });
}

void TextView::deleteWordForward()
{
    editBy([this] {
        const qsizetype caret = selectedRange().location;
        return TextRange::fromBounds(caret, nextWordEnd(caret));
    });
}

void TextView::deleteToBeginningOfLine()
{
    editBy([this] {
        const qsizetype caret = selectedRange().location;
        return TextRange::fromBounds(lineFragmentRangeAt(caret, m_affinity).location, caret);
    });
}

void TextView::deleteToEndOfLine()
{
    editBy([this] {
        const qsizetype caret = selectedRange().location;
        const QString text = string();
        TextRange line = lineFragmentRangeAt(caret, m_affinity);
        qsizetype end = line.end();
        while (end > caret && TextLines::isLineSeparator(text.at(end - 1)))
            --end;
        return TextRange::fromBounds(caret, std::max(end, caret == end && end < text.size() ? nextGrapheme(caret) : end));
    });
}

void TextView::moveLeft()
{
    const TextRange selection = selectedRange();
    if (!selection.isEmpty())
        modifySelection([&](qsizetype) { return selection.location; }, false);
    else
        modifySelection([this](qsizetype head) { return previousGrapheme(head); }, false);
}

void TextView::moveRight()
{
    const TextRange selection = selectedRange();
    if (!selection.isEmpty())
        modifySelection([&](qsizetype) { return selection.end(); }, false);
    else
        modifySelection([this](qsizetype head) { return nextGrapheme(head); }, false);
}

void TextView::moveUp() { modifySelection([this](qsizetype head) { return verticalMove(head, -1); }, false, true); }
void TextView::moveDown() { modifySelection([this](qsizetype head) { return verticalMove(head, 1); }, false, true); }
void TextView::moveWordLeft() { modifySelection([this](qsizetype head) { return previousWordStart(head); }, false); }
void TextView::moveWordRight() { modifySelection([this](qsizetype head) { return nextWordEnd(head); }, false); }

void TextView::moveToBeginningOfLine()
{
    modifySelection([this](qsizetype head) { return lineFragmentRangeAt(head, m_affinity).location; }, false);
}

void TextView::moveToEndOfLine()
{
    const TextRange selection = selectedRange();
    const qsizetype head = selection.location == m_anchor ? selection.end() : selection.location;
    const TextRange line = lineFragmentRangeAt(head, m_affinity);
    const QString text = string();
    qsizetype stop = line.end();
    while (stop > line.location && TextLines::isLineSeparator(text.at(stop - 1)))
        stop = previousGrapheme(stop);
    // The end of a wrapped line is the start of the next one, shown at the end of this one.
    const bool wrapped = stop == line.end() && stop < text.size();
    m_anchor = stop;
    setSelectedRanges({TextRange{stop, 0}}, wrapped ? SelectionAffinity::upstream : SelectionAffinity::downstream, false);
    scrollCaretToVisible();
}

void TextView::moveToBeginningOfDocument() { modifySelection([](qsizetype) { return qsizetype(0); }, false); }
void TextView::moveToEndOfDocument() { modifySelection([this](qsizetype) { return string().size(); }, false); }
void TextView::moveLeftAndModifySelection() { modifySelection([this](qsizetype head) { return previousGrapheme(head); }, true); }
void TextView::moveRightAndModifySelection() { modifySelection([this](qsizetype head) { return nextGrapheme(head); }, true); }
void TextView::moveUpAndModifySelection() { modifySelection([this](qsizetype head) { return verticalMove(head, -1); }, true, true); }
void TextView::moveDownAndModifySelection() { modifySelection([this](qsizetype head) { return verticalMove(head, 1); }, true, true); }
void TextView::moveWordLeftAndModifySelection() { modifySelection([this](qsizetype head) { return previousWordStart(head); }, true); }
void TextView::moveWordRightAndModifySelection() { modifySelection([this](qsizetype head) { return nextWordEnd(head); }, true); }

void TextView::moveToBeginningOfLineAndModifySelection()
{
    modifySelection([this](qsizetype head) { return lineFragmentRangeAt(head, m_affinity).location; }, true);
}

void TextView::moveToEndOfLineAndModifySelection()
{
    modifySelection(
        [this](qsizetype head) {
            const TextRange line = lineFragmentRangeAt(head, m_affinity);
            const QString text = string();
            qsizetype stop = line.end();
            while (stop > line.location && TextLines::isLineSeparator(text.at(stop - 1)))
                stop = previousGrapheme(stop);
            return stop;
        },
        true);
}

void TextView::moveToBeginningOfDocumentAndModifySelection() { modifySelection([](qsizetype) { return qsizetype(0); }, true); }
void TextView::moveToEndOfDocumentAndModifySelection() { modifySelection([this](qsizetype) { return string().size(); }, true); }

void TextView::pageUp()
{
    const int lines = std::max(1, int(viewport()->height() / std::max<qreal>(1, layoutManager()->defaultLineHeightForFont(layoutManager()->defaultFont()))) - 1);
    verticalScrollBar()->setValue(verticalScrollBar()->value() - verticalScrollBar()->pageStep());
    modifySelection([this, lines](qsizetype head) { return verticalMove(head, -lines); }, false, true);
}

void TextView::pageDown()
{
    const int lines = std::max(1, int(viewport()->height() / std::max<qreal>(1, layoutManager()->defaultLineHeightForFont(layoutManager()->defaultFont()))) - 1);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + verticalScrollBar()->pageStep());
    modifySelection([this, lines](qsizetype head) { return verticalMove(head, lines); }, false, true);
}

void TextView::cancelOperation() {}

void TextView::undo()
{
    if (m_editable && m_undoStack->canUndo())
        m_undoStack->undo();
}

void TextView::redo()
{
    if (m_editable && m_undoStack->canRedo())
        m_undoStack->redo();
}

// -- Keys and input methods -------------------------------------------------------------------

bool TextView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Editing keys belong to the text, not to window shortcuts.
        auto *key = static_cast<QKeyEvent *>(event);
        if (!commandForKey(*key).isEmpty() || (!key->text().isEmpty() && key->text().at(0).isPrint()
                                               && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TextView::keyPressEvent(QKeyEvent *event)
{
    const QKeyEvent *previous = m_currentKeyEvent;
    m_currentKeyEvent = event;
    const auto restore = qScopeGuard([&] { m_currentKeyEvent = previous; });

    const QChar mark = combiningMarkForDeadKey(event->key());
    if (!mark.isNull()) {
        m_deadKey = mark;
        event->accept();
        return;
    }
    const QString selector = commandForKey(*event);
    if (!selector.isEmpty()) {
        m_deadKey = QChar();
        doCommandBySelector(selector);
        event->accept();
        return;
    }
    QString text = event->text();
    if (text.isEmpty() || !(text.at(0).isPrint() || text.at(0) == u'\t') || (event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    if (!m_deadKey.isNull()) {
        const QString composed = (text + m_deadKey).normalized(QString::NormalizationForm_C);
        // A letter that takes the mark becomes one character; anything else is typed after the
        // mark's spacing form.
        text = composed.size() == text.size() ? composed : spacingFormOf(m_deadKey) + text;
        m_deadKey = QChar();
    }
    insertText(text);
    event->accept();
}

void TextView::inputMethodEvent(QInputMethodEvent *event)
{
    TextStorage *storage = textStorage();
    if (!storage || !m_editable) {
        event->ignore();
        return;
    }
    // Take the composition out again: the text is as it was before it began.
    const TextRange replaced = m_markedRange.value_or(selectedRange());
    if (m_markedRange) {
        storage->replaceCharacters(*m_markedRange, *m_markedOriginal, m_typingAttributes);
        const TextRange original{m_markedRange->location, m_markedOriginal->size()};
        unmarkText();
        m_anchor = original.location;
        setSelectedRanges({original}, SelectionAffinity::downstream, false);
    }
    TextRange target = m_markedRange.value_or(selectedRange());
    if (event->replacementLength() != 0 || event->replacementStart() != 0)
        target = TextRange(target.location + event->replacementStart(), event->replacementLength()).clamped(storage->length());
    if (!event->commitString().isEmpty())
        insertText(event->commitString(), target);
    Q_UNUSED(replaced);

    const QString preedit = event->preeditString();
    if (!preedit.isEmpty()) {
        // The composition is shown in the text, underlined, outside undo and the delegate's view of
        // edits; it is replaced by the committed text.
        const TextRange at = selectedRange();
        m_markedOriginal = storage->string().mid(at.location, at.length);
        TextAttributes attributes = m_typingAttributes;
        attributes.insert(TextAttribute::underlineStyle, UnderlineStyle::single);
        storage->replaceCharacters(at, preedit, attributes);
        m_markedRange = TextRange{at.location, preedit.size()};
        qsizetype cursor = preedit.size();
        for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
            if (attribute.type == QInputMethodEvent::Cursor)
                cursor = std::clamp<qsizetype>(attribute.start, 0, preedit.size());
        }
        m_anchor = at.location + cursor;
        setSelectedRanges({TextRange{at.location + cursor, 0}}, SelectionAffinity::downstream, false);
    }
    event->accept();
    viewport()->update();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const TextRange selection = selectedRange();
    switch (query) {
    case Qt::ImEnabled:
        return m_editable;
    case Qt::ImCursorRectangle:
        return caretRectForInsertionPoint(selection.end(), m_affinity).translated(-documentPoint({0, 0})).toRect();
    case Qt::ImCursorPosition:
        return int(selection.end());
    case Qt::ImAnchorPosition:
        return int(m_anchor);
    case Qt::ImSurroundingText:
        return string();
    case Qt::ImCurrentSelection:
        return string().mid(selection.location, selection.length);
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImFont:
        return layoutManager() ? QVariant(layoutManager()->defaultFont().qfont()) : QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// -- Mouse ------------------------------------------------------------------------------------

void TextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPointF point = documentPoint(event->position());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool repeated = now - m_lastClickTime <= QGuiApplication::styleHints()->mouseDoubleClickInterval()
        && (point - m_lastClickPoint).manhattanLength() <= QGuiApplication::styleHints()->startDragDistance();
    m_clickCount = repeated ? std::min(m_clickCount + 1, 3) : 1;
    m_lastClickTime = now;
    m_lastClickPoint = point;

    const qsizetype index = characterIndexForInsertionAtPoint(point);
    LayoutManager *manager = layoutManager();
    // A click on a link goes to the delegate first.
    if (m_clickCount == 1 && m_delegate && manager && textStorage() && !(event->modifiers() & Qt::ShiftModifier)) {
        const qsizetype character = manager->characterIndexForPoint(point - textContainerOrigin(), m_container);
        const std::optional<QUrl> link = textStorage()->attribute(TextAttribute::link, character).url();
        const QRectF box = manager->boundingRectForGlyphRange({character, 1}, m_container).translated(textContainerOrigin());
        if (link && box.contains(point) && m_delegate->clickedOnLink(*this, *link, character))
            return;
    }
    // A press inside the selection may start dragging it.
    const TextRange selection = selectedRange();
    if (m_clickCount == 1 && !selection.isEmpty() && selection.contains(index) && !(event->modifiers() & Qt::ShiftModifier)) {
        m_dragStart = event->position();
        return;
    }
    m_granularity = m_clickCount == 3 ? SelectionGranularity::paragraph
        : m_clickCount == 2          ? SelectionGranularity::word
                                     : SelectionGranularity::character;
    SelectionAffinity affinity = SelectionAffinity::downstream;
    if (manager && index > 0 && index < string().size()) {
        TextRange fragment;
        manager->lineFragmentRectForGlyph(index - 1, &fragment);
        const QRectF rect = manager->lineFragmentRectForGlyph(index - 1).translated(textContainerOrigin());
        if (fragment.end() == index && point.y() < rect.bottom())
            affinity = SelectionAffinity::upstream;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        const qsizetype anchor = m_anchor;
        m_dragOrigin = anchor;
        setSelectedRanges({TextRange::fromBounds(std::min(anchor, index), std::max(anchor, index))}, affinity, true);
        m_anchor = anchor;
    } else {
        const TextRange unit = rangeForGranularity(index, m_granularity);
        m_dragOrigin = index;
        m_anchor = unit.location;
        setSelectedRanges({unit}, affinity, true);
    }
}

void TextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Counted in the press handler, like every other click.
    mousePressEvent(event);
}

void TextView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (m_dragStart) {
        if ((event->position() - *m_dragStart).manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
            return;
        m_dragStart.reset();
        // Drag the selection out; a move within this view deletes the source after the drop.
        const TextRange selection = selectedRange();
        MemoryPasteboard pasteboard;
        writeSelectionToPasteboard(pasteboard);
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        for (const QString &format : pasteboard.types())
            data->setData(format, pasteboard.data(format));
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(m_editable ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction, Qt::CopyAction);
        Q_UNUSED(action);
        Q_UNUSED(selection);
        return;
    }
    const QPointF point = documentPoint(event->position());
    const qsizetype index = characterIndexForInsertionAtPoint(point);
    const TextRange origin = rangeForGranularity(m_dragOrigin, m_granularity);
    const TextRange current = rangeForGranularity(index, m_granularity);
    const TextRange united = origin.united(current);
    const qsizetype anchor = index < m_dragOrigin ? united.end() : united.location;
    setSelectedRanges({united}, SelectionAffinity::downstream, true);
    m_anchor = anchor;
    scrollRangeToVisible({index, 0});
}

void TextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_dragStart) {
        // A click inside the selection without dragging puts the caret there.
        m_dragStart.reset();
        const qsizetype index = characterIndexForInsertionAtPoint(documentPoint(event->position()));
        m_anchor = index;
        setSelectedRanges({TextRange{index, 0}}, SelectionAffinity::downstream, false);
        return;
    }
    if (m_stillSelecting) {
        const qsizetype anchor = m_anchor;
        setSelectedRanges(m_selectedRanges, m_affinity, false);
        m_anchor = anchor;
    }
}

// -- Focus and caret --------------------------------------------------------------------------

void TextView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartCaretBlink();
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TextView::setCaretBlinks(bool blinks)
{
    m_caretBlinks = blinks;
    restartCaretBlink();
}

void TextView::restartCaretBlink()
{
    m_caretOn = true;
    if (m_caretBlinks && QGuiApplication::styleHints()->cursorFlashTime() > 0)
        m_caretTimer.start(QGuiApplication::styleHints()->cursorFlashTime() / 2, this);
    else
        m_caretTimer.stop();
}

void TextView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_caretTimer.timerId()) {
        m_caretOn = !m_caretOn;
        if (selectedRange().isEmpty() && hasFocus()) {
            const QRectF caret = caretRectForInsertionPoint(selectedRange().location, m_affinity);
            viewport()->update(QRectF(viewportPoint(caret.topLeft()), caret.size()).toAlignedRect().adjusted(-2, -2, 2, 2));
        }
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

QRectF TextView::caretRectForInsertionPoint(qsizetype index, SelectionAffinity affinity) const
{
    LayoutManager *manager = layoutManager();
    if (!manager)
        return {};
    QRectF rect = manager->insertionPointRect(index, affinity == SelectionAffinity::upstream);
    if (rect.height() <= 0)
        rect.setHeight(manager->defaultLineHeightForFont(manager->fontAt(std::max<qsizetype>(0, index - 1))));
    return rect.translated(textContainerOrigin());
}

// -- Painting ---------------------------------------------------------------------------------

void TextView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    viewport()->update();
}

void TextView::drawBackground(QPainter &painter, const QRectF &rect)
{
    painter.fillRect(rect, m_backgroundColor);
}

void TextView::drawSelection(QPainter &painter, const QRectF &)
{
    LayoutManager *manager = layoutManager();
    if (!manager)
        return;
    const QPointF origin = textContainerOrigin();
    const QString text = string();
    for (const TextRange &range : std::as_const(m_selectedRanges)) {
        if (range.isEmpty())
            continue;
        manager->enumerateLineFragmentsForGlyphRange(range, [&](QRectF fragment, QRectF, TextContainer *, TextRange glyphs, bool &) {
            const auto piece = glyphs.intersection(range);
            if (!piece)
                return;
            QRectF box = manager->boundingRectForGlyphRange(*piece, m_container);
            // A selection that goes on past the line's end covers the rest of the fragment.
            if (range.end() > piece->end() || (piece->end() == glyphs.end() && piece->end() > 0
                                                && TextLines::isLineSeparator(text.at(piece->end() - 1))))
                box.setRight(fragment.right() - (m_container ? m_container->lineFragmentPadding() : 0));
            box.setTop(fragment.top());
            box.setBottom(fragment.bottom());
            if (box.height() > 0 && box.width() > 0)
                painter.fillRect(box.translated(origin), m_selectionColor);
        });
    }
}

void TextView::drawInsertionPoint(QPainter &painter, const QRectF &rect, const QColor &color, bool turnedOn)
{
    // On whole pixels, so that the caret is crisp.
    if (turnedOn)
        painter.fillRect(QRectF(std::floor(rect.x()), rect.y(), std::max<qreal>(1, std::round(rect.width())), rect.height()), color);
}

void TextView::paintEvent(QPaintEvent *event)
{
    ensureGeometry();
    LayoutManager *manager = layoutManager();
    QPainter painter(viewport());
    const QPointF scroll = documentPoint({0, 0});
    painter.translate(-scroll);
    const QRectF dirty = QRectF(event->rect()).translated(scroll);
    drawBackground(painter, dirty);
    if (!manager)
        return;
    drawSelection(painter, dirty);
    const QPointF origin = textContainerOrigin();
    const TextRange glyphs = manager->glyphRangeForBoundingRect(dirty.translated(-origin), m_container);
    manager->drawBackgroundForGlyphRange(painter, glyphs, origin);
    manager->drawGlyphsForGlyphRange(painter, glyphs, origin);
    const TextRange selection = selectedRange();
    if (selection.isEmpty() && m_selectedRanges.size() == 1 && hasFocus() && m_editable) {
        QRectF caret = caretRectForInsertionPoint(selection.location, m_affinity);
        drawInsertionPoint(painter, caret, m_insertionPointColor, m_caretOn);
    }
}

// -- Pasteboard and drops ---------------------------------------------------------------------

Pasteboard &TextView::pasteboard() const
{
    return m_pasteboard ? *m_pasteboard : Pasteboard::general();
}

void TextView::writeSelectionToPasteboard(Pasteboard &target)
{
    const QString text = string();
    QStringList pieces;
    for (const TextRange &range : std::as_const(m_selectedRanges)) {
        if (!range.isEmpty())
            pieces.append(range.of(text));
    }
    const QString joined = pieces.join(QLatin1Char('\n'));
    target.write({{Pasteboard::plainText, joined.toUtf8()}, {Pasteboard::html, htmlOf(joined).toUtf8()}});
}

bool TextView::readSelectionFromPasteboard(const Pasteboard &source)
{
    std::optional<QString> text;
    if (m_delegate)
        text = m_delegate->textForPaste(*this, source);
    if (!text && source.mimeData() && source.mimeData()->hasText())
        text = source.string(Pasteboard::plainText);
    if (!text)
        return false;
    const TextRange range = selectedRange();
    if (!shouldChangeTextInRange(range, *text))
        return true;
    replaceCharacters(range, *text);
    m_anchor = range.location + text->size();
    setSelectedRanges({TextRange{range.location + text->size(), 0}}, SelectionAffinity::downstream, false);
    setUndoActionName(QStringLiteral("Paste"));
    didChangeText();
    scrollCaretToVisible();
    return true;
}

void TextView::copy()
{
    if (!selectedRange().isEmpty())
        writeSelectionToPasteboard(pasteboard());
}

void TextView::cut()
{
    const TextRange selection = selectedRange();
    if (selection.isEmpty() || !m_editable)
        return;
    writeSelectionToPasteboard(pasteboard());
    deleteRange(selection, QStringLiteral("Cut"));
}

void TextView::paste()
{
    if (m_editable)
        readSelectionFromPasteboard(pasteboard());
}

void TextView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (m_editable && data && (data->hasText() || data->hasUrls() || data->hasImage()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TextView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_editable) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TextView::dropEvent(QDropEvent *event)
{
    if (!m_editable) {
        event->ignore();
        return;
    }
    const bool fromHere = event->source() == this;
    const TextRange source = selectedRange();
    const qsizetype at = characterIndexForInsertionAtPoint(documentPoint(event->position()));
    if (fromHere && source.contains(at)) {
        event->ignore();
        return;
    }
    MemoryPasteboard dropped;
    auto *copy = new QMimeData;
    for (const QString &format : event->mimeData()->formats())
        copy->setData(format, event->mimeData()->data(format));
    if (event->mimeData()->hasUrls())
        copy->setUrls(event->mimeData()->urls());
    dropped.setMimeData(copy);
    const bool move = fromHere && event->dropAction() == Qt::MoveAction;
    if (move) {
        // Remove the dragged text first, then insert where the drop lands (moved by the removal).
        breakUndoCoalescing();
        deleteRange(source, QStringLiteral("Move"));
    }
    const qsizetype target = move && at > source.location ? at - source.length : at;
    m_anchor = target;
    setSelectedRanges({TextRange{target, 0}}, SelectionAffinity::downstream, false);
    breakUndoCoalescing();
    if (readSelectionFromPasteboard(dropped))
        setUndoActionName(QStringLiteral("Drop"));
    event->acceptProposedAction();
}

// -- Accessibility ----------------------------------------------------------------------------

QString TextView::accessibilityString(TextRange range) const
{
    return range.clamped(string().size()).of(string());
}

QList<QObject *> TextView::accessibilityChildren() const
{
    return {};
}
