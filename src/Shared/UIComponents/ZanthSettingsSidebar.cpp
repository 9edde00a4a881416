/*
 * Shows a list of rows whose selected and hovered items are held by the sidebar. Rows read that
 * state back when they measure or paint, and report clicks and pointer moves to the sidebar, which
 * stores the change and repaints the rows. The arrow keys end in the same `setSelection` as a
 * click. `build` runs once, from the constructor, and chooses between card and rail; `m_card`
 * stays null for the rail, and painting and `surfaceRect` go by that.
 */
#include "Shared/UIComponents/ZanthSettingsSidebar.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/VisualEffectBackground.h"
#include "Shared/UIComponents/ZanthSettingsMetrics.h"
#include "TovelText/Font.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

// One pane's row: a flat button that fills with the accent when selected, faintly when hovered.
class ZanthSettingsSidebarRow : public QAbstractButton {
public:
    ZanthSettingsSidebarRow(ZanthSettingsSidebar *sidebar, const QString &item)
        : QAbstractButton(sidebar), m_sidebar(sidebar), m_item(item)
    {
        setObjectName(QStringLiteral("zanth.settings.sidebarRow"));
        // Rows take no focus, so the sidebar, which handles the arrow keys, can keep it.
        setFocusPolicy(Qt::NoFocus);
        setCheckable(true);
        setAccessibleName(sidebar->m_title(item));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &QAbstractButton::clicked, this, [this] {
            m_sidebar->setSelection(m_item);
            // A checkable button flips its own state before `clicked` is emitted, so clicking the
            // selected row would uncheck it. `setSelection` returns early for an unchanged item,
            // which leaves it to this line to put the check back.
            setChecked(m_sidebar->selection() == m_item);
        });
    }

    const QString &item() const { return m_item; }
    bool isSelected() const { return m_sidebar->selection() == m_item; }
    bool isHovered() const { return m_sidebar->hovered() == m_item; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(titleFont());
        qreal contentHeight = metrics.height();
        if (m_sidebar->m_symbol)
            contentHeight = std::max(contentHeight, qreal(17));
        // The 16 taken off are the stack's left and right margins of 8 each.
        return QSize(int(ZanthSettingsMetrics::sidebarWidth - 16),
                     int(std::ceil(contentHeight + 2 * m_sidebar->rowVerticalPadding())));
    }

protected:
    QFont titleFont() const
    {
        return Font::systemFont(13, isSelected() ? QFont::Medium : QFont::Normal).qfont();
    }

    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        m_sidebar->rowEntered(m_item);
    }

    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        m_sidebar->rowLeft(m_item);
    }

    // Clicks count only inside the same rounded shape that `paintEvent` fills, so the cut-off
    // corners do not select the row.
    bool hitButton(const QPoint &pos) const override
    {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        return shape.contains(QPointF(pos));
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = isSelected();
        if (selected || isHovered()) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 6, 6);
            painter.fillPath(shape, selected ? m_sidebar->m_accent.resolved()
                                             : ZanthTheme::textPrimary().withAlpha(0.06).resolved());
        }
        const QColor text = selected ? m_sidebar->m_onAccent.resolved() : ZanthTheme::textPrimary().resolved();
        qreal x = m_sidebar->rowHorizontalPadding();
        const qreal right = width() - m_sidebar->rowHorizontalPadding();
        if (m_sidebar->m_symbol) {
            const SymbolIcon symbol = SymbolIcon::named(m_sidebar->m_symbol(m_item));
            QColor tint = selected ? m_sidebar->m_onAccent.resolved() : ZanthTheme::textPrimary().resolved();
            if (!selected)
                tint.setAlphaF(tint.alphaF() * 0.8);
            // The symbol is drawn 14 by 14, inset 1.5 on each side of its 17 point slot. With the
            // padding of 8 and the gap of 8 after the slot, the title starts at x 33, against 10
            // in rows without symbols.
            const QRectF frame(x, (height() - 17) / 2.0, 17, 17);
            symbol.paint(painter, frame.adjusted(1.5, 1.5, -1.5, -1.5), tint);
            x += 17 + 8;
        }
        painter.setPen(text);
        painter.setFont(titleFont());
        // In a row narrower than its padding `right - x` is negative, so the width given for
        // eliding is held at 0.
        const QString title = QFontMetricsF(titleFont()).elidedText(m_sidebar->m_title(m_item), Qt::ElideRight,
                                                                    std::max(qreal(0), right - x));
        painter.drawText(QRectF(x, 0, right - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         title);
    }

private:
    ZanthSettingsSidebar *m_sidebar;
    QString m_item;
};

namespace {

// The system divider between the two groups, with the presentation's padding around it.
class SidebarDivider : public QWidget {
public:
    SidebarDivider(qreal horizontalPadding, QWidget *parent) : QWidget(parent), m_padding(horizontalPadding)
    {
        setObjectName(QStringLiteral("zanth.settings.sidebarDivider"));
        // One point of line between two paddings of 7 makes 15; `paintEvent` relies on this when
        // it draws the line at y 7.
        setFixedHeight(1 + 2 * 7);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(m_padding, 7, width() - 2 * m_padding, 1), SystemColors::separator().resolved());
    }

private:
    qreal m_padding;
};

