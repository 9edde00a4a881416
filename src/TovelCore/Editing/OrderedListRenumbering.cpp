/*
 * Finds the ordered items of one indent level around a line and rewrites the numbers that break
 * their sequence. renumbered takes the items from run, which walks up and down from the line as
 * long as belongs allows and reads each marker through item. The numbers are compared first
 * without the edited line, and only a list that counts up by one is touched. Callers hand in all
 * the lines and get a changed copy back.
 */
#include "TovelCore/Editing/OrderedListRenumbering.h"

#include "TovelCore/Support/Regex.h"

#include <limits>

namespace OrderedListRenumbering {

namespace {

// A tab counts as one unit, like a space, so levels are compared by characters and not by width on
// screen.
qsizetype indentWidth(const QString &line)
{
    qsizetype width = 0;
    while (width < line.size() && (line.at(width) == u' ' || line.at(width) == u'\t'))
        ++width;
    return width;
}

bool belongs(qsizetype index, qsizetype width, const QStringList &lines)
{
    // Answering no outside the lines is what stops run's two walks at the ends of the text.
    if (index < 0 || index >= lines.size())
        return false;
    const QString &line = lines.at(index);
    if (line.trimmed().isEmpty())
        return true; // runs cross blank lines
    const qsizetype lineWidth = indentWidth(line);
    if (lineWidth > width)
        return true; // nested content or a nested item
    if (lineWidth == width) {
        // At the same indent only another ordered item goes on with the run; a bullet or plain
        // text there ends it.
        const std::optional<Item> found = item(index, lines);
        return found && found->indent.size() == width;
    }
    return false;
}

} // namespace

std::optional<qint64> decimalValue(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Tested before the multiplication, because signed overflow is undefined. The division
        // rounds down, so value * 10 + digit stays within the limit.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<Item> item(qsizetype at, const QStringList &lines)
{
    if (at < 0 || at >= lines.size())
        return std::nullopt;
    // At least one blank must follow the delimiter, so "1.5" and a bare "1." are no items.
    static const Regex marker(QStringLiteral("^(\\d+)([.)])[ \\t]+"));
    const QString &line = lines.at(at);
    const qsizetype width = indentWidth(line);
    const QString rest = line.mid(width);
    const std::optional<Regex::Match> match = marker.firstMatch(rest);
    if (!match)
        return std::nullopt;
    const TextRange digits = *match->range(1);
    const std::optional<qint64> number = decimalValue(QStringView(rest).mid(digits.location, digits.length));
    if (!number)
        return std::nullopt;
    return Item{at, line.left(width), *number, rest.at(digits.end()), rest.mid(match->range().end())};
}

QList<Item> run(qsizetype containing, const QStringList &lines)
{
    const std::optional<Item> origin = item(containing, lines);
    if (!origin)
        return {};
    const qsizetype width = origin->indent.size();
    qsizetype first = containing;
    while (belongs(first - 1, width, lines))
        --first;
    qsizetype last = containing;
    while (belongs(last + 1, width, lines))
        ++last;
    QList<Item> items;
    // The walk also passed blank lines and nested items, which are dropped here. Delimiters are
    // not compared: "1." and "2)" at one indent share a run.
    for (qsizetype index = first; index <= last; ++index) {
        const std::optional<Item> found = item(index, lines);
        if (found && found->indent.size() == width)
            items.append(*found);
    }
    return items;
}

std::optional<QStringList> renumbered(const QStringList &lines, qsizetype around, std::optional<qsizetype> editedLine)
{
    const QList<Item> items = run(around, lines);
    if (items.size() < 2)
        return std::nullopt;
    QList<Item> others;
    for (const Item &entry : items) {
        if (!editedLine || entry.line != *editedLine)
            others.append(entry);
    }
    // With fewer than two other items there is no sequence to judge the list by.
    if (others.size() < 2)
        return std::nullopt;
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    // A new item "3." put after 1 and 2 in a list 1, 2, 3 leaves the others consecutive, so the
    // old 3 becomes 4.
    for (qsizetype i = 1; i < others.size(); ++i) {
        // A predecessor at the largest number has no successor: the list cannot be consecutive.
        if (others.at(i - 1).number == largest || others.at(i).number != others.at(i - 1).number + 1)
            return std::nullopt;
    }
    const qint64 start = items.first().number;
    // Written as a subtraction, since start plus the count could itself overflow.
    if (largest - start < items.size() - 1)
        return std::nullopt; // the last number would not fit
    QStringList result = lines;
    bool rewritten = false;
    for (qsizetype k = 0; k < items.size(); ++k) {
        const Item &entry = items.at(k);
        const qint64 expected = start + k;
        if (entry.number == expected)
            continue;
        // A rewritten line gets a single space after its delimiter, whatever blanks stood there;
        // lines with the right number keep theirs.
        result[entry.line] = entry.indent + QString::number(expected) + entry.delimiter + u' ' + entry.rest;
        rewritten = true;
    }
    if (!rewritten)
        return std::nullopt;
    return result;
}

} // namespace OrderedListRenumbering
