/*
 * Builds the launcher's content: start tiles, recent vaults and a theme rail, stacked in one
 * column. Clicks on the tiles and keys from the monitor both end in perform(), which asks the
 * store to act. The store's change signal comes back through recentsChanged(), which rebuilds the
 * rows. Hovering and keys share m_keys, the record of selection, highlight and focused region, and
 * refreshStates() must follow a change to it for the widgets to show it. The key monitor lives
 * from show to hide.
 */
#include "Tovel/Launcher/LauncherContent.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Launcher/RecentVaultRow.h"
#include "Tovel/RecentVaultText.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "Tovel/Themes/ThemeChooser.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelStore/VaultStore.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

using LauncherKeyboard::Region;
using LauncherKeyboard::Tile;

namespace {

// Shows its rows as they are while they fit and scrolls them otherwise: it asks for the rows'
// height and takes less when the column has less.
class FitScrollArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // Asks for the full height of the rows plus the frame above and below them. Before a widget is
    // set the rows count as an invalid size.
    QSize sizeHint() const override
    {
        const QSize rows = widget() ? widget()->sizeHint() : QSize();
        return QSize(rows.width(), rows.height() + 2 * frameWidth());
    }
    // Lets the layout squeeze a long list down to 56 while a shorter one keeps its own height:
    // rows of 200 may shrink to 56, rows of 40 stay at 40. The zero width leaves the width to the
    // column.
    QSize minimumSizeHint() const override { return QSize(0, std::min(sizeHint().height(), 56)); }

protected:
    // The rows come and go after the list is laid out: its height follows them, or the list would
    // keep the few points it had while it was empty.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // QScrollArea::setWidget installs this filter on the rows' host, which receives a
        // LayoutRequest when its rows change.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

const QString themeKey = QStringLiteral("TovelTheme");

} // namespace

// The sections come first because they create the labels, plates and layouts that rebuildRows()
// and refreshStates() use without null checks.
LauncherContent::LauncherContent(VaultStore &store, QWidget *parent) : QWidget(parent), m_store(store), m_preferences(store.defaults())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addWidget(startSection());
    layout->addWidget(recentSection(), 1);
    layout->addWidget(themeRow());

    connect(&m_store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        if (prop == VaultStore::Prop::recentVaults)
            recentsChanged();
    });
    // Disks mounted or unmounted while the application was in the background show their new state.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_store.refreshRecentVaults();
    });
    rebuildRows();
    // Starts at the present count, so recentsChanged() treats the first signal as a change of
    // count only if the number really differs.
    m_seenCount = m_store.recentVaults().size();
    refreshStates();
}

LauncherContent::~LauncherContent() = default;

// The custom theme gets a tile only while it is the stored one, so the rail can show the current
// choice without otherwise offering it.
QList<ThemeChoice> LauncherContent::railThemes(const QString &stored)
{
    QList<ThemeChoice> themes{ThemeChoice::system, ThemeChoice::paper, ThemeChoice::white, ThemeChoice::black};
    if (stored == QLatin1String("custom"))
        themes.append(ThemeChoice::custom);
    return themes;
}

// A key that was never written counts as false, which is what brings up the first-launch card.
bool LauncherContent::hasOpenedVault() const
{
    return m_preferences.boolValue(hasOpenedVaultKey).value_or(false);
}

// The last flag is true unless the keyboard is in the recent vaults, so the tiles and the rows
// don't both show focus.
ActionCard::State LauncherContent::tileState(Tile tile) const
{
    return {tile == m_keys.selectedTile, m_hoveredTile == tile, m_keys.focusedRegion != Region::recents};
}

