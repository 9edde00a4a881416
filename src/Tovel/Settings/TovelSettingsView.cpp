/*
 * Shows the settings panes beside a sidebar, with the preferences as the single source of what is
 * shown. A sidebar pick only writes the pane key; the change signal then leads to
 * showStoredPane(), which swaps the detail widget and keeps the rest. A change of theme or
 * appearance goes through scheduleRebuild() instead, which replaces the whole content on a later
 * turn of the event loop. Rebuilding reads the stored pane again, so the selection survives it.
 */
#include "Tovel/Settings/TovelSettingsView.h"

#include "Shared/Themes/ApplicationAppearance.h"
#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/ZanthSettingsMetrics.h"
#include "Shared/UIComponents/ZanthSettingsSidebar.h"
#include "Shared/UIComponents/ZanthSettingsWindowChrome.h"
#include "Tovel/QuickCaptureController.h"
#include "Tovel/Settings/AboutPane.h"
#include "Tovel/Settings/AppearancePane.h"
#include "Tovel/Settings/CapturePane.h"
#include "Tovel/Settings/VaultPane.h"
#include "Tovel/Settings/WritingPane.h"
#include "Tovel/Theme/ThemeLook.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "TovelCore/Support/Preferences.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int windowWidth = 820;
constexpr int windowHeight = 620;
constexpr int floatingWindowHeight = 568;
constexpr int titleSidePadding = 20;
constexpr int titleBottomPadding = 2;
constexpr qreal titleSize = 20;

QString storedString(const Preferences &defaults, const QString &key, const QString &fallback)
{
    return defaults.stringValue(key).value_or(fallback);
}
} // namespace

std::optional<TovelSettingsView::Pane> TovelSettingsView::Pane::fromRawValue(const QString &rawValue)
{
    // An exact comparison with each pane's raw value, so older names find nothing here and are
    // left to stored().
    for (Pane pane : allCases()) {
        if (pane.rawValue() == rawValue)
            return pane;
    }
    return std::nullopt;
}

// Current names are tried first, then the older ones, so the result is a valid pane for any text:
// "dailyNotes" opens capture, "general" opens vault, and an unknown name opens appearance.
TovelSettingsView::Pane TovelSettingsView::Pane::stored(const QString &value)
{
    if (const std::optional<Pane> pane = fromRawValue(value))
        return *pane;
    if (value == QLatin1String("dailyNotes") || value == QLatin1String("quickCapture"))
        return capture;
    if (value == QLatin1String("writingAids"))
        return writing;
    if (value == QLatin1String("general") || value == QLatin1String("graphCanvas")
        || value == QLatin1String("versionHistory"))
        return vault;
    return appearance;
}

QString TovelSettingsView::Pane::rawValue() const
{
    switch (m_case) {
    case writing:
        return QStringLiteral("writing");
    case vault:
        return QStringLiteral("vault");
    case capture:
        return QStringLiteral("capture");
    case about:
        return QStringLiteral("about");
    // Appearance leaves the switch for the return below it, which gives the function a result on
    // every path; title() and symbol() are laid out the same way.
    case appearance:
        break;
    }
    return QStringLiteral("appearance");
}

QString TovelSettingsView::Pane::title() const
{
    switch (m_case) {
    case writing:
        return QStringLiteral("Writing");
    case vault:
        return QStringLiteral("Vault");
    case capture:
        return QStringLiteral("Capture");
    case about:
        return QStringLiteral("About");
    case appearance:
        break;
    }
    return QStringLiteral("Appearance");
}

QString TovelSettingsView::Pane::symbol() const
{
    switch (m_case) {
    case writing:
        return QStringLiteral("pencil.line");
    case vault:
        return QStringLiteral("shippingbox");
    case capture:
        return QStringLiteral("bolt");
    case about:
        return QStringLiteral("info.circle");
    case appearance:
        break;
    }
    return QStringLiteral("paintpalette");
}

