#pragma once

#include <QColor>

#include <functional>
#include <memory>
#include <optional>

// The appearance a colour is drawn for. `unmatched` is an appearance whose best match is neither
// light nor dark; like light, it takes the light value of every pair.
enum class Appearance { light, dark, unmatched };

// A colour as the text system stores it: one fixed colour, a pair that follows the window's light
// or dark appearance, or a provider run each time the colour is resolved. Pairs and providers are
// resolved only when drawing, so that switching the appearance needs no restyling.
//
// A colour may also have no sRGB value at all (a pattern or image colour): it still draws, as its
// stand-in colour, but `toSrgb()` gives nothing, and code that measures colours must cope with that.
class Color {
public:
    using Provider = std::function<QColor(Appearance)>;

    Color() = default;
    Color(const QColor &fixed) : m_light(fixed), m_dark(fixed) {}
    Color(Qt::GlobalColor fixed) : Color(QColor(fixed)) {}
    Color(const QColor &light, const QColor &dark) : m_light(light), m_dark(dark) {}

    // A colour computed from the appearance at every resolution. Two provider colours are equal
    // only when they share one provider (copies of one `dynamic` colour), so that attribute runs
    // holding the same colour still merge.
    static Color dynamic(Provider provider);
    // A colour that cannot be expressed in sRGB; it draws as `drawn`.
    static Color withoutSrgb(const QColor &drawn);

    bool isValid() const;
    bool isDynamic() const;
    bool hasSrgb() const { return !m_withoutSrgb; }
    QColor light() const { return resolved(Appearance::light); }
    QColor dark() const { return resolved(Appearance::dark); }

    QColor resolved(Appearance appearance) const;
    QColor resolved(bool darkAppearance) const { return resolved(darkAppearance ? Appearance::dark : Appearance::light); }
    // Resolved for the current drawing appearance.
    QColor resolved() const { return resolved(currentAppearance()); }

    // The sRGB value for the appearance (the current drawing appearance without one); nothing for
    // a colour without sRGB value or an invalid colour.
    std::optional<QColor> toSrgb(Appearance appearance) const;
    std::optional<QColor> toSrgb() const { return toSrgb(currentAppearance()); }

    // The same colour (every appearance) with its alpha replaced.
    Color withAlpha(qreal alpha) const;

    // The appearance colours are drawn for on this thread: the application's appearance, or the
    // one a drawing pass set with a `DrawingAppearance` scope. Other threads start light.
    static Appearance currentAppearance();
    // The appearance outside any scope on the calling thread: the main thread sets the
    // application's appearance here.
    static void setDefaultAppearance(Appearance appearance);

    // Draws as `appearance` for its lifetime, then restores what was current before. Scopes nest.
    class DrawingAppearance {
    public:
        explicit DrawingAppearance(Appearance appearance);
        explicit DrawingAppearance(bool darkAppearance)
            : DrawingAppearance(darkAppearance ? Appearance::dark : Appearance::light) {}
        ~DrawingAppearance();
        DrawingAppearance(const DrawingAppearance &) = delete;
        DrawingAppearance &operator=(const DrawingAppearance &) = delete;

    private:
        std::optional<Appearance> m_previous;
    };

    friend bool operator==(const Color &a, const Color &b);

private:
    QColor m_light;
    QColor m_dark;
    std::shared_ptr<const Provider> m_provider;
    bool m_withoutSrgb = false;
};
