/*
 * Expands the double-brace tokens of a template, lists the questions it asks and splits off the
 * caret marker. A caller first gets the questions from prompts, then passes the answers in the
 * context under the reported labels. Expansion calls prompts again on the same text, to tie each
 * answer to the exact token it replaces. The caret marker passes through expansion and is handled
 * separately.
 */
#include "TovelCore/Daily/TemplateTokens.h"

#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextRules.h"

#include <QSet>

namespace TemplateTokens {

namespace {

// Absent for a name that is not dated. Callers dereference the result unchecked, so each dated
// name in the token pattern needs a branch here.
std::optional<QDateTime> day(const QString &name, const Context &context)
{
    if (name == u"date" || name == u"time")
        return context.now;
    // If the shifted day is not a valid date, the current moment stands in, so the token still
    // expands.
    if (name == u"yesterday")
        return context.calendar.addingDays(context.now, -1).value_or(context.now);
    if (name == u"tomorrow")
        return context.calendar.addingDays(context.now, 1).value_or(context.now);
    return std::nullopt;
}

QString format(const QDateTime &date, const QString &pattern, const Context &context)
{
    return DateFormat::format(date, pattern, context.calendar.timeZone);
}

// Every token the expansion knows, in one alternation so that one left-to-right scan does all of
// them: 1 and 2 a dated token with its format, 3 a prompt's label, 4 a fixed token.
const Regex &tokenPattern()
{
    // "{{date:yyyy}}" fills groups 1 and 2, "{{title}}" only group 4. A format or label ends at
    // the first closing brace, so it cannot contain one.
    static const Regex pattern(QStringLiteral(
        "\\{\\{(?:(date|time|yesterday|tomorrow):([^}]*)|prompt:([^}]*)|(title|date|time|yesterday|tomorrow|folder|path))\\}\\}"));
    return pattern;
}

// The replacement for one token, or absent when it stays as written.
std::optional<QString> expansion(const Regex::Match &match, const QString &text, const Context &context,
                                 const QHash<QString, QString> &answersByToken)
{
    if (match.range(4)) {
        const QString name = match.captured(text, 4);
        if (name == u"title")
            return context.title;
        if (name == u"folder")
            return context.folder;
        if (name == u"path")
            return context.path;
        // The three undated names have returned by now, so day has a value for what remains.
        const QString pattern = name == u"time" ? QStringLiteral("HH:mm") : QStringLiteral("yyyy-MM-dd");
        return format(*day(name, context), pattern, context);
    }
    if (match.range(3)) {
        const QString token = match.captured(text, 0);
        const auto answer = answersByToken.constFind(token);
        if (answer == answersByToken.constEnd())
            return std::nullopt; // an empty label, or a later spelling of a label already asked
        return *answer;
    }
    const QString name = match.captured(text, 1);
    const QString pattern = match.captured(text, 2);
    // "{{date:}}" has no format to apply and stays as written.
    if (pattern.isEmpty())
        return std::nullopt;
    if (name == u"date" && pattern == u"long")
        return DateFormat::fullDate(context.now, context.calendar.timeZone);
    return format(*day(name, context), pattern, context);
}

} // namespace

QString apply(const QString &text, const Context &context)
{
    QHash<QString, QString> answersByToken;
    // A question without an answer maps to empty text, so its token disappears from the result.
    for (const Prompt &prompt : prompts(text))
        answersByToken.insert(prompt.token, context.answers.value(prompt.label));

    QString result;
    result.reserve(text.size());
    // Marks the end of the input already written out. A token that stays as written does not move
    // it: in "{{date:}} {{title}}" the first token is copied together with the space when the
    // title is reached.
    qsizetype copied = 0;
    tokenPattern().forEachMatch(text, std::nullopt, Regex::NoMatchingOptions, [&](const Regex::Match &match) {
        const TextRange range = match.range();
        if (const auto value = expansion(match, text, context, answersByToken)) {
            result += QStringView(text).mid(copied, range.location - copied);
            result += *value;
            copied = range.location + range.length;
        }
        return true;
    });
    result += QStringView(text).mid(copied);
    return result;
}

QList<Prompt> prompts(const QString &text)
{
    // This must match the same text as the prompt branch of the token pattern, because expansion
    // looks answers up by the whole token.
    static const Regex promptPattern(QStringLiteral("\\{\\{prompt:([^}]*)\\}\\}"));
    QList<Prompt> result;
    QSet<QString> seen;
    for (const Regex::Match &match : promptPattern.matches(text)) {
        const QString token = match.captured(text, 0);
        const QString label = TextRules::trimmedHorizontally(match.captured(text, 1));
        if (label.isEmpty())
            continue;
        // "{{prompt:Mood}}" and "{{prompt:mood}}" ask once, and only the first token is reported.
        const QString key = label.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append({label, token});
    }
    return result;
}

CursorSplit splitCursor(const QString &text)
{
    const qsizetype first = text.indexOf(cursorToken);
    if (first < 0)
        return {text, std::nullopt};
    // Only the text before the first marker is measured, so removing the markers cannot shift the
    // offset: "Hi {{cursor}}!" gives "Hi !" and 3.
    const qsizetype characters = TextRules::characterCount(QStringView(text).left(first));
    QString remaining = text;
    remaining.remove(cursorToken);
    return {remaining, characters};
}

QString newNote(const QString &templateText, const QString &title, const QString &folder,
                const QHash<QString, QString> &answers, const QDateTime &now)
{
    // Folder "Daily" and title "Monday" give "Daily/Monday.md"; at the root the slash is left out.
    const QString path = (folder.isEmpty() ? title : folder + QLatin1Char('/') + title) + QStringLiteral(".md");
    return apply(templateText, Context{title, now, folder, path, answers, DateCalendar::current()});
}

} // namespace TemplateTokens
