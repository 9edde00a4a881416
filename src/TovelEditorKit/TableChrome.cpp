/*
 * Finds the gridded table around the caret and the one near the pointer from the row geometry
 * stored in the text's attributes, then shows and serves their handles and buttons. Edits,
 * selection changes and focus gains lead to one queued refresh() that measures both layouts again,
 * while pointer moves update the hover layout directly. Both paths end in partsChanged(), which
 * renews the mask and asks for a repaint. Hit testing, mask, presses and painting all take their
 * rectangles from visibleParts(), so they agree on where a part is. Scrolling leaves the stored
 * layouts alone, as these are in document coordinates.
 */
#include "TovelEditorKit/TableChrome.h"

#include "TovelEditorKit/ClosureMenuItem.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/EditorLayoutManager.h"
#include "TovelEditorKit/TableGrid.h"
#include "TovelEditorKit/TableRowGeometry.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>

namespace {

// Shared by the hit test and the mask. The two must use the same margin, or the mask would let in
// clicks that hit no part, or cut off clicks that should hit one.
constexpr qreal partMargin = 3;
// How far the pointer may stray from the hovered table on its way to the add buttons.
constexpr qreal hoverSlackX = 30;
// The add buttons must lie inside this slack with their margin: the column one reaches 5 + 16 + 3
// = 24 past the right edge, the row one 4 + 16 + 3 = 23 below the bottom. With less slack a button
// would vanish as the pointer reached it.
constexpr qreal hoverSlackY = 28;

bool carriesRow(const TextStorage &storage, qsizetype index)
{
    // The bounds test comes first so that callers may pass an index at the end of the text.
    return index < storage.length() && storage.attribute(EditorAttribute::tovelTableRow, index).isValid();
}

qsizetype contentEnd(const QString &text, TextRange line)
{
    qsizetype end = line.end();
    // Loops so that a terminator of more than one character goes whole; an empty line gives its
    // own start.
    while (end > line.location && TextLines::isLineSeparator(text.at(end - 1)))
        --end;
    return end;
}

QRectF grown(QRectF rect, qreal dx, qreal dy) { return rect.adjusted(-dx, -dy, dx, dy); }

QColor withAlpha(QColor colour, qreal alpha)
{
    // Scales the alpha the colour already has: a label colour at 0.5 painted with 0.16 ends at
    // 0.08.
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

} // namespace

TableChrome::TableChrome(TextView &textView) : QWidget(textView.viewport()), m_textView(&textView)
{
    setGeometry(textView.viewport()->rect());
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, the viewport would report moves only while a button is held, and hovering
    // would go unnoticed.
    textView.viewport()->setMouseTracking(true);
    textView.viewport()->installEventFilter(this);
    textView.installEventFilter(this);
    connect(textView.verticalScrollBar(), &QScrollBar::valueChanged, this, &TableChrome::partsChanged);
    connect(textView.horizontalScrollBar(), &QScrollBar::valueChanged, this, &TableChrome::partsChanged);
    connect(&textView, &TextView::selectionChanged, this, &TableChrome::refreshSoon);
    if (TextStorage *storage = textView.textStorage())
        connect(storage, &TextStorage::didProcessEditing, this, &TableChrome::refreshSoon);
    // Sets the mask before the widget is first shown, so that it never lies unmasked over the
    // text.
    partsChanged();
    show();
}

// Safe to call again for the same view: the chrome is found among the viewport's direct children.
// The viewport, as its parent, owns it.
TableChrome *TableChrome::install(TextView &textView)
{
    if (auto *existing = textView.viewport()->findChild<TableChrome *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new TableChrome(textView);
}

void TableChrome::refreshSoon()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    // Queued, so that the layout is not measured from inside the signal that reports an edit or a
    // selection change.
    QMetaObject::invokeMethod(
        this,
        [chrome = QPointer<TableChrome>(this)] {
            if (!chrome)
                return;
            // Cleared before the work, so that a request made while refresh() runs queues another
            // turn.
            chrome->m_refreshQueued = false;
            chrome->refresh();
        },
        Qt::QueuedConnection);
}

void TableChrome::refresh()
{
    if (!m_textView)
        return;
    const TextRange selection = m_textView->selectedRange();
    // The handles act on the row and column of a bare caret, so a selected range, a read-only view
    // or one without focus shows none.
    if (m_textView->isEditable() && m_textView->hasFocus() && selection.length == 0)
        m_caretLayout = layout(selection.location, *m_textView, true);
    else
        m_caretLayout.reset();
    // The hovered table is measured again from where its header line started. If no table is found
    // there, the hover layout becomes empty and its buttons go.
    if (m_hoverLayout && !m_hoverLayout->rows.isEmpty())
        m_hoverLayout = layout(m_hoverLayout->rows.first().line.location, *m_textView, false);
    partsChanged();
}

// Climbs from the line at `index` to the first line of the table, then walks down measuring each
// line and uniting their rectangles into the frame. Column edges come from the first row's stored
// geometry, not from the text.
std::optional<TableChrome::Layout> TableChrome::layout(qsizetype index, TextView &textView, bool forCaret)
{
    TextStorage *storage = textView.textStorage();
    auto *manager = dynamic_cast<EditorLayoutManager *>(textView.layoutManager());
    if (!storage || !manager)
        return std::nullopt;
    const QString &text = storage->string();
    const qsizetype length = text.size();
    if (length == 0 || index < 0 || index > length)
        return std::nullopt;
    // A caret after a final line break stands on an empty last line, which belongs to no table.
    if (index == length && TextLines::isLineSeparator(text.at(length - 1)))
        return std::nullopt;

    // A caret at the very end of the text has no character of its own, so the last character's
    // line is taken.
    TextRange line = TextLines::lineRange(text, std::min(index, length - 1));
    if (!carriesRow(*storage, line.location))
        return std::nullopt;
    // The delimiter line carries the row attribute too, so the climb passes over it from the body
    // to the header.
    while (line.location > 0) {
        const TextRange previous = TextLines::lineRange(text, line.location - 1);
        if (!carriesRow(*storage, previous.location))
            break;
        line = previous;
    }

    const QPointF origin = textView.textContainerOrigin();
    const qreal padding = textView.textContainer() ? textView.textContainer()->lineFragmentPadding() : 0;

    Layout result;
    std::optional<QRectF> frame;
    std::shared_ptr<const TableRowGeometry> firstGeometry;
    bool caretFound = false;
    while (line.location < length && carriesRow(*storage, line.location)) {
        const TextRange content{line.location, contentEnd(text, line) - line.location};
        const auto geometry = storage->attribute(EditorAttribute::tovelTableRow, line.location).object<TableRowGeometry>();
        if (content.length > 0 && geometry) {
            if (!firstGeometry)
                firstGeometry = geometry;
            const TextRange glyphs = manager->glyphRangeForCharacterRange(content);
            if (glyphs.length > 0) {
                const QRectF a = manager->lineFragmentRectForGlyph(manager->firstLaidOutGlyph(content.location));
                const QRectF b = manager->lineFragmentRectForGlyph(glyphs.end() - 1);
                // A row broken over several line fragments is covered from the top of the first to
                // the bottom of the last. The width is the grid's own, since the fragments need
                // not end where the table does.
                const QRectF rect(a.left() + origin.x() + padding, a.top() + origin.y(), geometry->width(), b.bottom() - a.top());
                frame = frame ? frame->united(rect) : rect;
                // The grid puts the header rule on the delimiter line's last character only, so
                // that is the one to test. The frame has already taken the line in; it just
                // doesn't become a row.
                if (!storage->attribute(EditorAttribute::tovelTableHeaderRule, content.end() - 1).isValid()) {
                    const QList<TextRange> cells = TableGrid::row(content, text).cells;
                    // The end counts as inside, so a caret after the closing pipe still belongs to
                    // the row.
                    if (forCaret && content.location <= index && index <= content.end()) {
                        result.caretRow = result.rows.size();
                        // The first cell that ends at or after the caret wins. With cells at 2–5
                        // and 8–11, a caret at 5 is in column 0 and one at 6 in column 1; beyond
                        // 11 the last column stays.
                        qsizetype column = cells.isEmpty() ? 0 : cells.size() - 1;
                        for (qsizetype i = 0; i < cells.size(); ++i) {
                            if (cells[i].end() >= index) {
                                column = i;
                                break;
                            }
                        }
                        result.caretColumn = column;
                        caretFound = true;
                    }
                    result.rows.append({rect, content, cells});
                }
            }
        }
        // A line range that doesn't advance would repeat forever.
        if (line.end() <= line.location)
            break;
        line = TextLines::lineRange(text, line.end());
        if (line.location >= length)
            break;
    }

    if (!firstGeometry || result.rows.isEmpty() || !frame || frame->isNull())
        return std::nullopt;
    // Reached with the caret in the delimiter line, which has no row to put a handle on.
    if (forCaret && !caretFound)
        return std::nullopt;
    result.frame = *frame;
    // Dividers are measured from the table's left edge. Dividers at 60 and 120 in a width of 200
    // give the columns 0–60, 60–120 and 120–200, each then shifted by the frame's left; without
    // dividers there is one column.
    QList<qreal> boundaries{0};
    boundaries += firstGeometry->dividers();
    boundaries.append(firstGeometry->width());
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i)
        result.columns.append({frame->left() + boundaries[i], frame->left() + boundaries[i + 1]});
    return result;
}

