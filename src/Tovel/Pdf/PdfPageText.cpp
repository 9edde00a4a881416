/*
 * Cuts a text at grapheme boundaries once, on construction, and answers later calls from two
 * parallel lists: where each character starts in UTF-16, and its composed form. Offsets and slices
 * apply the first list to the original text; searches compare the second.
 */
#include "Tovel/Pdf/PdfPageText.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

QList<qsizetype> boundaries(const QString &text)
{
    QList<qsizetype> starts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0 && at < text.size(); at = finder.toNextBoundary())
        starts.append(at);
    starts.append(text.size());
    return starts;
}

} // namespace

// An "e" followed by a combining accent is one character: the starts are 0 and 2, and the composed
// list holds one entry. m_starts is built from m_text, so m_text must stay declared first.
PdfPageText::PdfPageText(QString text) : m_text(std::move(text)), m_starts(boundaries(m_text))
{
    m_composed.reserve(m_starts.size() - 1);
    for (qsizetype i = 0; i + 1 < m_starts.size(); ++i)
        m_composed.append(m_text.mid(m_starts[i], m_starts[i + 1] - m_starts[i]).normalized(QString::NormalizationForm_C));
}

qsizetype PdfPageText::utf16Offset(qsizetype index) const
{
    if (m_starts.isEmpty())
        return 0;
    return m_starts[std::clamp<qsizetype>(index, 0, m_starts.size() - 1)];
}

qsizetype PdfPageText::characterAt(qsizetype utf16Offset) const
{
    if (m_starts.isEmpty())
        return 0;
    // With starts 0, 2, 3 and offset 1, the first start beyond it is entry 1, and one back gives
    // character 0.
    const auto it = std::upper_bound(m_starts.cbegin(), m_starts.cend(), utf16Offset);
    return std::clamp<qsizetype>(it - m_starts.cbegin() - 1, 0, count());
}

QString PdfPageText::slice(qsizetype from, qsizetype to) const
{
    const qsizetype start = utf16Offset(from);
    return m_text.mid(start, utf16Offset(to) - start);
}

QStringList PdfPageText::characters(const QString &text)
{
    return PdfPageText(text).m_composed;
}

bool PdfPageText::matchesAt(const QStringList &needle, qsizetype at) const
{
    if (at < 0 || at + needle.size() > count())
        return false;
    for (qsizetype i = 0; i < needle.size(); ++i) {
        if (m_composed[at + i] != needle[i])
            return false;
    }
    return true;
}

qsizetype PdfPageText::find(const QStringList &needle, qsizetype from) const
{
    if (needle.isEmpty())
        return -1;
    for (qsizetype at = std::max<qsizetype>(from, 0); at + needle.size() <= count(); ++at) {
        if (matchesAt(needle, at))
            return at;
    }
    return -1;
}
