/*
 * Shows a small card about a note beside a widget while the pointer rests on it. An event filter
 * on the widget turns pointer entry into a delayed task on the scheduler; when that task runs, a
 * frameless window is made around the card, placed next to the widget and shown. Leaving or hiding
 * the widget cancels a waiting task and closes the window, which then deletes itself. The card is
 * built once from the note's values, with its Markdown blocks reduced to short lines, while the
 * window around it paints the shadow and the arrow.
 */
#include "Tovel/Inspector/NotePreview.h"

#include "Shared/MarkdownReading/MarkdownRenderer.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/SymbolView.h"
#include "Shared/UIComponents/VisualEffectBackground.h"
#include "Shared/UIComponents/WindowCompositing.h"
#include "Tovel/Inspector/InspectorWidgets.h"
#include "Tovel/Inspector/NoteInspectorModel.h"
#include "Tovel/Inspector/NotePreviewLines.h"

#include <utility>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using InspectorWidgets::systemFont;
using InspectorWidgets::label;

namespace {

constexpr qreal cornerRadius = 10;
constexpr int inset = 12;

// Lies over the whole card as its top child, so it lets mouse events through; otherwise the path's
// tooltip beneath it could not be reached.
class Border : public QWidget {
public:
    explicit Border(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Half the 0.5 pen width: the stroke is centred on the path, so without this inset its
        // outer half would be cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        path.addRoundedRect(r, cornerRadius, cornerRadius);
        p.setPen(QPen(ZanthTheme::dividerColor().resolved(), 0.5));
        p.drawPath(path);
    }
};

class QuoteBar : public QWidget {
public:
    explicit QuoteBar(QWidget *parent) : QWidget(parent) { setFixedWidth(2); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), ZanthTheme::dividerColor().resolved()); }
};

// Takes over items made without a parent and lays them out side by side. Only the last one
// stretches, so a marker or symbol keeps its own width and the text gets the rest.
QWidget *row(QWidget *parent, Qt::Alignment alignment, std::initializer_list<QWidget *> items)
{
    auto *w = new QWidget(parent);
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    for (QWidget *item : items) {
        item->setParent(w);
        layout->addWidget(item, item == *std::prev(items.end()) ? 1 : 0, alignment);
    }
    return w;
}

// Indents one widget by 10 points on the left; the wrapper becomes the parent of `content`.
QWidget *inset10(QWidget *content, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(10, 0, 0, 0);
    content->setParent(w);
    layout->addWidget(content);
    return w;
}

// Turns a block into its compact line first, then picks the widget by the line's style. Only the
// paragraph and icon cases take their line limit from the line; the others pass a number of their
// own, so changing `lineLimit` for a bullet, say, does not change what is drawn here.
QWidget *blockWidget(const MarkdownRenderer::Block &block, QWidget *parent)
{
    using Style = BlockPreviewLine::Style;
    const BlockPreviewLine line = blockPreviewLine(block);
    const auto primary = ZanthTheme::textPrimary;
    const auto secondary = ZanthTheme::textSecondary;
    switch (line.style) {
    case Style::heading:
        return label(line.text, systemFont(line.level <= 1 ? 13 : 12, QFont::DemiBold), primary, 1, parent);
    case Style::paragraph:
        return label(line.text, systemFont(12), primary, line.lineLimit, parent);
    case Style::bullet:
        return row(parent, Qt::AlignTop,
                   {label(line.marker, systemFont(9), secondary, 1, nullptr), label(line.text, systemFont(12), primary, 2, nullptr)});
    case Style::numbered:
        return row(parent, Qt::AlignTop,
                   {label(line.marker, systemFont(11), secondary, 1, nullptr), label(line.text, systemFont(12), primary, 2, nullptr)});
    case Style::icon:
        return row(parent, Qt::AlignVCenter,
                   {new SymbolView(line.symbol, 10, secondary), label(line.text, systemFont(11), secondary, line.lineLimit, nullptr)});
    case Style::code:
        return label(line.text, systemFont(10.5, QFont::Normal, true), secondary, 2, parent);
    case Style::callout: {
        // The kind is copied out of the local `line` and captured by value, so the tint function
        // does not depend on `line` after this call returns.
        const MarkdownRenderer::CalloutKind kind = line.callout.value_or(MarkdownRenderer::CalloutKind());
        const auto tint = [kind] { return kind.tint(); };
        return row(parent, Qt::AlignVCenter, {new SymbolView(line.symbol, 10, tint), label(line.text, systemFont(11, QFont::Medium), tint, 0, nullptr)});
    }
    case Style::quote: {
        QFont italic = systemFont(11);
        italic.setItalic(true);
        return row(parent, Qt::AlignTop, {new QuoteBar(nullptr), label(line.text, italic, secondary, 2, nullptr)});
    }
    case Style::term:
        return label(line.text, systemFont(11, QFont::DemiBold), primary, 1, parent);
    case Style::description:
        return inset10(label(line.text, systemFont(11), secondary, 1, nullptr), parent);
    case Style::details:
        return row(parent, Qt::AlignVCenter,
                   {new SymbolView(line.symbol, 9, secondary), label(line.text, systemFont(11, QFont::Medium), primary, 1, nullptr)});
    case Style::indented:
        return inset10(label(line.text, systemFont(11), secondary, 2, nullptr), parent);
    case Style::divider:
        return InspectorWidgets::divider(1, 0, parent);
    }
    // Reached only for a style value outside the enumeration; the caller puts the result straight
    // into a layout, so it gets an empty widget rather than null.
    return new QWidget(parent);
}

} // namespace

