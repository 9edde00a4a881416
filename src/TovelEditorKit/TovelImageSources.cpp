#include "TovelEditorKit/TovelImageSources.h"

#include "TovelEditorKit/EditorAttributes.h"
#include "TovelText/AttributedString.h"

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
    storage.removeAttribute(EditorAttribute::tovelImageSource, clipped);
    if (images.isEmpty())
        return;
    qsizetype next = 0;
    const QString &text = storage.string();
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
    if (!shown.contains(QChar(attachmentCharacter)))
        return shown;
    QString result;
    result.reserve(shown.size());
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

} // namespace TovelImageSources
