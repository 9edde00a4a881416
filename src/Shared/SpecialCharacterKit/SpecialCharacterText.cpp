/*
 * Compares text by canonical form and splits it into whole characters.
 */
#include "Shared/SpecialCharacterKit/SpecialCharacterText.h"

#include <QTextBoundaryFinder>

namespace SpecialCharacterText {

QString key(const QString &text)
{
    // One character from U+0300 up sends the whole text through normalisation.
    for (QChar c : text)
        if (c.unicode() >= 0x0300)
            return text.normalized(QString::NormalizationForm_C);
    return text;
}

bool same(const QString &a, const QString &b) { return a == b || key(a) == key(b); }

QStringList graphemes(const QString &text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // With "e", U+0301 and "x" the boundaries are 2 and 3, then -1 ends the loop; empty text gives
    // no entries.
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

} // namespace SpecialCharacterText