QWidget *LauncherContent::startSection()
{
    auto *section = new QWidget(this);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(LauncherViews::heading(QStringLiteral("Start"), section));
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    struct Spec {
        Tile tile;
        const char *symbol;
        const char *title;
        const char *description;
    };
    // The order must match the values of Tile: cards are appended in this order, and
    // refreshStates() turns a card's index back into a Tile. A reordered entry would light up the
    // wrong card.
    static const Spec specs[] = {
        {Tile::open, "folder", "Open an existing vault",
         "Any folder of Markdown files opens as it is, also one that another notes application keeps as its vault. Nothing is moved or converted."},
        {Tile::create, "folder.badge.plus", "Create a new vault", "A fresh, empty folder. Settings are kept outside it."},
        {Tile::starter, "book.pages", "Try the starter vault", "A few linked notes showing wikilinks, tags and daily notes."},
    };
    for (const Spec &spec : specs) {
        auto *card = new ActionCard(QString::fromUtf8(spec.symbol), QString::fromUtf8(spec.title), QString::fromUtf8(spec.description), section);
        const Tile tile = spec.tile;
        card->onHover = [this, tile](bool entering) { tileHovered(tile, entering); };
        connect(card, &ActionCard::clicked, this, [this, tile] {
            using Kind = LauncherKeyboard::Action::Kind;
            // Goes through perform(), like a key press, so a click and a key on the same tile have
            // the same effect.
            perform({tile == Tile::open ? Kind::presentOpenPanel : tile == Tile::create ? Kind::presentCreateVaultPanel : Kind::presentCreateStarterVaultPanel});
        });
        tiles->addWidget(card, 1);
        m_cards.append(card);
    }
    layout->addLayout(tiles);
    // Not Fixed: a fixed height would be the tiles' plain size hint, which wraps the descriptions
    // at a guessed width and cuts off the lines they really need.
    section->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return section;
}

// Creates the list, the empty notice and the first-launch card together, one below the other;
// refreshSection() later decides which of the three is visible. The closing stretch takes the
// spare height and keeps the visible one at the top.
QWidget *LauncherContent::recentSection()
{
    auto *section = new QWidget(this);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto *headingRow = new QHBoxLayout;
    headingRow->addWidget(LauncherViews::heading(QStringLiteral("Recent vaults"), section), 0, Qt::AlignBaseline);
    headingRow->addSpacing(8);
    headingRow->addStretch();
    m_count = LauncherViews::label(QString(), LauncherViews::font(11), ZanthTheme::textSecondary(), section);
    headingRow->addWidget(m_count, 0, Qt::AlignBaseline);
    layout->addLayout(headingRow);

    m_list = new RoundedPlate(10, 0.035, section);
    auto *listLayout = new QVBoxLayout(m_list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new FitScrollArea(m_list);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The rows' host follows the width of the viewport, so rows are fitted to it and the
    // horizontal bar can stay off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Maximum makes the size hint the upper limit, so a short list ends below its last row. The
    // plate around it gets the same policy further down, or its background would stretch on
    // without rows.
    m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has no parent yet; setWidget() below hands it to the scroll area, which then owns it.
    m_rowsHost = new QWidget;
    m_rowsHost->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(4, 4, 4, 4);
    m_rowsLayout->setSpacing(0);
    m_scroll->setWidget(m_rowsHost);
    listLayout->addWidget(m_scroll);
    m_list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(m_list);

    m_empty = new RoundedPlate(10, 0.035, section);
    auto *emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setContentsMargins(16, 14, 16, 14);
    emptyLayout->addWidget(LauncherViews::label(QStringLiteral("Vaults you open will appear here."), LauncherViews::font(12), ZanthTheme::textSecondary(), m_empty));
    layout->addWidget(m_empty);

    m_card = makeFirstLaunchCard();
    layout->addWidget(m_card);
    layout->addStretch();
    return section;
}

QWidget *LauncherContent::makeFirstLaunchCard()
{
    auto *card = new RoundedPlate(12, 0.035, this);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(26, 24, 26, 24);
    layout->setSpacing(10);
    QLabel *title = LauncherViews::label(QStringLiteral("Point Tovel at a folder."), LauncherViews::font(20, QFont::DemiBold), ZanthTheme::textPrimary(), card);
    QFont titleFont = title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    title->setFont(titleFont);
    layout->addWidget(title);
    QLabel *body = LauncherViews::label(
        QStringLiteral("Every note is a plain Markdown file, so there is nothing to import and nothing to lock you in. Tovel has no account, sync "
                       "service or AI. Open a folder you already have, or try the starter vault to see links, tags and daily notes at work."),
        LauncherViews::font(13), ZanthTheme::textSecondary(), card);
    body->setWordWrap(true);
    body->setMaximumWidth(430);
    // In a row of its own: a vertical layout would measure the wrapped height at the card's full
    // width, not at the narrower width the label takes, and cut off its last line.
    auto *bodyRow = new QHBoxLayout;
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->addWidget(body);
    bodyRow->addStretch();
    layout->addLayout(bodyRow);
    layout->addSpacing(6);
    auto *starter = new QPushButton(QStringLiteral("Try the starter vault"), card);
    // The colour is resolved once and baked into both the icon and the style sheet, so the button
    // does not follow a later accent change by itself.
    const QColor accent = TovelThemeManager::accentNSColor().resolved();
    starter->setIcon(SymbolIcon::named(QStringLiteral("arrow.right")).icon(accent));
    starter->setIconSize(QSize(12, 12));
    starter->setLayoutDirection(Qt::RightToLeft); // the arrow follows the words
    starter->setFont(LauncherViews::font(13, QFont::Medium));
    starter->setCursor(Qt::PointingHandCursor);
    starter->setFlat(true);
    starter->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; color: %1; }").arg(accent.name()));
    // Opens the same panel as the starter tile, directly at the store, without touching the
    // selected tile.
    connect(starter, &QPushButton::clicked, &m_store, &VaultStore::presentCreateStarterVaultPanel);
    // In a row of its own with no alignment flag: a layout reads "left" in the widget's own
    // direction, which for this right-to-left button would put it at the card's far edge.
    starter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *starterRow = new QHBoxLayout;
    starterRow->setContentsMargins(0, 0, 0, 0);
    starterRow->addWidget(starter);
    starterRow->addStretch();
    layout->addLayout(starterRow);
    return card;
}

