#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QIcon;
class QImage;
class QPainter;
class QRectF;

// A symbol named as the views name them ("bold", "chevron.left"), drawn from the bundled Lucide
// icons through one table (SymbolTable.txt). Lucide strokes in `currentColor`, so the colour is
// written into the SVG text before rendering. A name missing from the table gives a null symbol,
// which draws nothing.
class SymbolIcon {
public:
    SymbolIcon() = default;
    static SymbolIcon named(const QString &name);

    // Every symbol name of the table, in table order.
    static QStringList names();
    // The resource path of the name's icon; empty when the table lacks the name.
    static QString resourcePath(const QString &name);

    bool isNull() const { return m_path.isEmpty(); }
    const QString &name() const { return m_name; }

    // The icon's SVG text stroked in `color` (its alpha included); empty for a null symbol.
    QByteArray svg(const QColor &color) const;
    // Draws the symbol centred in `rect`, keeping its square shape.
    void paint(QPainter &painter, const QRectF &rect, const QColor &color) const;
    // The symbol `pointSize` points square, at the given pixel density; a null image for a null
    // symbol or a size below one point.
    QImage image(qreal pointSize, const QColor &color, qreal devicePixelRatio = 1) const;
    // An icon for buttons, drawn at whatever size the button asks for. Empty for a null symbol.
    QIcon icon(const QColor &color) const;

private:
    QString m_name;
    QString m_path;
};
