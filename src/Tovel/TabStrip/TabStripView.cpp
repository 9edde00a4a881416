/*
 * Draws the row of open notes as tabs and turns pointer input into store calls. The store owns the
 * list of tabs, the selection and the preview; its change signal leads to syncTabs, which
 * reconciles the strip's own tab records with it and starts their tweens. Those tweens feed the
 * row positions that painting and hit testing both read. Clicks do not alter the records directly:
 * they call the store, and the change comes back through the signal. A closed tab stays in the
 * records, marked as leaving, until its exit has run.
 */
#include "Tovel/TabStrip/TabStripView.h"

#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemSettings.h"
#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthMotion.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/MenuTitle.h"
#include "Tovel/TabStrip/TabStripAccessibility.h"
#include "Tovel/TabStrip/TabTween.h"
#include "TovelCore/Canvas/CanvasFileKind.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/Font.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal contentLeading = 12;
constexpr qreal contentTrailing = 8;
constexpr qreal iconSpacing = 6;
constexpr qreal iconFrame = 13;
constexpr qreal iconPoints = 11;
constexpr qreal titleFadeWidth = 30;
// The point in the fade band where it reaches full colour: the first 14 of its 30 points ramp up,
// and the remaining 16 cover the title's end.
constexpr qreal titleFadeSolid = 14.0 / 30.0;
constexpr qreal cardInsetX = 2;
constexpr qreal cardInsetY = 4;
constexpr qreal cardRadius = 8;
constexpr qreal dividerHeight = 14;

QFont titleFont(bool italic)
{
    QFont font = Font::systemFont(12, QFont::Medium).qfont();
    font.setItalic(italic);
    return font;
}

QColor withAlpha(QColor colour, qreal alpha)
{
    // Scales the colour's own alpha instead of replacing it: a colour already at 0.5, asked for
    // 0.5, ends at 0.25.
    colour.setAlphaF(float(colour.alphaF() * std::clamp<qreal>(alpha, 0, 1)));
    return colour;
}

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    t = std::clamp<qreal>(t, 0, 1);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QPainterPath rounded(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

// The strip's record of one tab, kept apart from the store's list so that it can outlast the tab
// there while it animates out. Presence drives the slot's width and opacity, active the raised
// card, hoverFill the hover tint, and preview the share of the italic title. Two records can share
// an id when a note is reopened while its old tab is still leaving.
struct TabStripView::Tab {
    Tab(QObject *owner, QString id, TovelNote note, double presence, const std::function<void()> &step)
        : id(std::move(id)), note(std::move(note)), presence(owner, presence, step), active(owner, 0, step),
          hoverFill(owner, 0, step), preview(owner, 0, step)
    {
    }
    QString id;
    TovelNote note;
    bool leaving = false;
    TabTween presence;
    TabTween active;
    TabTween hoverFill;
    TabTween preview;
};

TabStripView::TabStripView(VaultStore &store, QWidget *parent)
    : QWidget(parent), m_store(store), m_scroll(new QVariantAnimation(this))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Before anything that may ask for the strip's accessible interface: the first answer is kept.
    static const bool accessible = (QAccessible::installFactory(&TabStripAccessibility::factory), true);
    (void)accessible;
    setAccessibleName(QStringLiteral("Tabs"));
    if (!floatingAvailable())
        zanthDivider(this, Edge::bottom);
    connect(m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scrollOffset = value.toDouble();
        update();
    });
    // These must exist before a pointer event or a paint, since the code that reads them
    // dereferences them without a check.
    for (auto &hover : m_buttonHover)
        hover = std::make_unique<TabTween>(this, 0, [this] { update(); });
    connect(&store, &VaultStore::changed, this, [this](VaultStore::Prop prop) { storeChanged(int(prop)); });
    syncTabs(false);
}

TabStripView::~TabStripView()
{
    // Tab is a plain struct outside Qt's parent ownership, so live and leaving records alike are
    // deleted here.
    qDeleteAll(m_tabs);
}

// ---- Pure rules ----

TabStripView::Layout TabStripView::layout(int tabCount, qreal available)
{
    if (tabCount <= 0)
        return {maxTabWidth, 0, false};
    // Room for the new-note button is kept back first. Widths are whole points: with 700 left and
    // 6 tabs the share is 116.67, floored to 116 before the limits apply.
    const qreal avail = std::max<qreal>(0, available - iconButtonWidth);
    const qreal width = std::clamp<qreal>(std::floor(avail / tabCount), minTabWidth, maxTabWidth);
    // The floored share fits by itself, so the row overflows just when the minimum width has
    // raised it above that share. The half point is a tolerance. A second button's width then
    // comes off the region for the all-tabs menu, which may leave it zero but not negative.
    if (tabCount * width > avail + 0.5)
        return {width, std::max<qreal>(0, avail - iconButtonWidth), true};
    return {width, tabCount * width, false};
}

