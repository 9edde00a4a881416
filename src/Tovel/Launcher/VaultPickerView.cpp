/*
 * Lays out the launcher as a fixed sidebar beside a main column that takes the remaining width.
 * Each side sits in a `PlacedColumn`, which finds its own place in the window and asks
 * `VaultPickerView::padding` for the margins that put its child on a target rectangle. This is
 * repeated when the column moves, resizes, is shown or changes parent, so the contents keep their
 * place in the window. The sidebar's buttons call the store directly, and the main column is given
 * the same store. Recolouring the launcher window is separate and works on a list of windows
 * passed in.
 */
#include "Tovel/Launcher/VaultPickerView.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/SplitColumnFit.h"
#include "Tovel/AppWindows.h"
#include "Tovel/Launcher/LauncherContent.h"
#include "Tovel/Launcher/LauncherViews.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "Tovel/Themes/TovelAppIcon.h"
#include "Tovel/TovelWelcomeWindow.h"
#include "TovelStore/VaultStore.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A column that pads its one child so that the child lands at a fixed place in the window.
class PlacedColumn final : public QWidget {
public:
    // `target` is in window coordinates, not the column's own. The margins start at zero and get
    // their real values from `place` once the column receives one of the events handled below.
    PlacedColumn(QWidget *child, QRect target, bool divider, QWidget *parent = nullptr) : QWidget(parent), m_target(target), m_divider(divider)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(child);
    }

protected:
    bool event(QEvent *event) override
    {
        // These events can change where the column lies in its window, or which window it is in,
        // and so make the old margins wrong.
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::ParentChange:
            place();
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The background covers the whole column first; the divider then goes over its last pixel
        // column, inside the column's width.
        painter.fillRect(rect(), ZanthTheme::windowBg().resolved());
        if (m_divider)
            painter.fillRect(QRect(width() - 1, 0, 1, height()), ZanthTheme::dividerColor().resolved());
    }

private:
    void place()
    {
        // The column may be nested in other widgets, so its corner is mapped to the window to
        // share coordinates with the target.
        const QRect frame(mapTo(window(), QPoint(0, 0)), size());
        const QMargins margins = VaultPickerView::padding(frame, m_target);
        // New margins invalidate the layout and can bring on another resize, which leads back
        // here. Passing on only margins that differ lets that settle.
        if (layout()->contentsMargins() != margins)
            layout()->setContentsMargins(margins);
    }

    QRect m_target;
    bool m_divider;
};

QPushButton *sidebarButton(const QString &symbol, const QColor &symbolColour, const QString &text, bool prominent, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setIcon(SymbolIcon::named(symbol).icon(symbolColour));
    button->setIconSize(QSize(15, 15));
    button->setFont(LauncherViews::font(13, QFont::Medium));
    button->setMinimumHeight(32);
    button->setCursor(Qt::PointingHandCursor);
    const QColor accent = TovelThemeManager::accentNSColor().resolved();
    const QColor ink = ZanthTheme::textPrimary().resolved();
    // The plain style writes its colours with `HexArgb` because they can be translucent: a bare
    // `name()` drops the alpha, and the 0.05 tint would become a solid block of text colour. The
    // colours are fixed in the style sheet when the button is made.
    const QString style = prominent
        ? QStringLiteral("QPushButton { text-align: left; padding: 6px 12px; border-radius: 7px; border: none; background: %1; color: %2; }"
                         "QPushButton:pressed { background: %3; }")
              .arg(accent.name(), ZanthTheme::onAccent().resolved().name(), accent.darker(115).name())
        : QStringLiteral("QPushButton { text-align: left; padding: 6px 12px; border-radius: 7px; border: 1px solid %1; background: %2; color: %3; }"
                         "QPushButton:pressed { background: %4; }")
              .arg(ZanthTheme::dividerColor().resolved().name(QColor::HexArgb), ZanthTheme::textPrimary().withAlpha(0.05).resolved().name(QColor::HexArgb),
                   ink.name(), ZanthTheme::textPrimary().withAlpha(0.12).resolved().name(QColor::HexArgb));
    button->setStyleSheet(style);
    return button;
}

} // namespace

VaultPickerView::VaultPickerView(VaultStore &store, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(0);

    auto *sidebar = new PlacedColumn(makeSidebar(store), sidebarTarget, true);
    // The width is fixed twice, on the column and on the widget `splitColumn` returns, because the
    // latter is the one the splitter sizes.
    sidebar->setFixedWidth(sidebarWidth);
    QWidget *sidebarColumn = splitColumn(sidebar, sidebarWidth);
    sidebarColumn->setFixedWidth(sidebarWidth);
    m_split->addWidget(sidebarColumn);

    // Made without a parent; the layout in `PlacedColumn` adopts it, and the splitter in turn
    // takes the column it stands in.
    m_content = new LauncherContent(store);
    m_split->addWidget(splitColumn(new PlacedColumn(m_content, mainTarget, false), mainMinimumWidth));
    // Extra width goes to the main side: a window 200 wider leaves the sidebar as it is and gives
    // the main column all 200.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    // The sidebar keeps its width: its handle does not move.
    m_split->handle(1)->setEnabled(false);
    // Handles are numbered by the widget that follows them, so 1 lies between the two columns. The
    // arrow replaces the resize cursor, which would promise a drag that the disabled handle does
    // not allow.
    m_split->handle(1)->setCursor(Qt::ArrowCursor);
    layout->addWidget(m_split);
}

