/*
 * Shows and changes a zoom factor through bindings, once as a slider with a read-out and once as a
 * pop-up menu. Neither widget keeps a zoom of its own: refresh reads the binding and updates the
 * controls, and a user's action writes to the binding and then reads it back for the text. Both
 * put reversed limits in order at construction and share the percentage helpers, but the slider
 * truncates where the menu rounds. The bindings are read in the constructors already, so they must
 * work by then.
 */
#include "Shared/UIComponents/ToolbarZoom.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The percentage as an integer, or nothing when zoom × 100 is not finite or leaves the range of a
// 64-bit integer (2^63 is exactly representable, so the bounds compare without rounding).
std::optional<qint64> percentValue(double zoom, double (*toInteger)(double))
{
    // The caller picks the rounding: a zoom of 1.256 reads 125% beside the slider and 126% in the
    // menu.
    const double value = toInteger(zoom * 100);
    // The lower bound is allowed and the upper one is not, because a qint64 reaches −2^63 but ends
    // at 2^63 − 1. Converting a double beyond that range would be undefined behaviour.
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
        return std::nullopt;
    return qint64(value);
}

QString percentText(std::optional<qint64> value)
{
    return value ? QString::number(*value) + QLatin1Char('%') : QStringLiteral("—");
}

std::pair<double, double> ordered(double lower, double upper)
{
    return lower > upper ? std::pair(upper, lower) : std::pair(lower, upper);
}

} // namespace

QString rawValue(ZoomFit fit)
{
    switch (fit) {
    case ZoomFit::width: return QStringLiteral("width");
    case ZoomFit::page: return QStringLiteral("page");
    case ZoomFit::none: break;
    }
    return QStringLiteral("none");
}

std::optional<ZoomFit> zoomFitFromRaw(const QString &raw)
{
    // Compares against rawValue, so both directions share one set of strings. A new fit has to be
    // added to this list as well as to the switch.
    for (ZoomFit fit : {ZoomFit::none, ZoomFit::width, ZoomFit::page}) {
        if (raw == rawValue(fit))
            return fit;
    }
    return std::nullopt;
}

ZoomControl::ZoomControl(ToolbarBinding<double> zoom, double minZoom, double maxZoom, QWidget *parent)
    : QWidget(parent), m_zoom(std::move(zoom))
{
    std::tie(m_minZoom, m_maxZoom) = ordered(minZoom, maxZoom);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, sliderSteps);
    m_slider->setFixedWidth(sliderWidth);
    m_slider->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_slider, 0, Qt::AlignVCenter);

    m_readout = new QLabel(this);
    m_readout->setFont(Font::systemFont(readoutPointSize).qfont());
    m_readout->setFixedWidth(readoutWidth);
    m_readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_readout, 0, Qt::AlignVCenter);

    // Connected before the first refresh; the m_refreshing flag keeps that refresh from writing to
    // the binding.
    connect(m_slider, &QSlider::valueChanged, this, &ZoomControl::sliderMoved);
    refresh();
}

QString ZoomControl::readout(double zoom)
{
    return percentText(percentValue(zoom, [](double v) { return std::trunc(v); }));
}

void ZoomControl::refresh()
{
    // The roles are read again on each refresh, so a new appearance or palette shows with it.
    QPalette tint = m_slider->palette();
    tint.setColor(QPalette::Highlight, ZanthTheme::accentBlue().resolved());
    m_slider->setPalette(tint);
    QPalette quiet = m_readout->palette();
    quiet.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
    m_readout->setPalette(quiet);

    const double zoom = m_zoom.get();
    m_readout->setText(readout(zoom));
    const double span = m_maxZoom - m_minZoom;
    double fraction = 0;
    // With limits 0.25 and 4, a zoom of 1 gives 0.75 / 3.75 = 0.2, which is position 2000. Equal
    // limits would divide by zero, so the slider then sits at the right end for a zoom above them
    // and at the left otherwise. A zoom that is not finite also rests at the left.
    if (std::isfinite(zoom) && span > 0)
        fraction = std::clamp((zoom - m_minZoom) / span, 0.0, 1.0);
    else if (std::isfinite(zoom) && zoom > m_minZoom)
        fraction = 1;
    // setValue emits valueChanged, which calls sliderMoved at once. Without the flag, a refresh
    // would write the zoom back rounded to a slider step or clamped to the limits. Restoring the
    // earlier value, not plain false, keeps the guard up if one refresh runs inside another.
    const bool wasRefreshing = std::exchange(m_refreshing, true);
    m_slider->setValue(int(std::lround(fraction * sliderSteps)));
    m_refreshing = wasRefreshing;
}

void ZoomControl::sliderMoved(int position)
{
    if (m_refreshing)
        return;
    // The reverse of the mapping in refresh: position 2000 gives 0.25 + 3.75 × 2000 / 10000 = 1.
    // The product is a double before the division, so no fraction is lost.
    const double zoom = m_minZoom + (m_maxZoom - m_minZoom) * position / sliderSteps;
    m_zoom.set(std::clamp(zoom, m_minZoom, m_maxZoom));
    // Read back from the binding, so the label shows the value it now holds, not the one just
    // sent.
    m_readout->setText(readout(m_zoom.get()));
}

