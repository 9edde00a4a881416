/*
 * Resolves stored colours to concrete ones and keeps the appearance they resolve for. A provider,
 * when present, is used instead of the light and dark pair. The appearance is per-thread state in
 * which an open scope wins over the default, so a default set inside a scope shows only after it
 * ends.
 */
#include "TovelText/Color.h"

namespace {
// Per thread, so that a background renderer never races the main thread's drawing passes.
thread_local Appearance t_defaultAppearance = Appearance::light;
thread_local std::optional<Appearance> t_scopedAppearance;
} // namespace

Color Color::dynamic(Provider provider)
{
    Color color;
    color.m_provider = std::make_shared<const Provider>(std::move(provider));
    return color;
}

Color Color::withoutSrgb(const QColor &drawn)
{
    Color color(drawn);
    color.m_withoutSrgb = true;
    return color;
}

bool Color::isValid() const
{
    // A provider counts as valid if it is callable, without being run; a pair is judged by its
    // light half alone.
    return m_provider ? bool(*m_provider) : m_light.isValid();
}

bool Color::isDynamic() const
{
    return m_provider || m_light != m_dark;
}

QColor Color::resolved(Appearance appearance) const
{
    if (m_provider)
        return *m_provider ? (*m_provider)(appearance) : QColor();
    return appearance == Appearance::dark ? m_dark : m_light;
}

std::optional<QColor> Color::toSrgb(Appearance appearance) const
{
    if (m_withoutSrgb)
        return std::nullopt;
    const QColor color = resolved(appearance);
    if (!color.isValid())
        return std::nullopt;
    // Our colours are all sRGB already; other specs (HSV, CMYK, extended) convert to it.
    return color.toRgb();
}

Color Color::withAlpha(qreal alpha) const
{
    if (m_provider) {
        auto provider = m_provider;
        return dynamic([provider, alpha](Appearance appearance) {
            QColor color = (*provider)(appearance);
            color.setAlphaF(float(alpha));
            return color;
        });
    }
    // Starting from a copy keeps the mark for having no sRGB value.
    Color color = *this;
    color.m_light.setAlphaF(float(alpha));
    color.m_dark.setAlphaF(float(alpha));
    return color;
}

Appearance Color::currentAppearance()
{
    return t_scopedAppearance.value_or(t_defaultAppearance);
}

void Color::setDefaultAppearance(Appearance appearance)
{
    t_defaultAppearance = appearance;
}

Color::DrawingAppearance::DrawingAppearance(Appearance appearance) : m_previous(t_scopedAppearance)
{
    t_scopedAppearance = appearance;
}

Color::DrawingAppearance::~DrawingAppearance()
{
    // Empty after the outermost scope, which brings the default back; nested scopes must end in
    // reverse order.
    t_scopedAppearance = m_previous;
}

bool operator==(const Color &a, const Color &b)
{
    // Providers compare by pointer, so two `withAlpha` calls on one provider colour give unequal
    // colours.
    if (a.m_provider || b.m_provider)
        return a.m_provider == b.m_provider;
    return a.m_light == b.m_light && a.m_dark == b.m_dark && a.m_withoutSrgb == b.m_withoutSrgb;
}
