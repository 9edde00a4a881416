/*
 * Turns a marked-up snippet into plain and strong runs: attributed flattens the white space first,
 * with the markers still in place, then walks from each open marker to the close marker after it.
 */
#include "TovelCore/Search/SnippetMarkup.h"

namespace SnippetMarkup {

QString flatten(const QString &snippet)
{
    QString out;
    out.reserve(snippet.size());
    bool pendingSpace = false;
    for (QChar c : snippet) {
        if (c.isSpace()) {
            // Holding the space back until another character arrives drops white space at both
            // ends: "  a \n b " gives "a b".
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace)
            out += QLatin1Char(' ');
        out += c;
        pendingSpace = false;
    }
    return out;
}

QList<Run> attributed(const QString &snippet, double)
{
    QList<Run> runs;
    const auto append = [&runs](QString text, bool strong) {
        if (text.isEmpty())
            return;
        // Neighbouring pieces of equal weight merge, so no two runs in a row share a style.
        if (!runs.isEmpty() && runs.last().strong == strong)
            runs.last().text += text;
        else
            runs.append({std::move(text), strong});
    };
    const QString text = flatten(snippet);
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype start = text.indexOf(open, position);
        if (start < 0) {
            append(text.mid(position), false);
            break;
        }
        append(text.mid(position, start - position), false);
        const qsizetype end = text.indexOf(close, start + 1);
        if (end < 0) {
            append(text.mid(start + 1), true);
            break;
        }
        append(text.mid(start + 1, end - start - 1), true);
        position = end + 1;
    }
    return runs;
}

} // namespace SnippetMarkup
