/*
 * Paints a miniature window in a given palette, working everything out afresh at each paint. The
 * paint handler asks layout() for the rectangles at the current width, takes the strings from
 * sidebarTexts() and pageTexts(), and resolves the palette's colours as it draws. Row rectangles,
 * row colours and row names are matched by index, so the three lists must stay equally long and in
 * one order. The page is filled from top to bottom with a running y, so each block's height moves
 * those below it.
 */
#include "Tovel/Themes/ThemeMiniPreview.h"

#include "TovelText/SystemFonts.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace {

// With rows at the minimum height of 14 the pills start at y 7, 24, 41 and 58 and the last ends at
// 72; a lower preview cuts them off.
constexpr qreal rowSpacing = 3;
constexpr qreal rowMinHeight = 14;
constexpr qreal rowPadding = 3;
constexpr qreal sidebarHorizontalPadding = 4;
constexpr qreal sidebarVerticalPadding = 7;
constexpr qreal pagePadding = 8;
constexpr qreal pageSpacing = 5;
constexpr qreal cornerRadius = 8;

QFont rowFont() { return SystemFonts::font(7.5, QFont::Medium).qfont(); }
QFont headingFont() { return SystemFonts::font(11, QFont::DemiBold).qfont(); }
QFont smallFont() { return SystemFonts::font(8).qfont(); }

QString tr(const char *text) { return QCoreApplication::translate("ThemeMiniPreview", text); }

// The sentence's three runs; the middle one is the link.
QStringList sentenceRuns() { return {tr("See "), tr("Survey method"), tr(".")}; }

// Lays the sentence out in `width`, the link run in the accent and underlined.
void layoutSentence(QTextLayout &layout, qreal width, const QColor &ink, const QColor &accent)
{
    // The formats are character ranges counted from the runs' lengths, so they hold in a
    // translation too. In English the link starts at 4 and is 13 characters long, and the full
    // stop sits at 17.
    const QStringList runs = sentenceRuns();
    layout.setText(runs.join(QString()));
    layout.setFont(smallFont());
    QTextCharFormat link;
    link.setForeground(accent);
    link.setFontUnderline(true);
    QTextCharFormat plain;
    plain.setForeground(ink);
    layout.setFormats({{0, int(runs[0].size()), plain},
                       {int(runs[0].size()), int(runs[1].size()), link},
                       {int(runs[0].size() + runs[1].size()), int(runs[2].size()), plain}});
    QTextOption option;
    // A single word wider than the page is broken inside rather than run past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    // createLine() gives an invalid line once the text is used up, which ends the loop. The width
    // is set before the height is read, since the width decides what the line holds.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

} // namespace

