/*
 * Finds the stretches of HTML that lie between tags, and converts between characters and entities.
 * One forward scan does the finding: the extent of each tag is measured first, then the text
 * before it is kept or dropped by how many verbatim elements are open, and script or style content
 * is jumped over whole. The ranges index the HTML as written, so entities inside them are still
 * encoded and a caller decodes a slice after cutting it out. Malformed markup causes no error: an
 * unfinished tag, comment or raw element takes the rest of the text.
 */
#include "Shared/MathReading/MathHtmlText.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace MathHtmlText {

namespace {

// ASCII only, so a "<" before a digit, a space or an accented letter stays text; QChar::isLetter
// would accept letters of other scripts too.
bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Serves both to read a name in tagAt and to tell in rawTextEnd that a name has really ended.
bool isNameCharacter(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u':' || c == u'_' || c == u'.';
}

// Elements whose inside is never searched: their text is code, drawing or raw program text.
bool isVerbatimElement(const QString &name)
{
    return name == u"code" || name == u"pre" || name == u"svg";
}

// Elements whose content is raw text up to their own end tag: a "<" inside opens no tag.
bool isRawTextElement(const QString &name)
{
    return name == u"script" || name == u"style";
}

// The end lies beyond the opening "<" in each case, which keeps the scan in searchableRuns moving
// forward.
struct Tag {
    qsizetype end = 0; // one past the closing ">" (or the text's end)
    QString name;      // lower-cased; empty for comments and declarations
    bool closing = false;
    bool selfClosing = false;
};

// The tag starting at `start`, where html[start] is "<"; absent when "<" opens no tag there.
std::optional<Tag> tagAt(const QString &html, qsizetype start)
{
    const qsizetype length = html.size();
    // Tested before the other "<!" forms, because a comment may hold a ">" of its own, as in "<!--
    // a > b -->".
    if (html.mid(start, 4) == u"<!--") {
        const qsizetype close = html.indexOf(QStringLiteral("-->"), start + 4);
        return Tag{close < 0 ? length : close + 3, {}, false, false};
    }
    qsizetype i = start + 1;
    if (i >= length)
        return std::nullopt;
    Tag tag;
    if (html.at(i) == u'!' || html.at(i) == u'?') {
        const qsizetype close = html.indexOf(u'>', i);
        tag.end = close < 0 ? length : close + 1;
        return tag;
    }
    if (html.at(i) == u'/') {
        tag.closing = true;
        ++i;
    }
    // Leaves "a < b" and "<3" as text.
    if (i >= length || !isAsciiLetter(html.at(i)))
        return std::nullopt;
    const qsizetype nameStart = i;
    while (i < length && isNameCharacter(html.at(i)))
        ++i;
    tag.name = html.mid(nameStart, i - nameStart).toLower();
    // Up to the ">" that is not inside a quoted attribute value.
    QChar quote;
    // A quoted ">" does not count: in <a title="x > y"> the tag ends at the last character, not
    // inside the title.
    for (; i < length; ++i) {
        const QChar c = html.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            tag.selfClosing = i > start && html.at(i - 1) == u'/';
            tag.end = i + 1;
            return tag;
        }
    }
    tag.end = length;
    return tag;
}

// One past the end tag of a raw-text element whose content begins at `from`.
qsizetype rawTextEnd(const QString &html, qsizetype from, const QString &name)
{
    const QString closing = QStringLiteral("</") + name;
    qsizetype at = from;
    // The name must end after the match, so "</scripts>" does not close a script. The search
    // ignores case because the name is lower-cased and the HTML is not.
    while ((at = html.indexOf(closing, at, Qt::CaseInsensitive)) >= 0) {
        const qsizetype after = at + closing.size();
        if (after >= html.size() || !isNameCharacter(html.at(after))) {
            const qsizetype close = html.indexOf(u'>', after);
            return close < 0 ? html.size() : close + 1;
        }
        at = after;
    }
    return html.size();
}

} // namespace

