#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

// A small force-directed simulation of circular bodies joined by springs, deterministic to the
// last bit: starting places come from seeds, a neighbour fan or a golden-angle spiral, and every
// loop runs in input order, so the same input always gives the same picture. The origin is the
// middle of the picture; the anchor body is drawn to it and the others settle around it.
//
// A plain value that its owner mutates on one thread. Charge and collision visit every pair of
// bodies on every tick: quadratic by design, meant for some tens of bodies.
template <typename ID>
class ForceLayout {
public:
    struct Body {
        ID id{};
        double x = 0;
        double y = 0;
        double vx = 0; // units per tick
        double vy = 0;
        bool pinned = false;
        double radius = 0;
        double orbit = 0; // radius of the ring the body is drawn to; 0 draws it to the centre instead
        bool operator==(const Body &) const = default;
    };

    struct Spring {
        qsizetype a = 0;
        qsizetype b = 0;
        double length = 0;
        double strength = 0;
        bool operator==(const Spring &) const = default;
    };

    // Two ends and a rest length.
    struct Link {
        ID a{};
        ID b{};
        double length = 0;
    };

    using Measure = std::function<double(const ID &)>;

    // No bodies at all.
    ForceLayout() = default;

    // `radius` and `orbit` are called once per id; `seed` gives fixed starting places. A repeated
    // id keeps its last index in the lookup but gets a body for every entry.
    ForceLayout(const QList<ID> &ids, const Measure &radius, const QList<Link> &links,
                const std::optional<ID> &anchor, const QHash<ID, QPointF> &seed = {}, const Measure &orbit = {})
    {
        for (qsizetype i = 0; i < ids.size(); ++i)
            m_lookup.insert(ids[i], i);

        // An unseeded end of a link starts beside its seeded other end; the last such link wins.
        QHash<ID, ID> neighbour;
        for (const Link &link : links) {
            const bool aSeeded = seed.contains(link.a);
            const bool bSeeded = seed.contains(link.b);
            if (!aSeeded && bSeeded)
                neighbour.insert(link.a, link.b);
            else if (!bSeeded && aSeeded)
                neighbour.insert(link.b, link.a);
        }

        m_bodies.reserve(ids.size());
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const ID &id = ids[i];
            Body body;
            body.id = id;
            if (const auto s = seed.constFind(id); s != seed.cend()) {
                body.x = s->x();
                body.y = s->y();
            } else if (const auto n = neighbour.constFind(id); n != neighbour.cend()) {
                const QPointF at = seed.value(*n);
                const double theta = std::atan2(at.y(), at.x()) + double((i % 7) - 3) * 0.35;
                body.x = at.x() + 60 * std::cos(theta);
                body.y = at.y() + 60 * std::sin(theta);
            } else if (anchor && *anchor == id) {
                body.x = 0;
                body.y = 0;
            } else {
                const double r = 40 * std::sqrt(double(i) + 0.5);
                const double theta = double(i) * 2.399963229728653;
                body.x = r * std::cos(theta);
                body.y = r * std::sin(theta);
            }
            body.radius = radius ? radius(id) : 0;
            body.orbit = orbit ? orbit(id) : 0;
            m_bodies.append(body);
        }

        // A link into a crowded body pulls more weakly.
        QList<int> degree(m_bodies.size(), 0);
        QList<Spring> kept;
        for (const Link &link : links) {
            const auto a = m_lookup.constFind(link.a);
            const auto b = m_lookup.constFind(link.b);
            if (a == m_lookup.cend() || b == m_lookup.cend() || *a == *b)
                continue;
            ++degree[*a];
            ++degree[*b];
            kept.append(Spring{*a, *b, link.length, 0});
        }
        for (Spring &spring : kept)
            spring.strength = 1.0 / double(std::max(1, std::min(degree[spring.a], degree[spring.b])));
        m_springs = std::move(kept);

