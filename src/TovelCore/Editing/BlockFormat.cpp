/*
 * Describes the block styles of a note and reads, sets and removes their marks on single lines.
 * The fixed facts of a style sit in one table, and the accessors turn its fields into Qt types, a
 * null prefix or a zero level becoming an absent value. From that table a list of the prefixed
 * styles is built once, and of() searches it to tell a line's style. apply() leans on of() and
 * removingMark() to replace a mark or, when the line already has the style, to take it off.
 */
#include "TovelCore/Editing/BlockFormat.h"

#include "TovelCore/Support/Regex.h"

#include <algorithm>
#include <ostream>

namespace {

// One row of the style table. An empty linePrefix means a line without a mark, which can still be
// applied; nullptr means the style cannot be written as a prefix at all.
struct Description {
    const char *rawValue;
    const char *title;
    const char *symbol;
    const char *linePrefix; // nullptr: none
    int headingLevel;       // 0: none
    QStringList keywords;
};

// The enum value is the row index, so the rows must stay in the order of BlockFormat::Case, and a
// new case needs its row at the same place. The table is static, which keeps the returned
// reference valid.
const Description &describe(BlockFormat::Case value)
{
    static const Description table[] = {
        {"paragraph", "Body", "text.alignleft", "", 0, {"paragraph", "normal", "text", "plain"}},
        {"heading1", "Heading 1", "textformat.size.larger", "# ", 1, {"title", "h1", "big", "#"}},
        {"heading2", "Heading 2", "textformat.size", "## ", 2, {"subtitle", "h2", "section", "##"}},
        {"heading3", "Heading 3", "textformat.size.smaller", "### ", 3, {"h3", "subsection", "###"}},
        {"heading4", "Heading 4", "textformat.size.smaller", "#### ", 4, {"h4", "####"}},
        {"heading5", "Heading 5", "textformat.size.smaller", "##### ", 5, {"h5", "#####"}},
        {"heading6", "Heading 6", "textformat.size.smaller", "###### ", 6, {"h6", "######"}},
        {"bulletList", "Bulleted List", "list.bullet", "- ", 0, {"bullet", "ul", "unordered", "points", "dash", "-"}},
        {"numberedList", "Numbered List", "list.number", "1. ", 0, {"ol", "ordered", "steps", "1."}},
        {"task", "Task", "checklist", "- [ ] ", 0, {"todo", "checkbox", "check", "tick", "to do"}},
        {"quote", "Quote", "text.quote", "> ", 0, {"blockquote", "citation", "indent", ">"}},
        {"codeBlock", "Code Block", "curlybraces", nullptr, 0, {"fence", "snippet", "monospace", "```", "syntax"}},
        {"divider", "Divider", "minus", nullptr, 0, {"hr", "rule", "line", "separator", "break", "---"}},
        {"table", "Table", "tablecells", nullptr, 0, {"grid", "rows", "columns", "cells", "spreadsheet"}},
    };
    return table[value];
}

// The formats with a non-empty prefix, longest prefix first, ties in declaration order.
const QList<BlockFormat> &recognisedByPrefix()
{
    static const QList<BlockFormat> formats = [] {
        QList<BlockFormat> result;
        for (BlockFormat format : BlockFormat::allCases()) {
            if (!format.linePrefix().value_or(QString()).isEmpty())
                result.append(format);
        }
        // The longer prefix has to be tried first: "- [ ] milk" also begins with "- " and would be
        // taken for a bullet if the bulleted list came before the task.
        std::stable_sort(result.begin(), result.end(), [](BlockFormat a, BlockFormat b) {
            return a.linePrefix()->size() > b.linePrefix()->size();
        });
        return result;
    }();
    return formats;
}

// The table holds "1. " alone; this finds a marker of any number, such as "12. ". The space after
// the full stop is required, so "3.5" is no marker.
const Regex &numberedMarker()
{
    static const Regex regex(QStringLiteral("^\\d+\\. "));
    return regex;
}

qsizetype leadingSpaceCount(const QString &line)
{
    qsizetype count = 0;
    while (count < line.size() && line.at(count) == u' ')
        ++count;
    return count;
}

} // namespace

QString BlockFormat::rawValue() const { return QString::fromLatin1(describe(m_case).rawValue); }

std::optional<BlockFormat> BlockFormat::fromRawValue(const QString &rawValue)
{
    for (BlockFormat format : allCases()) {
        if (format.rawValue() == rawValue)
            return format;
    }
    return std::nullopt;
}

QString BlockFormat::title() const { return QString::fromLatin1(describe(m_case).title); }

QString BlockFormat::symbol() const { return QString::fromLatin1(describe(m_case).symbol); }

