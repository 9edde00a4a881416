#pragma once

#include "Shared/Themes/Edge.h"

#include <QString>

// How a view enters and leaves. Only the kinds the views use; custom transitions carry a name the
// view that defines them recognises.
struct Transition {
    enum class Kind { identity, opacity, move, scale, custom };
    Kind kind = Kind::identity;
    Edge edge = Edge::bottom;
    QString name;

    static Transition identity() { return {}; }
    static Transition opacity() { return {Kind::opacity, Edge::bottom, {}}; }
    static Transition move(Edge edge) { return {Kind::move, edge, {}}; }
    static Transition scale() { return {Kind::scale, Edge::bottom, {}}; }
    static Transition custom(const QString &name) { return {Kind::custom, Edge::bottom, name}; }

    friend bool operator==(const Transition &, const Transition &) = default;
};