QWidget *LauncherContent::themeRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    QLabel *title = LauncherViews::label(QStringLiteral("Theme"), LauncherViews::font(13, QFont::DemiBold), ZanthTheme::textPrimary(), row);
    title->setContentsMargins(0, 14, 0, 0);
    layout->addWidget(title, 0, Qt::AlignTop);
    // With nothing stored the rail shows "system" as chosen. The same value picks the tiles, so a
    // stored "custom" also finds its tile there.
    const QString stored = m_preferences.stringValue(themeKey).value_or(QStringLiteral("system"));
    m_rail = new ThemeChooser(stored, railThemes(stored), TovelThemeManager::accentNSColor().resolved(), false, ThemeTileMetrics{62, 40, 7, 2, 2, 10, 11},
                              false, {}, row);
    // The new theme rebuilds this content, rail included, so the pick is written after the click is over.
    connect(m_rail, &ThemeChooser::selectionChanged, this, [this](const QString &raw) {
        // The lambda holds the preferences' address and a copy of the value, not `this`, since
        // this widget may be gone when it runs. Using the preferences as the context object drops
        // the call should they be destroyed first.
        QMetaObject::invokeMethod(&m_preferences, [preferences = &m_preferences, raw] { preferences->setValue(themeKey, raw); }, Qt::QueuedConnection);
    });
    layout->addWidget(m_rail, 0, Qt::AlignTop);
    layout->addStretch();
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return row;
}

// A leave clears the hover only if it comes from the tile still recorded. If the pointer's entry
// into the next tile is reported before it leaves the old one, the late leave doesn't wipe out the
// new hover.
void LauncherContent::tileHovered(Tile tile, bool entering)
{
    if (entering)
        m_hoveredTile = tile;
    else if (m_hoveredTile == tile)
        m_hoveredTile.reset();
    refreshStates();
}

// The single place where a keyboard or tile action becomes a call to the store. For openRecent the
// index is checked against the current list, and one out of range does nothing.
void LauncherContent::perform(LauncherKeyboard::Action action)
{
    using Kind = LauncherKeyboard::Action::Kind;
    switch (action.kind) {
    case Kind::none:
        break;
    case Kind::presentOpenPanel:
        m_store.presentOpenPanel();
        break;
    case Kind::presentCreateVaultPanel:
        m_store.presentCreateVaultPanel();
        break;
    case Kind::presentCreateStarterVaultPanel:
        m_store.presentCreateStarterVaultPanel();
        break;
    case Kind::openRecent:
        if (action.recent >= 0 && action.recent < m_store.recentVaults().size())
            m_store.openRecent(m_store.recentVaults().at(action.recent));
        break;
    }
}

bool LauncherContent::handleKey(LauncherKeyboard::Key key)
{
    // Updates m_keys in place and returns what to do. It is given the current number of vaults
    // because the rows it can move through change with the list.
    const LauncherKeyboard::Outcome outcome = LauncherKeyboard::handle(m_keys, key, int(m_store.recentVaults().size()));
    // Done before the action, which may open a vault and hide this launcher. The new selection is
    // thus already on the widgets when control leaves for the store.
    refreshStates();
    perform(outcome.action);
    // Tells the monitor whether the key was used here, independently of whether there was an
    // action to perform.
    return outcome.used;
}

