#include "Shared/MermaidReading/MermaidGlyphs.h"

#include "Shared/MermaidReading/MermaidText.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Past this many lines the table starts over, so ever-new labels cannot grow it without bound.
constexpr qsizetype rememberedLinesCap = 100'000;
constexpr size_t rememberedFontsCap = 64;

// Qt's font objects are not safe to share between threads, so all shaping goes through one lock,
// with fonts of our own (`MermaidText::privateReferenceFont`).
class Shapes {
public:
    static Shapes &shared()
    {
        // Never destroyed: fonts must not be released after the application's font caches.
        static Shapes *const shapes = new Shapes;
        return *shapes;
    }

    std::shared_ptr<const MermaidGlyphs::Line> shaped(const QString &text, const QFont &font)
    {
        const std::lock_guard lock(m_mutex);
        const int face = faceIndex(font);
        const std::pair<int, QString> key(face, text);
        const auto found = m_lines.constFind(key);
        if (found != m_lines.constEnd())
            return *found;
        auto line = shape(m_faces[size_t(face)], text);
        if (m_lines.size() >= rememberedLinesCap)
            m_lines.clear();
        m_lines.insert(key, line);
        return line;
    }

private:
    struct Face {
        QFont font;
        QFont resolved;
        QRawFont raw;
    };

    int faceIndex(const QFont &font)
    {
        for (size_t i = 0; i < m_faces.size(); ++i)
            if (m_faces[i].font == font)
                return int(i);
        if (m_faces.size() >= rememberedFontsCap) {
            m_faces.clear();
            m_lines.clear();
        }
        const QFont resolved = MermaidText::privateReferenceFont(font);
        m_faces.push_back(Face{font, resolved, QRawFont::fromFont(resolved)});
        return int(m_faces.size() - 1);
    }

    // Text drawn at a point runs left to right from it whatever its characters; a laid-out line
    // with right-to-left text is aligned and ordered by its paragraph direction instead.
    static bool drawnAlike(const QString &text)
    {
        for (const QChar c : text) {
            switch (c.direction()) {
            case QChar::DirR:
            case QChar::DirAL:
            case QChar::DirRLE:
            case QChar::DirRLO:
            case QChar::DirRLI:
                return false;
            default:
                break;
            }
        }
        return !text.contains(QLatin1Char('\t'));
    }

    static std::shared_ptr<const MermaidGlyphs::Line> shape(const Face &face, const QString &text)
    {
        if (!face.raw.isValid() || !drawnAlike(text))
            return nullptr;
        auto line = std::make_shared<MermaidGlyphs::Line>();
        if (text.isEmpty())
            return line;
        const QImage device = MermaidText::referenceDevice();
        QTextLayout layout(text, face.resolved, &device);
        layout.beginLayout();
        QTextLine laid = layout.createLine();
        layout.endLayout();
        // A line or paragraph separator ends the laid-out line early; drawn text keeps going.
        if (!laid.isValid() || laid.textLength() != text.size())
            return nullptr;
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (runs.size() > 1)
            return nullptr;
        if (runs.isEmpty())
            return line;
        const QRawFont raw = runs.first().rawFont();
        if (raw.familyName() != face.raw.familyName() || raw.styleName() != face.raw.styleName()
            || raw.pixelSize() != face.raw.pixelSize() || raw.weight() != face.raw.weight())
            return nullptr;
        line->indexes = runs.first().glyphIndexes();
        line->positions = runs.first().positions();
        const QPointF baseline(laid.x(), laid.y() + laid.ascent());
        for (QPointF &position : line->positions)
            position -= baseline;
        return line;
    }

    std::mutex m_mutex;
    std::vector<Face> m_faces;
    QHash<std::pair<int, QString>, std::shared_ptr<const MermaidGlyphs::Line>> m_lines;
};

} // namespace

std::shared_ptr<const MermaidGlyphs::Line> MermaidGlyphs::shaped(const QString &text, const QFont &font)
{
    return Shapes::shared().shaped(text, font);
}
