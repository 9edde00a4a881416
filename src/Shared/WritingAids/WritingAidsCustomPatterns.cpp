/*
 * Parses the user's pattern text line by line into phrases, exceptions and regular expressions.
 * Each line is trimmed and then judged by its first character, and phrases and exceptions are
 * stored as normalised keys so that they compare alike. Expressions that fail the checks are kept
 * as rejected lines.
 */
#include "Shared/WritingAids/WritingAidsCustomPatterns.h"

#include "Shared/WritingAids/WritingAids.h"
#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextRules.h"

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case 0x0B:
    case 0x0C:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

QList<QStringView> lines(QStringView text)
{
    QList<QStringView> found;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineBreak(text[i]))
            continue;
        // Empty lines are dropped here, so the gap between "\r" and "\n" adds no line.
        if (i > start)
            found.append(text.mid(start, i - start));
        start = i + 1;
    }
    if (start < text.size())
        found.append(text.mid(start));
    return found;
}

bool isAcceptedSource(const QString &source)
{
    // The length is tested before the expression is compiled, so an overlong source is refused
    // without building it.
    return !source.isEmpty() && TextRules::characterCount(source) <= WritingAidsCustomPatterns::maximumRegexLength
        && Regex(source, Regex::CaseInsensitive).isValid();
}

} // namespace

WritingAidsCustomPatterns::WritingAidsCustomPatterns(const QString &parsing)
{
    for (QStringView raw : lines(parsing)) {
        const QString line = TextRules::trimmedHorizontally(raw);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // The dash is tested before the slashes, so "-/x/" is an exception with the key "x", not
        // an expression.
        if (line.startsWith(u'-')) {
            const QString key = WritingAids::normalisedKey(line.mid(1));
            if (!key.isEmpty())
                exceptions.insert(key);
            continue;
        }
        // Two characters are required so that a lone "/" does not serve as both slashes. "//"
        // passes, but its empty source puts it among the rejected.
        if (TextRules::characterCount(line) >= 2 && line.startsWith(u'/') && line.endsWith(u'/')) {
            const QString source = line.mid(1, line.size() - 2);
            if (isAcceptedSource(source))
                regexSources.append(source);
            else
                rejected.append(line);
            continue;
        }
        const QString key = WritingAids::normalisedKey(line);
        if (!key.isEmpty())
            phrases.append(key);
    }
}

const WritingAidsCustomPatterns &WritingAidsCustomPatterns::none()
{
    static const WritingAidsCustomPatterns empty;
    return empty;
}
