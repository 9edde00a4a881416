/*
 * Supplies the shared steps of the column diagrams, from reading to drawing. The body lines are
 * trimmed and filtered, headings among them fill the title and the list of sections, and the index
 * of the latest section can then be noted for each column. Those indexes later decide which
 * neighbouring columns share a band.
 */
#include "Shared/MermaidReading/MermaidBands.h"

#include "Shared/MermaidReading/MermaidText.h"
#include "TovelCore/Support/TextRules.h"

#include <algorithm>

MermaidScene::Label MermaidBands::title(const QString &text)
{
    MermaidScene::Label label(text, {16, 16});
    label.bold = true;
    label.alignment = MermaidScene::Alignment::left;
    return label;
}

QList<MermaidScene::Box> MermaidBands::sections(const QList<std::optional<int>> &columns, const QStringList &titles,
                                                qreal left, qreal step, qreal columnWidth, qreal top, qreal height,
                                                const Font &bold)
{
    QList<MermaidScene::Box> bands;
    qsizetype first = 0;
    while (first < columns.size()) {
        qsizetype last = first;
        // Two absent sections compare equal as well, so a run of columns without a section is
        // passed over in one go.
        while (last + 1 < columns.size() && columns[last + 1] == columns[first])
            ++last;
        if (const auto section = columns[first]) {
            const qreal x = left + qreal(first) * step;
            // Runs to the right edge of the last column, gaps included: with left 16, step 110 and
            // width 100, columns 1 and 2 give x 126 and width 210.
            const qreal width = left + qreal(last) * step + columnWidth - x;
            MermaidScene::Box band(QRectF(x, top, width, height), MermaidScene::Shape::rounded,
                                   MermaidText::wrap(titles.value(*section), bold, width - 16));
            // The tint follows the section and not the band, so a section split into two runs has
            // the same tint in both.
            band.tint = *section;
            band.labelBold = true;
            bands.append(band);
        }
        first = last + 1;
    }
    return bands;
}

QStringList MermaidBands::statements(const QStringList &lines)
{
    QStringList result;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = TextRules::trimmedSpacesAndTabs(lines[i]);
        if (!line.isEmpty() && !line.startsWith(QLatin1String("%%")))
            result.append(std::move(line));
    }
    return result;
}

bool MermaidBands::heading(const QString &line, std::optional<QString> &title, QStringList &sections)
{
    if (line.startsWith(QLatin1String("title "), Qt::CaseInsensitive)) {
        title = line.mid(6).trimmed();
        return true;
    }
    if (line.startsWith(QLatin1String("section "), Qt::CaseInsensitive)) {
        sections.append(line.mid(8).trimmed());
        return true;
    }
    return false;
}

std::optional<int> MermaidBands::lastSection(const QStringList &sections)
{
    if (sections.isEmpty())
        return std::nullopt;
    return int(sections.size() - 1);
}

qreal MermaidBands::placeTitle(MermaidScene &scene, const std::optional<QString> &text, qreal pitch)
{
    if (!text || text->isEmpty())
        return 16;
    scene.labels.append(title(*text));
    return 16 + pitch + 14;
}

qreal MermaidBands::columnWidth(qreal widest, qreal wrapWidth, qreal minimum)
{
    // With a wrap width of 150 and a minimum of 80, a widest text of 40 gives 80, one of 100 gives
    // 124 and one of 150 gives 174.
    return widest < wrapWidth ? std::max(widest + 24, minimum) : wrapWidth + 24;
}