TabStripView::Fade TabStripView::edgeFadeMask(const Layout &layout, int tabCount, qreal scrollOffset)
{
    const qreal region = layout.regionWidth <= 1 ? 1 : layout.regionWidth;
    if (!layout.overflowing)
        return {layout.regionWidth <= 1 ? 0.5 : std::min<qreal>(0.5, edgeFade / region), 1, 1};
    Fade fade;
    // Capped at half so that the two fades meet in the middle of a narrow region instead of
    // crossing.
    fade.fraction = std::min<qreal>(0.5, edgeFade / region);
    fade.leading = scrollOffset < -1 ? 0 : 1;
    // An edge value of 0 is transparent, 1 opaque. Offsets are zero or negative, so the row's
    // visible end is its width plus the offset. With a region of 300 and four tabs of 100, an
    // offset of -50 puts the end at 350 and the trailing edge fades; at -100 the end is 300 and
    // the edge stays solid.
    fade.trailing = region + 1 < tabCount * layout.tabWidth + scrollOffset ? 0 : 1;
    return fade;
}

std::optional<QString> TabStripView::symbol(const TovelNote &note)
{
    if (note.isCanvas())
        return QStringLiteral("square.grid.2x2");
    switch (CanvasFileKind::of(note.id())) {
    case CanvasFileKind::pdf:
        return QStringLiteral("doc.richtext");
    case CanvasFileKind::image:
        return QStringLiteral("photo");
    default:
        return std::nullopt;
    }
}

QString TabStripView::tabTitle(const TovelNote &note)
{
    return note.title();
}

// ---- State ----

QList<TabStripView::Entry> TabStripView::entries() const
{
    QList<Entry> result;
    const auto &notes = m_store.notesByID();
    for (const QString &id : m_store.openTabs()) {
        const auto found = notes.constFind(id);
        if (found != notes.cend())
            result.append({id, *found});
    }
    return result;
}

TabStripView::Layout TabStripView::currentLayout() const
{
    int live = 0;
    // Leaving tabs take no share, so the remaining ones get their new width at once while the
    // leaving slot is still closing.
    for (const Tab *t : m_tabs)
        live += t->leaving ? 0 : 1;
    return layout(live, width() - leadingInset);
}

bool TabStripView::reduceMotion() const
{
    return SystemSettings::shared().reduceMotion();
}

TabStripView::Tab *TabStripView::tab(const QString &id) const
{
    // Prefers the live record over a leaving one with the same id, which may stand before it in
    // the row.
    for (Tab *t : m_tabs) {
        if (t->id == id && !t->leaving)
            return t;
    }
    for (Tab *t : m_tabs) {
        if (t->id == id)
            return t;
    }
    return nullptr;
}

QStringList TabStripView::shownIDs() const
{
    QStringList ids;
    for (const Tab *t : m_tabs)
        ids.append(t->id);
    return ids;
}

qreal TabStripView::presence(const QString &id) const
{
    const Tab *t = tab(id);
    return t ? t->presence.value() : 0;
}

qreal TabStripView::italicWeight(const QString &id) const
{
    const Tab *t = tab(id);
    return t ? t->preview.value() : 0;
}

bool TabStripView::isAnimating() const
{
    if (m_scroll->state() == QAbstractAnimation::Running)
        return true;
    for (const auto &hover : m_buttonHover) {
        if (hover->isRunning())
            return true;
    }
    return std::any_of(m_tabs.cbegin(), m_tabs.cend(), [](const Tab *t) {
        return t->presence.isRunning() || t->active.isRunning() || t->hoverFill.isRunning() || t->preview.isRunning();
    });
}

