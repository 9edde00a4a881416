#include "Shared/WritingAids/SentenceBreaks.h"

#include <unicode/ubrk.h>

#include <memory>

namespace SentenceBreaks {

namespace {

struct BreakCloser {
    void operator()(UBreakIterator *iterator) const { ubrk_close(iterator); }
};
using BreakIterator = std::unique_ptr<UBreakIterator, BreakCloser>;

BreakIterator open(QStringView text)
{
    const auto *units = reinterpret_cast<const UChar *>(text.utf16());
    // "ss=standard" keeps abbreviations like "e.g." from ending a sentence; plain English rules
    // are the fallback where the data lacks it.
    for (const char *locale : {"en@ss=standard", "en"}) {
        UErrorCode status = U_ZERO_ERROR;
        BreakIterator iterator(ubrk_open(UBRK_SENTENCE, locale, units, int32_t(text.size()), &status));
        if (U_SUCCESS(status) && iterator)
            return iterator;
    }
    return {};
}

} // namespace

QList<TextRange> ranges(QStringView text)
{
    QList<TextRange> sentences;
    if (text.isEmpty())
        return sentences;
    const BreakIterator iterator = open(text);
    if (!iterator)
        return {TextRange(0, text.size())};
    int32_t start = ubrk_first(iterator.get());
    for (int32_t end = ubrk_next(iterator.get()); end != UBRK_DONE; end = ubrk_next(iterator.get())) {
        sentences.append(TextRange::fromBounds(start, end));
        start = end;
    }
    return sentences;
}

} // namespace SentenceBreaks