// Brings everything up to date on each show: mount states are read again, the keyboard returns to
// the tiles, and the monitor starts listening. The opened-vault flag is written before
// refreshSection() reads it.
void LauncherContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_store.refreshRecentVaults();
    if (!m_store.recentVaults().isEmpty())
        m_preferences.setValue(hasOpenedVaultKey, true);
    m_keys.focusedRegion = Region::tiles;
    // Made only if there is none, so a second show event without a hide in between doesn't install
    // another monitor.
    if (!m_monitor)
        m_monitor = std::make_unique<LauncherKeyboard::Monitor>([this](LauncherKeyboard::Key key) { return handleKey(key); });
    refreshStates();
    refreshSection();
}

// Ends key handling while hidden. release() empties the pointer at once, so a show that comes
// before the old monitor is deleted still creates a new one.
void LauncherContent::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Opening a vault from a key hides the launcher while the monitor is still handling that key.
    if (m_monitor)
        m_monitor.release()->deleteLater();
}

// Also rebuilds when the count is unchanged, because an entry's details, such as whether its disk
// is mounted, may differ.
void LauncherContent::recentsChanged()
{
    const qsizetype n = m_store.recentVaults().size();
    if (n != m_seenCount) {
        m_seenCount = n;
        // The flag is set here but not cleared when the list empties: after the last vault is
        // forgotten, the short notice appears and not the first-launch card.
        if (n > 0)
            m_preferences.setValue(hasOpenedVaultKey, true);
        // Keeps the highlight on an existing row. Going from three vaults to two with row 2
        // highlighted gives min(1, 2) = 1; with no vaults left the index rests at 0.
        m_keys.highlightedRecent = std::min(int(std::max<qsizetype>(n - 1, 0)), m_keys.highlightedRecent);
    }
    rebuildRows();
    refreshStates();
}

// Replaces all rows with new ones from the store's list. Row callbacks capture positions, so rows
// must not outlive a change of that list as visible widgets.
void LauncherContent::rebuildRows()
{
    // A row may be the one whose remove button started this; it goes on a later turn.
    for (RecentVaultRow *row : std::as_const(m_rows)) {
        m_rowsLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    const QList<VaultStore::RecentVault> &recents = m_store.recentVaults();
    for (int p = 0; p < recents.size(); ++p) {
        // A copy, which the callbacks below copy again: opening or forgetting a vault can change
        // the store's list while the callback is still using its entry.
        const VaultStore::RecentVault recent = recents.at(p);
        auto *row = new RecentVaultRow(recent, m_rowsHost);
        row->action = [this, recent] { m_store.openRecent(recent); };
        row->onRemove = [this, recent] { m_store.forgetRecentVault(recent); };
        row->onHover = [this, p](bool entering) {
            // Leaving a row keeps it highlighted, so the arrow keys carry on from where the
            // pointer last was.
            if (!entering)
                return;
            m_keys.highlightedRecent = p;
            refreshStates();
        };
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
    // Shown first: a hidden list ignores the request to measure it again.
    refreshSection();
    // Applies the pending layout now, so the size hints count the new rows. The geometry updates
    // then go from the inside out, scroll area first and plate second, because the plate's hint
    // depends on the scroll area's.
    m_rowsLayout->activate();
    m_scroll->updateGeometry();
    m_list->updateGeometry();
}

// Exactly one of the three plates ends up visible: the list when there are vaults, otherwise the
// notice or the first-launch card, depending on the opened-vault flag. The count label disappears
// when RecentVaultText has no text for the number.
void LauncherContent::refreshSection()
{
    const qsizetype n = m_store.recentVaults().size();
    const std::optional<QString> count = RecentVaultText::count(n);
    m_count->setText(count.value_or(QString()));
    m_count->setVisible(count.has_value());
    m_list->setVisible(n > 0);
    m_empty->setVisible(n == 0 && hasOpenedVault());
    m_card->setVisible(n == 0 && !hasOpenedVault());
}

// Copies m_keys and the hovered tile onto the widgets. It changes no state itself, so it can be
// called after any change, also when nothing differs.
void LauncherContent::refreshStates()
{
    for (int t = 0; t < m_cards.size(); ++t)
        m_cards.at(t)->setState(tileState(Tile(t)));
    for (int p = 0; p < m_rows.size(); ++p) {
        // The highlight stays on its row even while the tiles have the keyboard; the focus flag
        // below, equal for all rows, tells the two situations apart.
        m_rows.at(p)->setHighlighted(p == m_keys.highlightedRecent);
        m_rows.at(p)->setShowsFocus(m_keys.focusedRegion == Region::recents);
    }
}