// ---- Popover content ----

NotePreviewPopover::NotePreviewPopover(const TovelNote &note, QWidget *parent) : QWidget(parent)
{
    setFixedWidth(popoverWidth);
    m_background = new VisualEffectBackground(VisualEffectBackground::Material::popover,
                                              VisualEffectBackground::BlendingMode::withinWindow,
                                              VisualEffectBackground::State::followsWindowActiveState, this);
    // Background and border are not in the layout: stacking order puts one beneath the content and
    // the other on top, and resizeEvent gives them their size.
    m_background->lower();

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(inset, inset, inset, inset);
    stack->setSpacing(8);
    stack->setSizeConstraint(QLayout::SetMinAndMaxSize);

    m_title = label(note.title(), systemFont(14, QFont::DemiBold), ZanthTheme::textPrimary, 1, this);
    stack->addWidget(m_title);

    if (!note.frontmatter.isEmpty()) {
        auto *chips = new QWidget(this);
        auto *chipRow = new QHBoxLayout(chips);
        chipRow->setContentsMargins(0, 0, 0, 0);
        chipRow->setSpacing(5);
        // `mid` copes with a shorter list: five keys give the first three chips, two keys give
        // two.
        const QStringList keys = NoteInspectorModel::propertyKeys(note).mid(0, chipLimit);
        for (const QString &key : keys) {
            auto *chip = new CapsuleChip(key + QStringLiteral(": ") + note.frontmatter.value(key), systemFont(10), 6, 2, chips);
            // The chip keeps its height, but its width may shrink below the preferred one, so that
            // long property values share the row instead of widening the card.
            chip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            chip->setMinimumWidth(0);
            chipRow->addWidget(chip, 0, Qt::AlignVCenter);
            m_chips.append(chip);
        }
        chipRow->addStretch(1);
        stack->addWidget(chips);
    }

    if (note.body.trimmed().isEmpty()) {
        QFont italic = systemFont(12);
        italic.setItalic(true);
        m_empty = label(QStringLiteral("This note is empty."), italic, ZanthTheme::textSecondary, 1, this);
        stack->addWidget(m_empty);
    } else {
        auto *blocks = new QWidget(this);
        auto *column = new QVBoxLayout(blocks);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        const QList<MarkdownRenderer::PlacedBlock> placed = MarkdownRenderer::placedBlocks(note.body);
        // The whole body is split into blocks, but widgets are built for the first four at most,
        // which keeps a long note's card small.
        for (qsizetype i = 0; i < placed.size() && i < blockLimit; ++i) {
            QWidget *line = blockWidget(placed.at(i).block, blocks);
            column->addWidget(line);
            m_blocks.append(line);
        }
        stack->addWidget(blocks);
    }

    stack->addWidget(InspectorWidgets::divider(1, 0, this));

    const QFont pathFont = systemFont(9.5, QFont::Normal, true);
    // Shortened in the middle, so the start of the path and the file name's end stay readable. The
    // room is 320 - 2 * 12 = 296 points; the tooltip carries the full path.
    const QString elided = QFontMetricsF(pathFont).elidedText(note.relativePath, Qt::ElideMiddle, popoverWidth - 2 * inset);
    m_path = label(elided, pathFont, ZanthTheme::textSecondary, 1, this);
    m_path->setToolTip(note.relativePath);
    stack->addWidget(m_path);

    m_border = new Border(this);
    m_border->raise();
}

