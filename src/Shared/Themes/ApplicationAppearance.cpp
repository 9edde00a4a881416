/*
 * Resolves the chosen or desktop appearance to light or dark and spreads it through the process.
 * Both `set` and a desktop change lead to `update`, which stores the result, sets the default for
 * colours, installs a palette and then signals. Until the first of these the effective appearance
 * is light.
 */
#include "Shared/Themes/ApplicationAppearance.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/SystemSettings.h"

#include <QApplication>

namespace {

// The colour as it looks drawn over an opaque background: label colours carry alpha, palette
// roles are read by styles that expect opaque values.
QColor over(const QColor &top, const QColor &bottom)
{
    // The result is opaque: black at alpha 0.25 over white gives 0 * 0.25 + 1 * 0.75 = 0.75 in
    // each channel.
    const float a = top.alphaF();
    const auto mix = [a](float t, float b) { return t * a + b * (1 - a); };
    return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                            mix(top.blueF(), bottom.blueF()));
}

} // namespace

ApplicationAppearance &ApplicationAppearance::shared()
{
    // Never deleted, so the reference stays valid even while static objects are destroyed at exit.
    static ApplicationAppearance *appearance = new ApplicationAppearance;
    return *appearance;
}

ApplicationAppearance::ApplicationAppearance()
{
    connect(&SystemSettings::shared(), &SystemSettings::prefersDarkChanged, this, [this] {
        // An explicit choice outranks the desktop, so its changes count only while there is none.
        if (!m_choice)
            update();
    });
}

void ApplicationAppearance::set(QApplication &application, std::optional<Appearance> appearance)
{
    m_application = &application;
    m_choice = appearance;
    update();
}

void ApplicationAppearance::update()
{
    const bool dark = m_choice ? *m_choice == Appearance::dark : SystemSettings::shared().prefersDark();
    const Appearance effective = dark ? Appearance::dark : Appearance::light;
    const bool changedAppearance = effective != m_effective;
    m_effective = effective;
    Color::setDefaultAppearance(effective);
    // `m_effective` starts as light, so a first choice of light is no change; `m_installed` still
    // gets the palette installed then, without a signal.
    if (m_application && (changedAppearance || !m_installed)) {
        m_application->setPalette(palette(effective));
        m_installed = true;
    }
    // Emitted last, so that slots find the new `effective()`, default colour appearance and
    // palette in place.
    if (changedAppearance)
        emit changed(effective);
}

QPalette ApplicationAppearance::palette(Appearance appearance)
{
    const auto pick = [appearance](const Color &color) { return color.resolved(appearance); };
    const bool dark = appearance == Appearance::dark;
    const QColor window = pick(SystemColors::windowBackground());
    const QColor base = pick(SystemColors::textBackground());
    const QColor button = dark ? over(pick(SystemColors::tertiaryLabel()), window) : base;
    const QColor ink = over(pick(SystemColors::label()), window);
    const QColor disabledInk = over(pick(SystemColors::tertiaryLabel()), window);

    // This constructor derives the remaining roles from the two colours; the lines below replace
    // those that need exact ones.
    QPalette palette(button, window);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        palette.setColor(role, ink);
    // Must follow the loop above, which sets the roles for every colour group and would overwrite
    // the disabled ink.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledInk);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, over(pick(SystemColors::quaternaryLabel()), base));
    palette.setColor(QPalette::ToolTipBase, window);
    // Mixed over the base, not the window, because placeholders are drawn on a text field's
    // background.
    palette.setColor(QPalette::PlaceholderText, over(pick(SystemColors::tertiaryLabel()), base));
    palette.setColor(QPalette::BrightText, dark ? QColor(Qt::black) : QColor(Qt::white));
    palette.setColor(QPalette::Highlight, pick(SystemColors::controlAccent()));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, pick(SystemColors::link()));
    palette.setColor(QPalette::LinkVisited, pick(SystemColors::systemPurple()));
    return palette;
}