// Each part takes a copy of its layout, so a caller can go on using it after the stored layouts
// change. The order matters: where parts overlap, the first one gets the pointer.
QList<TableChrome::VisiblePart> TableChrome::visibleParts() const
{
    QList<VisiblePart> parts;
    if (!m_textView)
        return parts;
    const QRectF bounds = m_textView->visibleDocumentRect();
    if (m_caretLayout) {
        const Layout &caret = *m_caretLayout;
        if (caret.caretRow && *caret.caretRow < caret.rows.size()) {
            const QRectF row = caret.rows[*caret.caretRow].rect;
            // Kept at least 1 inside the visible left edge: with the frame at 10 and the view at 0
            // the handle goes to 1, not to -8.
            parts.append({Part::rowHandle,
                          QRectF(std::max(caret.frame.left() - 18, bounds.left() + 1), row.center().y() - 10, 8, 20), caret});
        }
        if (caret.caretColumn && *caret.caretColumn < caret.columns.size()) {
            const Layout::Column &column = caret.columns[*caret.caretColumn];
            parts.append({Part::columnHandle, QRectF((column.minX + column.maxX) / 2 - 10, caret.frame.top() - 15, 20, 12), caret});
        }
    }
    if (m_hoverLayout && m_textView->isEditable()) {
        const Layout &hover = *m_hoverLayout;
        // Beside the table, or over its right end when the table runs past the view: a left edge
        // of right - 17 and a width of 16 leave 1 free.
        parts.append({Part::addColumn,
                      QRectF(std::min(bounds.right() - 17, hover.frame.right() + 5), hover.frame.top(), 16, hover.frame.height()), hover});
        parts.append({Part::addRow, QRectF(hover.frame.left(), hover.frame.bottom() + 4, hover.frame.width(), 16), hover});
    }
    return parts;
}

