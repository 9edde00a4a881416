#include "Shared/MathReading/MarkdownMath.h"

#include "Shared/MarkdownReading/ReadingAttribute.h"
#include "Shared/MathReading/MathBundle.h"
#include "Shared/MathReading/MathHtmlText.h"

#include <QBuffer>
#include <QCache>
#include <QMutex>
#include <QMutexLocker>
#include <QResource>

namespace MarkdownMath {

namespace {

// Text bitmaps of the real typesetter by source, size, colour and style: the reading view substitutes
// the same paragraph's formulas again on every update. Costed in pixels, 4 million (16 MB) in all.
class TextImageCache {
public:
    static TextImageCache &shared()
    {
        static TextImageCache cache;
        return cache;
    }
    static QString key(const QString &latex, qreal fontSize, const QColor &color, bool isDisplay)
    {
        const QRgba64 rgba = color.rgba64();
        return QString::number(fontSize, 'g', 17) + u'|' + QString::number(quint64(rgba)) + u'|'
               + QString::number(int(color.spec())) + (isDisplay ? u'D' : u'T') + latex;
    }
    QImage find(const QString &key)
    {
        const QMutexLocker locker(&m_mutex);
        const QImage *image = m_images.object(key);
        return image ? *image : QImage();
    }
    void insert(const QString &key, const QImage &image)
    {
        const QMutexLocker locker(&m_mutex);
        m_images.insert(key, new QImage(image), qsizetype(image.width()) * image.height());
    }

private:
    QMutex m_mutex;
    QCache<QString, QImage> m_images{4'000'000};
};

bool isRealTypesetter(const Typesetter &typesetter)
{
    using Function = MathTypesetResult (*)(const QString &, qreal, const QColor &, MathStyle);
    const Function *function = typesetter.target<Function>();
    return !typesetter || (function && *function == &MathTypesetter::typeset);
}

// The bit of the reading text's inline intent that marks code.
constexpr int codeIntent = 4;

// Whether any character of `range` is inline code in reading text: its characters show as written.
bool touchesInlineCode(const AttributedString &text, TextRange range)
{
    bool found = false;
    text.enumerateAttribute(ReadingAttribute::inlineIntent, range,
                            [&](const AttributeValue &value, TextRange, bool &stop) {
        if (const std::optional<double> intent = value.number(); intent && (int(*intent) & codeIntent)) {
            found = true;
            stop = true;
        }
    });
    return found;
}

std::optional<QByteArray> pngData(const MathImage &image)
{
    // One pixel per point: the element carries no size, so the bitmap's own size is what shows.
    const QImage bitmap = image.toImage(1);
    if (bitmap.isNull())
        return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !bitmap.save(&buffer, "PNG") || data.isEmpty())
        return std::nullopt;
    return data;
}

QString imageElement(const QString &latex, const QByteArray &png, bool isDisplay)
{
    return QStringLiteral("<img src=\"") + QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())
           + QStringLiteral("\" alt=\"") + MathHtmlText::escapedAttribute(latex) + QStringLiteral("\"")
           + (isDisplay ? QStringLiteral(" style=\"display:block;margin:1rem auto\"")
                        : QStringLiteral(" style=\"vertical-align:middle\""))
           + QStringLiteral(">");
}

} // namespace

QList<MarkdownMathSyntax::Span> spans(const QString &text)
{
    return MarkdownMathSyntax::spans(text);
}

bool fontsAvailable()
{
    static const bool available = [] {
        // A bundle already registered (compiled in, or by an earlier typesetter call) counts too.
        if (QResource(QStringLiteral(":/TovelMath/latinmodern-math.otf")).isValid() || !MathBundle::path().isEmpty())
            return true;
        qWarning("%s", missingBundleMessage);
        return false;
    }();
    return available;
}

bool bracesBalanced(const QString &latex)
{
    qsizetype opening = 0;
    qsizetype closing = 0;
    qsizetype backslashes = 0;
    for (const QChar c : latex) {
        // A brace after an odd run of backslashes is a literal brace ("\{"), not a group.
        const bool escaped = backslashes % 2 == 1;
        if (c == u'{' && !escaped)
            ++opening;
        else if (c == u'}' && !escaped)
            ++closing;
        backslashes = c == u'\\' ? backslashes + 1 : 0;
    }
    return opening == closing;
}

