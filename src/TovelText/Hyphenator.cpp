#include "TovelText/Hyphenator.h"

#include <QMutex>
#include <QMutexLocker>
#include <hyphen.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Hyphenator {

namespace {

constexpr const char *patternsPath = "/usr/share/hyphen/hyph_en_US.dic";
// Words longer than this are no words a reader breaks by syllables (a hash, a run of letters).
constexpr qsizetype longestWord = 64;

struct Dictionary {
    QMutex mutex;
    HyphenDict *dict = nullptr;
    Dictionary() : dict(hnj_hyphen_load(patternsPath)) {}
    ~Dictionary()
    {
        if (dict)
            hnj_hyphen_free(dict);
    }
};

Dictionary &dictionary()
{
    static Dictionary instance;
    return instance;
}

} // namespace

QList<int> points(QStringView word)
{
    if (word.size() < 4 || word.size() > longestWord)
        return {};
    for (QChar c : word)
        if (!c.isLetter())
            return {};
    // The patterns are written in lower case, one byte per letter of the UTF-8 spelling; each
    // character's last byte carries the mark for a break after it.
    const QString lower = word.toString().toLower();
    QByteArray utf8;
    std::vector<int> characterOfByte;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const qsizetype length = lower.at(i).isHighSurrogate() && i + 1 < lower.size() ? 2 : 1;
        const QByteArray bytes = lower.mid(i, length).toUtf8();
        utf8.append(bytes);
        characterOfByte.insert(characterOfByte.end(), size_t(bytes.size()), int(i + length));
        i += length - 1;
    }
    std::vector<char> hyphens(size_t(utf8.size()) + 5, '0');
    char **rep = nullptr;
    int *pos = nullptr;
    int *cut = nullptr;
    int leftMinimum = 2;
    int rightMinimum = 3;
    Dictionary &state = dictionary();
    {
        QMutexLocker lock(&state.mutex);
        if (!state.dict)
            return {};
        leftMinimum = std::max<int>(state.dict->lhmin, 2);
        rightMinimum = std::max<int>(state.dict->rhmin, 3);
        if (hnj_hyphen_hyphenate2(state.dict, utf8.constData(), int(utf8.size()), hyphens.data(), nullptr, &rep, &pos, &cut) != 0)
            return {};
    }
    QList<int> result;
    for (qsizetype b = 0; b + 1 < utf8.size(); ++b) {
        // A break that changes the spelling (non-standard hyphenation) is left out: the text drawn
        // must stay the text stored.
        if ((hyphens[size_t(b)] - '0') % 2 == 0 || (rep && rep[b]))
            continue;
        const int before = characterOfByte[size_t(b)];
        if (b + 1 < utf8.size() && characterOfByte[size_t(b + 1)] == before)
            continue; // inside a character's bytes
        if (before >= leftMinimum && word.size() - before >= rightMinimum && (result.isEmpty() || result.last() != before))
            result.append(before);
    }
    if (rep) {
        for (qsizetype b = 0; b < utf8.size(); ++b)
            std::free(rep[b]);
        std::free(rep);
        std::free(pos);
        std::free(cut);
    }
    return result;
}

} // namespace Hyphenator
