/*
 * Rewrites foreign Markdown marks by regular expression and counts what it replaced. Highlights,
 * underlines and annotations go through `replacing`, which works line by line, keeps track of
 * fences and hands the remaining lines to `convertOutsideCodeSpans`. Footnotes are matched over
 * the whole text instead, because their content may span lines, and take their labels from
 * `FootnoteNumbers`. `convert` chains the four, each reading the text the one before it produced.
 */
#include "TovelCore/Import/DialectImport.h"

#include "TovelCore/Support/Regex.h"

#include <QSet>
#include <QStringList>

#include <limits>
#include <optional>

namespace DialectImport {

namespace {

using Transform = QString (*)(const QString &content);

// The line with every match outside inline code spans replaced; `count` gains the matches.
QString convertOutsideCodeSpans(const QString &line, const Regex &regex, Transform transform, int &count)
{
    static const Regex codeSpan(QStringLiteral("`[^`\n]*`"));
    QString result;
    // Converts one stretch between code spans; `copied` marks how far the line has been carried
    // over. In "a ::b:: `::c::`" the span starts at 8 with length 7, so the stretch 0 to 8 becomes
    // "a ==b== ", the span is copied as it is, and the last stretch, from 15, is empty.
    const auto convertSegment = [&](qsizetype start, qsizetype end) {
        qsizetype copied = start;
        regex.forEachMatch(line, TextRange{start, end - start}, Regex::NoMatchingOptions, [&](const Regex::Match &match) {
            const TextRange range = match.range();
            result += QStringView(line).mid(copied, range.location - copied);
            // Group 1 holds the content without its marks, so a pattern handed in here needs that
            // group.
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
    // The text after the last span, or the whole line when it has no span.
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
        // The fence line itself is kept, and `inFence` carries over to the lines below. A fence
        // that is never closed leaves everything down to the end unconverted.
        if (content.startsWith(u"```") || content.startsWith(u"~~~")) {
            inFence = !inFence;
            continue;
        }
        if (inFence || line.startsWith(u"    ") || line.startsWith(u'\t'))
            continue;
        line = convertOutsideCodeSpans(line, regex, transform, count);
    }
    // Split and join use the same character, so line count and a final newline survive: "a\n" is
    // split into "a" and an empty line, and joined back the same.
    return {lines.join(u'\n'), count};
}

// The numbers of the footnote labels "[^12]" of the text that fit a label number.
QSet<qint64> existingFootnotes(const QString &text)
{
    static const Regex label(QStringLiteral("\\[\\^(\\d+)\\]"));
    QSet<qint64> numbers;
    for (const Regex::Match &match : label.matches(text)) {
        bool ok = false;
        const QString digits = match.captured(text, 1);
        // Digits of other scripts match \d but are no footnote number; neither is one too large.
        bool ascii = true;
        for (QChar c : digits)
            ascii = ascii && c >= u'0' && c <= u'9';
        const qint64 number = ascii ? digits.toLongLong(&ok) : 0;
        // `ok` is false for digits that overflow, and zero is left out because numbering starts at
        // 1. A label such as "[^007]" counts as 7.
        if (ok && number > 0)
            numbers.insert(number);
    }
    return numbers;
}

// Hands out new footnote numbers after the highest label in use. Once the next one would not fit
// a label number, it goes on downwards from the highest free number, so a label never wraps round
// to a negative or already used one.
class FootnoteNumbers {
public:
    // With no labels in use both counters start at 0 and the first number is 1; with 1 and 5 in
    // use it is 6.
    explicit FootnoteNumbers(QSet<qint64> used) : m_used(std::move(used))
    {
        for (qint64 number : std::as_const(m_used))
            m_up = std::max(m_up, number);
        m_down = m_up;
    }

    // Absent only when every positive number is taken.
    std::optional<qint64> next()
    {
        // Numbers above the highest label need no look at `m_used`, and the gaps below it stay
        // unfilled while there is room above.
        if (m_up < std::numeric_limits<qint64>::max())
            return ++m_up;
        // `m_down` has stayed at the highest original label, so numbers handed out on the way up
        // are not met again, and as it only falls none is given twice. If the two largest values
        // are in use, the next number is the largest minus 2.
        while (m_down > 1) {
            --m_down;
            if (!m_used.contains(m_down))
                return m_down;
        }
        return std::nullopt;
    }

private:
    QSet<qint64> m_used;
    qint64 m_up = 0;
    qint64 m_down = 0;
};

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
    // A count of zero adds no part; the singular text carries its own number, the plural gets it
    // in front.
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
    // The lookarounds and the ban on colons in the content leave longer rows of colons alone:
    // neither ":::x:::" nor "::a:b::" is changed.
    static const Regex pattern(QStringLiteral("(?<!:)::([^:\\n]+)::(?!:)"));
    return replacing(pattern, text, [](const QString &content) { return QStringLiteral("==") + content + QStringLiteral("=="); });
}

std::pair<QString, int> bearUnderlines(const QString &text)
{
    // A single tilde on each side is required, so "~~x~~" is not taken for an underline.
    static const Regex pattern(QStringLiteral("(?<!~)~([^~\\n]+)~(?!~)"));
    return replacing(pattern, text, [](const QString &content) { return QStringLiteral("<u>") + content + QStringLiteral("</u>"); });
}

std::pair<QString, int> annotations(const QString &text)
{
    // Content with a plus in it does not match: "++a+b++" stays as it is.
    static const Regex pattern(QStringLiteral("(?<!\\+)\\+\\+([^+\\n]+)\\+\\+(?!\\+)"));
    return replacing(pattern, text, [](const QString &content) { return QStringLiteral("%%") + content + QStringLiteral("%%"); });
}

std::pair<QString, int> ulyssesFootnotes(const QString &text)
{
    // The lazy group ends at the nearest closing mark, so "(fn)x(fn) and (fn)y(fn)" gives two
    // notes, not one.
    static const Regex pattern(QStringLiteral("\\(fn\\)(.+?)\\(fn\\)"), Regex::DotMatchesLineSeparators);
    const QList<Regex::Match> matches = pattern.matches(text);
    if (matches.isEmpty())
        return {text, 0};
    // Labels are gathered from the whole text before the first number is given, so one further
    // down cannot be handed out again.
    FootnoteNumbers numbers(existingFootnotes(text));
    QString result;
    QStringList definitions;
    qsizetype copied = 0;
    for (const Regex::Match &match : matches) {
        const TextRange range = match.range();
        const std::optional<qint64> number = numbers.next();
        // Without a number for every note the text goes back untouched, not half converted.
        if (!number)
            return {text, 0};
        result += QStringView(text).mid(copied, range.location - copied);
        const QString reference = QStringLiteral("[^") + QString::number(*number) + u']';
        result += reference;
        QString content = match.captured(text, 1).trimmed();
        // Each definition is written on one line, so line breaks inside the note become spaces.
        content.replace(u'\n', u' ');
        definitions.append(reference + QStringLiteral(": ") + content);
        copied = range.location + range.length;
    }
    result += QStringView(text).mid(copied);
    // Leaves a blank line before the definitions: "x(fn)n(fn)" becomes "x[^1]", an empty line,
    // then "[^1]: n".
    result += result.endsWith(u'\n') ? QStringLiteral("\n") : QStringLiteral("\n\n");
    result += definitions.join(u'\n') + u'\n';
    return {result, int(matches.size())};
}

// Footnotes go last, so marks inside one are converted while it still stands in its line:
// "(fn)::a::(fn)" ends up as the definition "[^1]: ==a==".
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
