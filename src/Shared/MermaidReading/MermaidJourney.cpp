/*
 * Reads journey lines into tasks with scores and actors, then lays them out as a picture. The
 * picture is built from top to bottom with one running y: title, section bands, a row of task
 * boxes with the actor legend to its left, and the score track below. Bands and tasks share the
 * same left edge and step, so a task's box, label, stem and face line up. The final fitting gives
 * the picture its size.
 */
#include "Shared/MermaidReading/MermaidJourney.h"

#include "Shared/MermaidReading/MermaidBands.h"
#include "Shared/MermaidReading/MermaidFlowchart.h"
#include "Shared/MermaidReading/MermaidLayout.h"
#include "Shared/MermaidReading/MermaidText.h"

#include <QHash>
#include <algorithm>

namespace {

using Shape = MermaidScene::Shape;

constexpr qreal margin = 16;
constexpr qreal wrapWidth = 150;
constexpr qreal columnGap = 12;
// Vertical distance between neighbouring scores on the track.
constexpr qreal scoreStep = 22;

// An optional sign and decimal digits; a value past 64 bits reads as nothing rather than wrapping.
std::optional<qint64> integer(const QString &text)
{
    // Counts the sign character, so that an empty text and a lone sign both end up with no digits
    // and read as nothing.
    const qsizetype digits = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (text.size() == digits)
        return std::nullopt;
    for (qsizetype i = digits; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QStringList actorList(const QString &text)
{
    QStringList actors;
    for (const QString &piece : text.split(u','))
        if (const QString actor = piece.trimmed(); !actor.isEmpty())
            actors.append(actor);
    return actors;
}

MermaidScene::Line face(const QList<QPointF> &points)
{
    MermaidScene::Line mouth(points);
    mouth.onTop = true;
    mouth.smooth = false;
    mouth.arrowAtEnd = false;
    return mouth;
}

} // namespace

std::optional<MermaidJourney::Chart> MermaidJourney::parse(const QStringList &lines)
{
    Chart chart;
    for (const QString &line : MermaidBands::statements(lines)) {
        if (MermaidBands::heading(line, chart.title, chart.sections))
            continue;
        QStringList parts = line.split(u':');
        for (QString &part : parts)
            part = part.trimmed();
        // A task needs a name and a score; the actors may be missing. "Make tea: 5: Me, Cat" gives
        // the name, 5 and two actors, and parts after the third are ignored.
        if (parts.size() < 2 || parts[0].isEmpty() || parts[1].isEmpty())
            continue;
        const auto score = integer(parts[1]);
        if (!score || chart.tasks.size() >= maximumTasks)
            continue;
        // The clamp runs on the 64-bit value, before the narrowing to int, so a huge score becomes
        // 5 instead of wrapping; 9 becomes 5 and -2 becomes 1.
        Task task{MermaidFlowchart::clean(parts[0]), int(std::clamp<qint64>(*score, 1, 5)),
                  parts.size() > 2 ? actorList(parts[2]) : QStringList(), MermaidBands::lastSection(chart.sections)};
        chart.tasks.append(std::move(task));
    }
    if (chart.tasks.isEmpty())
        return std::nullopt;
    return chart;
}

std::optional<MermaidScene> MermaidJourney::scene(const QStringList &lines, const MermaidStyle &style)
{
    const auto chart = parse(lines);
    if (!chart)
        return std::nullopt;
    const Font font = MermaidText::systemFont(style.fontSize);
    const Font bold = MermaidText::systemFont(style.fontSize, true);
    const qreal pitch = MermaidText::pitch(font);
    const QList<Task> &tasks = chart->tasks;

    QStringList actors;
    // Numbers actors in order of first appearance; task dots and legend both use this number plus
    // one as the fill index, so an actor has the same one in both.
    QHash<QString, int> actorNumbers;
    for (const Task &task : tasks)
        for (const QString &actor : task.actors)
            if (!actorNumbers.contains(actor)) {
                actorNumbers.insert(actor, int(actors.size()));
                actors.append(actor);
            }

    MermaidScene scene;
    qreal y = MermaidBands::placeTitle(scene, chart->title, pitch);
    qreal left = margin;
    if (!actors.isEmpty()) {
        qreal widestActor = 0;
        for (const QString &actor : actors)
            widestActor = std::max(widestActor, MermaidText::size(actor, font).width());
        // Legend names start at x 32, so a widest name of 60 ends at 92 and the columns start at
        // 110.
        left = widestActor + 34 + margin;
    }

    QStringList names;
    qreal widest = 0;
    qreal tallest = 0;
    for (const Task &task : tasks) {
        names.append(MermaidText::wrap(task.name, font, wrapWidth));
        const QSizeF size = MermaidText::size(names.last(), font);
        widest = std::max(widest, size.width());
        tallest = std::max(tallest, size.height());
    }
    const qreal column = MermaidBands::columnWidth(widest, wrapWidth, 100);
    const qreal step = column + columnGap;
    const auto centreX = [&](qsizetype k) { return left + qreal(k) * step + column / 2; };

    if (!chart->sections.isEmpty()) {
        QList<std::optional<int>> sections;
        for (const Task &task : tasks)
            sections.append(task.section);
        scene.boxes += MermaidBands::sections(sections, chart->sections, left, step, column, y, pitch + 12, bold);
        y += pitch + 12 + 10;
    }

    // The dots span y + 6 to y + 14, which is the strip kept free above the names; without actors
    // there is no strip.
    const qreal dotRow = actors.isEmpty() ? 0 : 14;
    const qreal rowHeight = tallest + 14 + dotRow;
    for (qsizetype k = 0; k < tasks.size(); ++k) {
        const qreal x = left + qreal(k) * step;
        MermaidScene::Box box(QRectF(x, y, column, rowHeight), Shape::rounded, QString());
        box.tint = tasks[k].section.value_or(0);
        scene.boxes.append(box);
        for (qsizetype j = 0; j < tasks[k].actors.size(); ++j) {
            MermaidScene::Box dot(QRectF(x + 8 + 12 * qreal(j), y + 6, 8, 8), Shape::circle, QString());
            dot.fillIndex = actorNumbers.value(tasks[k].actors[j]) + 1;
            scene.boxes.append(dot);
        }
        const qreal h = MermaidText::size(names[k], font).height();
        // Centred in the height below the dots: with a tallest name of 40 the row is 68, and a
        // name 20 high starts 14 + 17 = 31 below its top.
        scene.labels.append(MermaidScene::Label(names[k], {centreX(k), y + dotRow + (rowHeight - dotRow - h) / 2}));
    }

    for (qsizetype a = 0; a < actors.size(); ++a) {
        const qreal top = y + 4 + qreal(a) * (pitch + 4);
        MermaidScene::Box dot(QRectF(16, top + (pitch - 10) / 2, 10, 10), Shape::circle, QString());
        dot.fillIndex = int(a) + 1;
        scene.boxes.append(dot);
        MermaidScene::Label name(actors[a], {32, top});
        name.alignment = MermaidScene::Alignment::left;
        scene.labels.append(name);
    }

    const qreal taskBottom = y + rowHeight;
    const qreal trackTop = taskBottom + 22;
    // The lowest face, for score 1, is centred 88 below the track's top and has a radius of 10,
    // which leaves 14 down to the base line.
    const qreal baseY = trackTop + 4 * scoreStep + 24;
    for (qsizetype k = 0; k < tasks.size(); ++k) {
        const qreal cx = centreX(k);
        const int score = tasks[k].score;
        // Score 5 sits at the top of the track, 3 is 44 lower and 1 is 88 lower.
        const qreal f = trackTop + qreal(5 - score) * scoreStep;

        MermaidScene::Box head(QRectF(cx - 10, f - 10, 20, 20), Shape::circle, QString());
        head.tint = score >= 4 ? 2 : score == 3 ? 5 : 3;
        scene.boxes.append(head);
        for (const qreal eyeX : {cx - 5.1, cx + 2.5}) {
            MermaidScene::Box eye(QRectF(eyeX, f - 4.2, 2.6, 2.6), Shape::circle, QString());
            eye.isDot = true;
            scene.boxes.append(eye);
        }

        MermaidScene::Line stem({{cx, taskBottom}, {cx, baseY}});
        stem.dashed = true;
        stem.faint = true;
        stem.arrowAtEnd = false;
        scene.lines.append(stem);
        // Since y grows downwards, a middle point lower than the corners makes a smile and a
        // higher one a frown.
        if (score >= 4)
            scene.lines.append(face({{cx - 5, f + 2}, {cx, f + 5.5}, {cx + 5, f + 2}}));
        else if (score == 3)
            scene.lines.append(face({{cx - 5, f + 3.5}, {cx + 5, f + 3.5}}));
        else
            scene.lines.append(face({{cx - 5, f + 5.5}, {cx, f + 2}, {cx + 5, f + 5.5}}));
    }
    // The chart has at least one task here, so there is a last column for the base line to run 12
    // past.
    scene.lines.append(MermaidScene::Line(
        {{left - 4, baseY}, {left + qreal(tasks.size() - 1) * step + column + 12, baseY}}));
    return MermaidLayout::fitted(scene, font);
}
