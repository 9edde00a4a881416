/*
 * Rewrites raw HTML in one left-to-right pass, copying text as it stands and rebuilding a tag only
 * when its element is in a fixed set. The attributes of a start tag are decoded first, then judged
 * by element, name and value, and the ones that pass are escaped again for output. A "<" that does
 * not begin an accepted, complete tag becomes "&lt;", and scanning resumes at the next character.
 * No stack of open tags is kept, so an end tag is accepted on its name alone, whether or not a
 * start tag came before it.
 */
#include "TovelCore/Html/RawHtmlAllowList.h"

#include "TovelCore/Html/MarkdownHTMLRenderer.h"
#include <QRegularExpression>

#include <QSet>

namespace {

// The names are in lower case and the lookup is exact, so a caller must lower-case the name first,
// as sanitised() does.
const QSet<QString> &keptElements()
{
    static const QSet<QString> names{
        "a",   "abbr", "b",      "blockquote", "br",    "code",  "dd",    "del",    "details", "div",
        "dl",  "dt",   "em",     "figcaption", "figure", "h1",   "h2",    "h3",     "h4",      "h5",
        "h6",  "hr",   "i",      "img",        "ins",   "kbd",   "li",    "mark",   "ol",      "p",
        "pre", "q",    "s",      "small",      "span",  "strong", "sub",  "summary", "sup",    "table",
        "tbody", "td", "tfoot",  "th",         "thead", "tr",    "u",     "ul"};
    return names;
}

// Character references resolved the way a browser reads an attribute, so that a scheme hidden
// behind "&#x09;" or "&colon;" is seen.
QString decoded(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'&') {
            out += value[i];
            continue;
        }
        const QStringView rest = value.mid(i + 1);
        if (rest.startsWith(u'#')) {
            const bool hex = rest.size() > 1 && (rest[1] == u'x' || rest[1] == u'X');
            qsizetype j = hex ? 2 : 1;
            const qsizetype digits = j;
            while (j < rest.size() && rest[j].unicode() < 0x80
                   && (hex ? bool(isxdigit(rest[j].unicode())) : rest[j].isDigit()))
                ++j;
            if (j > digits) {
                bool ok = false;
                const uint code = rest.mid(digits, j - digits).toUInt(&ok, hex ? 16 : 10);
                // Zero, values past U+10FFFF and numbers too large for uint write nothing, yet the
                // whole reference is still consumed.
                if (ok && code > 0 && code <= 0x10FFFF)
                    out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
                if (j < rest.size() && rest[j] == u';')
                    ++j;
                // `rest` starts at i + 1, so adding j leaves i on the last character consumed and
                // the loop's ++i steps past it: for "&#x09;" at 0, j ends at 5 and scanning goes
                // on at 6.
                i += j;
                continue;
            }
        }
        // The replacement text is not decoded again, so "&amp;#58;" becomes "&#58;" and not ":". A
        // reference missing from this table keeps its "&" and is copied as text.
        static const std::pair<const char *, const char *> named[] = {
            {"colon;", ":"}, {"tab;", "\t"}, {"newline;", "\n"}, {"amp;", "&"}, {"lt;", "<"},
            {"gt;", ">"},    {"quot;", "\""}, {"apos;", "'"},    {"sol;", "/"}, {"period;", "."}};
        bool matched = false;
        for (const auto &[name, text] : named) {
            if (rest.startsWith(QLatin1String(name), Qt::CaseInsensitive)) {
                out += QLatin1String(text);
                i += qsizetype(strlen(name));
                matched = true;
                break;
            }
        }
        if (!matched)
            out += u'&';
    }
    return out;
}