// Also sets `m_sidebarContent`, `m_open` and `m_new`. The returned widget has no parent yet, so
// the caller has to place it in a layout or own it.
QWidget *VaultPickerView::makeSidebar(VaultStore &store)
{
    m_sidebarContent = new QWidget;
    auto *layout = new QVBoxLayout(m_sidebarContent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(12);
    auto *icon = new TovelAppIcon(84, m_sidebarContent);
    titleBlock->addWidget(icon, 0, Qt::AlignLeft);
    // The two texts share one widget so that they have a single tooltip and are announced as one
    // phrase.
    auto *names = new QWidget(m_sidebarContent);
    auto *namesLayout = new QVBoxLayout(names);
    namesLayout->setContentsMargins(0, 0, 0, 0);
    namesLayout->setSpacing(3);
    QLabel *title = LauncherViews::label(QStringLiteral("Tovel"), LauncherViews::font(24, QFont::DemiBold), ZanthTheme::textPrimary(), names);
    // `LauncherViews::label` takes a finished font, and `font()` gives read-only access, so a copy
    // gets the tighter spacing and is set again.
    QFont titleFont = title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.24);
    title->setFont(titleFont);
    namesLayout->addWidget(title);
    QLabel *tagline = LauncherViews::label(QStringLiteral("Markdown notes in a folder you control"), LauncherViews::font(12), ZanthTheme::textSecondary(), names);
    tagline->setWordWrap(true);
    namesLayout->addWidget(tagline);
    names->setToolTip(taglineInFull);
    names->setAccessibleName(QStringLiteral("Tovel, Markdown notes in a folder you control"));
    titleBlock->addWidget(names);
    layout->addLayout(titleBlock);

    // Keeps at least 16 between the names and the buttons; the stretch takes any height beyond
    // that and holds the buttons at the bottom.
    layout->addSpacing(16);
    layout->addStretch();

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    m_open = sidebarButton(QStringLiteral("folder"), ZanthTheme::onAccent().resolved(), QStringLiteral("Open a Vault…"), true, m_sidebarContent);
    m_new = sidebarButton(QStringLiteral("folder.badge.plus"), TovelThemeManager::accentNSColor().resolved(), QStringLiteral("New Vault…"), false,
                          m_sidebarContent);
    connect(m_open, &QPushButton::clicked, &store, &VaultStore::presentOpenPanel);
    connect(m_new, &QPushButton::clicked, &store, &VaultStore::presentCreateVaultPanel);
    buttons->addWidget(m_open);
    buttons->addWidget(m_new);
    layout->addLayout(buttons);
    return m_sidebarContent;
}

// Gives the margins that leave exactly `target` free inside `columnFrame`; both must use the same
// coordinates. A frame at 0, 0 of 800 by 600 and a target at 60, 80 of 680 by 400 give left 60,
// top 80, right 800 - 740 = 60 and bottom 600 - 480 = 120.
QMargins VaultPickerView::padding(const QRect &columnFrame, const QRect &target)
{
    // Right and bottom edges as lines between pixels, like the layout's coordinates.
    const int maxX = columnFrame.x() + columnFrame.width();
    const int maxY = columnFrame.y() + columnFrame.height();
    // Computed as position plus size because `QRect::right()` and `bottom()` name the last pixel
    // inside, one less than the edge meant here.
    const int targetMaxX = target.x() + target.width();
    const int targetMaxY = target.y() + target.height();
    // Each side stops at zero. Were the frame in the example 700 wide, the right margin would be
    // 700 - 740 = -40 and becomes 0, so the child gets less width than the target instead of
    // reaching past the column.
    return QMargins(std::max(0, target.x() - columnFrame.x()), std::max(0, target.y() - columnFrame.y()), std::max(0, maxX - targetMaxX),
                    std::max(0, maxY - targetMaxY));
}

void VaultPickerView::repaintWindowChrome(const QList<QWidget *> &windows, const std::optional<QColor> &themed)
{
    // Only the first window with the launcher's identifier is repainted; if there is none, nothing
    // changes.
    const auto launcher = std::find_if(windows.begin(), windows.end(), [](const QWidget *w) { return WindowOps::identifier(w) == TovelWelcomeWindow::identifier; });
    if (launcher == windows.end())
        return;
    QPalette palette = (*launcher)->palette();
    // Without a themed colour the application's own window colour is written back, which undoes
    // one set by an earlier call. The palette's other roles stay as they were.
    palette.setColor(QPalette::Window, themed.value_or(QApplication::palette().color(QPalette::Window)));
    (*launcher)->setPalette(palette);
}
