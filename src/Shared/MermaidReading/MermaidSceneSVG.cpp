/*
 * Turns a scene into one self-contained SVG string, with the same colours, offsets and stacking
 * order as painting the scene with QPainter. Document resolves the style's colours and font
 * metrics once in its constructor, and its methods then append finished elements to the shared
 * string `out`. MermaidScene::svg opens the root element, feeds the scene's items through Document
 * and MermaidSVG::writeLine, and closes the root. SVG paints elements in document order, so the
 * order of those calls alone decides what covers what.
 */
#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidSVG.h"
#include "Shared/MermaidReading/MermaidText.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Box = MermaidScene::Box;
using Label = MermaidScene::Label;
using MermaidSVG::escaped;
using MermaidSVG::number;

// The ascent and line pitch of one font: all a text element's baseline needs.
struct TextMetrics {
    qreal ascent = 0;
    qreal pitch = 0;

    static TextMetrics of(const Font &font)
    {
        const QFontMetricsF metrics = MermaidText::metrics(font);
        return {metrics.ascent(), MermaidText::pitch(metrics)};
    }

    qreal baseline(qreal top, qsizetype line) const { return top + qreal(line) * pitch + ascent + 1; }
    // An empty list still counts as one line, so the height is never less than one pitch.
    qreal height(const QStringList &lines) const { return qreal(std::max<qsizetype>(lines.size(), 1)) * pitch; }
};

// Keeps a reference to the style rather than a copy, so the style must outlive the document.
struct Document {
    const MermaidStyle &style;
    QString out;
    QString ink;
    QString page;
    QString secondary;
    TextMetrics regular;
    TextMetrics semibold;
    TextMetrics small;
    // Two points below the style's size but never under 9: a style of 13 gives 11, one of 10 gives
    // 9.
    qreal smallSize = 9;
    MermaidSVG::LineContext lineContext;

    explicit Document(const MermaidStyle &style)
        : style(style), ink(MermaidSVG::hex(style.ink)), page(MermaidSVG::hex(style.page)),
          secondary(MermaidSVG::hex(style.secondary)),
          regular(TextMetrics::of(MermaidText::systemFont(style.fontSize))),
          semibold(TextMetrics::of(MermaidText::systemFont(style.fontSize, true))),
          smallSize(std::max<qreal>(style.fontSize - 2, 9)),
          lineContext(MermaidSVG::LineContext::from(style))
    {
        // Set here rather than in the initialiser list because `small` is declared before
        // `smallSize`; members initialise in declaration order, so the list would read the size
        // before it has its computed value.
        small = TextMetrics::of(MermaidText::systemFont(smallSize));
    }