// Expects `element` and `name` in lower case and `value` already decoded. Names are accepted one
// by one, so an event handler such as "onclick" falls through to the final false.
bool keepsAttribute(const QString &element, const QString &name, const QString &value)
{
    if (name == u"title" || name == u"id" || name == u"name")
        return true;
    if (name == u"href")
        return element == u"a" && RawHtmlAllowList::allowsUrl(value, false);
    if (name == u"src")
        return element == u"img" && RawHtmlAllowList::allowsUrl(value, true);
    if (name == u"alt" || name == u"width" || name == u"height")
        return element == u"img";
    if (name == u"open")
        return element == u"details";
    if (name == u"align" || name == u"colspan" || name == u"rowspan")
        return element == u"td" || element == u"th";
    if (name == u"style") {
        // Reading mode honours an indent and nothing else; anything richer could reach the network.
        static const QRegularExpression indent(QStringLiteral("^\\s*padding-left\\s*:\\s*\\d+(\\.\\d+)?px\\s*;?\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
        return indent.match(value).hasMatch();
    }
    return false;
}

// "-" and ":" belong to the name, so "b-x" or "a:b" is looked up whole and refused, not read as
// "b" or "a".
bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':';
}

// Writes the start tag beginning at `at` (just past "<" and the element's name) with only its kept
// attributes; returns where the tag ends, or -1 when it never closes.
qsizetype writeStartTag(const QString &html, qsizetype at, const QString &element, QString &out)
{
    // The tag is built aside and reaches `out` only at its ">", so a return of -1 leaves `out`
    // unchanged.
    QString tag = u'<' + element;
    bool selfClosing = false;
    qsizetype i = at;
    const qsizetype size = html.size();
    while (i < size) {
        while (i < size && html[i].isSpace())
            ++i;
        if (i >= size)
            return -1;
        if (html[i] == u'>') {
            out += tag + (selfClosing ? QLatin1String(" />") : QLatin1String(">"));
            return i + 1;
        }
        // The slash counts only when nothing but spaces or more slashes stands between it and ">";
        // an attribute after it resets the flag.
        if (html[i] == u'/') {
            selfClosing = true;
            ++i;
            continue;
        }
        selfClosing = false;
        const qsizetype nameStart = i;
        while (i < size && !html[i].isSpace() && html[i] != u'/' && html[i] != u'>' && html[i] != u'=')
            ++i;
        if (i == nameStart) { // a stray "=" or quote: skip it
            ++i;
            continue;
        }
        const QString name = html.mid(nameStart, i - nameStart).toLower();
        // j looks past spaces for an "=" while i stays behind the name. Without an "=", the next
        // word is then read as an attribute of its own, as in "open title=x".
        qsizetype j = i;
        while (j < size && html[j].isSpace())
            ++j;
        QString value;
        bool hasValue = false;
        if (j < size && html[j] == u'=') {
            ++j;
            while (j < size && html[j].isSpace())
                ++j;
            if (j < size && (html[j] == u'"' || html[j] == u'\'')) {
                // A quoted value may hold spaces and ">", so only the matching quote ends it;
                // without one the tag never completes.
                const qsizetype close = html.indexOf(html[j], j + 1);
                if (close < 0)
                    return -1;
                value = decoded(QStringView(html).mid(j + 1, close - j - 1));
                j = close + 1;
            } else {
                const qsizetype valueStart = j;
                while (j < size && !html[j].isSpace() && html[j] != u'>')
                    ++j;
                value = decoded(QStringView(html).mid(valueStart, j - valueStart));
            }
            hasValue = true;
            i = j;
        }
        // Decoding may have turned "&quot;" or "&lt;" into the bare character, so the value must
        // pass through escapeHTML() before it stands between quotes. An attribute written without
        // "=", such as "open", stays without a value.
        if (keepsAttribute(element, name, value)) {
            tag += u' ' + name;
            if (hasValue)
                tag += QLatin1String("=\"") + MarkdownHTMLRenderer::escapeHTML(value) + u'"';
        }
    }
    return -1;
}

} // namespace

bool RawHtmlAllowList::allowsUrl(const QString &url, bool forImage)
{
    // Browsers skip control characters and spaces anywhere in a scheme.
    QString compact;
    compact.reserve(url.size());
    for (QChar c : url) {
        if (c.unicode() > 0x20 && c.unicode() != 0x7F)
            compact += c;
    }
    // Only the first colon can end a scheme; with no colon the address has none and is a path,
    // query or fragment.
    const qsizetype colon = compact.indexOf(u':');
    if (colon < 0)
        return true;
    const QStringView before = QStringView(compact).left(colon);
    if (before.contains(u'/') || before.contains(u'?') || before.contains(u'#'))
        return true; // a relative path whose later part holds a colon
    // For "java script:x", `compact` is "javascript:x" and the scheme "javascript", which meets no
    // case below and is refused. So is the empty scheme of ":x".
    const QString scheme = before.toString().toLower();
    if (scheme == u"http" || scheme == u"https")
        return true;
    if (scheme == u"mailto")
        return !forImage;
    if (scheme == u"data" && forImage) {
        // The type must be followed directly by ";" or ",": "data:image/png;base64,..." passes and
        // "data:image/svg+xml,..." does not.
        static const QRegularExpression image(QStringLiteral("^data:image/(png|gif|jpeg|webp)[;,]"),
                                              QRegularExpression::CaseInsensitiveOption);
        return image.match(compact).hasMatch();
    }
    return false;
}

QString RawHtmlAllowList::sanitised(const QString &html)
{
    if (!html.contains(u'<'))
        return html;
    QString out;
    out.reserve(html.size() + 16);
    const qsizetype size = html.size();
    qsizetype i = 0;
    while (i < size) {
        if (html[i] != u'<') {
            out += html[i++];
            continue;
        }
        qsizetype j = i + 1;
        const bool closing = j < size && html[j] == u'/';
        if (closing)
            ++j;
        const qsizetype nameStart = j;
        while (j < size && isNameCharacter(html[j]))
            ++j;
        const QString element = html.mid(nameStart, j - nameStart).toLower();
        // Without this test "<b=1>" would be taken for a "b" element, because the name scan stops
        // at the "=".
        const bool endsName = j >= size || html[j] == u'>' || html[j] == u'/' || html[j].isSpace();
        if (!element.isEmpty() && endsName && keptElements().contains(element)) {
            if (closing) {
                // An end tag is rebuilt from its name, so whatever stands between the name and ">"
                // is dropped.
                const qsizetype end = html.indexOf(u'>', j);
                if (end >= 0) {
                    out += QLatin1String("</") + element + u'>';
                    i = end + 1;
                    continue;
                }
            } else {
                QString tag;
                const qsizetype end = writeStartTag(html, j, element, tag);
                if (end >= 0) {
                    out += tag;
                    i = end;
                    continue;
                }
            }
        }
        // Reached for a refused element, a comment, a declaration or a tag that never closes. Only
        // the "<" is consumed, so the rest is scanned again and a later tag is still judged:
        // "<x><b>" gives "&lt;x><b>".
        out += QLatin1String("&lt;");
        ++i;
    }
    return out;
}
