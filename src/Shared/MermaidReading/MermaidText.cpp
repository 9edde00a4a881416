#include "Shared/MermaidReading/MermaidText.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// 96 dots per inch in dots per metre.
constexpr int dotsPerMetre96 = 3780;

} // namespace

Font MermaidText::systemFont(qreal size, bool bold)
{
    QFont font(Font::systemFont(size).family());
    // A point size in the reference device's 96 dpi, so that the em is `size` pixels.
    font.setPointSizeF(size * 72.0 / 96.0);
    font.setWeight(bold ? QFont::DemiBold : QFont::Normal);
    return Font(font);
}

QImage MermaidText::referenceDevice()
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(dotsPerMetre96);
    image.setDotsPerMeterY(dotsPerMetre96);
    return image;
}

QFontMetricsF MermaidText::metrics(const Font &font)
{
    const QImage device = referenceDevice();
    return QFontMetricsF(font.qfont(), &device);
}

qreal MermaidText::pitch(const QFontMetricsF &metrics)
{
    return std::ceil(metrics.ascent() + metrics.descent() + metrics.leading()) + 2;
}

qreal MermaidText::pitch(const Font &font)
{
    return pitch(metrics(font));
}

QSizeF MermaidText::size(const QString &text, const Font &font)
{
    return measure(text, metrics(font)).size;
}

MermaidText::Measured MermaidText::measure(const QString &text, const QFontMetricsF &metrics)
{
    Measured measured;
    measured.lines = text.split(QLatin1Char('\n'));
    measured.widths.reserve(measured.lines.size());
    qreal width = 0;
    for (const QString &line : std::as_const(measured.lines)) {
        measured.widths.append(metrics.horizontalAdvance(line));
        width = std::max(width, measured.widths.last());
    }
    measured.size = QSizeF(std::ceil(width), qreal(std::max<qsizetype>(measured.lines.size(), 1)) * pitch(metrics));
    return measured;
}

QString MermaidText::wrap(const QString &text, const Font &font, qreal width)
{
    const QFontMetricsF fm = metrics(font);
    QStringList emitted;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString current;
        for (qsizetype i = 0; i < words.size(); ++i) {
            if (i == 0) {
                current = words[i];
                continue;
            }
            QString candidate = current + QLatin1Char(' ') + words[i];
            if (fm.horizontalAdvance(candidate) > width) {
                emitted.append(current);
                current = words[i];
            } else {
                current = std::move(candidate);
            }
        }
        emitted.append(current);
    }
    return emitted.join(QLatin1Char('\n'));
}