// The flush rail's header: the application's icon at the trailing end, or nothing.
class RailHeader : public QWidget {
public:
    explicit RailHeader(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("zanth.settings.sidebarHeader"));
        setFixedHeight(int(ZanthSettingsMetrics::topInset));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QIcon icon = QApplication::windowIcon();
        // Without an icon nothing is painted, but the fixed height still keeps the rows below the
        // strip.
        if (icon.isNull())
            return;
        QPainter painter(this);
        painter.setOpacity(0.85);
        // The 28 point icon ends 4 points before the right edge and is centred vertically, at y 9
        // in the 46 point header.
        const QRect target(width() - 4 - 28, (height() - 28) / 2, 28, 28);
        icon.paint(&painter, target);
    }
};

// Draws the card's hairline border over the rows' surface, taking no clicks.
class CardBorder : public QWidget {
public:
    explicit CardBorder(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ZanthTheme::textPrimary().withAlpha(0.08).resolved(), 0.5));
        // The half-point pen is centred on its path, so moving the path in by 0.25 keeps the whole
        // stroke inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), ZanthSettingsMetrics::floatingRadius,
                                ZanthSettingsMetrics::floatingRadius);
    }
};

// The floating card: override colour or material background, clipped round, with its border.
class FloatingCard : public QWidget {
public:
    explicit FloatingCard(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("zanth.settings.sidebarCard"));
        m_material = new VisualEffectBackground(VisualEffectBackground::Material::sidebar,
                                                VisualEffectBackground::BlendingMode::behindWindow,
                                                VisualEffectBackground::State::followsWindowActiveState, this);
        m_border = new CardBorder(this);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), ZanthSettingsMetrics::floatingRadius, ZanthSettingsMetrics::floatingRadius);
        // A mask clips the children as well as the card, so neither the material nor a row shows
        // in the rounded corners. It does not follow the size by itself and is rebuilt on each
        // resize.
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
        m_material->setGeometry(rect());
        // Children paint in stacking order. The rows are added after both of these widgets exist,
        // so the material is pushed below them and the border lifted above them.
        m_material->lower();
        m_border->setGeometry(rect());
        m_border->raise();
    }

    void paintEvent(QPaintEvent *) override
    {
        // The material shows only while no palette override replaces it.
        const bool overridden = ZanthTheme::paletteOverride().has_value();
        m_material->setVisible(!overridden);
        m_border->raise();
        // With the material hidden the card fills itself, and the rows, being its children, paint
        // over that fill.
        if (overridden) {
            QPainter painter(this);
            painter.fillRect(rect(), ZanthTheme::paletteOverride()->windowBg.resolved());
        }
    }

private:
    VisualEffectBackground *m_material;
    CardBorder *m_border;
};

} // namespace

ZanthSettingsSidebar::ZanthSettingsSidebar(const QStringList &items, const QStringList &footer,
                                           const QString &selection, Text title, const Color &accent,
                                           const Color &onAccent, Text symbol, bool floating, QWidget *parent)
    : QWidget(parent), m_items(items), m_footer(footer), m_selection(selection), m_title(std::move(title)),
      m_accent(accent), m_onAccent(onAccent), m_symbol(std::move(symbol)), m_floatingRequested(floating)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAccessibleName(QStringLiteral("Settings"));
    // Without a title function an item's id serves as its title. This has to come before `build`,
    // because each row calls `m_title` in its constructor and calling an empty function throws.
    if (!m_title)
        m_title = [](const QString &item) { return item; };
    build();
}

void ZanthSettingsSidebar::build()
{
    // The card needs both the host's request and the process-wide flag; either one missing gives
    // the rail.
    m_floatingCard = m_floatingRequested && ZanthSettingsMetrics::floatingAvailable();
    const qreal inset = ZanthSettingsMetrics::floatingInset;

    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    QWidget *surface = this;
    if (m_floatingCard) {
        outer->setContentsMargins(int(inset), int(inset), int(inset), int(inset));
        m_card = new FloatingCard(this);
        m_card->setFixedWidth(int(ZanthSettingsMetrics::sidebarWidth));
        outer->addWidget(m_card);
        surface = m_card;
        // The card keeps its 190 points and the sidebar grows by the inset on both sides, 190 + 2
        // * 8 = 206. The shadow is painted in that margin.
        setFixedWidth(int(ZanthSettingsMetrics::sidebarWidth + 2 * inset));
    } else {
        outer->setContentsMargins(0, 0, 0, 0);
        setFixedWidth(int(ZanthSettingsMetrics::sidebarWidth));
        zanthDivider(this, Edge::trailing);
    }

    // A widget holds only one layout, so the rail puts its rows straight into `outer`, whose zero
    // margins are replaced below. Only the card gets a second layout.
    auto *stack = m_floatingCard ? new QVBoxLayout(surface) : outer;
    stack->setSpacing(1);
    stack->setContentsMargins(8, 0, 8, 10);
    if (m_floatingCard)
        stack->addSpacing(int(ZanthSettingsMetrics::floatingTopInset));
    else
        stack->addWidget(new RailHeader(surface));
    // The sidebar is passed as the parent, but adding a row to the stack reparents it to the
    // widget that carries the layout, which is the card when there is one.
    for (const QString &item : std::as_const(m_items))
        stack->addWidget(new ZanthSettingsSidebarRow(this, item));
    if (!m_footer.isEmpty()) {
        stack->addWidget(new SidebarDivider(m_floatingCard ? 10 : 12, surface));
        for (const QString &item : std::as_const(m_footer))
            stack->addWidget(new ZanthSettingsSidebarRow(this, item));
    }
    // The stretch takes up the spare height, so the fixed-height rows stay together at the top.
    stack->addStretch(1);

    // `findChildren` searches at all depths, so it also reaches rows inside the card. The initial
    // selection never passes through `setSelection`, so its check is set here.
    for (auto *row : findChildren<ZanthSettingsSidebarRow *>())
        row->setChecked(row->isSelected());
}

