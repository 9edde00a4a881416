/*
 * Reads timeline text into periods with events and lays them out as columns of boxes around a
 * horizontal axis. `scene` calls `parse`, which sorts each statement into heading, continuation or
 * period and cuts it with `split`. The layout then runs in two passes: the first wraps and
 * measures every text, since all columns share one width and all title boxes one height, and the
 * second places boxes and lines from the top down.
 */
#include "Shared/MermaidReading/MermaidTimeline.h"

#include "Shared/MermaidReading/MermaidBands.h"
#include "Shared/MermaidReading/MermaidFlowchart.h"
#include "Shared/MermaidReading/MermaidLayout.h"
#include "Shared/MermaidReading/MermaidText.h"
#include "TovelCore/Support/Regex.h"

#include <algorithm>

namespace {

using Shape = MermaidScene::Shape;

constexpr qreal margin = 16;
constexpr qreal wrapWidth = 170;
constexpr qreal columnGap = 16;

const Regex &separator()
{
    // Compiled on first use and shared afterwards; the initialisation of a local static is
    // thread-safe.
    static const Regex regex = [] {
        // A colon counts only before white space or at the end, so "10:30 : start" gives "10:30"
        // and "start".
        Regex compiled(QStringLiteral(R"(\s*:(?:\s+|$))"));
        Q_ASSERT(compiled.isValid());
        return compiled;
    }();
    return regex;
}

QStringList nonEmpty(const QStringList &pieces)
{
    QStringList kept;
    for (const QString &piece : pieces)
        if (!piece.isEmpty())
            kept.append(piece);
    return kept;
}

} // namespace

QStringList MermaidTimeline::split(const QString &line)
{
    QStringList pieces;
    qsizetype start = 0;
    for (const Regex::Match &match : separator().matches(line)) {
        pieces.append(MermaidFlowchart::clean(line.mid(start, match.range().location - start)));
        start = match.range().end();
    }
    // The text after the last separator is added even when empty, so callers may use `first()`
    // without a check.
    pieces.append(MermaidFlowchart::clean(line.mid(start)));
    return pieces;
}

std::optional<MermaidTimeline::Chart> MermaidTimeline::parse(const QStringList &lines)
{
    Chart chart;
    for (const QString &line : MermaidBands::statements(lines)) {
        if (MermaidBands::heading(line, chart.title, chart.sections))
            continue;
        const QString key = line.toLower();
        if (key.startsWith(QLatin1String("acctitle")) || key.startsWith(QLatin1String("accdescr"))) {
            continue;
        } else if (line.startsWith(u':')) {
            // A continuation line adds to the period read last; before the first period there is
            // nothing to add to and it is dropped.
            if (!chart.periods.isEmpty())
                chart.periods.last().events += nonEmpty(split(line.mid(1)));
        } else if (chart.periods.size() < maximumPeriods) {
            // "2001 : a : b" becomes the period "2001" with events "a" and "b". Its section is the
            // latest one read so far, so the order of the statements matters.
            const QStringList pieces = split(line);
            if (!pieces.first().isEmpty())
                chart.periods.append({pieces.first(), nonEmpty(pieces.mid(1)).mid(0, maximumLineEvents),
                                      MermaidBands::lastSection(chart.sections)});
        }
    }
    if (chart.periods.isEmpty())
        return std::nullopt;
    return chart;
}

std::optional<MermaidScene> MermaidTimeline::scene(const QStringList &lines, const MermaidStyle &style)
{
    const auto chart = parse(lines);
    if (!chart)
        return std::nullopt;
    const Font font = MermaidText::systemFont(style.fontSize);
    const Font bold = MermaidText::systemFont(style.fontSize, true);
    const qreal pitch = MermaidText::pitch(font);
    const QList<Period> &periods = chart->periods;

    QStringList titles;
    QList<QStringList> events;
    qreal widest = 0;
    qreal tallestTitle = 0;
    for (const Period &period : periods) {
        titles.append(MermaidText::wrap(period.title, bold, wrapWidth));
        const QSizeF size = MermaidText::size(titles.last(), bold);
        widest = std::max(widest, size.width());
        tallestTitle = std::max(tallestTitle, size.height());
        QStringList wrapped;
        for (const QString &event : period.events) {
            wrapped.append(MermaidText::wrap(event, font, wrapWidth));
            widest = std::max(widest, MermaidText::size(wrapped.last(), font).width());
        }
        events.append(std::move(wrapped));
    }
    const qreal column = MermaidBands::columnWidth(widest, wrapWidth, 110);
    // With a column of 130 the step is 146, and the columns start at 16, 162 and 308.
    const qreal step = column + columnGap;
    const auto columnX = [&](qsizetype m) { return margin + qreal(m) * step; };

    MermaidScene scene;
    qreal y = MermaidBands::placeTitle(scene, chart->title, pitch);
    QList<std::optional<int>> sections;
    for (const Period &period : periods)
        sections.append(period.section);
    if (!chart->sections.isEmpty()) {
        // The bands take the same margin, step and column as the boxes below, so they line up; `y`
        // then moves past their height and a gap of 12.
        scene.boxes += MermaidBands::sections(sections, chart->sections, margin, step, column, y, pitch + 12, bold);
        y += pitch + 12 + 12;
    }

    // One height for all titles, so the axis clears the tallest of them.
    const qreal height = tallestTitle + 16;
    // Periods of one section share its tint; a period without a section is tinted by its own
    // position.
    const auto tint = [&](qsizetype m) { return periods[m].section.value_or(int(m)); };
    for (qsizetype m = 0; m < periods.size(); ++m) {
        MermaidScene::Box box(QRectF(columnX(m), y, column, height), Shape::rounded, titles[m]);
        box.tint = tint(m);
        box.labelBold = true;
        scene.boxes.append(box);
    }

    const qreal axisY = y + height + 18;
    MermaidScene::Line axis({{12, axisY}, {columnX(periods.size() - 1) + column + 12, axisY}});
    scene.lines.append(axis);

    for (qsizetype m = 0; m < periods.size(); ++m) {
        const qreal x = columnX(m);
        qreal top = axisY + 18;
        // Stays at the axis for a period without events, so its connector stops there.
        qreal end = axisY;
        for (const QString &event : events[m]) {
            const qreal boxHeight = MermaidText::size(event, font).height() + 14;
            MermaidScene::Box box(QRectF(x, top, column, boxHeight), Shape::rounded, event);
            box.tint = tint(m);
            scene.boxes.append(box);
            // With the axis at 100 the first box starts at 118; if it is 34 high it ends at 152
            // and the next starts at 162.
            end = top + boxHeight;
            top = end + 10;
        }
        // Added after the events are stacked, because it runs from the title box down to the
        // bottom of the last event.
        MermaidScene::Line connector({{x + column / 2, y + height}, {x + column / 2, end}});
        connector.dashed = true;
        connector.faint = true;
        connector.arrowAtEnd = false;
        scene.lines.append(connector);
    }
    return MermaidLayout::fitted(scene, font);
}