void TabStripView::storeChanged(int value)
{
    using P = VaultStore::Prop;
    switch (P(value)) {
    case P::openTabs:
        syncTabs(true);
        reveal(m_store.selectedNoteID());
        break;
    case P::selectedNoteID:
        syncTabs(true);
        reveal(m_store.selectedNoteID());
        break;
    case P::notesByID:
    case P::notes:
        // A board's own save changes no tab's title or symbol: its tab takes the saved note as
        // it stands.
        if (const std::optional<QString> board = m_store.boardSaveBeingAnnounced()) {
            if (Tab *t = tab(*board); t && !t->leaving)
                t->note = m_store.notesByID().value(*board, t->note);
            break;
        }
        syncTabs(true);
        break;
    case P::previewTabID:
        syncTabs(true);
        break;
    default:
        break;
    }
}

void TabStripView::syncTabs(bool animate)
{
    const QList<Entry> now = entries();
    const bool reduce = reduceMotion();
    // The row's width changes as slots grow or shrink, so the scroll offset is brought back into
    // range before the repaint.
    const auto step = [this] {
        clampScroll();
        update();
    };

    QList<Tab *> result;
    QList<Tab *> old = m_tabs;
    for (const Entry &entry : now) {
        // A leaving record is not revived: reopening its note makes a fresh one that arrives while
        // the old one closes.
        auto found = std::find_if(old.begin(), old.end(), [&](const Tab *t) { return t->id == entry.id && !t->leaving; });
        if (found != old.end()) {
            (*found)->note = entry.note;
            result.append(*found);
            old.erase(found);
            continue;
        }
        auto *fresh = new Tab(this, entry.id, entry.note, animate ? 0 : 1, step);
        if (animate)
            fresh->presence.go(1, reduce ? ZanthTheme::Motion::crossfade() : ZanthTheme::Motion::arriving());
        result.append(fresh);
    }
    // Tabs that went away shrink (or fade) out where they stood: after the tab they followed.
    for (Tab *gone : old) {
        // m_tabs still holds the former order here. Walking left from the gone tab finds the
        // nearest neighbour present in the result: for A B C with B closed, the result is A C, A
        // is found at 0, and B goes back in at 1. With no such neighbour it goes to the front.
        const qsizetype at = m_tabs.indexOf(gone);
        qsizetype insertAt = 0;
        for (qsizetype i = at - 1; i >= 0; --i) {
            const qsizetype there = result.indexOf(m_tabs[i]);
            if (there >= 0) {
                insertAt = there + 1;
                break;
            }
        }
        result.insert(insertAt, gone);
        // Already on its way out: its exit has been started and its finished handler connected, so
        // just its place is carried over.
        if (gone->leaving)
            continue;
        gone->leaving = true;
        if (!animate || !isVisible()) {
            gone->presence.go(0, Animation::none());
        } else {
            gone->presence.go(0, reduce ? ZanthTheme::Motion::crossfade() : ZanthTheme::Motion::leaving());
        }
        // Nothing is running, so no finished signal will come to remove the record; it is deleted
        // now.
        if (!gone->presence.isRunning()) {
            result.removeOne(gone);
            delete gone;
            continue;
        }
        connect(gone->presence.animation(), &QVariantAnimation::finished, this, [this, gone] {
            // Deleting the tab from inside its own animation's signal is left to the next turn.
            QTimer::singleShot(0, this, [this, gone] {
                // The record is deleted only if the strip still lists it, so a second run of this
                // handler does not delete it twice.
                if (m_tabs.removeOne(gone)) {
                    delete gone;
                    clampScroll();
                    update();
                }
            });
        });
    }
    m_tabs = result;
    // The pointer no longer rests on a tab that went away.
    if (m_hoveredID && std::none_of(now.cbegin(), now.cend(), [&](const Entry &e) { return e.id == *m_hoveredID; })) {
        m_hoveredID.reset();
        setHoveredButton(int(Button::none));
    }

    const Animation decoration = ZanthTheme::Motion::decoration(ZanthTheme::Motion::hover(), reduce || !animate);
    for (Tab *t : m_tabs) {
        if (t->leaving)
            continue;
        const bool active = m_store.selectedNoteID() == t->id;
        t->active.go(active ? 1 : 0, decoration);
        // The selected tab has the card instead of the hover tint, so its hover target is 0 even
        // under the pointer. setHovered follows the same rule.
        t->hoverFill.go(m_hoveredID == t->id && !active ? 1 : 0, decoration);
        t->preview.go(m_store.previewTabID() == t->id ? 1 : 0, decoration);
    }
    clampScroll();
    update();
}

