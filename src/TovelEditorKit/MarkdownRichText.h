#pragma once

#include "TovelCore/Html/RtfReader.h"

#include <QList>
#include <QString>
#include <optional>

class Pasteboard;

// The editor's converter between Markdown and the rich pasteboard formats: Markdown goes out as
// plain text plus rendered HTML, and HTML or RTF comes back in as Markdown.
namespace MarkdownRichText {

// Pasted HTML nested deeper than this is written as the plain text of its deeper part, so that
// no walk over a hostile document can exhaust the stack.
inline constexpr int maximumDepth = 256;

// "<meta charset="utf-8"><div>", the body rendered without its frontmatter, and "</div>".
QString html(const QString &markdown);
// Replaces the pasteboard's contents with the HTML and, as given, the Markdown as plain text.
void copy(const QString &markdown, Pasteboard &pasteboard);

// Markdown for the pasteboard's HTML, else its RTF; absent for plain text alone, for HTML that
// cannot be read (the RTF is then not tried) and for unreadable RTF.
std::optional<QString> markdown(const Pasteboard &pasteboard);
// The HTML path alone. It is parsed without network access, entity substitution or DTDs.
std::optional<QString> markdown(const QString &html);
// Bold, italic, struck-through, code and link runs as Markdown.
QString markdown(const QList<RichTextRun> &runs);

// The same conversion fed one run at a time, for a caller whose runs would be costly to hold in a
// list. `finish` gives the Markdown and leaves an empty writer.
class RunWriter {
public:
    // Room for runs of about this many characters with their marks, to spare growing the text.
    void reserve(qsizetype size);
    void add(const RichTextRun &run);
    QString finish();

private:
    QChar *room(qsizetype count);

    QString m_out;
    qsizetype m_length = 0;
    qsizetype m_lineFeeds = 0;
};

} // namespace MarkdownRichText
