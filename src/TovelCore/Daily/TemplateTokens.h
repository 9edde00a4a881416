#pragma once

#include "TovelCore/Daily/DateFormat.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The placeholders a template may hold, written in double braces and matched case-sensitively:
// "{{title}}", "{{date}}", "{{time}}", "{{yesterday}}", "{{tomorrow}}", "{{folder}}", "{{path}}",
// "{{date:long}}", a dated token with a Unicode date pattern ("{{date:EEEE, MMMM d}}",
// "{{time:HH:mm:ss}}"), "{{prompt:Label}}" for a question asked before the note is made, and
// "{{cursor}}" for where the caret goes. Anything else in double braces stays as written.
namespace TemplateTokens {

// Everything a template may refer to.
struct Context {
    QString title;          // the note's title (file name without extension)
    QDateTime now;          // every date token is computed from this moment
    QString folder;         // vault-relative folder, empty at the root
    QString path;           // vault-relative path with extension
    QHash<QString, QString> answers; // keyed by the prompt's label as prompts() reports it
    DateCalendar calendar;  // day arithmetic, and the time zone of every formatted date

    friend bool operator==(const Context &, const Context &) = default;
};

// One question a template asks.
struct Prompt {
    QString label; // shown to the user: the text after "{{prompt:", trimmed of horizontal spaces
    QString token; // the whole token as written, replaced by the answer
    friend bool operator==(const Prompt &, const Prompt &) = default;
};

inline const QString cursorToken = QStringLiteral("{{cursor}}");

// Expands every token except "{{cursor}}". The text is scanned once: values put in (a title or an
// answer that itself holds "{{date}}") are never expanded again.
QString apply(const QString &text, const Context &context);

// The template's questions in the order they first occur; labels that differ only in case are one
// question, spelled as they first appear.
QList<Prompt> prompts(const QString &text);

struct CursorSplit {
    QString text;
    std::optional<qsizetype> offset; // in characters (grapheme clusters)
    friend bool operator==(const CursorSplit &, const CursorSplit &) = default;
};

// Removes every "{{cursor}}" and reports where the first one stood, counted in characters.
CursorSplit splitCursor(const QString &text);

// The body of a new note made from `templateText`, with the user's calendar. "{{cursor}}" is left
// in for the caller to split off.
QString newNote(const QString &templateText, const QString &title, const QString &folder,
                const QHash<QString, QString> &answers, const QDateTime &now);

} // namespace TemplateTokens
