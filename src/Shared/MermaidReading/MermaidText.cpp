#include "Shared/MermaidReading/MermaidText.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <numeric>
#include <vector>

namespace {

// 96 dots per inch in dots per metre.
constexpr int dotsPerMetre96 = 3780;
constexpr int dotsPerMetre72 = 2835;

// Past this many remembered widths the table starts over, so a long session of ever-new labels
// cannot grow it without bound; a layout's own strings are then measured again at most once.
constexpr qsizetype rememberedWidthsCap = 100'000;
// The same for fonts, of which a diagram uses a few but sizes that follow a zoom could add many.
constexpr size_t rememberedFacesCap = 64;

// Every font a diagram is measured in, resolved against the reference device once, and the width of
// every line of text measured in it. Layouts run on worker threads as well as the main one, and
// Qt's font objects are not safe to share between threads, so all measuring goes through the one
// lock; lookups of remembered widths are short, and a miss measures a single line.
//
// Made once and never destroyed: font metrics must not be released after the application and its
// font caches are gone, which is when a static would be.
class Measures {
public:
    static Measures &shared()
    {
        static Measures *const measures = new Measures;
        return *measures;
    }

    qreal pitch(const QFont &font)
    {
        const std::lock_guard lock(m_mutex);
        return m_faces[faceIndex(font)]->pitch;
    }

    // The width of each line and the font's pitch.
    qreal measure(const QStringList &lines, const QFont &font, QList<qreal> &widths)
    {
        widths.reserve(lines.size());
        const std::lock_guard lock(m_mutex);
        const int face = faceIndex(font);
        for (const QString &line : lines)
            widths.append(width(face, line));
        return m_faces[size_t(face)]->pitch;
    }

private:
    struct Face {
        QFont font;
        QFontMetricsF metrics;
        qreal pitch;
    };

    int faceIndex(const QFont &font)
    {
        for (size_t i = 0; i < m_faces.size(); ++i)
            if (m_faces[i]->font == font)
                return int(i);
        if (m_faces.size() >= rememberedFacesCap) {
            // Widths name their font by its place in the list.
            m_faces.clear();
            m_widths.clear();
        }
        // Metrics of our own, never the caller's shared font data.
        const QImage device = MermaidText::referenceDevice();
        QFontMetricsF metrics(MermaidText::privateReferenceFont(font), &device);
        const qreal pitch = MermaidText::pitch(metrics);
        m_faces.push_back(std::make_unique<Face>(Face{font, std::move(metrics), pitch}));
        return int(m_faces.size() - 1);
    }

    qreal width(int face, const QString &line)
    {
        const std::pair<int, QString> key(face, line);
        const auto found = m_widths.constFind(key);
        if (found != m_widths.constEnd())
            return *found;
        const qreal measured = m_faces[size_t(face)]->metrics.horizontalAdvance(line);
        if (m_widths.size() >= rememberedWidthsCap)
            m_widths.clear();
        m_widths.insert(key, measured);
        return measured;
    }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<Face>> m_faces;
    QHash<std::pair<int, QString>, qreal> m_widths;
};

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

QFont MermaidText::privateReferenceFont(const QFont &font)
{
    QImage elsewhere(1, 1, QImage::Format_ARGB32_Premultiplied);
    elsewhere.setDotsPerMeterX(dotsPerMetre72);
    elsewhere.setDotsPerMeterY(dotsPerMetre72);
    const QFont passing(font, &elsewhere);
    const QImage device = referenceDevice();
    return QFont(passing, &device);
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
    return Measures::shared().pitch(font.qfont());
}

QSizeF MermaidText::size(const QString &text, const Font &font)
{
    return measure(text, font).size;
}

MermaidText::Measured MermaidText::measure(const QString &text, const Font &font)
{
    Measured measured;
    measured.lines = text.split(QLatin1Char('\n'));
    const qreal pitch = Measures::shared().measure(measured.lines, font.qfont(), measured.widths);
    const qreal widest = std::accumulate(measured.widths.cbegin(), measured.widths.cend(), qreal(0),
                                         [](qreal a, qreal b) { return std::max(a, b); });
    measured.size = QSizeF(std::ceil(widest), qreal(std::max<qsizetype>(measured.lines.size(), 1)) * pitch);
    return measured;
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
