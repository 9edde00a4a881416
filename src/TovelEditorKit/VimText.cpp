#include "TovelEditorKit/VimText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace VimText {
namespace {

// Far beyond any real cluster; the window's own edges count as boundaries, which only matters for
// clusters longer than this.
constexpr qsizetype reach = 256;

struct Window {
    qsizetype start = 0;
    qsizetype end = 0;
};

Window windowAround(const QString &text, qsizetype offset)
{
    Window w{std::max<qsizetype>(0, offset - reach), std::min(text.size(), offset + reach + 1)};
    // Never cut a surrogate pair in two.
    if (w.start > 0 && text.at(w.start).isLowSurrogate())
        --w.start;
    if (w.end < text.size() && text.at(w.end).isLowSurrogate())
        ++w.end;
    return w;
}

QTextBoundaryFinder finderFor(const QString &text, Window w)
{
    // Points into the text without copying it.
    return QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, text.constData() + w.start, w.end - w.start);
}

} // namespace

qsizetype characterStart(const QString &text, qsizetype offset)
{
    if (offset >= text.size())
        return text.size();
    if (offset <= 0)
        return 0;
    // Most text steps one unit at a time: a plain character followed by another plain one.
    const QChar here = text.at(offset);
    const QChar before = text.at(offset - 1);
    if (here.unicode() < 0x300 && before.unicode() < 0x300 && before != u'\r')
        return offset;
    const Window w = windowAround(text, offset);
    QTextBoundaryFinder finder = finderFor(text, w);
    finder.setPosition(int(offset - w.start));
    if (finder.isAtBoundary())
        return offset;
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? w.start : w.start + previous;
}

qsizetype characterEnd(const QString &text, qsizetype offset)
{
    if (offset >= text.size())
        return text.size();
    const qsizetype start = characterStart(text, std::max<qsizetype>(0, offset));
    if (start + 1 < text.size()) {
        const QChar here = text.at(start);
        const QChar next = text.at(start + 1);
        if (here.unicode() < 0x300 && next.unicode() < 0x300 && here != u'\r')
            return start + 1;
    } else {
        return text.size();
    }
    const Window w = windowAround(text, start);
    QTextBoundaryFinder finder = finderFor(text, w);
    finder.setPosition(int(start - w.start));
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? w.end : w.start + next;
}

qsizetype characterBefore(const QString &text, qsizetype offset)
{
    if (offset <= 0)
        return 0;
    return characterStart(text, std::min(offset, text.size()) - 1);
}

qsizetype characterCount(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); i = characterEnd(text, i))
        ++count;
    return count;
}

} // namespace VimText