        m_anchor = anchor;
    }

    const QList<Body> &bodies() const { return m_bodies; }

    const std::optional<ID> &anchor() const { return m_anchor; }
    void setAnchor(std::optional<ID> anchor) { m_anchor = std::move(anchor); }

    double alpha() const { return m_alpha; }
    void setAlpha(double value) { m_alpha = value; }
    double alphaTarget() const { return m_alphaTarget; }
    void setAlphaTarget(double value) { m_alphaTarget = value; }
    double alphaMin() const { return m_alphaMin; }
    double alphaDecay() const { return m_alphaDecay; }
    double velocityDecay() const { return m_velocityDecay; }
    double charge() const { return m_charge; }
    void setCharge(double value) { m_charge = value; }
    double anchorStrength() const { return m_anchorStrength; }
    void setAnchorStrength(double value) { m_anchorStrength = value; }
    double boundsHalfWidth() const { return m_boundsHalfWidth; }
    void setBoundsHalfWidth(double value) { m_boundsHalfWidth = value; }
    double boundsHalfHeight() const { return m_boundsHalfHeight; }
    void setBoundsHalfHeight(double value) { m_boundsHalfHeight = value; }
    double orbitAspect() const { return m_orbitAspect; }
    void setOrbitAspect(double value) { m_orbitAspect = value; }
    double orbitStrength() const { return m_orbitStrength; }
    void setOrbitStrength(double value) { m_orbitStrength = value; }

    // Writable access to a body's fields other than its id.
    void setBody(qsizetype index, const Body &body)
    {
        const ID id = m_bodies[index].id;
        m_bodies[index] = body;
        m_bodies[index].id = id;
    }

    bool isSettled() const { return m_alpha < m_alphaMin && m_alphaTarget == 0; }

    // One step of the simulation; it does not look at isSettled.
    void tick()
    {
        m_alpha = m_alpha + (m_alphaTarget - m_alpha) * m_alphaDecay;
        if (m_bodies.isEmpty())
            return;
        const double alpha = m_alpha;

        for (const Spring &spring : std::as_const(m_springs)) {
            Body &a = m_bodies[spring.a];
            Body &b = m_bodies[spring.b];
            double dx = (b.x + b.vx) - (a.x + a.vx);
            double dy = (b.y + b.vy) - (a.y + a.vy);
            if (dx == 0 && dy == 0) {
                dx = 0.01;
                dy = 0.01;
            }
            const double l = std::sqrt(dx * dx + dy * dy);
            const double k = (l - spring.length) / l * alpha * spring.strength;
            b.vx -= dx * k / 2;
            b.vy -= dy * k / 2;
            a.vx += dx * k / 2;
            a.vy += dy * k / 2;
        }

        const qsizetype count = m_bodies.size();
        for (qsizetype i = 0; i < count; ++i) {
            for (qsizetype j = i + 1; j < count; ++j) {
                Body &bi = m_bodies[i];
                Body &bj = m_bodies[j];
                double dx = bj.x - bi.x;
                double dy = bj.y - bi.y;
                // Coincident bodies part the same way every time.
                if (dx == 0 && dy == 0) {
                    dx = double(j - i) * 0.37;
                    dy = double(i + j) * 0.21;
                }
                const double d2 = std::max(36.0, dx * dx + dy * dy);
                const double w = m_charge * alpha / d2;
                bi.vx += dx * w;
                bi.vy += dy * w;
                bj.vx -= dx * w;
                bj.vy -= dy * w;
                const double d = std::sqrt(d2);
                const double m = bi.radius + bj.radius;
                if (m > d) {
                    const double s = (m - d) / d * 0.7;
                    bi.vx -= dx * s;
                    bi.vy -= dy * s;
                    bj.vx += dx * s;
                    bj.vy += dy * s;
                }
            }
        }

        // The shorter axis of the box pulls harder, so the cloud takes the box's shape.
        const bool bounded = m_boundsHalfWidth > 0 && m_boundsHalfHeight > 0;
        double sx = 1;
        double sy = 1;
        if (bounded) {
            if (m_boundsHalfHeight / m_boundsHalfWidth < 1)
                sy = std::min(m_boundsHalfWidth / m_boundsHalfHeight, 2.5);
            else
                sx = std::min(m_boundsHalfHeight / m_boundsHalfWidth, 2.5);
        }

        for (Body &body : m_bodies) {
            if (body.orbit != 0)
                continue;
            const bool isAnchor = m_anchor && *m_anchor == body.id;
            const double k = (isAnchor ? 2.5 : 0.3) * m_anchorStrength;
            body.vx -= body.x * k * alpha * (isAnchor ? 1.0 : sx);
            body.vy -= body.y * k * alpha * (isAnchor ? 1.0 : sy);
        }

        for (Body &body : m_bodies) {
            if (!(body.orbit > 0))
                continue;
            const double ex = body.x / m_orbitAspect;
            const double r = std::max(1.0, std::sqrt(ex * ex + body.y * body.y));
            const double k = (r - body.orbit) / r * m_orbitStrength * alpha;
            body.vx -= body.x * k;
            body.vy -= body.y * k;
        }

        // Steered back softly, not clamped; the radius comes off the horizontal limit only.
        if (bounded) {
            for (Body &body : m_bodies) {
                if (body.pinned)
                    continue;
                const double limitX = std::max(0.0, m_boundsHalfWidth - body.radius / 2);
                const double limitY = std::max(0.0, m_boundsHalfHeight);
                const double px = body.x + body.vx;
                const double py = body.y + body.vy;
                if (std::abs(px) > limitX) {
                    const double e = px < 0 ? -limitX : limitX;
                    body.vx -= 0.2 * (px - e);
                }
                if (std::abs(py) > limitY) {
                    const double f = py < 0 ? -limitY : limitY;
                    body.vy -= 0.2 * (py - f);
                }
            }
        }

        for (Body &body : m_bodies) {
            if (body.pinned) {
                body.vx = 0;
                body.vy = 0;
                continue;
            }
            body.vx *= (1 - m_velocityDecay);
            body.vy *= (1 - m_velocityDecay);
            body.x += body.vx;
            body.y += body.vy;
        }
    }

    // Ticks until settled, at most `limit` times.
    void settle(int limit = 400)
    {
        for (int count = 0; !isSettled() && count < limit; ++count)
            tick();
    }

    // Never lowers alpha.
    void reheat(double value = 0.5)
    {
        if (m_alpha <= value)
            m_alpha = value;
    }

    void pin(const ID &id, double x, double y)
    {
        const auto found = m_lookup.constFind(id);
        if (found == m_lookup.cend())
            return;
        Body &body = m_bodies[*found];
        body.pinned = true;
        body.x = x;
        body.y = y;
        body.vx = 0;
        body.vy = 0;
    }

    // The body stays where it is, free to move again.
    void release(const ID &id)
    {
        const auto found = m_lookup.constFind(id);
        if (found != m_lookup.cend())
            m_bodies[*found].pinned = false;
    }

    std::optional<QPointF> position(const ID &id) const
    {
        const auto found = m_lookup.constFind(id);
        if (found == m_lookup.cend())
            return std::nullopt;
        const Body &body = m_bodies[*found];
        return QPointF(body.x, body.y);
    }

    QHash<ID, QPointF> positions() const
    {
        QHash<ID, QPointF> result;
        result.reserve(m_bodies.size());
        for (const Body &body : m_bodies)
            result.insert(body.id, QPointF(body.x, body.y));
        return result;
    }

    bool operator==(const ForceLayout &) const = default;

private:
    QList<Body> m_bodies;
    QHash<ID, qsizetype> m_lookup;
    QList<Spring> m_springs;
    std::optional<ID> m_anchor;
    double m_alpha = 1;
    double m_alphaTarget = 0;
    double m_alphaMin = 0.002;
    double m_alphaDecay = 0.020502271193923338; // 1 − 0.002^(1/300): from 1 to alphaMin in 300 ticks
    double m_velocityDecay = 0.42;
    double m_charge = -900;
    double m_anchorStrength = 0.12;
    double m_boundsHalfWidth = 0;
    double m_boundsHalfHeight = 0;
    double m_orbitAspect = 1;
    double m_orbitStrength = 0.08;
};