std::optional<QString> BlockFormat::linePrefix() const
{
    const char *prefix = describe(m_case).linePrefix;
    if (!prefix)
        return std::nullopt;
    return QString::fromLatin1(prefix);
}

std::optional<int> BlockFormat::headingLevel() const
{
    const int level = describe(m_case).headingLevel;
    return level > 0 ? std::optional<int>(level) : std::nullopt;
}

std::optional<BlockFormat::Insertion> BlockFormat::insertion() const
{
    switch (m_case) {
    case codeBlock:
        // The caret goes past the opening fence and its line feed, 3 + 1 characters, onto the
        // empty line between the fences.
        return Insertion{QStringLiteral("```\n\n```"), 4};
    case divider:
        // Offset 4 is the end of the inserted text, on the line after the rule.
        return Insertion{QStringLiteral("---\n"), 4};
    case table:
        // Offset 2 is just past the first bar and its blank, at the text of the first header cell.
        return Insertion{QStringLiteral("| Column | Column |\n| --- | --- |\n|  |  |\n"), 2};
    default:
        return std::nullopt;
    }
}

QStringList BlockFormat::searchKeywords() const { return describe(m_case).keywords; }

const QList<BlockFormat> &BlockFormat::allCases()
{
    static const QList<BlockFormat> cases = {paragraph, heading1, heading2, heading3, heading4,
                                             heading5, heading6, bulletList, numberedList, task,
                                             quote, codeBlock, divider, table};
    return cases;
}

const QList<BlockFormat> &BlockFormat::paragraphStyles()
{
    static const QList<BlockFormat> styles = {paragraph, heading1, heading2, heading3, heading4, heading5, heading6};
    return styles;
}

const QStringList &BlockFormat::allLinePrefixes()
{
    static const QStringList prefixes = [] {
        QStringList result;
        for (BlockFormat format : recognisedByPrefix())
            result.append(*format.linePrefix());
        // Every string begins with the empty prefix, so a search that takes the first match must
        // meet it last.
        result.append(QString());
        return result;
    }();
    return prefixes;
}

std::optional<BlockFormat> BlockFormat::heading(int level)
{
    if (level < 1 || level > 6)
        return std::nullopt;
    // Counts on heading1 to heading6 being consecutive in the enum: level 3 is heading1 + 2, which
    // is heading3.
    return BlockFormat(Case(heading1 + level - 1));
}

std::optional<BlockFormat> BlockFormat::of(const QString &line)
{
    const QStringView rest = QStringView(line).mid(leadingSpaceCount(line));
    for (BlockFormat format : recognisedByPrefix()) {
        if (rest.startsWith(*format.linePrefix()))
            return format;
    }
    // Reached by numbers other than 1, since "1. " was already found in the loop.
    if (numberedMarker().firstMatch(rest.toString()))
        return BlockFormat(numberedList);
    return std::nullopt;
}

// Works on the part after the leading spaces and puts them back in front. With the task style "  -
// milk" becomes "  - [ ] milk"; with the bulleted list, its own style, it becomes "  milk". Body
// text has an empty prefix, so applying it just drops the mark.
QString BlockFormat::apply(BlockFormat format, const QString &line)
{
    const std::optional<QString> prefix = format.linePrefix();
    if (!prefix)
        return line;
    const qsizetype spaces = leadingSpaceCount(line);
    const QString leading = line.left(spaces);
    QString rest = line.mid(spaces);
    if (const std::optional<BlockFormat> current = of(line)) {
        rest = removingMark(*current, rest);
        if (*current == format)
            return leading + rest;
    }
    return leading + *prefix + rest;
}

QString BlockFormat::removingMark(BlockFormat current, const QString &rest)
{
    const QString prefix = current.linePrefix().value_or(QString());
    if (rest.startsWith(prefix))
        return rest.mid(prefix.size());
    // A numbered line need not begin with the table's "1. ": "12. eggs" loses its 4 marker
    // characters here.
    if (current == numberedList) {
        if (const auto match = numberedMarker().firstMatch(rest))
            return QString(rest).remove(match->range().location, match->range().length);
    }
    return rest;
}

qsizetype BlockFormat::leadingSpaces(const QString &line) { return leadingSpaceCount(line); }

qsizetype BlockFormat::numberedMarkerLength(const QString &rest)
{
    const auto match = numberedMarker().firstMatch(rest);
    return match ? match->range().length : 0;
}

// GoogleTest finds this by its name, so a failed comparison shows the style as "heading2".
void PrintTo(BlockFormat format, std::ostream *os) { *os << format.rawValue().toStdString(); }
