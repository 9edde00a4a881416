#include "Shared/MermaidReading/MermaidBands.h"

#include "Shared/MermaidReading/MermaidText.h"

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
        while (last + 1 < columns.size() && columns[last + 1] == columns[first])
            ++last;
        if (const auto section = columns[first]) {
            const qreal x = left + qreal(first) * step;
            const qreal width = left + qreal(last) * step + columnWidth - x;
            MermaidScene::Box band(QRectF(x, top, width, height), MermaidScene::Shape::rounded,
                                   MermaidText::wrap(titles.value(*section), bold, width - 16));
            band.tint = *section;
            band.labelBold = true;
            bands.append(band);
        }
        first = last + 1;
    }
    return bands;
}
