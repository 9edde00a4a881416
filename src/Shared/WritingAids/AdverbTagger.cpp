/*
 * Splits a text into word segments with ICU's word break iterator, skips those without a letter or
 * digit, and reports the ranges whose lower-case form is in the lexicon. The shared tagger reads
 * its word list once, on first use; without a bundle or a readable file the lexicon stays empty
 * and tagging returns at once. The lexicon does not change after construction, but the iterator
 * holds a position and a text, so each thread has its own.
 */
#include "Shared/WritingAids/AdverbTagger.h"

#include "Shared/WritingAids/WritingAidsWordLists.h"

#include <QFile>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace {

struct BreakCloser {
    void operator()(UBreakIterator *iterator) const { ubrk_close(iterator); }
};

bool holdsLetterOrDigit(QStringView text, qsizetype from, qsizetype to)
{
    const auto *units = reinterpret_cast<const UChar *>(text.utf16());
    // U16_NEXT moves `at` past a whole character, two units for a surrogate pair, so the loop has
    // no step of its own.
    for (int32_t at = int32_t(from); at < to;) {
        UChar32 scalar;
        U16_NEXT(units, at, int32_t(to), scalar);
        if (u_hasBinaryProperty(scalar, UCHAR_ALPHABETIC) || u_isdigit(scalar))
            return true;
    }
    return false;
}

} // namespace

QList<TextRange> LexiconAdverbTagger::adverbs(QStringView text) const
{
    QList<TextRange> found;
    if (text.isEmpty() || m_lexicon.isEmpty())
        return found;
    // One word iterator per thread: opening one costs more than tagging a paragraph.
    thread_local const std::unique_ptr<UBreakIterator, BreakCloser> words = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator *opened = ubrk_open(UBRK_WORD, "en", nullptr, 0, &status);
        return std::unique_ptr<UBreakIterator, BreakCloser>(U_SUCCESS(status) ? opened : nullptr);
    }();
    if (!words)
        return found;
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(words.get(), reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &status);
    if (U_FAILURE(status))
        return found;
    int32_t start = ubrk_first(words.get());
    // Each boundary ends one segment and starts the next: "run fast" gives [0,3), [3,4) and [4,8),
    // and the space in the middle fails the letter check.
    for (int32_t end = ubrk_next(words.get()); end != UBRK_DONE; start = end, end = ubrk_next(words.get())) {
        if (!holdsLetterOrDigit(text, start, end))
            continue;
        if (m_lexicon.contains(text.sliced(start, end - start).toString().toLower()))
            found.append(TextRange::fromBounds(start, end));
    }
    return found;
}

QSet<QString> LexiconAdverbTagger::loadLexicon(const std::optional<QString> &bundle)
{
    QSet<QString> lexicon;
    if (!bundle)
        return lexicon;
    QFile file(*bundle + QStringLiteral("/WordLists/adverbs.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return lexicon;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Trimming also removes the "\r" of a CRLF file. The lower-casing has to match the one in
        // adverbs(), or entries with capitals would not be found.
        const QString word = QString::fromUtf8(line).trimmed().toLower();
        if (!word.isEmpty())
            lexicon.insert(word);
    }
    return lexicon;
}

std::shared_ptr<const AdverbTagger> LexiconAdverbTagger::shared()
{
    static const std::shared_ptr<const AdverbTagger> tagger =
        std::make_shared<LexiconAdverbTagger>(loadLexicon(WritingAidsWordLists::locateBundle()));
    return tagger;
}
