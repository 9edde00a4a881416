#include "Shared/WritingAids/SentenceBreaks.h"

#include <unicode/ubrk.h>

#include <memory>

namespace SentenceBreaks {

namespace {

struct BreakCloser {
    void operator()(UBreakIterator *iterator) const { ubrk_close(iterator); }
};
using BreakIterator = std::unique_ptr<UBreakIterator, BreakCloser>;

BreakIterator open()
{
    // "ss=standard" keeps abbreviations like "e.g." from ending a sentence; plain English rules
    // are the fallback where the data lacks it.
    for (const char *locale : {"en@ss=standard", "en"}) {
        UErrorCode status = U_ZERO_ERROR;
        BreakIterator iterator(ubrk_open(UBRK_SENTENCE, locale, nullptr, 0, &status));
        if (U_SUCCESS(status) && iterator)
            return iterator;
    }
    return {};
}

// Opening an iterator costs far more than splitting a paragraph, so each thread keeps one.
UBreakIterator *iteratorOver(QStringView text)
{
    thread_local const BreakIterator iterator = open();
    if (!iterator)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(iterator.get(), reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &status);
    return U_SUCCESS(status) ? iterator.get() : nullptr;
}

} // namespace

QList<TextRange> ranges(QStringView text)
{
    QList<TextRange> sentences;
    if (text.isEmpty())
        return sentences;
    UBreakIterator *iterator = iteratorOver(text);
    if (!iterator)
        return {TextRange(0, text.size())};
    int32_t start = ubrk_first(iterator);
    for (int32_t end = ubrk_next(iterator); end != UBRK_DONE; end = ubrk_next(iterator)) {
        sentences.append(TextRange::fromBounds(start, end));
        start = end;
    }
    return sentences;
}

} // namespace SentenceBreaks
