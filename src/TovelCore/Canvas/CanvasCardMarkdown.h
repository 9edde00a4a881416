#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <utility>

// What a board's text card shows of the small Markdown subset written in it: display lines with
// inline styles and links, the plain text for measuring and titles, a title split, a short preview
// of a note's body for file cards, and the meaning of a clicked link.
//
// The subset is line based: each line is a heading, a task or bullet item, a quote or plain text,
// then its inline marks are read. Nothing spans lines. Card text comes from board files anyone
// may write, so every pattern runs with a time limit, only web and note links are ever produced,
// and nothing throws. Every function is pure and may run on any thread.
namespace CanvasCardMarkdown {

// The URL scheme of links to notes inside card text, colon included.
inline const QString noteScheme = QStringLiteral("tovel-note:");

// Inline styles a run carries, as bits.
enum Intent : int {
    emphasized = 1,
    stronglyEmphasized = 2,
    code = 4,
    strikethrough = 32,
};

// A stretch of a line's visible characters with one set of styles and one link.
struct Run {
    QString text;
    int intents = 0;
    // The URL text of the link the run belongs to.
    std::optional<QString> link;

    friend bool operator==(const Run &, const Run &) = default;
};

// One source line as the card shows it.
struct Line {
    QList<Run> runs;
    bool heading = false;

    // The line's visible characters.
    QString text() const;

    friend bool operator==(const Line &, const Line &) = default;
};

// A clicked link: a note by its title or path, or a web address.
class Link {
public:
    enum class Kind { note, web };

    static Link note(QString name) { return Link(Kind::note, std::move(name), {}); }
    static Link web(QUrl url) { return Link(Kind::web, {}, std::move(url)); }

    Kind kind() const { return m_kind; }
    // The note's name, percent-decoded; empty for a web link.
    const QString &noteName() const { return m_note; }
    // The address; empty for a note link.
    const QUrl &url() const { return m_url; }

    friend bool operator==(const Link &, const Link &) = default;

private:
    Link(Kind kind, QString note, QUrl url) : m_kind(kind), m_note(std::move(note)), m_url(std::move(url)) {}
    Kind m_kind;
    QString m_note;
    QUrl m_url;
};

// One line per "\n"-separated piece of `text`; an empty text is one empty line.
QList<Line> lines(const QString &text);
// Every line's visible characters, joined by "\n": marks gone, link labels kept.
QString plain(const QString &text);
// All lines' runs joined by "\n" runs, headings strongly emphasized; adjacent runs with the same
// styles and link are one run.
QList<Run> attributed(const QString &text);
// The first line without its "#" run, as plain text, and the remaining lines trimmed.
std::pair<QString, QString> split(const QString &text);
// Up to `maxLines` plain non-empty lines from the start of a note's body (only its first 2,400
// characters are read), leaving out a first line that repeats the title. `maxLines` of zero or
// less sets no limit.
QString preview(const QString &title, const QString &body, int maxLines);
// A note link for a "tovel-note:" URL, a web link for http and https; nothing for any other URL.
std::optional<Link> link(const QUrl &from);

} // namespace CanvasCardMarkdown
