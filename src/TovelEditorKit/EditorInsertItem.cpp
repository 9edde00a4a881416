/*
 * Holds the data behind the insert menus and turns templates into text with a caret position.
 * Lookup functions map an item to its name, title, symbol and, for some items, a fixed template;
 * the callout, tag and date functions build templates from an argument. All templates share one
 * convention: the first "|" marks the caret. parse() takes that mark out, and placed() builds on
 * it by adding the gap a block needs.
 */
#include "TovelEditorKit/EditorInsertItem.h"

#include "TovelCore/Editing/BlockFormatCommand.h"

#include <QLocale>
#include <QVariantMap>

QVariant InsertTemplate::toPayload() const
{
    return QVariantMap{{QStringLiteral("template"), text}, {QStringLiteral("isBlock"), isBlock}};
}

// A payload that isn't a map converts to an empty one and so gives null, as does a map without
// "template". A missing "isBlock" reads as false.
std::optional<InsertTemplate> InsertTemplate::fromPayload(const QVariant &payload)
{
    const QVariantMap map = payload.toMap();
    if (!map.contains(QStringLiteral("template")))
        return std::nullopt;
    return InsertTemplate{map.value(QStringLiteral("template")).toString(), map.value(QStringLiteral("isBlock")).toBool()};
}