void TabStripView::setHovered(const std::optional<QString> &id)
{
    if (m_hoveredID == id)
        return;
    m_hoveredID = id;
    const Animation decoration = ZanthTheme::Motion::decoration(ZanthTheme::Motion::hover(), reduceMotion());
    for (Tab *t : m_tabs) {
        if (!t->leaving)
            t->hoverFill.go(m_hoveredID == t->id && m_store.selectedNoteID() != t->id ? 1 : 0, decoration);
    }
    update();
}

// ---- Geometry ----

QList<qreal> TabStripView::rowPositions() const
{
    const Layout l = currentLayout();
    const bool reduce = reduceMotion();
    // Gets one more entry than there are tabs: the left edge of each slot, then the row's end.
    // paintEvent takes a slot's width as the difference of two neighbours, and rowWidth reads the
    // last entry, which exists even with no tabs.
    QList<qreal> xs;
    qreal x = 0;
    for (const Tab *t : m_tabs) {
        xs.append(x);
        // A slot is the tab width times its presence: at width 120, a tab at 0.25 takes 30. With
        // reduced motion slots do not slide: an arriving tab has its full slot at once, and a
        // leaving one keeps it until presence reaches 0, since ceil turns 0.1 into 1.
        x += l.tabWidth * (reduce ? (t->leaving ? std::ceil(t->presence.value()) : 1) : t->presence.value());
    }
    xs.append(x);
    return xs;
}

qreal TabStripView::rowWidth() const
{
    return rowPositions().constLast();
}

QRectF TabStripView::regionRect() const
{
    return QRectF(leadingInset, 0, currentLayout().regionWidth, stripHeight);
}

std::optional<QRectF> TabStripView::tabRect(const QString &id) const
{
    const QList<qreal> xs = rowPositions();
    const Layout l = currentLayout();
    // The rectangle has the settled width even while the slot is still growing, and it is not cut
    // to the visible region. Leaving tabs have none, so they cannot be hit.
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i]->id == id && !m_tabs[i]->leaving)
            return QRectF(leadingInset + m_scrollOffset + xs[i], 0, l.tabWidth, stripHeight);
    }
    return std::nullopt;
}

std::optional<QRectF> TabStripView::closeButtonRect(const QString &id) const
{
    const std::optional<QRectF> r = tabRect(id);
    if (!r)
        return std::nullopt;
    return QRectF(r->right() - closeInset - closeSize, (stripHeight - closeSize) / 2, closeSize, closeSize);
}

QRectF TabStripView::newNoteButtonRect() const
{
    return QRectF(leadingInset + currentLayout().regionWidth, 0, iconButtonWidth, stripHeight);
}

std::optional<QRectF> TabStripView::allTabsButtonRect() const
{
    const Layout l = currentLayout();
    if (!l.overflowing)
        return std::nullopt;
    return QRectF(leadingInset + l.regionWidth + iconButtonWidth, 0, iconButtonWidth, stripHeight);
}

bool TabStripView::showsCloseButton(const QString &id) const
{
    return m_store.selectedNoteID() == id || m_hoveredID == id;
}

bool TabStripView::showsDivider(const QString &id) const
{
    // Leaving tabs are skipped so that the neighbour compared is the next one that stays. The last
    // live tab has no neighbour and gets no divider. The line is also left out when the tab on
    // either side of it is selected or hovered.
    QList<const Tab *> live;
    for (const Tab *t : m_tabs) {
        if (!t->leaving)
            live.append(t);
    }
    for (qsizetype i = 0; i + 1 < live.size(); ++i) {
        if (live[i]->id != id)
            continue;
        const QString &next = live[i + 1]->id;
        const auto &selected = m_store.selectedNoteID();
        return selected != id && selected != next && m_hoveredID != id && m_hoveredID != next;
    }
    return false;
}

std::optional<QString> TabStripView::tabAt(const QPointF &point) const
{
    // Scrolled tabs can reach past the region and under the buttons, so the region is tested
    // first. While slots are still growing the rectangles can overlap, and the leftmost tab wins.
    if (!regionRect().contains(point))
        return std::nullopt;
    for (const Tab *t : m_tabs) {
        if (t->leaving)
            continue;
        const std::optional<QRectF> r = tabRect(t->id);
        if (r && r->contains(point))
            return t->id;
    }
    return std::nullopt;
}

QSize TabStripView::sizeHint() const
{
    return {600, stripHeight};
}

QSize TabStripView::minimumSizeHint() const
{
    return {int(leadingInset + iconButtonWidth), stripHeight};
}

// ---- Scrolling ----

