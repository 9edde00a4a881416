/*
 * Splits a text into user-visible characters and searches by character index. The constructor
 * picks one of two forms, plain code units or composed text with a list of boundaries, and indexOf
 * has a quick path for two texts in the first form.
 */
#include "TovelCore/Search/TextCharacters.h"

#include "TovelCore/Support/TextRules.h"

#include <QTextBoundaryFinder>

TextCharacters::TextCharacters(const QString &text)
{
    // A carriage return rules out the short form because CR LF is a single grapheme cluster.
    const bool simple = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x300 && c != u'\r'; });
    if (simple) {
        m_text = text;
        return;
    }
    m_text = text.normalized(QString::NormalizationForm_C);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    m_bounds.append(0);
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary())
        m_bounds.append(end);
    if (m_text.isEmpty())
        m_bounds = {0};
}

qsizetype TextCharacters::indexOf(const TextCharacters &needle) const
{
    const qsizetype n = needle.count();
    const qsizetype h = count();
    if (n == 0 || n > h)
        return -1;
    // Code unit offsets equal character indexes here, so the result needs no conversion.
    if (isSimple() && needle.isSimple())
        return m_text.indexOf(needle.m_text);
    for (qsizetype start = 0; start + n <= h; ++start) {
        qsizetype k = 0;
        while (k < n && equal(start + k, needle, k))
            ++k;
        if (k == n)
            return start;
    }
    return -1;
}

QString trimmingCharacters(const QString &text, QStringView characters)
{
    return TextRules::trimmedWhere(text, [characters](QChar c) { return characters.contains(c); }).toString();
}