ZoomMenu::ZoomMenu(ToolbarBinding<double> zoom, double rangeLower, double rangeUpper, const QString &accessibilityName,
                   std::optional<ToolbarBinding<bool>> twoPages, std::optional<ToolbarBinding<ZoomFit>> fit,
                   Labels labels, QWidget *parent)
    : QToolButton(parent), m_zoom(std::move(zoom)), m_twoPages(std::move(twoPages)), m_fit(std::move(fit)),
      m_labels(std::move(labels))
{
    std::tie(m_rangeLower, m_rangeUpper) = ordered(rangeLower, rangeUpper);
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(accessibilityName);
    setFont(titleFont().qfont());
    // The menu style is borderless and shows no indicator arrow.
    setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0 2px; } "
                                 "QToolButton::menu-indicator { image: none; width: 0; }"));

    auto *menu = new QMenu(this);
    // setMenu does not take ownership; the menu is deleted as a child of the button.
    setMenu(menu);
    // aboutToShow comes before the menu appears, so the items shown match the bindings at that
    // moment.
    connect(menu, &QMenu::aboutToShow, this, &ZoomMenu::refresh);
    refresh();
}

QString ZoomMenu::percent(double zoom)
{
    return percentText(percentValue(zoom, [](double v) { return std::round(v); }));
}

bool ZoomMenu::ticks(double preset, double zoom, ZoomFit fit)
{
    // A zoom of 1.0005 ticks the preset 1, while 1.002 ticks none, though both are titled 100%.
    return std::abs(zoom - preset) < 0.001 && fit == ZoomFit::none;
}

QList<double> ZoomMenu::offeredPresets(double rangeLower, double rangeUpper, double zoom)
{
    QList<double> offered;
    if (!percentValue(zoom, [](double v) { return std::round(v); }))
        return offered;
    const auto [lower, upper] = ordered(rangeLower, rangeUpper);
    // A range of 0.5 to 2 offers 0.5, 0.75, 1, 1.25, 1.5 and 2.
    for (double preset : presets) {
        if (preset >= lower && preset <= upper)
            offered.append(preset);
    }
    return offered;
}

Font ZoomMenu::titleFont()
{
    const Font interface = Font::systemFont(titlePointSize);
    const QFontMetricsF metrics = interface.metrics();
    const qreal zeroWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    // Compares the advance of each digit with that of zero; with equal widths, titles with the
    // same number of digits take the same room.
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(digit)), zeroWidth))
            return Font::monospacedFont(titlePointSize);
    }
    return interface;
}

void ZoomMenu::refresh()
{
    updateTitle();
    rebuildMenu();
}

// Kept apart from rebuildMenu so that a menu action can update the title without clearing the
// items it belongs to.
void ZoomMenu::updateTitle()
{
    QPalette secondary = palette();
    secondary.setColor(QPalette::ButtonText, SystemColors::secondaryLabel().resolved());
    secondary.setColor(QPalette::WindowText, SystemColors::secondaryLabel().resolved());
    setPalette(secondary);
    const QString title = percent(m_zoom.get());
    setText(title);
    setAccessibleDescription(title);
}

void ZoomMenu::rebuildMenu()
{
    QMenu *items = menu();
    items->clear();
    const QColor glyph = ZanthTheme::textPrimary().resolved();
    // Captures locals by reference, so it may be used only during this call. The handler connected
    // inside outlives the call and therefore holds its own copy of `chosen`.
    auto toggle = [&](const QString &title, const QString &symbol, bool checked, std::function<void(bool)> chosen) {
        QAction *action = items->addAction(title);
        if (!symbol.isEmpty())
            action->setIcon(SymbolIcon::named(symbol).icon(glyph));
        action->setCheckable(true);
        // setChecked does not emit `triggered`, so marking the current state writes nothing to the
        // bindings.
        action->setChecked(checked);
        // `triggered` carries the state the click turned the toggle to. The items are rebuilt when
        // the menu next opens, not here, where the emitting action would be deleted.
        connect(action, &QAction::triggered, this, [this, chosen = std::move(chosen)](bool on) {
            chosen(on);
            updateTitle();
        });
    };

    if (m_twoPages) {
        const bool twoPages = m_twoPages->get();
        // Only switching on writes. Clicking the entry already ticked turns its mark off but
        // leaves the binding as it was, and the next rebuild restores the mark.
        toggle(m_labels.onePage, QStringLiteral("doc"), !twoPages, [this](bool on) {
            if (on)
                m_twoPages->set(false);
        });
        toggle(m_labels.twoPages, QStringLiteral("book.pages"), twoPages, [this](bool on) {
            if (on)
                m_twoPages->set(true);
        });
        items->addSeparator();
    }

    const double zoom = m_zoom.get();
    // Without a fit binding the mode counts as none, so presets can still be ticked.
    const ZoomFit fit = m_fit ? m_fit->get() : ZoomFit::none;
    for (double preset : offeredPresets(m_rangeLower, m_rangeUpper, zoom)) {
        toggle(percent(preset), QString(), ticks(preset, zoom, fit), [this, preset](bool on) {
            if (!on)
                return;
            // The fit mode has to go as well, since `ticks` marks no preset while one is set.
            if (m_fit)
                m_fit->set(ZoomFit::none);
            m_zoom.set(preset);
        });
    }

    if (m_fit) {
        items->addSeparator();
        auto fitToggle = [&](const QString &title, const QString &symbol, ZoomFit mode) {
            // Unlike the page and preset entries, a ticked fit can be clicked off, which sets the
            // mode to none and leaves the zoom binding untouched here.
            toggle(title, symbol, fit == mode, [this, mode](bool on) { m_fit->set(on ? mode : ZoomFit::none); });
        };
        fitToggle(m_labels.fitWidth, QStringLiteral("arrow.left.and.right"), ZoomFit::width);
        fitToggle(m_labels.fitPage, QStringLiteral("doc.text.magnifyingglass"), ZoomFit::page);
    }
}