void TabStripView::clampScroll()
{
    const Layout l = currentLayout();
    // The lowest offset puts the row's end at the region's end: a row of 400 in a region of 300
    // gives -100. It uses the animated row width, so it shifts while tabs come and go.
    const qreal lowest = std::min<qreal>(0, l.regionWidth - rowWidth());
    const qreal clamped = l.overflowing ? std::clamp(m_scrollOffset, lowest, qreal(0)) : 0;
    // A running scroll is left alone, as its next tick would overwrite the correction.
    if (clamped != m_scrollOffset && m_scroll->state() != QAbstractAnimation::Running)
        m_scrollOffset = clamped;
}

void TabStripView::scrollTo(qreal offset, bool animate)
{
    m_scroll->stop();
    if (offset == m_scrollOffset)
        return;
    const Animation motion = ZanthTheme::Motion::movement(ZanthTheme::Motion::moving(), reduceMotion());
    if (!animate || !isVisible() || motion.isNone()) {
        m_scrollOffset = offset;
        update();
        return;
    }
    motion.applyTo(*m_scroll);
    m_scroll->setStartValue(m_scrollOffset);
    m_scroll->setEndValue(offset);
    m_scroll->start();
}

void TabStripView::reveal(const std::optional<QString> &id)
{
    if (!id)
        return;
    // After the new tabs are laid out: the positions they will settle at, not the growing ones.
    QTimer::singleShot(0, this, [this, id = *id] {
        const Layout l = currentLayout();
        qreal x = 0;
        std::optional<qreal> at;
        qreal total = 0;
        for (const Tab *t : m_tabs) {
            if (t->leaving)
                continue;
            if (t->id == id)
                at = x;
            x += l.tabWidth;
            total += l.tabWidth;
        }
        if (!at)
            return;
        qreal offset = m_scrollOffset;
        if (!l.overflowing) {
            offset = 0;
        } else {
            // Moves as little as will show the whole tab. With tabs of 100 and a region of 350,
            // the fourth runs from 300 to 400, so offset 0 becomes -50. A tab already in full view
            // leaves the offset as it is, apart from the clamp below.
            if (*at + offset < 0)
                offset = -*at;
            else if (*at + l.tabWidth + offset > l.regionWidth)
                offset = l.regionWidth - (*at + l.tabWidth);
            offset = std::clamp(offset, std::min<qreal>(0, l.regionWidth - total), qreal(0));
        }
        scrollTo(offset, true);
    });
}

void TabStripView::wheelEvent(QWheelEvent *event)
{
    const Layout l = currentLayout();
    if (!l.overflowing) {
        event->ignore();
        return;
    }
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    qreal delta = 0;
    // Pixel deltas, when the device reports them, are used as they are; otherwise a notch of 120
    // units moves 48 points. The larger axis counts, so a plain vertical wheel scrolls the row
    // too.
    if (!pixels.isNull())
        delta = std::abs(pixels.x()) >= std::abs(pixels.y()) ? pixels.x() : pixels.y();
    else
        delta = (std::abs(angle.x()) >= std::abs(angle.y()) ? angle.x() : angle.y()) / 120.0 * 48;
    m_scroll->stop();
    m_scrollOffset = std::clamp(m_scrollOffset + delta, std::min<qreal>(0, l.regionWidth - rowWidth()), qreal(0));
    // The tabs moved under a pointer that may be at rest, so no move event would refresh the
    // hover.
    pointerAt(event->position());
    update();
    event->accept();
}

void TabStripView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    clampScroll();
}

// ---- Pointer ----

std::pair<int, std::optional<QString>> TabStripView::hitTest(const QPointF &point) const
{
    const std::optional<QString> id = tabAt(point);
    if (newNoteButtonRect().contains(point))
        return {int(Button::newNote), id};
    if (const auto menu = allTabsButtonRect(); menu && menu->contains(point))
        return {int(Button::allTabs), id};
    // A close button takes clicks only while it shows.
    if (id && showsCloseButton(*id) && closeButtonRect(*id)->contains(point))
        return {int(Button::close), id};
    return {int(Button::none), id};
}

void TabStripView::pointerAt(const QPointF &point)
{
    // The order matters: hitTest asks showsCloseButton, which reads the hovered tab set here.
    // Swapped, the close button of a newly entered tab would be missed until the next move.
    setHovered(tabAt(point));
    setHoveredButton(hitTest(point).first);
}

