/*
 * Builds a note line from captured text and a format, and joins such a line to a note's end. A
 * blank capture gives an empty line, which appended answers with the unchanged note, so the two
 * can be chained without a check between them.
 */
#include "TovelCore/Daily/QuickCapture.h"

#include "TovelCore/Support/TextRules.h"

namespace QuickCapture {

namespace {

const QString textToken = QStringLiteral("{{text}}");

// Indents the later non-blank lines so that they continue the list item the format starts.
QString keptInItem(const QString &text, const QString &rendered)
{
    qsizetype indentEnd = 0;
    while (indentEnd < rendered.size() && (rendered[indentEnd] == u' ' || rendered[indentEnd] == u'\t'))
        ++indentEnd;
    const QStringView rest = QStringView(rendered).mid(indentEnd);
    static const QString markers[] = {QStringLiteral("- "), QStringLiteral("* "), QStringLiteral("+ ")};
    for (const QString &marker : markers) {
        if (!rest.startsWith(marker))
            continue;
        // The indent is the format's own leading whitespace plus the marker's width: "  -
        // {{text}}" puts four spaces before each later line.
        const QString indent = rendered.left(indentEnd) + QString(marker.size(), u' ');
        QStringList lines = text.split(u'\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // Blank lines get no indent, which would only leave trailing spaces.
            if (!TextRules::trimmedHorizontally(lines[i]).isEmpty())
                lines[i].prepend(indent);
        }
        return lines.join(u'\n');
    }
    return text;
}

} // namespace

QString line(const QString &text, const QString &format, const TemplateTokens::Context &context,
             bool keepingLinesInItem)
{
    const QString trimmed = TextRules::trimmedWhitespaceAndNewlines(text);
    if (trimmed.isEmpty())
        return {};
    // Tokens are expanded before the capture goes in, so a "{{date}}" inside captured text stays
    // literal.
    QString rendered = TemplateTokens::apply(format, context);
    const QString body = keepingLinesInItem && trimmed.contains(u'\n') ? keptInItem(trimmed, rendered) : trimmed;
    // Replaced in one pass, so captured text that holds "{{text}}" is not expanded into itself.
    return rendered.replace(textToken, body);
}

QString appended(const QString &line, const QString &noteText)
{
    if (line.isEmpty())
        return noteText;
    if (noteText.isEmpty())
        return line + u'\n';
    // Trailing line feeds collapse into one: "a\n\n" and "b" give "a\nb\n".
    qsizetype end = noteText.size();
    while (end > 0 && noteText[end - 1] == u'\n')
        --end;
    return noteText.left(end) + u'\n' + line + u'\n';
}

} // namespace QuickCapture