std::optional<MathImage> rendered(const QString &latex, qreal fontSize, const QColor &color, bool isDisplay,
                                  const Typesetter &typesetter)
{
    if (!fontsAvailable() || !bracesBalanced(latex))
        return std::nullopt;
    const MathStyle style = isDisplay ? MathStyle::display : MathStyle::text;
    MathTypesetResult result = typesetter ? typesetter(latex, fontSize, color, style)
                                          : MathTypesetter::typeset(latex, fontSize, color, style);
    auto *image = std::get_if<MathImage>(&result);
    if (!image || !image->paint)
        return std::nullopt;
    return std::move(*image);
}

QImage image(const QString &latex, qreal fontSize, const QColor &color, bool isDisplay, const Typesetter &typesetter)
{
    // Only the real typesetter's pictures are kept: another one may answer differently each time.
    const bool cached = fontsAvailable() && isRealTypesetter(typesetter);
    const QString key = cached ? TextImageCache::key(latex, fontSize, color, isDisplay) : QString();
    if (cached) {
        if (QImage found = TextImageCache::shared().find(key); !found.isNull())
            return found;
    }
    const std::optional<MathImage> formula = rendered(latex, fontSize, color, isDisplay, typesetter);
    QImage bitmap = formula ? formula->toImage(textImageScale) : QImage();
    if (cached && !bitmap.isNull())
        TextImageCache::shared().insert(key, bitmap);
    return bitmap;
}

AttributedString substituting(const AttributedString &text, qreal fontSize, const QColor &color,
                              const Typesetter &typesetter)
{
    const QList<MarkdownMathSyntax::Span> found = spans(text.string());
    if (found.isEmpty())
        return text;
    AttributedString result = text;
    // From the last to the first, so that the ranges still to come keep their places.
    for (auto span = found.crbegin(); span != found.crend(); ++span) {
        if (span->range.end() > result.length() || touchesInlineCode(text, span->range))
            continue;
        const QImage bitmap = image(span->latex, fontSize, color, span->isDisplay, typesetter);
        if (bitmap.isNull())
            continue;
        TextAttributes attributes{{TextAttribute::attachment, bitmap}};
        if (const AttributeValue style = text.attribute(TextAttribute::paragraphStyle, span->range.location);
            style.paragraphStyle())
            attributes.insert(TextAttribute::paragraphStyle, style);
        result.replaceCharacters(span->range, AttributedString(QString(QChar(attachmentCharacter)), attributes));
    }
    return result;
}

QString html(const QString &embedding, qreal fontSize, const QColor &color, const Typesetter &typesetter)
{
    struct Replacement {
        TextRange range;
        QString element;
    };
    QList<Replacement> replacements;
    for (const TextRange run : MathHtmlText::searchableRuns(embedding)) {
        for (const MarkdownMathSyntax::Span &span : spans(run.of(embedding))) {
            // The renderer escaped the source; the typesetter and the alternative text want it as written.
            const QString latex = MathHtmlText::decodedEntities(span.latex);
            const std::optional<MathImage> formula = rendered(latex, fontSize, color, span.isDisplay, typesetter);
            if (!formula)
                continue;
            const std::optional<QByteArray> png = pngData(*formula);
            if (!png)
                continue;
            replacements.append({span.range.shifted(run.location), imageElement(latex, *png, span.isDisplay)});
        }
    }
    if (replacements.isEmpty())
        return embedding;
    QString result;
    result.reserve(embedding.size());
    qsizetype copied = 0;
    for (const Replacement &replacement : replacements) {
        result.append(QStringView(embedding).mid(copied, replacement.range.location - copied));
        result.append(replacement.element);
        copied = replacement.range.end();
    }
    result.append(QStringView(embedding).mid(copied));
    return result;
}

} // namespace MarkdownMath
