/*
 * Measures and draws a box of titled, sectioned rows. `size` and `draw` share the same fonts,
 * header height, visible sections, column widths and section heights, so the text fits a frame
 * made from `size` with the same style. `draw` does not check the frame, and a change to spacing
 * in one of the two must be matched in the other.
 */
#include "Shared/MermaidReading/MermaidTable.h"

#include "Shared/MermaidReading/MermaidText.h"

#include <algorithm>
#include <cmath>

namespace {

struct TableFonts {
    Font bold;
    Font small;
    Font row;
};

// The small font is two below the base size but not under 9: 13 gives 11, 10 gives 9.
TableFonts fonts(const MermaidStyle &style)
{
    return {MermaidText::systemFont(style.fontSize, true), MermaidText::systemFont(std::max<qreal>(style.fontSize - 2, 9)),
            MermaidText::systemFont(style.fontSize)};
}

// Space from a section's top to the next one's.
qreal sectionHeight(const MermaidTable::Section &section, qreal rowPitch)
{
    // The 10 is 5 above the first row, where `draw` starts, and 5 below the last. Three rows at a
    // pitch of 18 take 64.
    return section.isEmpty() ? 9 : rowPitch * qreal(section.size()) + 10;
}

} // namespace

QList<MermaidTable::Section> MermaidTable::visibleSections() const
{
    if (keepsEmptySections)
        return sections;
    QList<Section> visible;
    for (const Section &section : sections)
        if (!section.isEmpty())
            visible.append(section);
    return visible;
}

// The 10 splits into 5 above the first line of text and 5 below the title.
qreal MermaidTable::headerHeight(const MermaidStyle &style) const
{
    const TableFonts f = fonts(style);
    qreal height = MermaidText::pitch(f.bold) + 10;
    if (annotation)
        height += MermaidText::pitch(f.small);
    return height;
}

QList<qreal> MermaidTable::columnWidths(const Section &rows, const Font &font)
{
    QList<qreal> widths;
    for (const Row &row : rows) {
        // Rows may differ in length. The list grows to the longest one, and shorter rows add
        // nothing to the columns they lack.
        if (widths.size() < row.size())
            widths.resize(row.size(), 0);
        for (qsizetype column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], MermaidText::size(row[column], font).width());
    }
    return widths;
}

QSizeF MermaidTable::size(const MermaidStyle &style) const
{
    const TableFonts f = fonts(style);
    qreal width = MermaidText::size(title, f.bold).width();
    if (annotation)
        width = std::max(width, MermaidText::size(*annotation, f.small).width());
    qreal height = headerHeight(style);
    const qreal rowPitch = MermaidText::pitch(f.row);
    for (const Section &section : visibleSections()) {
        // Measured per section, so columns line up within a section but not across sections.
        const QList<qreal> widths = columnWidths(section, f.row);
        qreal sum = 0;
        for (qreal w : widths)
            sum += w;
        // Gaps of 14 lie between columns only: widths 40, 30 and 20 need 90 + 28 = 118.
        if (widths.size() > 1)
            sum += 14 * qreal(widths.size() - 1);
        width = std::max(width, sum);
        height += sectionHeight(section, rowPitch);
    }
    // The 24 is a margin of 12 on either side. Content 50 wide gives 74 and is raised to 90; 100
    // gives 124.
    return QSizeF(std::max<qreal>(90, std::ceil(width + 24)), std::ceil(height));
}

void MermaidTable::draw(const QRectF &frame, const MermaidStyle &style, MermaidScene &scene) const
{
    const TableFonts f = fonts(style);
    qreal y = frame.top() + 5;
    if (annotation) {
        MermaidScene::Label label{*annotation, QPointF(frame.center().x(), y)};
        label.secondary = true;
        label.small = true;
        scene.labels.append(label);
        y += MermaidText::pitch(f.small);
    }
    MermaidScene::Label heading{title, QPointF(frame.center().x(), y)};
    heading.bold = true;
    scene.labels.append(heading);

    const qreal rowPitch = MermaidText::pitch(f.row);
    QList<qreal> dividers;
    // Computed from the frame, not from `y`, so that the first divider falls exactly where `size`
    // ended the header.
    qreal top = frame.top() + headerHeight(style);
    for (const Section &section : visibleSections()) {
        dividers.append(top);
        const QList<qreal> widths = columnWidths(section, f.row);
        qreal rowY = top + 5;
        for (const Row &row : section) {
            qreal x = frame.left() + 12;
            for (qsizetype column = 0; column < row.size(); ++column) {
                // An empty cell gets no label, but `x` still advances, which keeps later cells in
                // their columns.
                if (!row[column].isEmpty()) {
                    MermaidScene::Label cell{row[column], QPointF(x, rowY)};
                    cell.alignment = MermaidScene::Alignment::left;
                    cell.secondary = secondaryColumns.contains(int(column));
                    scene.labels.append(cell);
                }
                // With widths 40 and 30, the cells start 12 and 66 from the frame's left edge.
                x += widths[column] > 0 ? widths[column] + 14 : 14;
            }
            rowY += rowPitch;
        }
        // The same step that `size` adds, so the last section ends at the measured height before
        // rounding.
        top += sectionHeight(section, rowPitch);
    }
    MermaidScene::Box box{frame, MermaidScene::Shape::rectangle, QString()};
    box.dividers = dividers;
    scene.boxes.append(box);
}
