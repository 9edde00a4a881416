/*
 * Shows one recent vault as a row and turns pointer input into callbacks its owner sets. The
 * texts, symbol and dimming are settled in the constructor from the given vault; afterwards only
 * the highlight and the focus mark change, and both are set from outside. Hovering is merely
 * reported through `onHover`, so the owner decides which row is highlighted. A left click runs
 * `action`, while the cross and the context menu both end in `onRemove`. Each callback may be left
 * empty.
 */
#include "Tovel/Launcher/RecentVaultRow.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Launcher/LauncherViews.h"
#include "Tovel/RecentVaultText.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "TovelText/Font.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

RecentVaultRow::RecentVaultRow(const VaultStore::RecentVault &recent, QWidget *parent) : QWidget(parent), m_recent(recent)
{
    const bool available = recent.isAvailable;
    const Color secondary = ZanthTheme::textSecondary();
    setToolTip(RecentVaultText::helpTag(recent.path, available));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 7, 10, 7);
    layout->setSpacing(10);

    m_symbol = new QLabel(this);
    // The object name doubles as the symbol's name: the pixmap below is looked up by it, so
    // renaming the object changes the picture.
    m_symbol->setObjectName(available ? QStringLiteral("folder") : QStringLiteral("externaldrive.badge.xmark"));
    m_symbol->setFixedSize(20, 20);
    m_symbol->setAlignment(Qt::AlignCenter);
    m_symbol->setPixmap(QPixmap::fromImage(SymbolIcon::named(m_symbol->objectName()).image(15, secondary.resolved(), devicePixelRatioF())));
    layout->addWidget(m_symbol);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_name = LauncherViews::label(recent.name, LauncherViews::font(13, QFont::Medium), available ? ZanthTheme::textPrimary() : secondary, this);
    texts->addWidget(m_name);
    auto *pathLine = new QHBoxLayout;
    pathLine->setSpacing(4);
    m_path = new MiddleElidedLabel(RecentVaultText::shownPath(recent.path, QDir::homePath()), this);
    // The label measures its text with its own font, so this also decides how much of the path
    // fits before it is elided.
    m_path->setFont(Font::monospacedFont(11).qfont());
    pathLine->addWidget(m_path);
    if (!available) {
        pathLine->addWidget(LauncherViews::label(QStringLiteral("·"), LauncherViews::font(11), secondary, this));
        m_notConnected = LauncherViews::label(QStringLiteral("Not connected"), LauncherViews::font(11, QFont::Medium), secondary, this);
        // Keeps the mark at its full text width, so in a narrow row the path gives way instead.
        m_notConnected->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        pathLine->addWidget(m_notConnected);
    }
    // Takes up the spare width, which keeps the mark right behind the path rather than at the
    // row's far end.
    pathLine->addStretch();
    texts->addLayout(pathLine);
    layout->addLayout(texts, 1);

    m_remove = new QToolButton(this);
    m_remove->setFixedSize(22, 22);
    m_remove->setAutoRaise(true);
    m_remove->setIcon(SymbolIcon::named(QStringLiteral("xmark")).icon(secondary.resolved()));
    m_remove->setIconSize(QSize(10, 10));
    m_remove->setToolTip(QStringLiteral("Remove from Tovel. Files stay on disk."));
    m_remove->setAccessibleName(QStringLiteral("Remove ") + recent.name + QStringLiteral(" from Tovel. Files stay on disk."));
    m_remove->setCursor(Qt::ArrowCursor);
    m_remove->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    // The button handles its own presses, so a click on the cross does not also reach the row's
    // mouse handlers and run `action`.
    connect(m_remove, &QToolButton::clicked, this, [this] {
        if (onRemove)
            onRemove();
    });
    layout->addWidget(m_remove);

    // Runs after all labels exist, since `findChildren` sees only those already made. The path is
    // no `QLabel` and is set separately; the cross is left out because it must keep receiving
    // clicks.
    for (QWidget *child : findChildren<QLabel *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_path->setAttribute(Qt::WA_TransparentForMouseEvents);

    if (!available) {
        // The effect applies to the row as a whole, so the cross, the highlight and the ring are
        // dimmed along with the texts.
        auto *dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(0.72);
        setGraphicsEffect(dim);
    }
}

void RecentVaultRow::setHighlighted(bool highlighted)
{
    // `std::exchange` stores the new value and returns the old one, so a repaint is asked for only
    // when the flag really changed.
    if (std::exchange(m_highlighted, highlighted) != highlighted)
        update();
}

void RecentVaultRow::setShowsFocus(bool showsFocus)
{
    if (std::exchange(m_showsFocus, showsFocus) != showsFocus)
        update();
}

std::optional<QColor> RecentVaultRow::ringColour() const
{
    if (!m_highlighted || !m_showsFocus)
        return std::nullopt;
    return TovelThemeManager::accentNSColor().resolved();
}

void RecentVaultRow::paintEvent(QPaintEvent *)
{
    // A row without highlight paints nothing of its own and lets its parent's background show.
    if (!m_highlighted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 7, 7);
    painter.fillPath(shape, ZanthTheme::textPrimary().withAlpha(0.07).resolved());
    if (const std::optional<QColor> ring = ringColour()) {
        painter.setPen(QPen(*ring, 2));
        // No brush has been set, so only the outline is drawn. Radius 6 plus half of the 2 wide
        // pen meets the fill's radius of 7.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

void RecentVaultRow::mousePressEvent(QMouseEvent *event)
{
    // Every press overwrites the flag: a right press while the left button is held clears it, and
    // letting go of the left button then opens nothing.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void RecentVaultRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The flag is cleared first, whatever the other tests say, so no press can count twice. A
    // click needs a left press on the row and a left release still inside it; dragging off before
    // letting go cancels it.
    const bool click = std::exchange(m_pressed, false) && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    if (click && action)
        action();
}

void RecentVaultRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (onHover)
        onHover(true);
}

void RecentVaultRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (onHover)
        onHover(false);
}

QMenu *RecentVaultRow::makeContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // `onRemove` is looked up when the entry is chosen, not when the menu is built. With the row
    // as the connection's context, a menu that outlives the row no longer calls into it.
    connect(menu->addAction(QStringLiteral("Remove from Tovel")), &QAction::triggered, this, [this] {
        if (onRemove)
            onRemove();
    });
    return menu;
}

void RecentVaultRow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = makeContextMenu(this);
    // `popup` returns at once, so the menu cannot be deleted here. Without this attribute, each
    // opening would leave another menu behind as a child of the row until the row itself goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}