void TabStripView::setHoveredButton(int value)
{
    const Button button = Button(value);
    if (button == m_hoveredButton)
        return;
    m_hoveredButton = button;
    const Animation hover = ZanthTheme::Motion::decoration(ZanthTheme::Motion::hover(), reduceMotion());
    // Same order as the m_buttonHover slots that buttonHover() reads; the two must stay in step.
    const Button order[] = {Button::newNote, Button::allTabs, Button::close};
    for (int i = 0; i < 3; ++i) {
        // The close square starts afresh on each tab.
        if (order[i] == Button::close && button == Button::close)
            m_buttonHover[i]->go(0, Animation::none());
        m_buttonHover[i]->go(order[i] == button ? 1 : 0, hover);
    }
    update();
}

qreal TabStripView::buttonHover(int value) const
{
    switch (Button(value)) {
    case Button::newNote:
        return m_buttonHover[0]->value();
    case Button::allTabs:
        return m_buttonHover[1]->value();
    case Button::close:
        return m_buttonHover[2]->value();
    default:
        return 0;
    }
}

void TabStripView::mouseMoveEvent(QMouseEvent *event)
{
    pointerAt(event->position());
    QWidget::mouseMoveEvent(event);
}

void TabStripView::leaveEvent(QEvent *event)
{
    setHovered(std::nullopt);
    setHoveredButton(int(Button::none));
    update();
    QWidget::leaveEvent(event);
}

void TabStripView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // What the pointer is over as shown now: a close button that is not showing is part of its tab.
    const auto [button, id] = hitTest(event->position());
    m_pressedButton = Button(button);
    m_pressedID = id.value_or(QString());
    // The menu opens on press, unlike the other buttons. The pressed state is cleared first, so
    // the release that follows finds no action to run.
    if (m_pressedButton == Button::allTabs) {
        m_pressedButton = Button::none;
        m_pressedID.clear();
        popUpMenu();
    }
    event->accept();
}

void TabStripView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const auto [button, id] = hitTest(event->position());
    // Taken out and cleared before acting, since the calls below change the store, whose signal
    // can lead back into this strip.
    const Button pressed = std::exchange(m_pressedButton, Button::none);
    const QString pressedID = std::exchange(m_pressedID, QString());
    event->accept();
    // A click counts when press and release agree on both button and tab, so sliding off before
    // letting go cancels it.
    if (Button(button) != pressed || id.value_or(QString()) != pressedID)
        return;
    if (pressed == Button::newNote)
        createNote();
    else if (pressed == Button::close && !pressedID.isEmpty())
        closeTab(pressedID);
    else if (pressed == Button::none && !pressedID.isEmpty())
        selectTab(pressedID);
}

bool TabStripView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // Brings the hover up to date first. Afterwards m_hoveredID names a live tab or nothing,
        // which the title lookup below relies on to find a record.
        pointerAt(help->pos());
        QString text;
        if (m_hoveredButton == Button::newNote)
            text = m_store.newNoteMenuTitle();
        else if (m_hoveredButton == Button::allTabs)
            text = QStringLiteral("All open tabs");
        else if (m_hoveredButton == Button::none && m_hoveredID)
            text = tabTitle(tab(*m_hoveredID)->note);
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

// ---- Actions: every change goes through the store ----

void TabStripView::selectTab(const QString &id)
{
    m_store.setSelectedNoteID(id);
}

void TabStripView::closeTab(const QString &id)
{
    m_store.closeTab(id);
}

bool TabStripView::isActiveTab(const QString &id) const
{
    return m_store.selectedNoteID() == id;
}

QString TabStripView::newNoteHelp() const
{
    return m_store.newNoteMenuTitle();
}

void TabStripView::createNote()
{
    m_store.createNote(QStringLiteral("Untitled"), m_store.newNoteFolder());
}

QMenu *TabStripView::makeAllTabsMenu(QWidget *parent) const
{
    auto *menu = new QMenu(parent);
    menu->setAccessibleName(QStringLiteral("All open tabs"));
    QPointer<VaultStore> store(&m_store);
    const QIcon check = SymbolIcon::named(QStringLiteral("checkmark")).icon(ZanthTheme::textPrimary().resolved());
    for (const Entry &entry : entries()) {
        QAction *action = menu->addAction(MenuTitle::literal(tabTitle(entry.note)));
        if (m_store.selectedNoteID() == entry.id) {
            action->setIcon(check);
            action->setIconVisibleInMenu(true);
        }
        QObject::connect(action, &QAction::triggered, menu, [store, id = entry.id] {
            if (store)
                store->setSelectedNoteID(id);
        });
    }
    return menu;
}

