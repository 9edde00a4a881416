#include "TovelCore/Daily/TextCounts.h"

#include "TovelCore/Daily/WordCount.h"
#include "TovelCore/Support/TextRules.h"

#include <algorithm>
#include <cstring>

namespace {

// Compared a block at a time with memcmp, which runs far faster than a loop over units, then
// unit by unit within the first block that differs.
constexpr qsizetype block = 2048;

qsizetype commonPrefix(QStringView a, QStringView b)
{
    const qsizetype limit = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i + block <= limit && std::memcmp(a.data() + i, b.data() + i, block * sizeof(QChar)) == 0)
        i += block;
    while (i < limit && a[i] == b[i])
        ++i;
    return i;
}

qsizetype commonSuffix(QStringView a, QStringView b, qsizetype limit)
{
    qsizetype n = 0;
    while (n + block <= limit
           && std::memcmp(a.data() + a.size() - n - block, b.data() + b.size() - n - block, block * sizeof(QChar)) == 0)
        n += block;
    while (n < limit && a[a.size() - n - 1] == b[b.size() - n - 1])
        ++n;
    return n;
}

// Where the line holding `offset` ends, its line feed included: both counts split there, since
// a word never runs over a line feed and a character never holds one with what follows.
qsizetype lineEnd(QStringView text, qsizetype offset)
{
    const qsizetype feed = text.indexOf(u'\n', offset);
    return feed < 0 ? text.size() : feed + 1;
}

} // namespace

TextCounts::Counts TextCounts::counted(const QString &text, qsizetype from, qsizetype to)
{
    if (to <= from)
        return {};
    return {WordCount::count(text, TextRange{from, to - from}), TextRules::characterCount(QStringView(text).mid(from, to - from))};
}

TextCounts::Counts TextCounts::of(const QString &text)
{
    if (m_known && text.isSharedWith(m_text))
        return m_counts;
    if (!m_known) {
        m_counts = counted(text, 0, text.size());
    } else {
        const QStringView before(m_text);
        const QStringView after(text);
        const qsizetype prefix = commonPrefix(before, after);
        const qsizetype suffix = commonSuffix(before, after, std::min(before.size(), after.size()) - prefix);
        // The lines the edit touched, from the start of the first to the line feed after the last.
        const qsizetype start = prefix == 0 ? 0 : before.lastIndexOf(u'\n', prefix - 1) + 1;
        const qsizetype endBefore = lineEnd(before, before.size() - suffix);
        const qsizetype endAfter = endBefore - before.size() + after.size();
        const Counts removed = counted(m_text, start, endBefore);
        const Counts added = counted(text, start, endAfter);
        m_counts.words += added.words - removed.words;
        m_counts.characters += added.characters - removed.characters;
    }
    m_text = text;
    m_known = true;
    return m_counts;
}