TovelSettingsView::TovelSettingsView(Preferences &defaults, QWidget *parent)
    : QWidget(parent), m_defaults(defaults), m_identity(identity(defaults))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A child of the view and not of the content, so it is made once and outlives every rebuild.
    m_chrome = new ZanthSettingsWindowChrome(true, this);
    // The first build comes before the connections, since showStoredPane() uses the sidebar, title
    // and column that it creates.
    rebuild();
    connect(&m_defaults, &Preferences::changed, this, [this](const QString &key) {
        // Picks in the sidebar and writes from elsewhere both arrive here, so there is one path
        // that changes the pane.
        if (key == paneKey) {
            showStoredPane();
            return;
        }
        if (key != QLatin1String("TovelTheme") && key != QLatin1String("appearancePreference"))
            return;
        // Compares the resulting identity and not the key alone. Storing "system" where nothing
        // was stored gives the same text, so nothing is rebuilt.
        if (identity(m_defaults) != m_identity)
            scheduleRebuild();
    });
    // A custom theme started again from a dark one keeps the theme's name but turns the window
    // dark: what was made for the light appearance is made again.
    connect(&ThemeLook::shared(), &ThemeLook::changed, this, [this] {
        if (ApplicationAppearance::shared().effective() != m_appearance)
            scheduleRebuild();
    });
    // The theme manager replaces colours without a preference change when the stored custom
    // theme is edited; the page and the sidebar pick them up on their next paint.
    connect(&TovelThemeManager::Events::shared(), &TovelThemeManager::Events::applied, this,
            [this] { update(); });
}

void TovelSettingsView::scheduleRebuild()
{
    // Several changes before the event loop runs again, such as a theme and an appearance set
    // together, lead to a single rebuild.
    if (m_rebuildPending)
        return;
    // Later, on the event loop: the change usually comes from a control inside the content,
    // which must not be deleted while it is still handling its click.
    m_rebuildPending = true;
    // With this view as the context object, the queued call is dropped if the view is destroyed
    // first.
    QMetaObject::invokeMethod(this, [this] {
        m_rebuildPending = false;
        // Read when the call runs, so it reflects the latest of the merged changes, and before
        // rebuild(), which uses it as the content's object name.
        m_identity = identity(m_defaults);
        rebuild();
    }, Qt::QueuedConnection);
}

// With neither preference stored this gives "theme-system-system". Every preference whose change
// should rebuild the content has to be part of this text, as equal texts are taken to mean that
// nothing changed.
QString TovelSettingsView::identity(const Preferences &defaults)
{
    return QStringLiteral("theme-") + storedString(defaults, QStringLiteral("TovelTheme"), QStringLiteral("system"))
           + QLatin1Char('-') + storedString(defaults, QStringLiteral("appearancePreference"), QStringLiteral("system"));
}

QSize TovelSettingsView::windowSize()
{
    return QSize(windowWidth, floatingAvailable() ? floatingWindowHeight : windowHeight);
}

int TovelSettingsView::titleTopPadding()
{
    return int(floatingAvailable() ? ZanthSettingsMetrics::floatingHeadingTopInset : ZanthSettingsMetrics::headingTopInset);
}

