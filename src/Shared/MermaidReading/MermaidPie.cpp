#include "Shared/MermaidReading/MermaidPie.h"

#include "Shared/MermaidReading/MermaidBands.h"
#include "Shared/MermaidReading/MermaidNumber.h"
#include "Shared/MermaidReading/MermaidText.h"
#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextRules.h"

#include <QList>
#include <cmath>
#include <numbers>

namespace {

using TextRules::trimmedSpacesAndTabs;

constexpr qreal margin = 16;
constexpr qreal radius = 86;
constexpr qreal swatchX = 216;
constexpr qreal legendX = 234;
// A slice line that backtracks longer than this (the match engine's rough milliseconds) is dropped.
constexpr int sliceTimeLimit = 20;

struct Slice {
    QString label;
    double value = 0;
};

const Regex &slicePattern()
{
    static const Regex regex = [] {
        Regex compiled(QStringLiteral(R"re(^\s*"([^"]*)"\s*:\s*([0-9]*\.?[0-9]+)\s*$)re"));
        Q_ASSERT(compiled.isValid());
        compiled.setTimeLimit(sliceTimeLimit);
        return compiled;
    }();
    return regex;
}

QString valueText(double value)
{
    if (value == std::trunc(value) && std::abs(value) < 1e12)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 6);
}

QString percentText(double percent)
{
    if (percent < 10)
        return QString::number(percent, 'f', 1);
    return QString::number(qint64(std::round(percent)));
}

} // namespace

std::optional<MermaidScene> MermaidPie::scene(const QStringList &lines, const MermaidStyle &style)
{
    const QString header = lines.value(0);
    bool showData = header.contains(QLatin1String("showData"), Qt::CaseInsensitive);
    QString title;
    if (const qsizetype at = header.indexOf(QLatin1String("title ")); at >= 0)
        title = header.mid(at + 6).trimmed();

    QList<Slice> slices;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = trimmedSpacesAndTabs(lines[i]);
        const QString key = line.toLower();
        if (key.startsWith(QLatin1String("title "))) {
            title = line.mid(6).trimmed();
            continue;
        }
        if (key == QLatin1String("showdata")) {
            showData = true;
            continue;
        }
        // A match that runs out of time finds nothing, so the line is dropped like any other.
        const auto match = slicePattern().firstMatch(line);
        if (!match)
            continue;
        const auto value = MermaidNumber::decimal(match->captured(line, 2));
        // Too many digits read as infinity, which would poison every share after it.
        if (value && std::isfinite(*value) && *value > 0)
            slices.append({match->captured(line, 1), *value});
    }
    if (slices.isEmpty())
        return std::nullopt;

    const Font font = MermaidText::systemFont(style.fontSize);
    const qreal pitch = MermaidText::pitch(font);
    double total = 0;
    for (const Slice &slice : slices)
        total += slice.value;
    if (!std::isfinite(total))
        return std::nullopt;

    MermaidScene scene;
    qreal centreY = margin + radius;
    if (!title.isEmpty()) {
        scene.labels.append(MermaidBands::title(title));
        centreY = margin + pitch + 12 + radius;
    }
    const QPointF centre(margin + radius, centreY);
    const qreal row = pitch + 6;
    const qreal firstRow = centreY - qreal(slices.size()) * row / 2;
    qreal angle = -std::numbers::pi / 2;
    qreal widest = 0;
    for (qsizetype k = 0; k < slices.size(); ++k) {
        const Slice &slice = slices[k];
        const qreal top = firstRow + qreal(k) * row;
        QString text = slice.label;
        if (showData)
            text += QStringLiteral(" [") + valueText(slice.value) + u']';
        text += QStringLiteral("  ") + percentText(100 * slice.value / total) + u'%';
        widest = std::max(widest, MermaidText::size(text, font).width());

        MermaidScene::Label label(text, {legendX, top});
        label.alignment = MermaidScene::Alignment::left;
        scene.labels.append(label);

        MermaidScene::Box swatch(QRectF(swatchX, top + 3, 11, 11), MermaidScene::Shape::rectangle, QString());
        swatch.fillIndex = int(k);
        scene.boxes.append(swatch);

        const qreal end = angle + 2 * std::numbers::pi * slice.value / total;
        scene.wedges.append({centre, radius, angle, end, int(k)});
        angle = end;
    }
    const qreal legendBottom = firstRow + qreal(slices.size()) * row;
    scene.size = QSizeF(std::ceil(legendX + widest + margin),
                        std::ceil(std::max(centreY + radius, legendBottom) + margin));
    return scene;
}
