#pragma once

#include "Shared/CanvasKit/CanvasDocument.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <optional>

class Pasteboard;

// Cards copied off a board: their records as stored and the edges among them, carried on the
// pasteboard as a small JSON Canvas fragment under a type of our own, with the cards' plain-text
// digest beside it for other applications.
struct CanvasClipboard {
    QList<QJsonObject> nodes;
    QList<QJsonObject> edges;

    // The fresh copies a paste inserts.
    struct Pasted {
        QList<QJsonObject> nodes;
        QList<QJsonObject> edges;
        QHash<QString, QString> idMap;
        QList<QString> newIDs() const;
    };

    // The MIME type of the fragment, named after the application's reverse-DNS identifier.
    static const QString &pasteboardType();

    // The cards with those ids, in board order, and the edges with both ends among them; nothing
    // when no card is chosen.
    static std::optional<CanvasClipboard> make(const CanvasDocument &document, const QSet<QString> &ids);
    // A fragment whose "nodes" is not a non-empty list of objects is no clipboard.
    static std::optional<CanvasClipboard> read(const Pasteboard &pasteboard);
    void write(Pasteboard &pasteboard) const;
    // The fragment's bytes: compact JSON, keys sorted.
    QByteArray json() const;

    // Copies with fresh ids, their bounds centred on `centre` (board units) and shifted by 24
    // both ways while they would land exactly on rectangles already there. A position that is
    // not finite, or too large for a whole number, puts its card at the centre.
    Pasted instantiated(QPointF centre, const QList<QRectF> &avoiding) const;
};