QList<TextRange> searchableRuns(const QString &html)
{
    QList<TextRange> runs;
    // Counted by name so that a stray "</pre>" inside an open code element is ignored;
    // verbatimDepth is the sum of these counts.
    QHash<QString, int> openVerbatim;
    int verbatimDepth = 0;
    qsizetype runStart = 0;
    qsizetype i = 0;
    const auto flush = [&](qsizetype end) {
        if (verbatimDepth == 0 && end > runStart)
            runs.append(TextRange::fromBounds(runStart, end));
    };
    while (i < html.size()) {
        if (html.at(i) != u'<') {
            ++i;
            continue;
        }
        const std::optional<Tag> tag = tagAt(html, i);
        if (!tag) {
            ++i;
            continue;
        }
        // Must come before the depth changes: text ahead of "<code>" is judged by the depth
        // outside it, text ahead of "</code>" by the depth inside.
        flush(i);
        qsizetype next = tag->end;
        if (isVerbatimElement(tag->name)) {
            int &open = openVerbatim[tag->name];
            if (tag->closing && open > 0) {
                --open;
                --verbatimDepth;
            } else if (!tag->closing && !tag->selfClosing) {
                ++open;
                ++verbatimDepth;
            }
        } else if (isRawTextElement(tag->name) && !tag->closing && !tag->selfClosing) {
            // Without this jump, "a<b" in a script would be read as a tag.
            next = rawTextEnd(html, next, tag->name);
        }
        i = runStart = next;
    }
    flush(html.size());
    return runs;
}

QString decodedEntities(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    static const QHash<QString, QChar> named{{QStringLiteral("amp"), u'&'},  {QStringLiteral("lt"), u'<'},
                                             {QStringLiteral("gt"), u'>'},   {QStringLiteral("quot"), u'"'},
                                             {QStringLiteral("apos"), u'\''}};
    QString decoded;
    decoded.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        const qsizetype semicolon = c == u'&' ? text.indexOf(u';', i + 1) : -1;
        // References are short; a far semicolon belongs to something else.
        if (semicolon < 0 || semicolon - i > 10) {
            decoded.append(c);
            ++i;
            continue;
        }
        const QString body = text.mid(i + 1, semicolon - i - 1);
        std::optional<char32_t> character;
        if (body.startsWith(u'#') && body.size() > 1) {
            const bool hex = body.at(1) == u'x' || body.at(1) == u'X';
            const QString digits = body.mid(hex ? 2 : 1);
            // Checked by hand because toUInt also accepts a sign or surrounding spaces, which a
            // reference such as "&#+65;" may not have.
            const bool digitsOnly = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [hex](QChar d) {
                return (d >= u'0' && d <= u'9') || (hex && ((d >= u'a' && d <= u'f') || (d >= u'A' && d <= u'F')));
            });
            bool ok = false;
            const uint value = digitsOnly ? digits.toUInt(&ok, hex ? 16 : 10) : 0;
            // Zero, surrogates and values past the last code point leave the reference as written.
            if (ok && value > 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF))
                character = char32_t(value);
        } else if (const auto found = named.constFind(body); found != named.constEnd()) {
            character = found->unicode();
        }
        // Only the "&" is copied, so a reference right behind it is still found: "&&lt;" gives
        // "&<".
        if (!character) {
            decoded.append(c);
            ++i;
            continue;
        }
        const char32_t one[1] = {*character};
        decoded.append(QString::fromUcs4(one, 1));
        // Output is not scanned again, so "&amp;lt;" becomes "&lt;" and not "<".
        i = semicolon + 1;
    }
    return decoded;
}

QString escapedAttribute(const QString &text)
{
    QString escaped = text;
    // The ampersand goes first; later it would also escape the entities just written, turning
    // "&lt;" into "&amp;lt;". Single quotes stay, so the attribute has to be wrapped in double
    // quotes.
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    escaped.replace(u'"', QStringLiteral("&quot;"));
    return escaped;
}

} // namespace MathHtmlText
