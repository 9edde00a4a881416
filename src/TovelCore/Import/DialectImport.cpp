#include "TovelCore/Import/DialectImport.h"

#include "TovelCore/Support/Regex.h"

#include <QStringList>

namespace DialectImport {

namespace {

using Transform = QString (*)(const QString &content);

// The line with every match outside inline code spans replaced; `count` gains the matches.
QString convertOutsideCodeSpans(const QString &line, const Regex &regex, Transform transform, int &count)
{
    static const Regex codeSpan(QStringLiteral("`[^`\n]*`"));
    QString result;
    const auto convertSegment = [&](qsizetype start, qsizetype end) {
        qsizetype copied = start;
        regex.forEachMatch(line, TextRange{start, end - start}, Regex::NoMatchingOptions, [&](const Regex::Match &match) {
            const TextRange range = match.range();
            result += QStringView(line).mid(copied, range.location - copied);
            result += transform(match.captured(line, 1));
            copied = range.location + range.length;
            ++count;
            return true;
        });
        result += QStringView(line).mid(copied, end - copied);
    };
    qsizetype position = 0;
    for (const Regex::Match &span : codeSpan.matches(line)) {
        const TextRange range = span.range();
        convertSegment(position, range.location);
        result += QStringView(line).mid(range.location, range.length);
        position = range.location + range.length;
    }
    convertSegment(position, line.size());
    return result;
}

std::pair<QString, int> replacing(const Regex &regex, const QString &text, Transform transform)
{
    if (!regex.isValid())
        return {text, 0};
    QStringList lines = text.split(u'\n');
    bool inFence = false;
    int count = 0;
    for (QString &line : lines) {
        // Only spaces and tabs are trimmed for the fence test: other white space is text here.
        qsizetype start = 0;
        while (start < line.size() && (line[start] == u' ' || line[start] == u'\t'))
            ++start;
        const QStringView content = QStringView(line).mid(start);
        if (content.startsWith(u"```") || content.startsWith(u"~~~")) {
            inFence = !inFence;
            continue;
        }
        if (inFence || line.startsWith(u"    ") || line.startsWith(u'\t'))
            continue;
        line = convertOutsideCodeSpans(line, regex, transform, count);
    }
    return {lines.join(u'\n'), count};
}

// The largest number among the footnote labels "[^12]" of the text; 0 when there are none.
qint64 highestExistingFootnote(const QString &text)
{
    static const Regex label(QStringLiteral("\\[\\^(\\d+)\\]"));
    qint64 highest = 0;
    for (const Regex::Match &match : label.matches(text)) {
        bool ok = false;
        const QString digits = match.captured(text, 1);
        // Digits of other scripts match \d but are no footnote number; neither is one too large.
        bool ascii = true;
        for (QChar c : digits)
            ascii = ascii && c >= u'0' && c <= u'9';
        const qint64 number = ascii ? digits.toLongLong(&ok) : 0;
        if (ok && number > highest)
            highest = number;
    }
    return highest;
}

} // namespace

Report &Report::operator+=(const Report &other)
{
    footnotes += other.footnotes;
    comments += other.comments;
    highlights += other.highlights;
    underlines += other.underlines;
    return *this;
}

QString Report::summary() const
{
    if (footnotes == 0 && comments == 0 && highlights == 0 && underlines == 0)
        return QStringLiteral("No house syntax found; the files were already portable.");
    QStringList parts;
    const auto add = [&](int count, const char *one, const char *many) {
        if (count == 1)
            parts.append(QString::fromLatin1(one));
        else if (count > 1)
            parts.append(QString::number(count) + QString::fromLatin1(many));
    };
    add(footnotes, "1 inline footnote", " inline footnotes");
    add(comments, "1 annotation", " annotations");
    add(highlights, "1 highlight", " highlights");
    add(underlines, "1 underline", " underlines");
    return QStringLiteral("Converted ") + parts.join(QStringLiteral(", ")) + u'.';
}

std::pair<QString, int> bearHighlights(const QString &text)
{
    static const Regex pattern(QStringLiteral("(?<!:)::([^:\\n]+)::(?!:)"));
    return replacing(pattern, text, [](const QString &content) { return QStringLiteral("==") + content + QStringLiteral("=="); });
}

std::pair<QString, int> bearUnderlines(const QString &text)
{
    static const Regex pattern(QStringLiteral("(?<!~)~([^~\\n]+)~(?!~)"));
    return replacing(pattern, text, [](const QString &content) { return QStringLiteral("<u>") + content + QStringLiteral("</u>"); });
}

std::pair<QString, int> annotations(const QString &text)
{
    static const Regex pattern(QStringLiteral("(?<!\\+)\\+\\+([^+\\n]+)\\+\\+(?!\\+)"));
    return replacing(pattern, text, [](const QString &content) { return QStringLiteral("%%") + content + QStringLiteral("%%"); });
}

std::pair<QString, int> ulyssesFootnotes(const QString &text)
{
    static const Regex pattern(QStringLiteral("\\(fn\\)(.+?)\\(fn\\)"), Regex::DotMatchesLineSeparators);
    const QList<Regex::Match> matches = pattern.matches(text);
    if (matches.isEmpty())
        return {text, 0};
    qint64 number = highestExistingFootnote(text) + 1;
    QString result;
    QStringList definitions;
    qsizetype copied = 0;
    for (const Regex::Match &match : matches) {
        const TextRange range = match.range();
        result += QStringView(text).mid(copied, range.location - copied);
        const QString reference = QStringLiteral("[^") + QString::number(number) + u']';
        result += reference;
        QString content = match.captured(text, 1).trimmed();
        content.replace(u'\n', u' ');
        definitions.append(reference + QStringLiteral(": ") + content);
        ++number;
        copied = range.location + range.length;
    }
    result += QStringView(text).mid(copied);
    result += result.endsWith(u'\n') ? QStringLiteral("\n") : QStringLiteral("\n\n");
    result += definitions.join(u'\n') + u'\n';
    return {result, int(matches.size())};
}

Converted convert(const QString &text)
{
    Converted result{text, {}};
    std::tie(result.text, result.report.highlights) = bearHighlights(result.text);
    std::tie(result.text, result.report.underlines) = bearUnderlines(result.text);
    std::tie(result.text, result.report.comments) = annotations(result.text);
    std::tie(result.text, result.report.footnotes) = ulyssesFootnotes(result.text);
    return result;
}

} // namespace DialectImport