std::optional<TableChrome::Part> TableChrome::partAt(QPointF documentPoint) const
{
    for (const VisiblePart &part : visibleParts()) {
        if (grown(part.rect, partMargin, partMargin).contains(documentPoint))
            return part.part;
    }
    return std::nullopt;
}

void TableChrome::partsChanged()
{
    if (!m_textView)
        return;
    QRegion region;
    for (const VisiblePart &part : visibleParts()) {
        // The chrome covers the viewport from its origin, so viewport coordinates serve as its
        // own. Rounding outwards keeps fractional edges inside the mask.
        const QRectF rect = grown(part.rect, partMargin, partMargin).translated(m_textView->viewportPoint({0, 0}));
        region += rect.toAlignedRect();
    }
    // An empty mask would mean no mask at all: keep one outside the widget so that it takes no
    // clicks while nothing shows.
    setMask(region.isEmpty() ? QRegion(-2, -2, 1, 1) : region);
    update();
}

bool TableChrome::eventFilter(QObject *watched, QEvent *event)
{
    // Moves over plain text go to the viewport, since the mask keeps the chrome out of the way
    // there; mouseMoveEvent() handles those over a part. Watched events are passed on, not
    // consumed.
    if (m_textView && watched == m_textView->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove:
            pointerMoved(static_cast<QMouseEvent *>(event)->position());
            break;
        case QEvent::Leave:
            pointerExited();
            break;
        case QEvent::Resize:
            setGeometry(m_textView->viewport()->rect());
            partsChanged();
            break;
        default:
            break;
        }
    } else if (m_textView && watched == m_textView.data() && event->type() == QEvent::FocusIn) {
        // Gaining focus need not change the selection, so the caret's handles need this trigger of
        // their own.
        refreshSoon();
    }
    return QWidget::eventFilter(watched, event);
}