// Keeps the two children outside the layout as large as the card.
void NotePreviewPopover::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // Clips the background to the rounded outline. A region has hard pixel edges, and the
    // antialiased border drawn above runs along the same curve.
    m_background->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    m_border->setGeometry(rect());
}

// ---- Window ----

NotePreviewWindow::NotePreviewWindow(const TovelNote &note)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    // Together with the window flags and the focus policy this keeps the keyboard focus where it
    // was when the preview appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    WindowCompositing::makeTranslucentIfComposited(this);
    // Closing is what frees the window, so its opener must hold it through a guarded pointer and
    // must not delete it as well.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    m_popover = new NotePreviewPopover(note, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowMargin, shadowMargin, shadowMargin, shadowMargin);
    layout->addWidget(m_popover);
    // The window follows the card's size plus 24 points on each side. That margin has to hold the
    // shadow, which reaches 8 + 5 = 13 points below the card, and the 7-point arrow.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Works out the card's position in global coordinates and only at the end converts it to the
// window's, which starts `shadowMargin` further out. Also records the arrow's side and height for
// paintEvent.
void NotePreviewWindow::showBeside(QWidget *row)
{
    // Has to come first, since the placement below reads the card's width and height.
    adjustSize();
    const QRect anchor(row->mapToGlobal(QPoint(0, 0)), row->size());
    const QScreen *screen = row->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const int popWidth = m_popover->width();
    const bool rtl = row->layoutDirection() == Qt::RightToLeft;
    // `QRect::right()` is the last pixel inside, hence the + 1. A row at x 1200 that is 200 wide
    // has right() 1399, so the card starts at 1399 + 1 + 7 = 1407.
    int left = rtl ? anchor.left() - arrowLength - popWidth : anchor.right() + 1 + arrowLength;
    m_arrowOnLeft = !rtl;
    // Changes sides when the card would pass the screen's edge. With the row at 1200 and a screen
    // ending at 1439, 1407 + 320 = 1727 is too far, so the card goes to 1200 - 7 - 320 = 873 and
    // the arrow moves to its right edge. A right-to-left layout mirrors this. With no screen
    // known, the first choice stands.
    if (available.isValid() && !rtl && left + popWidth > available.right()) {
        left = anchor.left() - arrowLength - popWidth;
        m_arrowOnLeft = false;
    } else if (available.isValid() && rtl && left < available.left()) {
        left = anchor.right() + 1 + arrowLength;
        m_arrowOnLeft = true;
    }
    int top = anchor.center().y() - m_popover->height() / 2;
    // The inner maximum keeps the upper bound from falling below the lower one, which `std::clamp`
    // requires; a card taller than the screen is pinned to the top.
    if (available.isValid())
        top = std::clamp(top, available.top(), std::max(available.top(), available.bottom() - m_popover->height()));
    // The arrow tip's distance from the card's top. It aims at the row's centre even when the card
    // was pushed up: with the centre at 1000, a 200-point card and a screen bottom of 1055, top
    // goes from 900 to 855 and the tip from 100 to 145. The bounds of 10 + 7 points from either
    // end keep the arrow's base off the rounded corners.
    m_arrowY = std::clamp(anchor.center().y() - top, int(cornerRadius) + arrowLength,
                          std::max(int(cornerRadius) + arrowLength, m_popover->height() - int(cornerRadius) - arrowLength));
    // Moved before it is shown, so that it does not appear elsewhere first.
    move(left - shadowMargin, top - shadowMargin);
    show();
}