ThemeMiniPreview::ThemeMiniPreview(ThemePreviewPalette palette, qreal height, QWidget *parent)
    : QWidget(parent), m_palette(std::move(palette)), m_height(height)
{
    // The widget takes a whole number of pixels, while drawing keeps the unrounded height.
    setFixedHeight(int(std::lround(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A picture only: screen readers skip it.
    setAccessibleName(QString());
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QStringList ThemeMiniPreview::sidebarTexts()
{
    // Shown verbatim, never translated.
    return {QStringLiteral("journey"), QStringLiteral("Measure"), QStringLiteral("Line length"),
            QStringLiteral("Survey")};
}

QStringList ThemeMiniPreview::pageTexts()
{
    // paintEvent() picks these by index, except entry 1, which it draws from the same runs through
    // layoutSentence() to colour the link.
    return {tr("Line length"), sentenceRuns().join(QString()), tr("selected words"), tr("A quieter line.")};
}

QSize ThemeMiniPreview::sizeHint() const
{
    return QSize(200, int(std::lround(m_height)));
}

ThemeMiniPreview::Layout ThemeMiniPreview::layout(qreal width) const
{
    Layout result;
    result.sidebar = QRectF(0, 0, sidebarWidth, m_height);
    result.divider = QRectF(sidebarWidth, 0, 1, m_height);
    // At width 200 the page starts at 53 and is 147 wide. Below 53 its width stays 0 instead of
    // going negative, and the sidebar keeps its 52.
    result.page = QRectF(sidebarWidth + 1, 0, std::max<qreal>(width - sidebarWidth - 1, 0), m_height);
    const qreal rowHeight = std::max(rowMinHeight, QFontMetricsF(rowFont()).height());
    qreal y = sidebarVerticalPadding;
    for (int i = 0; i < sidebarTexts().size(); ++i) {
        result.rows.append(QRectF(sidebarHorizontalPadding, y, sidebarWidth - 2 * sidebarHorizontalPadding, rowHeight));
        y += rowHeight + rowSpacing;
    }
    return result;
}

void ThemeMiniPreview::paintEvent(QPaintEvent *)
{
    const Layout parts = layout(width());
    const ThemePreviewPalette &p = m_palette;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, width(), m_height), cornerRadius, cornerRadius);
    painter.setClipPath(outline);

    painter.fillRect(parts.sidebar, p.window.resolved());
    painter.fillRect(parts.divider, p.divider.resolved());
    painter.fillRect(parts.page, p.canvas.resolved());

    // Sidebar rows: (ink, fill) per row.
    const QColor secondary = p.secondary.resolved();
    QColor measureFill = secondary;
    // Scaling the alpha instead of setting it keeps a translucent palette colour's share: 0.5
    // becomes 0.07.
    measureFill.setAlphaF(measureFill.alphaF() * 0.14);
    const QList<QPair<QColor, QColor>> rowColours = {{secondary, Qt::transparent},
                                                     {p.ink.resolved(), measureFill},
                                                     {p.pillInk.resolved(), p.accent.resolved()},
                                                     {p.ink.resolved(), Qt::transparent}};
    const QStringList names = sidebarTexts();
    painter.setFont(rowFont());
    for (int i = 0; i < parts.rows.size(); ++i) {
        const QRectF row = parts.rows[i];
        painter.setPen(Qt::NoPen);
        painter.setBrush(rowColours[i].second);
        painter.drawRoundedRect(row, 4, 4);
        painter.setPen(rowColours[i].first);
        const QRectF textRect = row.adjusted(rowPadding, 0, -rowPadding, 0);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(rowFont()).elidedText(names[i], Qt::ElideRight, textRect.width()));
    }

    // The page, clipped to its own rectangle within the outline.
    painter.save();
    // Intersecting keeps the rounded outline in force; replacing the clip would let page text
    // reach outside the rounded corners.
    painter.setClipRect(parts.page, Qt::IntersectClip);
    const QStringList lines = pageTexts();
    const qreal left = parts.page.left() + pagePadding;
    const qreal textWidth = std::max<qreal>(parts.page.width() - 2 * pagePadding, 0);
    qreal y = pagePadding;

    painter.setFont(headingFont());
    painter.setPen(p.ink.resolved());
    const qreal headingHeight = QFontMetricsF(headingFont()).height();
    painter.drawText(QRectF(left, y, textWidth, headingHeight), Qt::AlignLeft | Qt::TextSingleLine, lines[0]);
    y += headingHeight + pageSpacing;

    QTextLayout sentence;
    layoutSentence(sentence, textWidth, p.ink.resolved(), p.accent.resolved());
    sentence.draw(&painter, QPointF(left, y));
    // The sentence may wrap, so its laid-out height, not one line's, places the selection below
    // it.
    y += sentence.boundingRect().height() + pageSpacing;

    const QFontMetricsF small(smallFont());
    painter.setFont(smallFont());
    QColor selection = p.accent.resolved();
    selection.setAlphaF(selection.alphaF() * 0.28);
    const QRectF selected(left, y, small.horizontalAdvance(lines[2]) + 4, small.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(selection);
    painter.drawRoundedRect(selected, 2, 2);
    painter.setPen(p.ink.resolved());
    painter.drawText(selected.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::TextSingleLine, lines[2]);
    y += small.height() + pageSpacing;

    painter.setPen(secondary);
    painter.drawText(QRectF(left, y, textWidth, small.height()), Qt::AlignLeft | Qt::TextSingleLine, lines[3]);
    painter.restore();

    // The outline, inside the rounded shape.
    painter.setClipping(false);
    // The stroke, 1 wide, is centred half a pixel inside the edge, so it covers 0 to 1 in full;
    // the radius shrinks by the same half to stay concentric with the outline.
    QPen border(p.divider.resolved(), 1);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, m_height - 1), cornerRadius - 0.5, cornerRadius - 0.5);
}