void TableChrome::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    pointerMoved(mapTo(parentWidget(), event->position()));
}

void TableChrome::pointerMoved(QPointF viewportPoint)
{
    if (!m_textView)
        return;
    const QPointF point = m_textView->documentPoint(viewportPoint);
    const auto near = [&](const Layout &layout) { return grown(layout.frame, hoverSlackX, hoverSlackY).contains(point); };
    std::optional<Layout> hover;
    // The current table is kept while the pointer stays within its slack, even over text outside
    // it; otherwise the buttons would go before the pointer got to them.
    if (m_hoverLayout && near(*m_hoverLayout)) {
        hover = m_hoverLayout;
    } else {
        hover = layout(m_textView->characterIndexForInsertionAtPoint(point), *m_textView, false);
        // The index found for a point can belong to a table far from it, hence the distance test.
        if (hover && !near(*hover))
            hover.reset();
    }
    // Tested against the parts as they are shown now, before the hover layout is replaced below.
    const std::optional<Part> part = partAt(point);
    const bool sameTable = (!m_hoverLayout && !hover) || (m_hoverLayout && hover && m_hoverLayout->frame == hover->frame);
    if (sameTable && hover)
        m_hoverLayout = hover;
    // Most moves change neither table nor part, and skip the new mask and the repaint.
    if (sameTable && part == m_hoverPart)
        return;
    m_hoverLayout = hover;
    m_hoverPart = part;
    partsChanged();
}

void TableChrome::pointerExited()
{
    if (!m_hoverLayout && !m_hoverPart)
        return;
    m_hoverLayout.reset();
    m_hoverPart.reset();
    partsChanged();
}

void TableChrome::mousePressEvent(QMouseEvent *event)
{
    if (!m_textView)
        return;
    const QPointF point = m_textView->documentPoint(mapTo(parentWidget(), event->position()));
    for (const VisiblePart &part : visibleParts()) {
        if (!grown(part.rect, partMargin, partMargin).contains(point))
            continue;
        event->accept();
        const Layout &layout = part.layout;
        switch (part.part) {
        case Part::rowHandle:
            popUp(rowMenu(layout), part.rect);
            break;
        case Part::columnHandle:
            popUp(columnMenu(layout), part.rect);
            break;
        case Part::addColumn:
            if (perform) {
                const Layout::Row &header = layout.rows.first();
                // The end of the header's last cell lies in the last column, so the new column
                // lands at the table's right edge. layout() never returns a table without rows, so
                // first() and last() hold.
                perform(MarkdownTableCommand::columnRight, header.cells.isEmpty() ? header.line.location : header.cells.last().end());
            }
            break;
        case Part::addRow:
            if (perform) {
                const Layout::Row &last = layout.rows.last();
                perform(MarkdownTableCommand::rowBelow, last.cells.isEmpty() ? last.line.location : last.cells.first().location);
            }
            break;
        }
        return;
    }
    // The mask's outward rounding can let in a press just beside a part; ignored, it goes on to
    // the viewport.
    event->ignore();
}

void TableChrome::popUp(QMenu *menu, QRectF partRect)
{
    // Every press builds a new menu, which would otherwise stay a child of the chrome after
    // closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPointF corner = m_textView->viewportPoint({partRect.left(), partRect.bottom() + 4});
    menu->popup(mapToGlobal(mapFrom(parentWidget(), corner.toPoint())));
}

void TableChrome::addItem(QMenu *menu, MarkdownTableCommand command, bool enabled)
{
    auto *item = new ClosureMenuItem(
        MarkdownTableCommands::title(command),
        [chrome = QPointer<TableChrome>(this), command] {
            // Unlike the add buttons, menu commands pass no position.
            if (chrome && chrome->perform)
                chrome->perform(command, std::nullopt);
        },
        menu);
    item->setEnabled(enabled);
    if (command == MarkdownTableCommand::rowBelow) {
        // Shown here and bound only while the menu is open; the application's shortcut table
        // owns the key elsewhere.
        item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
        item->setShortcutContext(Qt::WidgetShortcut);
    }
    menu->addAction(item);
}