void TabStripView::popUpMenu()
{
    if (m_menu)
        m_menu->deleteLater();
    m_menu = makeAllTabsMenu(this);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::optional<QRectF> button = allTabsButtonRect();
    const QPoint at = button ? button->bottomLeft().toPoint() : QPoint(0, height());
    m_menu->popup(mapToGlobal(at));
}

// ---- Drawing ----

void TabStripView::paintTab(QPainter &painter, const Tab &t, qreal x, qreal width, bool divider) const
{
    const Layout l = currentLayout();
    // x and width describe the slot as it is now, full the settled tab. Content is placed for the
    // full width and clipped to the slot, so a growing tab is uncovered from the left instead of
    // having its title squeezed.
    const qreal full = l.tabWidth;
    const qreal presence = t.presence.value();
    painter.save();
    painter.setOpacity(std::clamp<qreal>(presence, 0, 1));
    painter.setClipRect(QRectF(x, 0, width, stripHeight), Qt::IntersectClip);

    const QColor primary = ZanthTheme::textPrimary().resolved();
    const QColor secondary = ZanthTheme::textSecondary().resolved();
    const QColor canvas = ZanthTheme::canvasBg().resolved();
    const QColor window = ZanthTheme::windowBg().resolved();
    const QColor dividerColour = ZanthTheme::dividerColor().resolved();
    const qreal active = t.active.value();
    const bool isActive = m_store.selectedNoteID() == t.id && !t.leaving;
    const bool hovered = m_hoveredID == t.id;

    // Chrome: the hover fill and the raised card share one shape.
    const QRectF card(x + cardInsetX, cardInsetY, full - 2 * cardInsetX, stripHeight - 2 * cardInsetY);
    if (t.hoverFill.value() > 0)
        painter.fillPath(rounded(card, cardRadius), withAlpha(primary, 0.06 * t.hoverFill.value()));
    if (active > 0) {
        painter.fillPath(rounded(card.translated(0, 1), cardRadius), withAlpha(QColor(Qt::black), 0.1 * active));
        painter.fillPath(rounded(card, cardRadius), withAlpha(canvas, active));
        QPen border(withAlpha(dividerColour, active), 0.5);
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(rounded(card.adjusted(0.25, 0.25, -0.25, -0.25), cardRadius - 0.25));
    }

    // Content: the symbol, then the title in the rest.
    const QColor ink = mix(secondary, primary, active);
    qreal left = x + contentLeading;
    const qreal right = x + full - contentTrailing;
    if (const std::optional<QString> name = symbol(t.note)) {
        const QRectF frame(left, (stripHeight - iconPoints) / 2, iconFrame, iconPoints);
        SymbolIcon::named(*name).paint(painter, QRectF(frame.center().x() - iconPoints / 2, frame.top(), iconPoints, iconPoints), ink);
        // With a symbol the title starts 12 + 13 + 6 = 31 points from the tab's left; without one
        // it starts at 12.
        left += iconFrame + iconSpacing;
    }
    const QRectF titleRect(left, 0, std::max<qreal>(0, right - left), stripHeight);
    const QString title = tabTitle(t.note);
    const qreal italic = t.preview.value();
    // The upright and italic titles are drawn over each other with weights that add up to 1, so a
    // change of preview state crossfades: at 0.25 the upright one has 0.75. Each is elided for
    // itself, as the two fonts can differ in width.
    for (const bool slanted : {false, true}) {
        const qreal weight = slanted ? italic : 1 - italic;
        if (weight <= 0)
            continue;
        painter.save();
        // This relies on the inner save and restore: without them the second pass would multiply
        // its weight into the opacity left by the first.
        painter.setOpacity(painter.opacity() * weight);
        painter.setFont(titleFont(slanted));
        painter.setPen(ink);
        const QString shown = painter.fontMetrics().elidedText(title, Qt::ElideRight, int(titleRect.width()));
        painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
        painter.restore();
    }

    // The title fades out under the close button while that shows.
    if (isActive || hovered) {
        const QRectF fade(titleRect.right() - titleFadeWidth, card.top(), titleFadeWidth, card.height());
        const auto band = [&](const QColor &colour) {
            QLinearGradient gradient(fade.topLeft(), fade.topRight());
            gradient.setColorAt(0, withAlpha(colour, 0));
            gradient.setColorAt(titleFadeSolid, colour);
            gradient.setColorAt(1, colour);
            painter.fillRect(fade, gradient);
        };
        // The title is covered with the tab's background colour rather than masked. A hovered tab
        // that is not active needs a second band with the same 0.06 tint as its hover fill, or the
        // covered part would stand out from the rest of the tab.
        band(isActive ? canvas : window);
        if (hovered && !isActive)
            band(withAlpha(primary, 0.06));
    }

    if (showsCloseButton(t.id) && !t.leaving) {
        const QRectF close(x + full - closeInset - closeSize, (stripHeight - closeSize) / 2, closeSize, closeSize);
        // The close tween is shared by the whole strip, so the tinted square is limited to the
        // hovered tab; an active tab elsewhere shows the bare glyph.
        if (hovered && buttonHover(int(Button::close)) > 0)
            painter.fillPath(rounded(close, 4), withAlpha(primary, 0.12 * buttonHover(int(Button::close))));
        const qreal glyph = 8.5;
        SymbolIcon::named(QStringLiteral("xmark"))
            .paint(painter, QRectF(close.center().x() - glyph / 2, close.center().y() - glyph / 2, glyph, glyph), secondary);
    }

    if (divider)
        painter.fillRect(QRectF(x + full - 1, (stripHeight - dividerHeight) / 2, 1, dividerHeight), dividerColour);
    painter.restore();
}

