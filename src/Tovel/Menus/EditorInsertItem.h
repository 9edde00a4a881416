#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// A text the editor places at the caret: "|" marks where the caret goes; a block stands on lines
// of its own.
struct InsertTemplate {
    QString text;
    bool isBlock = false;

    // The payload of "tovelInsertTemplate:".
    QVariant toPayload() const;
    static std::optional<InsertTemplate> fromPayload(const QVariant &payload);
    friend bool operator==(const InsertTemplate &, const InsertTemplate &) = default;
};

// The insert catalogue shared by the Insert menu and the editor's insert controls.
enum class EditorInsertItem {
    link, noteLink, imageOrFile, footnote,
    table, callout, divider, equation, diagram,
    embedNote, query, tag, todaysDate, definition,
};

namespace EditorInsertItems {

const QList<EditorInsertItem> &allCases();
const QList<QList<EditorInsertItem>> &groups();
QString title(EditorInsertItem item);
QString symbol(EditorInsertItem item);
// Only the items that insert a fixed text have one.
std::optional<QString> insertionTemplate(EditorInsertItem item);
bool isBlock(EditorInsertItem item);

// "> [!kind] Kind" and a quoted line with the caret.
QString calloutTemplate(const QString &kind);
QString tagTemplate(const QString &name);
QString todayTemplate(const QDateTime &now = QDateTime::currentDateTime());

} // namespace EditorInsertItems
