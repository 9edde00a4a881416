/*
 * Finds the misspelled words in a stretch of text: ICU splits it into words, and the virtual
 * isMisspelled() judges each one. Enchant answers where it has a dictionary for one of the wanted
 * languages; otherwise a null checker stands in, with an empty language and no word misspelled.
 * shared() keeps one checker for the whole process, loaded through loadedInBackground().
 */
#include <enchant.h>

#include "TovelText/SpellChecker.h"

#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QStringList>

#include <unicode/ubrk.h>
#include <unicode/utypes.h>

namespace {

class NullSpellChecker final : public SpellChecker {
public:
    QString language() const override { return {}; }
    bool isMisspelled(const QString &) override { return false; }
};

// Owns both the broker and the dictionary requested from it. One mutex covers the kept answers and
// the dictionary call, so checks from several threads run one at a time.
class EnchantSpellChecker final : public SpellChecker {
public:
    EnchantSpellChecker(EnchantBroker *broker, EnchantDict *dictionary, QString language)
        : m_broker(broker), m_dictionary(dictionary), m_language(std::move(language))
    {
    }
    ~EnchantSpellChecker() override
    {
        // The dictionary belongs to the broker, so it has to go first.
        enchant_broker_free_dict(m_broker, m_dictionary);
        enchant_broker_free(m_broker);
    }
    QString language() const override { return m_language; }
    bool isMisspelled(const QString &word) override
    {
        // A note asks for the same words again and again, and every dictionary check looks at the
        // personal word list on disk: each word is asked once, and the answer kept.
        const QMutexLocker lock(&m_mutex);
        if (const auto found = m_answers.constFind(word); found != m_answers.cend())
            return *found;
        // A full table is emptied whole; the only cost is asking the dictionary again.
        if (m_answers.size() >= answersKept)
            m_answers.clear();
        const QByteArray utf8 = word.toUtf8();
        // 0 is a known word, a positive answer an unknown one; an error counts as known.
        const bool misspelled = enchant_dict_check(m_dictionary, utf8.constData(), utf8.size()) > 0;
        m_answers.insert(word, misspelled);
        return misspelled;
    }

private:
    static constexpr qsizetype answersKept = 100'000;
    QMutex m_mutex;
    QHash<QString, bool> m_answers;
    EnchantBroker *m_broker;
    EnchantDict *m_dictionary;
    QString m_language;
};

} // namespace

SpellChecker::~SpellChecker() = default;

void SpellChecker::whenReady(QObject *, std::function<void()>) {}

QList<TextRange> SpellChecker::misspelledWords(const QString &text, TextRange range)
{
    QList<TextRange> misspelled;
    const TextRange within = range.clamped(text.size());
    // An empty language marks a checker that flags nothing, so the text isn't split at all.
    if (within.isEmpty() || language().isEmpty())
        return misspelled;
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator *words = ubrk_open(UBRK_WORD, "en", reinterpret_cast<const UChar *>(text.constData() + within.location),
                                      int32_t(within.length), &status);
    if (U_FAILURE(status))
        return misspelled;
    int32_t start = ubrk_first(words);
    for (int32_t end = ubrk_next(words); end != UBRK_DONE; start = end, end = ubrk_next(words)) {
        const int32_t kind = ubrk_getRuleStatus(words);
        // Spaces, punctuation and numbers rank below the letter range, kana and ideographs above
        // it; none of them is checked.
        if (kind < UBRK_WORD_LETTER || kind >= UBRK_WORD_LETTER_LIMIT)
            continue;
        // ICU counts from the start of the range: with the range at 10, a word from 4 to 9 becomes
        // location 14, length 5.
        const TextRange word{within.location + start, end - start};
        if (isMisspelled(word.of(text)))
            misspelled.append(word);
    }
    ubrk_close(words);
    return misspelled;
}

std::shared_ptr<SpellChecker> SpellChecker::null()
{
    return std::make_shared<NullSpellChecker>();
}

std::shared_ptr<SpellChecker> SpellChecker::enchant(const QStringList &languages)
{
    EnchantBroker *broker = enchant_broker_init();
    if (!broker)
        return null();
    // The first language whose dictionary loads wins, so order is preference. The checker then
    // takes over the broker, which is freed here only when no language worked.
    for (const QString &language : languages) {
        const QByteArray tag = language.toUtf8();
        if (!enchant_broker_dict_exists(broker, tag.constData()))
            continue;
        if (EnchantDict *dictionary = enchant_broker_request_dict(broker, tag.constData()))
            return std::make_shared<EnchantSpellChecker>(broker, dictionary, language);
    }
    enchant_broker_free(broker);
    return null();
}

QStringList SpellChecker::preferredLanguages()
{
    // A system locale of de_DE gives de_DE, en_US, en_GB; en_GB gives en_GB, en_US, without a
    // duplicate.
    QStringList languages{QLocale::system().name()};
    for (const QString &english : {QStringLiteral("en_US"), QStringLiteral("en_GB")}) {
        if (!languages.contains(english))
            languages.append(english);
    }
    return languages;
}

std::shared_ptr<SpellChecker> SpellChecker::shared()
{
    // Loading starts once, on the first call; the languages are read on the calling thread, before
    // the loader runs.
    static const std::shared_ptr<SpellChecker> checker =
        loadedInBackground([languages = preferredLanguages()] { return enchant(languages); });
    return checker;
}