void TabStripView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), ZanthTheme::windowBg().resolved());

    const Layout l = currentLayout();
    const QRectF region = regionRect();
    if (l.regionWidth > 0 && !m_tabs.isEmpty()) {
        const qreal dpr = devicePixelRatioF();
        // The row gets its own image so that the edge mask can cut the tabs' alpha without
        // touching the window background. Its size is in device pixels, rounded up: 101 points at
        // a ratio of 1.5 need 152. The image's bounds also cut off tabs scrolled out of the
        // region.
        QImage row(QSize(int(std::ceil(region.width() * dpr)), int(std::ceil(region.height() * dpr))), QImage::Format_ARGB32_Premultiplied);
        row.setDevicePixelRatio(dpr);
        row.fill(Qt::transparent);
        {
            QPainter p(&row);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.translate(m_scrollOffset, 0);
            const QList<qreal> xs = rowPositions();
            for (qsizetype i = 0; i < m_tabs.size(); ++i) {
                const Tab &t = *m_tabs[i];
                paintTab(p, t, xs[i], xs[i + 1] - xs[i], !t.leaving && showsDivider(t.id));
            }
            // The tabs scroll but the edge fades stay put, so the offset is dropped before the
            // mask is laid.
            p.resetTransform();
            const Fade fade = edgeFadeMask(l, int(std::count_if(m_tabs.cbegin(), m_tabs.cend(), [](const Tab *t) { return !t->leaving; })), m_scrollOffset);
            if (fade.leading < 1 || fade.trailing < 1) {
                QLinearGradient mask(0, 0, region.width(), 0);
                mask.setColorAt(0, withAlpha(Qt::black, fade.leading));
                mask.setColorAt(fade.fraction, Qt::black);
                mask.setColorAt(1 - fade.fraction, Qt::black);
                mask.setColorAt(1, withAlpha(Qt::black, fade.trailing));
                // Keeps the row's pixels in proportion to the mask's alpha: where it is opaque
                // they stay, where it is transparent they clear. The mask's colour plays no part.
                p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                p.fillRect(QRectF(0, 0, region.width(), region.height()), mask);
            }
        }
        painter.drawImage(region.topLeft(), row);
    }

    const auto iconButton = [&](const QRectF &frame, const QString &name, qreal hovered) {
        const QRectF square(frame.center().x() - 12, frame.center().y() - 12, 24, 24);
        if (hovered > 0)
            painter.fillPath(rounded(square, 6), withAlpha(ZanthTheme::textPrimary().resolved(), 0.08 * hovered));
        const qreal glyph = 12;
        SymbolIcon::named(name).paint(painter, QRectF(frame.center().x() - glyph / 2, frame.center().y() - glyph / 2, glyph, glyph),
                                      ZanthTheme::textSecondary().resolved());
    };
    iconButton(newNoteButtonRect(), QStringLiteral("plus"), buttonHover(int(Button::newNote)));
    // The same rectangle serves hit testing and the accessible child, so this button is drawn,
    // clickable and listed under one condition: the row overflows.
    if (const auto menu = allTabsButtonRect())
        iconButton(*menu, QStringLiteral("chevron.down"), buttonHover(int(Button::allTabs)));
}
