/*
 * Keeps inline images through edits that rewrite text, and turns displayed text back into
 * Markdown. collect is called before the edit and reattach after it; between them the images are a
 * plain list, matched to characters by order alone. collect and markdown count an image only where
 * an attachment character and a source attribute meet. Ranges are clamped to the text, so one
 * reaching past its end is cut short.
 */
#include "TovelEditorKit/TovelImageSources.h"

#include "TovelEditorKit/EditorAttributes.h"
#include "TovelText/AttributedString.h"

#include <algorithm>

namespace TovelImageSources {

QList<CarriedImage> collect(const AttributedString &storage, TextRange range)
{
    QList<CarriedImage> images;
    const TextRange clipped = range.clamped(storage.length());
    if (clipped.isEmpty())
        return images;
    storage.enumerateAttribute(EditorAttribute::tovelImageSource, clipped, [&](const AttributeValue &value, TextRange run, bool &) {
        const std::optional<QString> source = value.string();
        if (!source)
            return;
        const QString &text = storage.string();
        // A run may cover several characters, such as text beside a picture that took on its
        // source, so each one is tested.
        for (qsizetype i = run.location; i < run.end(); ++i) {
            if (text.at(i) == QChar(attachmentCharacter))
                images.append({*source, storage.attribute(TextAttribute::attachment, i)});
        }
    });
    return images;
}

void reattach(AttributedString &storage, const QList<CarriedImage> &images, TextRange range)
{
    const TextRange clipped = range.clamped(storage.length());
    if (clipped.isEmpty())
        return;
    // Done even when there are no images to hand out, so that no old source stays behind on
    // rewritten text.
    storage.removeAttribute(EditorAttribute::tovelImageSource, clipped);
    if (images.isEmpty())
        return;
    qsizetype next = 0;
    const QString &text = storage.string();
    // With images A and B and three attachment characters, the first gets A, the second B and the
    // third no source. With fewer characters than images, the remaining images are dropped.
    for (qsizetype i = clipped.location; i < clipped.end() && next < images.size(); ++i) {
        if (text.at(i) != QChar(attachmentCharacter))
            continue;
        const CarriedImage &image = images.at(next++);
        storage.addAttribute(EditorAttribute::tovelImageSource, image.source, {i, 1});
        if (image.attachment.isValid() && !storage.attribute(TextAttribute::attachment, i).isValid())
            storage.addAttribute(TextAttribute::attachment, image.attachment, {i, 1});
    }
}

QString markdown(const AttributedString &storage, TextRange range)
{
    const QString &display = storage.string();
    const TextRange clipped = range.clamped(display.size());
    const QString shown = clipped.of(display);
    // Typing asks for the whole text after every key: a string without attachments is its own
    // Markdown, known without reading it.
    if (storage.attachmentCount() == 0 || !shown.contains(QChar(attachmentCharacter)))
        return shown;
    QString result;
    result.reserve(shown.size());
    // This needs the enumeration to visit runs without a source as well: their characters are
    // copied here, and skipping them would lose plain text.
    storage.enumerateAttribute(EditorAttribute::tovelImageSource, clipped, [&](const AttributeValue &value, TextRange run, bool &) {
        const std::optional<QString> source = value.string();
        for (qsizetype i = run.location; i < run.end(); ++i) {
            const QChar c = display.at(i);
            if (source && c == QChar(attachmentCharacter))
                result += *source;
            else
                result += c;
        }
    });
    return result;
}

// The end is clamped to no less than the start, so a range outside the text gives an empty slice
// and no match. In a text of 10, a range at 8 of length 5 looks at 8 to 10. A "![" cut by a
// range's edge is not found, and an empty list gives false.
bool mayHoldImageLink(QStringView text, const QList<TextRange> &ranges)
{
    return std::any_of(ranges.cbegin(), ranges.cend(), [text](const TextRange &range) {
        const qsizetype start = std::clamp<qsizetype>(range.location, 0, text.size());
        const qsizetype end = std::clamp<qsizetype>(range.end(), start, text.size());
        return text.mid(start, end - start).contains(QLatin1String("!["));
    });
}

} // namespace TovelImageSources
