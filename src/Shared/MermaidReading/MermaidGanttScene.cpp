/*
 * Turns the lines of a gantt chart into a drawing, or into nothing when they do not parse or hold
 * no task the calendar can place. The layout runs from the top: an optional title row, one row per
 * task, then the time axis below them. The earliest start and latest end fix a linear mapping from
 * instants to x, shared by ticks, bars and milestones, so that range must be known before anything
 * is placed along the axis. The scene then goes through the common fitting step and is handed out
 * if its coordinates are finite.
 */
#include "Shared/MermaidReading/MermaidGantt.h"

#include "Shared/MermaidReading/MermaidLayout.h"
#include "Shared/MermaidReading/MermaidText.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace MermaidGantt;

// The title and the section bands use this distance as a literal 16, so the values must change
// together to keep them aligned with the bars and the axis.
constexpr qreal margin = 16;
constexpr qreal axisWidth = 560;

bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool finite(const QRectF &r)
{
    return finite(r.topLeft()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// Instants too large for the axis (a span absorbed by the start's magnitude) give coordinates
// that are not numbers; such a drawing is not made.
bool allFinite(const MermaidScene &scene)
{
    // Covers the scene's size, box frames, line points and label origins; a further kind of
    // coordinate would need its own check here.
    if (!std::isfinite(scene.size.width()) || !std::isfinite(scene.size.height()))
        return false;
    for (const MermaidScene::Box &box : scene.boxes)
        if (!finite(box.frame))
            return false;
    for (const MermaidScene::Line &line : scene.lines)
        for (const QPointF &point : line.points)
            if (!finite(point))
                return false;
    for (const MermaidScene::Label &label : scene.labels)
        if (!finite(label.origin))
            return false;
    return true;
}

// A task is drawn on the axis only when the calendar can place both of its instants; a date
// past the calendar's reach would stretch the axis past every number the drawing can hold.
bool placeable(const Task &task)
{
    return task.start && task.end && parts(*task.start) && parts(*task.end);
}

} // namespace

std::optional<MermaidScene> MermaidGantt::scene(const QStringList &lines, const MermaidStyle &style)
{
    const std::optional<Chart> parsed = parse(lines);
    if (!parsed)
        return std::nullopt;
    const Chart &chart = *parsed;
    const Font regular = MermaidText::systemFont(style.fontSize);
    const Font semibold = MermaidText::systemFont(style.fontSize, true);
    const Font small = MermaidText::systemFont(std::max<qreal>(style.fontSize - 2, 9));
    const qreal L = MermaidText::pitch(regular);
    const qreal rowHeight = L + 12;

    MermaidScene scene(QSizeF(0, 0));
    qreal top = margin;
    if (chart.title && !chart.title->isEmpty()) {
        MermaidScene::Label title{*chart.title, QPointF(16, 16)};
        title.bold = true;
        title.alignment = MermaidScene::Alignment::left;
        scene.labels.append(title);
        top += rowHeight;
    }

    // Stays -1 when no section has a name, which closes the section column entirely. A widest name
    // of 100 gives a column of 124; from 196 on the column stops at 220 and names are wrapped.
    qreal widestSection = -1;
    for (const QString &name : chart.sections)
        if (!name.isEmpty())
            widestSection = std::max(widestSection, MermaidText::size(name, semibold).width());
    const qreal sectionColumn = widestSection < 0 ? 0 : std::min<qreal>(widestSection + 24, 220);
    const qreal left = margin + sectionColumn;
    const qreal right = left + axisWidth;
    // A row is 8 taller than its bar: a pitch of 20 gives a bar of 24 in a row of 32, with 4 free
    // above and below.
    const qreal barHeight = L + 4;
    // Counts all tasks, also those that cannot be placed: they keep their row, which stays blank.
    const qreal axisY = top + qreal(chart.tasks.size()) * rowHeight;

    std::optional<Instant> first, last;
    for (const Task &task : chart.tasks) {
        if (!placeable(task))
            continue;
        first = first ? std::min(*first, *task.start) : *task.start;
        last = last ? std::max(*last, *task.end) : *task.end;
    }
    if (!first || !last)
        return std::nullopt;
    const Instant start = *first;
    // When the latest end is not after the start, as with a lone task of no length, the axis spans
    // one day, so that the mapping below does not divide by zero.
    const Instant end = *last > start ? *last : start + 86400000.0;
    const auto x = [&](Instant t) { return left + (t - start) / (end - start) * axisWidth; };

    for (qsizetype i = 0; i < chart.tasks.size();) {
        const int section = chart.tasks[i].section;
        qsizetype k = 1;
        // One band covers a run of neighbouring tasks with the same section; a section that
        // returns later gets another band.
        while (i + k < chart.tasks.size() && chart.tasks[i + k].section == section)
            ++k;
        MermaidScene::Box band{QRectF(16, top + qreal(i) * rowHeight, sectionColumn + axisWidth, qreal(k) * rowHeight),
                               MermaidScene::Shape::rectangle, QString()};
        band.band = true;
        // A negative section means the task belongs to none, so it must be ruled out before the
        // index is used. Sections 1, 3 and so on get the tint, which makes neighbouring sections
        // distinguishable.
        band.tint = section >= 0 && section % 2 == 1 ? 5 : 0;
        scene.boxes.append(band);
        if (section >= 0 && !chart.sections[section].isEmpty()) {
            // The text starts 8 inside the band, and the 16 taken off here leaves 8 free on the
            // other side too.
            const QString wrapped = MermaidText::wrap(chart.sections[section], semibold, sectionColumn - 16);
            const qreal height = MermaidText::size(wrapped, semibold).height();
            MermaidScene::Label label{wrapped, QPointF(24, band.frame.center().y() - height / 2)};
            label.bold = true;
            label.alignment = MermaidScene::Alignment::left;
            label.secondary = true;
            scene.labels.append(label);
        }
        i += k;
    }

    const QString axisFormat = chart.axisFormat.value_or(QStringLiteral("%Y-%m-%d"));
    const qreal labelWidth = MermaidText::size(format(start, axisFormat), small).width();
    // The first label's width stands for all of them, with 18 between labels: a width of 70 allows
    // int(560 / 88) = 6 ticks. Wide formats still get 2.
    const int maximum = std::max(int(axisWidth / (labelWidth + 18)), 2);
    for (const Instant tick : tickDates(start, end, chart.tick, maximum)) {
        const qreal tx = x(tick);
        MermaidScene::Line grid{{QPointF(tx, top), QPointF(tx, axisY + 4)}};
        grid.arrowAtEnd = false;
        grid.faint = true;
        scene.lines.append(grid);
        MermaidScene::Label label{format(tick, axisFormat), QPointF(tx, axisY + 7)};
        label.secondary = true;
        label.small = true;
        scene.labels.append(label);
    }
    MermaidScene::Line axis{{QPointF(left, axisY), QPointF(right, axisY)}};
    axis.arrowAtEnd = false;
    axis.faint = true;
    scene.lines.append(axis);

    for (qsizetype i = 0; i < chart.tasks.size(); ++i) {
        const Task &task = chart.tasks[i];
        if (!placeable(task))
            continue;
        const bool crit = task.tags.contains(QStringLiteral("crit"));
        // "crit" wins over "done": a task with both tags gets tint 3 and is drawn strong.
        const int tint = crit ? 3 : task.tags.contains(QStringLiteral("done")) ? 7 : 0;
        const bool strong = crit || task.tags.contains(QStringLiteral("active"));
        const qreal cy = top + qreal(i) * rowHeight + rowHeight / 2;
        const qreal nameWidth = MermaidText::size(task.name, regular).width();

        MermaidScene::Box box;
        bool beside = true;
        if (task.tags.contains(QStringLiteral("milestone"))) {
            // A milestone is centred on its start and its end is ignored; its name goes beside the
            // diamond.
            box = MermaidScene::Box{QRectF(x(*task.start) - barHeight / 2, cy - barHeight / 2, barHeight, barHeight),
                                    MermaidScene::Shape::diamond, QString()};
        } else {
            const qreal x0 = x(*task.start);
            const qreal x1 = x(*task.end);
            // At least 3 wide, so that very short tasks on a long axis stay visible.
            box = MermaidScene::Box{QRectF(x0, cy - barHeight / 2, std::max<qreal>(x1 - x0, 3), barHeight),
                                    MermaidScene::Shape::rounded, QString()};
            if (box.frame.width() >= nameWidth + 12) {
                box.label = task.name;
                beside = false;
            }
        }
        box.tint = tint;
        box.strong = strong;
        scene.boxes.append(box);
        if (!beside)
            continue;
        MermaidScene::Label name{task.name, QPointF(box.frame.right() + 6, cy - L / 2)};
        name.alignment = MermaidScene::Alignment::left;
        // The name moves to the left of the bar only if it would pass the axis on the right and
        // fits on the left. With the axis from 16 to 576, a name 60 wide after a bar ending at 550
        // would reach 616, so it moves if the bar starts at 82 or later.
        if (right < box.frame.right() + 6 + nameWidth && left <= box.frame.left() - 6 - nameWidth) {
            name.origin.setX(box.frame.left() - 6);
            name.alignment = MermaidScene::Alignment::right;
        }
        scene.labels.append(name);
    }

    const MermaidScene fitted = MermaidLayout::fitted(scene, regular);
    if (!allFinite(scene) || !allFinite(fitted))
        return std::nullopt;
    return fitted;
}