qreal ZanthSettingsSidebar::rowVerticalPadding() const
{
    // The same test as the choice of presentation.
    return m_floatingRequested && ZanthSettingsMetrics::floatingAvailable()
               ? ZanthSettingsMetrics::floatingRowVerticalPadding
               : ZanthSettingsMetrics::rowVerticalPadding;
}

qreal ZanthSettingsSidebar::rowHorizontalPadding() const { return m_symbol ? 8 : 10; }

QAbstractButton *ZanthSettingsSidebar::row(const QString &item) const
{
    // An id without a row gives null, so callers have to test the result.
    for (auto *row : findChildren<ZanthSettingsSidebarRow *>())
        if (row->item() == item)
            return row;
    return nullptr;
}

void ZanthSettingsSidebar::setSelection(const QString &selection)
{
    // Returning early for the same value keeps the signal to real changes and stops two parties
    // that set each other's selection from looping.
    if (m_selection == selection)
        return;
    // The id is not checked against the items: an unknown one leaves no row selected, and `move`
    // then does nothing. It is stored before the rows are refreshed, because `isSelected` reads
    // it, and before the signal, so that slots see the new value.
    m_selection = selection;
    for (auto *row : findChildren<ZanthSettingsSidebarRow *>()) {
        row->setChecked(row->isSelected());
        row->update();
    }
    emit selectionChanged(m_selection);
}

void ZanthSettingsSidebar::rowEntered(const QString &item)
{
    m_hovered = item;
    // All rows are repainted, so the row hovered before loses its fill even if its leave event
    // comes later.
    for (auto *row : findChildren<ZanthSettingsSidebarRow *>())
        row->update();
}

void ZanthSettingsSidebar::rowLeft(const QString &item)
{
    // The pointer may already be in the next row, whose hover must stay.
    if (m_hovered != item)
        return;
    m_hovered.reset();
    for (auto *row : findChildren<ZanthSettingsSidebarRow *>())
        row->update();
}

void ZanthSettingsSidebar::move(int offset)
{
    // Both groups are joined in the order they are shown, so Down on the last main item enters the
    // footer. With three items and two in the footer, index 2 moves to 3, while Down at index 4
    // finds no target and changes nothing.
    const QStringList all = m_items + m_footer;
    const qsizetype index = all.indexOf(m_selection);
    if (index < 0)
        return;
    const qsizetype target = index + offset;
    if (target < 0 || target >= all.size())
        return;
    setSelection(all[target]);
}

void ZanthSettingsSidebar::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        move(-1);
        break;
    case Qt::Key_Down:
        move(+1);
        break;
    default:
        // The base class ignores keys it does not use, which passes them on to the parent. Up and
        // Down count as handled even at the ends of the list.
        QWidget::keyPressEvent(event);
    }
}

QColor ZanthSettingsSidebar::surfaceColor() const
{
    if (const auto &override = ZanthTheme::paletteOverride())
        return override->windowBg.resolved();
    return ZanthTheme::windowBg().resolved();
}

QRectF ZanthSettingsSidebar::surfaceRect() const { return m_card ? QRectF(m_card->geometry()) : QRectF(rect()); }

void ZanthSettingsSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_card) {
        painter.fillRect(rect(), ZanthTheme::windowBg().resolved());
        return;
    }
    // A soft shadow, one point down, under the card.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF card = QRectF(m_card->geometry()).translated(0, 1);
    // Six translucent outlines are stacked from the largest to the smallest. Ring 6 reaches 3
    // points beyond the card and ring 1 half a point. Each has alpha 3 (20.4 / 6, rounded), so the
    // shade builds up to about 18 of 255 next to the card and fades outwards. The corner radius
    // grows with the ring to keep the curves parallel.
    for (int ring = 6; ring >= 1; --ring) {
        painter.setBrush(QColor(0, 0, 0, qRound(0.08 * 255 / 6.0)));
        painter.drawRoundedRect(card.adjusted(-ring / 2.0, -ring / 2.0, ring / 2.0, ring / 2.0),
                                ZanthSettingsMetrics::floatingRadius + ring / 2.0,
                                ZanthSettingsMetrics::floatingRadius + ring / 2.0);
    }
}
