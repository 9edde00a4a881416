#pragma once

#include "Shared/CanvasKit/CanvasDocument.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <optional>

// Which connection dot the pointer grabs to start an edge, where a dragged edge lands, and which
// side an edge end stores. The caller offers the cards in order of preference (topmost first):
// wherever two candidates are equally good, the earlier one wins.
namespace CanvasConnectionTarget {

using Side = CanvasDocument::Side;

// One connection dot of a card.
struct Anchor {
    Side side = Side::top;
    QPointF point;
    friend bool operator==(const Anchor &, const Anchor &) = default;
};

// A card offered as a connection target: `covers` when the pointer lies on the card itself.
struct Card {
    QString id;
    QRectF rect;
    bool covers = false;
    QList<Anchor> anchors;
    friend bool operator==(const Card &, const Card &) = default;
};

// The dot grabbed to start a connection, and how far the pointer was from it.
struct Grab {
    QString id;
    Side side = Side::top;
    double distance = 0;
    friend bool operator==(const Grab &, const Grab &) = default;
};

// The card, side and dot where a dragged connection ends.
struct Landing {
    QString id;
    Side side = Side::top;
    QPointF point;
    friend bool operator==(const Landing &, const Landing &) = default;
};

// The nearest dot within `reach`. A dot within `precise` always wins; beyond it, a dot of a
// `preferred` card (the selection, the card under the pointer) wins over a nearer one elsewhere.
std::optional<Grab> grab(const QPointF &at, const QList<Card> &cards, const QSet<QString> &preferred, double reach,
                         double precise);
// The card a connection dropped at the point lands on: the first card covering it, else the
// nearest within `forgiveness`; never the source card. Lands on that card's dot nearest the point.
std::optional<Landing> drop(const QPointF &at, const QList<Card> &cards, const QString &source, double forgiveness);
// The straight distance from the point to the rectangle; 0 inside or on its edge.
double gap(const QPointF &from, const QRectF &to);
// The side an end with no stored side floats to: the side of `of` facing `toward`.
Side floatingSide(const QRectF &of, const QRectF &toward);
// The side to store for an end that landed on `landed`: none when the end would float there
// anyway and the user did not aim at a dot, so that it keeps floating.
std::optional<Side> sideToPin(Side landed, bool aimed, Side floating);

} // namespace CanvasConnectionTarget
