/*
 * Pure text conversions, with no file access and no state kept between calls beyond two compiled
 * patterns. A page goes through extractProperties() first, and the body that returns goes through
 * rewriteLinks(), which hands each link it finds to replacement(). Names in files and names in
 * links are both shortened by cleanName(), and that shared rule is what makes a rewritten link
 * name the note written for its page. CSV takes a separate path: parseCSV() splits the text into
 * rows and table() shapes them to the width of the header.
 */
#include "TovelCore/Import/NotionImport.h"

#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextRules.h"
#include "TovelCore/Vault/FileName.h"

#include <QStringDecoder>
#include <optional>

namespace NotionImport {

namespace {

using TextRules::trimmedSpacesAndTabs;

// Gives 0 to 15 for a hexadecimal digit of either case and -1 for anything else, which
// percentDecoded() takes as a malformed escape.
int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// The text with its %XX escapes decoded as UTF-8; absent when an escape is malformed or the bytes
// are not UTF-8.
std::optional<QString> percentDecoded(const QString &text)
{
    if (!text.contains(u'%'))
        return text;
    QByteArray bytes;
    // Works on UTF-8 bytes because one character may be spread over several escapes: "%C3%A9"
    // gives the bytes C3 and A9, which only together decode to "é". Characters written without an
    // escape pass through as their own bytes.
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes.append(utf8[i]);
            continue;
        }
        // An escape needs two bytes after the "%": "%4" at the end of the text has size 2 with i =
        // 0, so 0 + 2 >= 2 and the text is rejected.
        if (i + 2 >= utf8.size())
            return std::nullopt;
        const int high = hexValue(QChar::fromLatin1(utf8[i + 1]));
        const int low = hexValue(QChar::fromLatin1(utf8[i + 2]));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call. The decoding runs when its result is turned into a QString, so hasError() has to
    // be asked after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

// The wikilink for one Markdown link, or absent when the link must stay as written. The leading
// "!" of an image is not part of the result.
std::optional<QString> replacement(const QString &label, const QString &target, bool isImage)
{
    // A target that does not decode, such as "100%.md", is used literally rather than given up.
    const QString decoded = percentDecoded(target).value_or(target);
    if (decoded.contains(QStringLiteral("://")) || decoded.startsWith(QStringLiteral("mailto:")))
        return std::nullopt;
    const QString lastComponent = FileName::lastComponent(decoded);
    const QString cleaned = cleanName(lastComponent);
    if (cleaned.isEmpty())
        return std::nullopt;
    // Files keep their extension and any id, since attachments are copied under their exported
    // names; a cleaned name here would point to nothing.
    if (isImage || !decoded.toLower().endsWith(QStringLiteral(".md")))
        return QStringLiteral("[[") + percentDecoded(lastComponent).value_or(lastComponent) + QStringLiteral("]]");
    // With the title "Plan", the label "see here" gives "[[Plan|see here]]", while an empty label
    // or "Plan" itself gives "[[Plan]]".
    if (!label.isEmpty() && label != cleaned)
        return QStringLiteral("[[") + cleaned + u'|' + label + QStringLiteral("]]");
    return QStringLiteral("[[") + cleaned + QStringLiteral("]]");
}

bool isBlank(const QString &line)
{
    return trimmedSpacesAndTabs(line).isEmpty();
}

} // namespace

QString cleanName(const QString &name)
{
    // The id must follow white space and end the stem, so "Plan 0123456789abcdef" becomes "Plan",
    // while "Budget 2024" stays because four digits are too few.
    static const Regex id(QStringLiteral("\\s+[0-9a-fA-F]{16,}$"));
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot < 0 ? name : name.left(dot);
    const std::optional<Regex::Match> match = id.firstMatch(stem);
    if (!match)
        return trimmedSpacesAndTabs(stem);
    const QString before = trimmedSpacesAndTabs(QStringView(stem).left(match->range().location));
    // Reached with nothing before the id when the stem is white space and an id; the stem is then
    // returned as it is, so that the name does not become empty.
    return before.isEmpty() ? stem : before;
}

QString cleanPath(const QString &path)
{
    QStringList components;
    for (const QString &component : path.split(u'/', Qt::SkipEmptyParts))
        components.append(cleanName(component));
    return components.join(u'/');
}

Properties extractProperties(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    qsizetype index = 0;
    while (index < lines.size() && isBlank(lines[index]))
        ++index;
    if (index == lines.size() || !lines[index].startsWith(QStringLiteral("# ")))
        return {{}, text};
    ++index;
    while (index < lines.size() && isBlank(lines[index]))
        ++index;

    Properties result;
    // The first line that is not a property ends the block, a blank one included. The index stays
    // on that line, so it begins the body and no text is lost; later lines with colons are left
    // alone.
    for (; index < lines.size(); ++index) {
        const QString line = trimmedSpacesAndTabs(lines[index]);
        // The first colon divides the line, so "Due: 10:30" gives the key "Due" and the value
        // "10:30".
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            break;
        const QString key = trimmedSpacesAndTabs(QStringView(line).left(colon));
        const QString value = trimmedSpacesAndTabs(QStringView(line).mid(colon + 1));
        // Tells properties from prose, headings, links, emphasis and list items that happen to
        // hold a colon. A bare web address would split into the key "https", which the "http" test
        // refuses.
        const bool isProperty = !key.isEmpty() && !value.isEmpty() && TextRules::characterCount(key) <= 39
            && !key.contains(u'#') && !key.contains(u'[') && !key.contains(u'*') && !key.contains(QStringLiteral("http"))
            && !key.startsWith(u'-');
        if (!isProperty)
            break;
        // A key that occurs twice keeps its later value.
        result.frontmatter.insert(key, value);
    }
    while (index < lines.size() && isBlank(lines[index]))
        ++index;
    result.body = lines.mid(index).join(u'\n');
    return result;
}

QString rewriteLinks(const QString &text)
{
    static const Regex link(QStringLiteral("\\[([^\\]]*)\\]\\(([^)]+)\\)"));
    if (!link.isValid())
        return text;
    QString result;
    // The end of the last link replaced. Text from here on has not been copied to the result yet.
    qsizetype copied = 0;
    link.forEachMatch(text, std::nullopt, Regex::NoMatchingOptions, [&](const Regex::Match &match) {
        const TextRange range = match.range();
        // The "!" lies before the match and is copied with the text ahead of it, so an image comes
        // out as "![[file.png]]".
        const bool isImage = range.location > 0 && text[range.location - 1] == u'!';
        const std::optional<QString> wikilink = replacement(match.captured(text, 1), match.captured(text, 2), isImage);
        // When a link stays, `copied` does not move, and the link is carried over with the next
        // stretch of plain text.
        if (wikilink) {
            result += QStringView(text).mid(copied, range.location - copied);
            result += *wikilink;
            copied = range.location + range.length;
        }
        return true;
    });
    result += QStringView(text).mid(copied);
    return result;
}

QList<QStringList> parseCSV(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    const auto endRow = [&] {
        row.append(cell);
        cell.clear();
        // A row of one empty cell is what a blank line yields. A line holding just "," has two
        // empty cells and is kept.
        if (!(row.size() == 1 && row.first().isEmpty()))
            rows.append(row);
        row.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != u'"') {
                cell += c;
                continue;
            }
            // Inside quotes a doubled quote stands for one: "a""b" in quotes reads as a"b. The
            // second is stepped over so that it does not close the cell.
            if (i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
                continue;
            }
            quoted = false;
            continue; // the next character is read as outside quotes
        }
        if (c == u'"')
            quoted = true;
        else if (c == u',') {
            row.append(cell);
            cell.clear();
        } else if (c == u'\r')
            continue;
        else if (c == u'\n')
            endRow();
        else
            cell += c;
    }
    // The last row may lack a line break. For "a," the row already holds "a" and the cell is
    // empty, so the row test is what saves it, as two cells.
    if (!cell.isEmpty() || !row.isEmpty())
        endRow();
    return rows;
}

std::optional<MarkdownTable> table(const QString &csv)
{
    const QList<QStringList> parsed = parseCSV(csv);
    if (parsed.isEmpty() || parsed.first().isEmpty())
        return std::nullopt;
    // A line break would cut the row in two and break the table: it becomes a space.
    const auto escaped = [](QString cell) {
        // The pair is replaced first; otherwise "\r\n" would turn into two spaces.
        cell.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
        return cell.replace(u'|', QStringLiteral("\\|"));
    };
    QStringList header;
    for (const QString &cell : parsed.first())
        header.append(escaped(cell));
    QList<QStringList> rows;
    for (qsizetype r = 1; r < parsed.size(); ++r) {
        QStringList row;
        // Counting to the header's size keeps the table rectangular: under three headings, a row
        // of two cells gains an empty one and a row of five loses its last two.
        for (qsizetype c = 0; c < header.size(); ++c)
            row.append(c < parsed[r].size() ? escaped(parsed[r][c]) : QString());
        rows.append(row);
    }
    const QList<MarkdownTable::Alignment> alignments(header.size(), MarkdownTable::Alignment::none);
    return MarkdownTable(header, alignments, rows);
}

} // namespace NotionImport
