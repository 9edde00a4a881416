#include "TovelEditorKit/EditorFocusPainter.h"

void EditorFocusPainter::apply(bool enabled, bool)
{
    m_enabled = enabled;
}

namespace {

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

char32_t codePointAt(const QString &text, qsizetype index, qsizetype *width = nullptr)
{
    const QChar c = text.at(index);
    if (c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        if (width)
            *width = 2;
        return QChar::surrogateToUcs4(c, text.at(index + 1));
    }
    if (width)
        *width = 1;
    return c.unicode();
}

// A marker is only a marker when the text ends after it or white space follows it.
bool endsOrSpaceAt(const QString &text, qsizetype index)
{
    return index >= text.size() || QChar::isSpace(codePointAt(text, index));
}

} // namespace

bool EditorFocusPainter::isProse(const QString &paragraph)
{
    if (paragraph.startsWith(QLatin1String("    ")) || paragraph.startsWith(u'\t'))
        return false;
    qsizetype at = 0;
    while (at < paragraph.size() && paragraph.at(at) == u' ')
        ++at;
    if (at == paragraph.size())
        return false;
    const char32_t first = codePointAt(paragraph, at);
    if (isLineBreak(first) || first == u'#' || first == u'>' || first == u'|')
        return false;
    const QStringView rest = QStringView(paragraph).sliced(at);
    if (rest.startsWith(QLatin1String("```")) || rest.startsWith(QLatin1String("~~~")))
        return false;
    if (first == u'-' || first == u'*' || first == u'+')
        return !endsOrSpaceAt(paragraph, at + 1); // a bullet or a rule; else an emphasised word or a sign
    if (QChar::isNumber(first)) {
        qsizetype width = 1;
        while (at < paragraph.size() && QChar::isNumber(codePointAt(paragraph, at, &width)))
            at += width;
        if (at == paragraph.size())
            return true;
        const QChar next = paragraph.at(at);
        if (next == u'.' || next == u')')
            return !endsOrSpaceAt(paragraph, at + 1); // an ordered-list marker, else a decimal
    }
    return true;
}