void TovelSettingsView::rebuild()
{
    // The old content is hidden at once, so it does not show beside the new one, and deleted
    // later, when no event handler inside it can still be running.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // Remembered as of this build, so the ThemeLook handler can tell a real switch between light
    // and dark from a change that leaves it alone.
    m_appearance = ApplicationAppearance::shared().effective();
    m_content = new QWidget(this);
    m_content->setObjectName(m_identity);
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_shown = Pane::stored(storedString(m_defaults, paneKey, QStringLiteral("appearance")));
    QStringList items;
    // About is missing from this list because the sidebar takes it separately, in its second
    // argument.
    for (Pane pane : {Pane::appearance, Pane::writing, Pane::vault, Pane::capture})
        items.append(pane.rawValue());
    // The sidebar knows panes only by raw value, so the title and the symbol are found by turning
    // that text back into a pane.
    const auto title = [](const QString &item) { return Pane::stored(item).title(); };
    const auto symbol = [](const QString &item) { return Pane::stored(item).symbol(); };
    m_sidebar = new ZanthSettingsSidebar(items, {Pane(Pane::about).rawValue()}, m_shown.rawValue(), title,
                                         TovelThemeManager::accentNSColor(), Color(Qt::white), symbol, true, m_content);
    connect(m_sidebar, &ZanthSettingsSidebar::selectionChanged, this, &TovelSettingsView::sidebarPicked);
    row->addWidget(m_sidebar);

    auto *column = new QWidget(m_content);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_title = new QLabel(m_shown.title(), column);
    m_title->setObjectName(QStringLiteral("settingsTitle"));
    QFont titleFont = Font::systemFont(titleSize, QFont::DemiBold).qfont();
    m_title->setFont(titleFont);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, ZanthTheme::textPrimary().resolved());
    m_title->setPalette(palette);
    auto *titleBar = new QWidget(column);
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(titleSidePadding, titleTopPadding(), titleSidePadding, titleBottomPadding);
    m_title->setParent(titleBar);
    titleRow->addWidget(m_title);
    m_column->addWidget(titleBar);
    // makeDetail() takes its parent from m_column, so the column's layout must exist by now.
    m_detail = makeDetail(m_shown);
    m_column->addWidget(m_detail, 1);
    row->addWidget(column, 1);

    layout()->addWidget(m_content);
    m_content->show();
    update();
}

void TovelSettingsView::showStoredPane()
{
    const Pane pane = Pane::stored(storedString(m_defaults, paneKey, QStringLiteral("appearance")));
    // Compares panes and not texts, so replacing "quickCapture" by "capture" in the preferences
    // does not build the pane again and lose its state.
    if (pane == m_shown)
        return;
    m_shown = pane;
    // Marks the selection as set by code. If the sidebar reports it through selectionChanged,
    // sidebarPicked() ignores it and does not write the preference back, which would replace a
    // stored older name by the current one.
    m_syncing = true;
    m_sidebar->setSelection(pane.rawValue());
    m_syncing = false;
    m_title->setText(pane.title());
    QWidget *old = m_detail;
    m_detail = makeDetail(pane);
    // The layout lets go of the old pane but does not delete it. It is still a child of the
    // column, so it has to be hidden and deleted here.
    m_column->replaceWidget(old, m_detail);
    old->hide();
    old->deleteLater();
    m_detail->show();
}

void TovelSettingsView::sidebarPicked(const QString &item)
{
    if (m_syncing)
        return;
    // Only the preference is written. m_shown stays as it is until the change signal comes back,
    // and showStoredPane() relies on that difference to see that there is something to swap.
    m_defaults.setValue(paneKey, item);
}

QWidget *TovelSettingsView::makeDetail(Pane pane)
{
    QWidget *parent = m_column->parentWidget();
    QWidget *detail = nullptr;
    switch (pane) {
    case Pane::appearance:
        detail = new AppearancePane(m_defaults, parent);
        break;
    case Pane::writing:
        detail = new WritingPane(m_defaults, parent);
        break;
    case Pane::vault:
        detail = new VaultPane(m_defaults, parent);
        break;
    case Pane::capture:
        detail = new CapturePane(m_defaults, QuickCaptureController::shared(), parent);
        break;
    case Pane::about:
        detail = new AboutPane(AboutPane::installed(), parent);
        break;
    }
    // Built from the raw value, for example "vaultPane", so a pane can be found by name among the
    // view's children.
    detail->setObjectName(pane.rawValue() + QStringLiteral("Pane"));
    return detail;
}

void TovelSettingsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour is resolved at each paint and not kept, which is why a plain update() is enough
    // after the theme manager has replaced the colours.
    painter.fillRect(rect(), ZanthTheme::canvasBg().resolved());
}