// An absent answer becomes an empty set, which leaves the move items disabled.
QSet<MarkdownTableEditing::Reorder> TableChrome::possibleReorders() const
{
    if (!m_textView)
        return {};
    return MarkdownTableEditing::availableReorders(m_textView->string(), m_textView->selectedRange()).value_or(QSet<MarkdownTableEditing::Reorder>());
}

QMenu *TableChrome::rowMenu(const Layout &layout)
{
    using Command = MarkdownTableCommand;
    using Reorder = MarkdownTableEditing::Reorder;
    auto *menu = new QMenu(this);
    // The header stays first and can't be moved or deleted, so its menu offers only a row below.
    if (layout.caretRow == 0) {
        addItem(menu, Command::rowBelow);
        return menu;
    }
    const QSet<Reorder> possible = possibleReorders();
    addItem(menu, Command::rowAbove);
    addItem(menu, Command::rowBelow);
    menu->addSeparator();
    addItem(menu, Command::moveRowUp, possible.contains(Reorder::moveRowUp));
    addItem(menu, Command::moveRowDown, possible.contains(Reorder::moveRowDown));
    menu->addSeparator();
    addItem(menu, Command::deleteRow);
    return menu;
}

QMenu *TableChrome::columnMenu(const Layout &layout)
{
    using Command = MarkdownTableCommand;
    using Reorder = MarkdownTableEditing::Reorder;
    auto *menu = new QMenu(this);
    const QSet<Reorder> possible = possibleReorders();
    addItem(menu, Command::columnLeft);
    addItem(menu, Command::columnRight);
    menu->addSeparator();
    addItem(menu, Command::moveColumnLeft, possible.contains(Reorder::moveColumnLeft));
    addItem(menu, Command::moveColumnRight, possible.contains(Reorder::moveColumnRight));
    menu->addSeparator();
    addItem(menu, Command::alignLeft);
    addItem(menu, Command::alignCentre);
    addItem(menu, Command::alignRight);
    if (layout.columns.size() > 1) {
        menu->addSeparator();
        addItem(menu, Command::deleteColumn);
    }
    return menu;
}

void TableChrome::paintEvent(QPaintEvent *)
{
    if (!m_textView)
        return;
    const QList<VisiblePart> parts = visibleParts();
    if (parts.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // From here on the painter works in document coordinates, the same as the parts' rectangles.
    painter.translate(mapFrom(parentWidget(), m_textView->viewportPoint({0, 0}).toPoint()));
    const QColor accent = SystemColors::controlAccent().resolved();
    const QColor label = SystemColors::label().resolved();
    const QColor secondary = SystemColors::secondaryLabel().resolved();
    for (const VisiblePart &part : parts) {
        const bool highlighted = part.part == m_hoverPart;
        const QRectF rect = part.rect;
        const QPointF centre = rect.center();
        if (part.part == Part::addColumn || part.part == Part::addRow) {
            painter.setBrush(highlighted ? withAlpha(accent, 0.18) : withAlpha(label, 0.05));
            painter.drawRoundedRect(rect, 4, 4);
            const QColor plus = highlighted ? accent : secondary;
            painter.fillRect(QRectF(centre.x() - 4.5, centre.y() - 0.75, 9, 1.5), plus);
            painter.fillRect(QRectF(centre.x() - 0.75, centre.y() - 4.5, 1.5, 9), plus);
        } else {
            // Half the shorter side rounds the ends fully: 4 for the 8 by 20 row handle, 6 for the
            // 20 by 12 column handle.
            const qreal radius = std::min(rect.width(), rect.height()) / 2;
            painter.setBrush(highlighted ? accent : withAlpha(label, 0.16));
            painter.drawRoundedRect(rect, radius, radius);
            painter.setBrush(highlighted ? QColor(Qt::white) : secondary);
            const bool stacked = part.part == Part::rowHandle;
            for (int i = -1; i <= 1; ++i) {
                const QPointF dot = stacked ? QPointF(centre.x(), centre.y() + i * 4.5) : QPointF(centre.x() + i * 4.5, centre.y());
                painter.drawEllipse(dot, 1.25, 1.25);
            }
        }
    }
}