// Paints only what lies around the card. The card is a child widget and is drawn afterwards, over
// whatever is painted beneath it here.
void NotePreviewWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(m_popover->geometry());
    // Where nothing shows through the window, its clear pixels would come out black: the whole
    // window is one plate of the theme's colour instead, and casts no shadow.
    const bool opaque = !testAttribute(Qt::WA_TranslucentBackground);
    if (opaque)
        p.fillRect(rect(), ZanthTheme::windowBg().resolved());
    // A soft black shadow at 20 % opacity, 16 points wide, 5 points down.
    constexpr int steps = 8;
    // Eight plates laid over one another, from 16 points larger than the card down to 2, each with
    // alpha int(255 * 0.2 / 8) = 6. They overlap most near the card, so the shadow fades outwards.
    // On an opaque window the count starts at 0 and the loop does not run.
    for (int i = opaque ? 0 : steps; i >= 1; --i) {
        const qreal grow = 16.0 * i / steps;
        QPainterPath path;
        path.addRoundedRect(card.translated(0, 5).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2), cornerRadius + grow / 2,
                            cornerRadius + grow / 2);
        p.fillPath(path, QColor(0, 0, 0, int(255 * 0.2 / steps)));
    }
    // The arrow, pointing back at the row.
    const qreal y = card.top() + m_arrowY;
    QPainterPath arrow;
    if (m_arrowOnLeft) {
        // The base sits one point inside the card's edge, so no gap shows between arrow and card.
        arrow.moveTo(card.left() + 1, y - arrowLength);
        arrow.lineTo(card.left() - arrowLength, y);
        arrow.lineTo(card.left() + 1, y + arrowLength);
    } else {
        arrow.moveTo(card.right() - 1, y - arrowLength);
        arrow.lineTo(card.right() + arrowLength, y);
        arrow.lineTo(card.right() - 1, y + arrowLength);
    }
    arrow.closeSubpath();
    const QColor fill = palette().color(QPalette::Window);
    p.fillPath(arrow, fill);
    p.setPen(QPen(ZanthTheme::dividerColor().resolved(), 0.5));
    // Only the two slanted sides are stroked; a line along the base would separate the arrow from
    // the card.
    p.drawLine(arrow.elementAt(0), arrow.elementAt(1));
    p.drawLine(arrow.elementAt(1), arrow.elementAt(2));
}

// ---- Hover ----

NotePreviewHover::NotePreviewHover(QWidget *row, TovelNote note, qint64 delayMs, Scheduler &scheduler)
    : QObject(row), m_row(row), m_note(std::move(note)), m_delayMs(std::max<qint64>(0, delayMs)), m_scheduler(scheduler)
{
    // The row is also this object's parent, so the hover lives no longer than the row.
    row->setAttribute(Qt::WA_Hover);
    row->installEventFilter(this);
}

NotePreviewHover::~NotePreviewHover()
{
    // A row deleted on a later turn may outlive its scheduler: it is touched only for a waiting task.
    if (m_task)
        m_scheduler.cancel(m_task);
    close();
}

// Returns false throughout, so the row still handles its own events. Hiding counts as leaving, or
// a preview could stay up beside a row that is no longer visible.
bool NotePreviewHover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_row) {
        switch (event->type()) {
        case QEvent::Enter: entered(); break;
        case QEvent::Leave:
        case QEvent::Hide: left(); break;
        default: break;
        }
    }
    return false;
}

void NotePreviewHover::entered()
{
    // A second entry replaces the waiting task, so the delay counts from the latest one.
    m_scheduler.cancel(m_task);
    m_task = m_scheduler.schedule(m_delayMs, [this] {
        // The id is cleared before opening, because 0 means that nothing is waiting; `left` and
        // the destructor would otherwise cancel a task that has already run.
        m_task = 0;
        open();
    });
}

void NotePreviewHover::left()
{
    if (m_task)
        m_scheduler.cancel(std::exchange(m_task, 0));
    close();
}

void NotePreviewHover::open()
{
    // The row is a guarded pointer and may be gone by the time the delay ends. A window already
    // showing is kept rather than doubled.
    if (!m_row || m_window)
        return;
    // The note is read again from nothing but the copy the row was made with: the inspector
    // rebuilds its rows whenever the notes change.
    m_window = new NotePreviewWindow(m_note);
    m_window->showBeside(m_row);
}

void NotePreviewHover::close()
{
    if (m_window) {
        NotePreviewWindow *window = m_window;
        // Cleared before the window closes, so `isShowing` is already false while the close is
        // handled. The local pointer is not used after `close`, which leads to the window's
        // deletion.
        m_window.clear();
        window->close();
    }
}

// The result belongs to `row`, so the caller need not delete it. Rounding turns 0.55 seconds into
// 550 ms and keeps a product just under a whole number from losing a millisecond.
NotePreviewHover *notePreview(QWidget *row, const TovelNote &note, double delaySeconds, Scheduler &scheduler)
{
    return new NotePreviewHover(row, note, qint64(std::llround(delaySeconds * 1000)), scheduler);
}
