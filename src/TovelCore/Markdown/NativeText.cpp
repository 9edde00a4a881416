#include "TovelCore/Markdown/NativeText.h"

namespace NativeText {

QString contiguous(const QString &text)
{
    const qsizetype size = text.size();
    const QChar *units = text.constData();
    qsizetype firstBad = -1;
    for (qsizetype i = 0; i < size && firstBad < 0; ++i) {
        if (units[i].isHighSurrogate() && i + 1 < size && units[i + 1].isLowSurrogate())
            ++i;
        else if (units[i].isSurrogate())
            firstBad = i;
    }
    // A string made with QString::fromRawData() borrows its buffer: it is the one kind that is
    // not yet owned (isDetached() is false for it even with a single reference).
    if (firstBad < 0 && (text.isDetached() || text.isNull() || text.isEmpty()))
        return text;
    QString copy(units, size);
    for (qsizetype i = std::max<qsizetype>(firstBad, 0); i < size; ++i) {
        if (copy[i].isHighSurrogate() && i + 1 < size && copy[i + 1].isLowSurrogate())
            ++i;
        else if (copy[i].isSurrogate())
            copy[i] = QChar::ReplacementCharacter;
    }
    return copy;
}

} // namespace NativeText