namespace EditorInsertItems {

namespace {
using I = EditorInsertItem;
}

// Listed in the order of the enum and of groups() read from start to end. A new item has to be
// added here too, or fromRawValue() won't find it.
const QList<EditorInsertItem> &allCases()
{
    static const QList<EditorInsertItem> cases{I::link,  I::noteLink, I::imageOrFile, I::footnote, I::table, I::callout, I::divider,
                                               I::equation, I::diagram, I::embedNote, I::query, I::tag, I::todaysDate, I::definition};
    return cases;
}

const QList<QList<EditorInsertItem>> &groups()
{
    static const QList<QList<EditorInsertItem>> list{
        {I::link, I::noteLink, I::imageOrFile, I::footnote},
        {I::table, I::callout, I::divider, I::equation, I::diagram},
        {I::embedNote, I::query, I::tag, I::todaysDate, I::definition},
    };
    return list;
}

QString rawValue(EditorInsertItem item)
{
    // Indexed by the enum's integer value, so the names must keep the enum's order and number; an
    // item without an entry would read past the end of the array.
    static const char *const names[] = {"link",      "noteLink", "imageOrFile", "footnote", "table", "callout",    "divider",
                                        "equation", "diagram",  "embedNote",   "query",    "tag",   "todaysDate", "definition"};
    return QString::fromLatin1(names[int(item)]);
}

// Compares exactly, including case: "noteLink" is found, "notelink" gives null.
std::optional<EditorInsertItem> fromRawValue(const QString &raw)
{
    for (EditorInsertItem item : allCases())
        if (rawValue(item) == raw)
            return item;
    return std::nullopt;
}

QString title(EditorInsertItem item)
{
    // There is no default case, so compilers that check enum switches can point out an item
    // without a title. The empty string is reached only by a value outside the enum.
    switch (item) {
    case I::link: return QStringLiteral("Add Link\u2026");
    case I::noteLink: return QStringLiteral("Link to Note\u2026");
    case I::imageOrFile: return QStringLiteral("Image or File\u2026");
    case I::footnote: return QStringLiteral("Footnote");
    case I::table: return QStringLiteral("Table");
    case I::callout: return QStringLiteral("Callout");
    case I::divider: return QStringLiteral("Divider");
    case I::equation: return QStringLiteral("Equation");
    case I::diagram: return QStringLiteral("Diagram");
    case I::embedNote: return QStringLiteral("Embed Note\u2026");
    case I::query: return QStringLiteral("Query");
    case I::tag: return QStringLiteral("Tag");
    case I::todaysDate: return QStringLiteral("Today's Date");
    case I::definition: return QStringLiteral("Definition");
    }
    return {};
}

QString symbol(EditorInsertItem item)
{
    switch (item) {
    case I::link: return QStringLiteral("link");
    case I::noteLink: return QStringLiteral("link.badge.plus");
    case I::imageOrFile: return QStringLiteral("photo");
    case I::footnote: return QStringLiteral("textformat.superscript");
    case I::table: return QStringLiteral("tablecells");
    case I::callout: return QStringLiteral("exclamationmark.bubble");
    case I::divider: return QStringLiteral("minus");
    case I::equation: return QStringLiteral("function");
    case I::diagram: return QStringLiteral("flowchart");
    case I::embedNote: return QStringLiteral("rectangle.on.rectangle");
    case I::query: return QStringLiteral("line.3.horizontal.decrease.circle");
    case I::tag: return QStringLiteral("number");
    case I::todaysDate: return QStringLiteral("calendar");
    case I::definition: return QStringLiteral("text.book.closed");
    }
    return {};
}

std::optional<QString> insertionTemplate(EditorInsertItem item)
{
    switch (item) {
    // The caret goes on the line below the rule, ready for the text that follows.
    case I::divider: return QStringLiteral("---\n|");
    case I::equation: return QStringLiteral("$$\n|\n$$");
    case I::diagram: return QStringLiteral("```mermaid\n|\n```");
    case I::embedNote: return QStringLiteral("![[|]]");
    case I::query: return QStringLiteral("```tovel\nfolder: |\n```");
    case I::definition: return QStringLiteral("Term\n: |");
    default: return std::nullopt;
    }
}

// Doesn't depend on insertionTemplate(): table and callout are blocks although they have no fixed
// template there.
bool isBlock(EditorInsertItem item)
{
    switch (item) {
    case I::table:
    case I::callout:
    case I::divider:
    case I::equation:
    case I::diagram:
    case I::query:
    case I::definition:
        return true;
    default:
        return false;
    }
}

bool vaultOnly(EditorInsertItem item)
{
    return item == I::noteLink || item == I::embedNote || item == I::query || item == I::tag;
}

// "![[|]]" becomes "![[]]" with the caret at 3, between the brackets. Any later "|" stays in the
// text as an ordinary character.
Placement parse(const QString &insertionTemplate)
{
    const qsizetype marker = insertionTemplate.indexOf(QLatin1Char('|'));
    if (marker < 0)
        return {insertionTemplate, insertionTemplate.size()};
    return {insertionTemplate.left(marker) + insertionTemplate.mid(marker + 1), marker};
}

Placement placed(const QString &insertionTemplate, qsizetype offset, const QString &text, bool isBlock)
{
    Placement placement = parse(insertionTemplate);
    if (!isBlock)
        return placement;
    // The gap depends on what surrounds the offset, so `text` must be the text that `offset`
    // refers to. With a gap of two line breaks, the equation template's caret moves from 3 to 5.
    // Inline templates skip this and are placed as parsed.
    const QString gap = BlockFormatCommand::blockGap(offset, text);
    return {gap + placement.text, gap.size() + placement.caretOffset};
}

// "note" gives "> [!note] Note" and a second line "> |". Only the first letter is changed, so
// capitals further on survive. The kind must not contain "|", since parse() would take that one as
// the caret mark.
QString calloutTemplate(const QString &kind)
{
    const QString capitalised = kind.left(1).toUpper() + kind.mid(1);
    return QStringLiteral("> [!") + kind + QStringLiteral("] ") + capitalised + QStringLiteral("\n> |");
}

// The space before the mark ends the tag, so typing goes on outside it: "work" gives "#work " with
// the caret at 6. Here too the name must be free of "|".
QString tagTemplate(const QString &name)
{
    return QLatin1Char('#') + name + QStringLiteral(" |");
}

// Converts to local time before taking the date, because the day can differ: 23:30 UTC is already
// the next day one hour to the east. After parse() the caret stands at 10, the length of the date.
QString todayTemplate(const QDateTime &now)
{
    // The C locale stands for en_US_POSIX: Gregorian, ASCII digits, whatever the user's settings.
    return QLocale::c().toString(now.toLocalTime().date(), QStringLiteral("yyyy-MM-dd")) + QLatin1Char('|');
}

} // namespace EditorInsertItems
