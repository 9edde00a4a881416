#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// A text the editor places at the caret: "|" marks where the caret goes; a block stands on lines
// of its own after a blank line.
struct InsertTemplate {
    QString text;
    bool isBlock = false;

    // The same as a command payload, for responders that read one.
    QVariant toPayload() const;
    static std::optional<InsertTemplate> fromPayload(const QVariant &payload);
    friend bool operator==(const InsertTemplate &, const InsertTemplate &) = default;
};

// The one catalogue of what the insert menus offer (menu bar, Insert button, context menu).
enum class EditorInsertItem {
    link, noteLink, imageOrFile, footnote,
    table, callout, divider, equation, diagram,
    embedNote, query, tag, todaysDate, definition,
};

namespace EditorInsertItems {

// Text to insert and where the caret goes, in UTF-16 units from the start of that text.
struct Placement {
    QString text;
    qsizetype caretOffset = 0;
    friend bool operator==(const Placement &, const Placement &) = default;
};

const QList<EditorInsertItem> &allCases();
// The groups every insert menu shows, a divider between each two.
const QList<QList<EditorInsertItem>> &groups();

// The case name, which is also the item's id.
QString rawValue(EditorInsertItem item);
inline QString id(EditorInsertItem item) { return rawValue(item); }
std::optional<EditorInsertItem> fromRawValue(const QString &raw);

QString title(EditorInsertItem item);
QString symbol(EditorInsertItem item);
// Only the items that insert a fixed text have one; commands and texts made from an argument don't.
std::optional<QString> insertionTemplate(EditorInsertItem item);
bool isBlock(EditorInsertItem item);
// Items that draw on an open vault's notes and tags.
bool vaultOnly(EditorInsertItem item);

// Takes out the first "|" and reports where it stood; without one the caret goes after the text.
Placement parse(const QString &insertionTemplate);
// What to put in place of the selection starting at `offset` of `text`: a block gets the blank
// line it needs before it, and the caret offset moves with it.
Placement placed(const QString &insertionTemplate, qsizetype offset, const QString &text, bool isBlock);

// "> [!kind] Kind" and a quoted line holding the caret.
QString calloutTemplate(const QString &kind);
QString tagTemplate(const QString &name);
// The local calendar day as "yyyy-MM-dd" in ASCII digits, the caret right after it.
QString todayTemplate(const QDateTime &now = QDateTime::currentDateTime());

} // namespace EditorInsertItems