    // One text element per line; `extra` follows the fill attribute.
    void text(const QString &content, qreal x, qreal top, const TextMetrics &metrics, const QString &anchor,
              const QString &fill, const QString &extra)
    {
        // Blank lines are kept by the split, so the lines after them stay at their own pitch. The
        // placeholders below are filled in a single pass, so a label that contains "%1" comes out
        // unchanged. `extra` follows the fill's closing quote directly and must therefore start
        // with a space when it isn't empty.
        const QStringList lines = content.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i)
            out += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"%3\" fill=\"%4\"%5>%6</text>\n")
                       .arg(number(x), number(metrics.baseline(top, i)), anchor, fill, extra, escaped(lines[i]));
    }

    void wedge(const MermaidScene::Wedge &w)
    {
        // With y pointing down, growing angles run clockwise. For centre (50, 50) and radius 10,
        // an arc from 0 to π/2 goes from (60, 50) to (50, 60).
        const QPointF s(w.centre.x() + w.radius * std::cos(w.start), w.centre.y() + w.radius * std::sin(w.start));
        const QPointF e(w.centre.x() + w.radius * std::cos(w.end), w.centre.y() + w.radius * std::sin(w.end));
        // Two arcs of one radius join the same end points; this flag picks the longer one once the
        // sweep passes half a turn. The fixed 1 after it in the path keeps the direction
        // clockwise.
        const QString large = w.end - w.start > std::numbers::pi ? QStringLiteral("1") : QStringLiteral("0");
        out += QStringLiteral("<path d=\"M%1 L%2 A%3,%3 0 %4 1 %5 Z\" fill=\"%6\" stroke=\"%7\" stroke-width=\"1.5\"/>\n")
                   .arg(MermaidSVG::point(w.centre), MermaidSVG::point(s), number(w.radius), large,
                        MermaidSVG::point(e), MermaidSVG::hex(MermaidStyle::seriesColour(w.fillIndex)), page);
    }

    // Takes groups and bands only; svg() sends the other boxes to node().
    void background(const Box &box)
    {
        QString attributes;
        // Tested before the group case, so a box that is both gets the band's fill and no dashed
        // outline.
        if (box.band) {
            attributes = box.tint ? QStringLiteral("fill=\"%1\" fill-opacity=\"0.08\" stroke=\"none\"")
                                        .arg(MermaidSVG::hex(MermaidStyle::seriesColour(*box.tint)))
                                  : QStringLiteral("fill=\"%1\" fill-opacity=\"0.035\" stroke=\"none\"").arg(ink);
        } else {
            attributes = QStringLiteral("fill=\"%1\" fill-opacity=\"0.025\" stroke=\"%1\" stroke-opacity=\"0.3\" "
                                        "stroke-width=\"1\" stroke-dasharray=\"4 3\"")
                             .arg(ink);
        }
        out += MermaidSVG::shape(box, attributes);
        if (!box.label.isEmpty())
            text(box.label, box.frame.left() + 8, box.frame.top() + 5, semibold, QStringLiteral("start"), secondary,
                 QStringLiteral(" font-weight=\"600\""));
    }

    void rule(qreal x1, qreal y1, qreal x2, qreal y2, const QString &colour, const QString &opacity,
              const QString &width)
    {
        out += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-opacity=\"%6\" "
                              "stroke-width=\"%7\"/>\n")
                   .arg(number(x1), number(y1), number(x2), number(y2), colour, opacity, width);
    }

    void node(const Box &box)
    {
        const QRectF f = box.frame;
        // Returns early, so a dot's label is not written.
        if (box.isDot) {
            out += QStringLiteral("<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" fill=\"%5\"/>\n")
                       .arg(number(f.center().x()), number(f.center().y()), number(f.width() / 2),
                            number(f.height() / 2), ink);
            return;
        }
        // A series-filled box is a flat shape without outline, rules or dividers; its label is
        // still written below.
        if (box.fillIndex) {
            out += MermaidSVG::shape(box, QStringLiteral("fill=\"%1\" stroke=\"none\"")
                                              .arg(MermaidSVG::hex(MermaidStyle::seriesColour(*box.fillIndex))));
        } else {
            const QString colour = box.tint ? MermaidSVG::hex(MermaidStyle::seriesColour(*box.tint)) : ink;
            const QString fillOpacity = box.tint ? QStringLiteral("0.22") : QStringLiteral("0.05");
            const QString strokeOpacity = box.tint ? QStringLiteral("1") : QStringLiteral("0.55");
            // An opaque page-coloured base comes first because the fill over it is only 5 or 22
            // percent opaque, and lines written earlier would show through.
            out += MermaidSVG::shape(box, QStringLiteral("fill=\"%1\" stroke=\"none\"").arg(page));
            out += MermaidSVG::shape(box, QStringLiteral("fill=\"%1\" fill-opacity=\"%2\" stroke=\"%1\" "
                                                         "stroke-opacity=\"%3\" stroke-width=\"%4\"")
                                              .arg(colour, fillOpacity, strokeOpacity, number(box.strong ? 2.2 : 1.2)));
            if (box.shape == MermaidScene::Shape::subroutine) {
                for (const qreal x : {f.left() + 7, f.right() - 7})
                    rule(x, f.top(), x, f.bottom(), colour, strokeOpacity, QStringLiteral("1.2"));
            }
            // Dividers are heights in scene coordinates, not offsets from the frame's top.
            for (const qreal y : box.dividers)
                rule(f.left(), y, f.right(), y, colour, strokeOpacity, QStringLiteral("1"));
        }
        if (box.label.isEmpty())
            return;
        const TextMetrics &metrics = box.labelBold ? semibold : regular;
        // Centres the whole block of lines: three lines at pitch 16 are 48 high, so around a
        // centre at y 100 the first line's top is 76.
        const qreal height = metrics.height(box.label.split(QLatin1Char('\n')));
        text(box.label, f.center().x(), f.center().y() - height / 2, metrics, QStringLiteral("middle"), ink,
             box.labelBold ? QStringLiteral(" font-weight=\"600\"") : QString());
    }

    void label(const Label &label)
    {
        const TextMetrics &metrics = label.small ? small : label.bold ? semibold : regular;
        // The anchor lets the viewer align each line around x, so no text width is measured here.
        const QString anchor = label.alignment == MermaidScene::Alignment::left    ? QStringLiteral("start")
                               : label.alignment == MermaidScene::Alignment::right ? QStringLiteral("end")
                                                                                   : QStringLiteral("middle");
        // Inverse wins over secondary when both are set.
        const QString &colour = label.inverse ? page : label.secondary ? secondary : ink;
        QString extra;
        if (label.bold)
            extra += QStringLiteral(" font-weight=\"600\"");
        // Other labels inherit the root element's font size.
        if (label.small)
            extra += QStringLiteral(" font-size=\"%1\"").arg(number(smallSize));
        text(label.text, label.origin.x(), label.origin.y(), metrics, anchor, colour, extra);
    }
};

} // namespace

QString MermaidScene::svg(const MermaidStyle &style) const
{
    Document document(style);
    // An alias of the document's string, so writeLine and the document's own methods append to the
    // same output in call order.
    QString &out = document.out;
    const QString width = MermaidSVG::number(size.width());
    const QString height = MermaidSVG::number(size.height());
    // The viewBox repeats the width and height, so one scene point is one CSS pixel until
    // max-width shrinks the picture to its container.
    out += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" width=\"%1\" height=\"%2\" "
                          "font-family=\"-apple-system, BlinkMacSystemFont, 'Helvetica Neue', sans-serif\" "
                          "font-size=\"%3\" style=\"max-width:100%;height:auto\">\n")
               .arg(width, height, MermaidSVG::number(style.fontSize));
    for (const Wedge &wedge : wedges)
        document.wedge(wedge);
    for (const Box &box : boxes)
        if (box.isGroup || box.band)
            document.background(box);
    for (const Line &line : lines)
        if (!line.onTop)
            MermaidSVG::writeLine(out, line, document.lineContext);
    // Written after the ordinary lines, so a node covers any stretch of line running beneath it.
    for (const Box &box : boxes)
        if (!box.isGroup && !box.band)
            document.node(box);
    for (const Line &line : lines)
        if (line.onTop)
            MermaidSVG::writeLine(out, line, document.lineContext);
    for (const Label &label : labels)
        document.label(label);
    out += QStringLiteral("</svg>");
    return out;
}
