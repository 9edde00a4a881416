#include "Shared/MermaidReading/MermaidSVG.h"
#include "Shared/MermaidReading/MermaidCorner.h"
#include "Shared/MermaidReading/MermaidLineInk.h"
#include "Shared/MermaidReading/MermaidMark.h"
#include "Shared/MermaidReading/MermaidText.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

using Line = MermaidScene::Line;

QString points(const QList<QPointF> &list)
{
    QStringList parts;
    parts.reserve(list.size());
    for (const QPointF &p : list)
        parts.append(MermaidSVG::point(p));
    return parts.join(QLatin1Char(' '));
}

} // namespace

QString MermaidSVG::hex(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    const auto channel = [](float value) { return int(std::round(double(value) * 255.0)); };
    const int value = channel(rgb.redF()) * 65536 + channel(rgb.greenF()) * 256 + channel(rgb.blueF());
    return QLatin1Char('#') + QString::number(value, 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

QString MermaidSVG::number(qreal value)
{
    const qreal r = std::round(value * 10) / 10;
    if (!std::isfinite(r))
        return QStringLiteral("0");
    if (r == std::trunc(r)) {
        // Whole values never print a sign for zero.
        const qreal whole = r == 0 ? 0 : r;
        return QString::number(whole, 'f', 0);
    }
    return QString::number(r, 'f', 1);
}

QString MermaidSVG::point(QPointF p)
{
    return number(p.x()) + QLatin1Char(',') + number(p.y());
}

QString MermaidSVG::pathData(const QList<QPointF> &list, bool smooth)
{
    if (list.isEmpty())
        return QString();
    QString d = QLatin1Char('M') + point(list.first());
    if (smooth && list.size() > 2) {
        for (qsizetype i = 1; i + 1 < list.size(); ++i) {
            const auto corner = MermaidCorner::at(list[i - 1], list[i], list[i + 1]);
            if (!corner) {
                d += QStringLiteral(" L") + point(list[i]);
                continue;
            }
            d += QStringLiteral(" L") + point(corner->start) + QStringLiteral(" A10,10 0 0 ")
                 + (corner->sweep ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char(' ') + point(corner->end);
        }
        d += QStringLiteral(" L") + point(list.last());
        return d;
    }
    for (qsizetype i = 1; i < list.size(); ++i)
        d += QStringLiteral(" L") + point(list[i]);
    return d;
}

QString MermaidSVG::escaped(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return out;
}

QString MermaidSVG::shape(const MermaidScene::Box &box, const QString &attributes)
{
    using Shape = MermaidScene::Shape;
    const QRectF f = box.frame;
    const qreal w = f.width(), h = f.height();
    const auto rect = [&](std::optional<qreal> rx, std::optional<qreal> ry) {
        QString element = QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"")
                              .arg(number(f.left()), number(f.top()), number(w), number(h));
        if (rx)
            element += QStringLiteral(" rx=\"%1\"").arg(number(*rx));
        if (ry)
            element += QStringLiteral(" ry=\"%1\"").arg(number(*ry));
        return element;
    };
    QString element;
    switch (box.shape) {
    case Shape::rectangle:
    case Shape::subroutine:
        element = rect(std::nullopt, std::nullopt);
        break;
    case Shape::rounded:
        element = rect(std::min({w / 2, h / 2, qreal(6)}), std::nullopt);
        break;
    case Shape::stadium:
        element = rect(std::min(w, h) / 2, std::nullopt);
        break;
    case Shape::cylinder:
        element = rect(std::min(w / 2, qreal(10)), qreal(5));
        break;
    case Shape::circle:
        element = QStringLiteral("<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\"")
                      .arg(number(f.center().x()), number(f.center().y()), number(w / 2), number(h / 2));
        break;
    case Shape::diamond:
        element = QStringLiteral("<polygon points=\"%1\"")
                      .arg(points({{f.center().x(), f.top()},
                                   {f.right(), f.center().y()},
                                   {f.center().x(), f.bottom()},
                                   {f.left(), f.center().y()}}));
        break;
    case Shape::hexagon: {
        const qreal i = std::min(w / 4, h / 2);
        element = QStringLiteral("<polygon points=\"%1\"")
                      .arg(points({{f.left() + i, f.top()},
                                   {f.right() - i, f.top()},
                                   {f.right(), f.center().y()},
                                   {f.right() - i, f.bottom()},
                                   {f.left() + i, f.bottom()},
                                   {f.left(), f.center().y()}}));
        break;
    }
    }
    return element + QLatin1Char(' ') + attributes + QStringLiteral("/>\n");
}

MermaidSVG::LineContext MermaidSVG::LineContext::from(const MermaidStyle &style)
{
    return {style.ink, style.fontSize, hex(style.page), hex(style.secondary)};
}

void MermaidSVG::writeLine(QString &out, const Line &line, const LineContext &context)
{
    if (line.points.size() < 2)
        return;
    const MermaidLineInk ink = MermaidLineInk::of(line, context.ink);
    const QString stroke = hex(ink.colour);
    const QString opacity = QString::number(ink.colour.alphaF(), 'f', 2);
    const qreal width = ink.width;

    out += QStringLiteral("<path d=\"%1\" fill=\"none\" stroke=\"%2\" stroke-opacity=\"%3\" stroke-width=\"%4\"")
               .arg(pathData(line.points, line.smooth), stroke, opacity, number(width));
    if (line.dashed)
        out += QStringLiteral(" stroke-dasharray=\"4 3\"");
    out += QStringLiteral("/>\n");

    for (const MermaidMark &piece : MermaidMark::pieces(line)) {
        switch (piece.kind) {
        case MermaidMark::Kind::stroke:
            out += QStringLiteral("<polyline points=\"%1\" fill=\"none\" stroke=\"%2\" stroke-opacity=\"%3\" "
                                  "stroke-width=\"1.2\"/>\n")
                       .arg(points(piece.points), stroke, opacity);
            break;
        case MermaidMark::Kind::fill:
            out += QStringLiteral("<polygon points=\"%1\" fill=\"%2\" fill-opacity=\"%3\" stroke=\"none\"/>\n")
                       .arg(points(piece.points), stroke, opacity);
            break;
        case MermaidMark::Kind::hollow:
            out += QStringLiteral("<polygon points=\"%1\" fill=\"%2\" stroke=\"%3\" stroke-opacity=\"%4\" "
                                  "stroke-width=\"1.2\"/>\n")
                       .arg(points(piece.points), context.pageHex, stroke, opacity);
            break;
        case MermaidMark::Kind::ring:
            out += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\" stroke=\"%5\" "
                                  "stroke-opacity=\"%6\" stroke-width=\"1.2\"/>\n")
                       .arg(number(piece.centre.x()), number(piece.centre.y()), number(piece.radius),
                            context.pageHex, stroke, opacity);
            break;
        }
    }

    if (!line.label || line.label->isEmpty())
        return;
    const QPointF m = MermaidScene::midpoint(line.points);
    const Font font = MermaidText::systemFont(context.fontSize);
    const QFontMetricsF fm = MermaidText::metrics(font);
    const qreal pitch = MermaidText::pitch(fm);
    const QSizeF size = MermaidText::size(*line.label, font);
    out += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
               .arg(number(m.x() - size.width() / 2 - 4), number(m.y() - size.height() / 2 - 1),
                    number(size.width() + 8), number(size.height() + 2), context.pageHex);
    const QStringList lines = line.label->split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qreal baseline = m.y() - size.height() / 2 + qreal(i) * pitch + fm.ascent() + 1;
        out += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" fill=\"%3\">%4</text>\n")
                   .arg(number(m.x()), number(baseline), context.secondaryHex, escaped(lines[i]));
    }
}
