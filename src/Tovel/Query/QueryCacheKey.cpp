/*
 * Turns a query into one text by writing its fields into a JSON array. Each field has a fixed
 * position, so the array needs no names, and a new query field must be added here or queries
 * differing only in it would share a key. Order is kept for conditions, sorts, tags and columns,
 * and only the summaries are sorted.
 */
#include "Tovel/Query/QueryCacheKey.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {

// Absent and present-but-empty must not meet, so an absent value is null rather than "".
QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

QString queryCacheKey(const NoteQuery &query)
{
    // Each group stays an array of its own, so [[a, b], [c]] and [[a], [b, c]] give different
    // texts.
    QJsonArray groups;
    for (const QList<NoteQuery::Condition> &group : query.filter.groups) {
        QJsonArray conditions;
        for (const NoteQuery::Condition &c : group)
            conditions.append(QJsonArray{c.field, NoteQuery::rawValue(c.comparison), c.value});
        groups.append(conditions);
    }
    QJsonArray sorts;
    for (const NoteQuery::Sort &sort : query.sorts)
        sorts.append(QJsonArray{sort.field, sort.ascending});
    QStringList summaryColumns = query.summaries.keys();
    // Makes the text independent of the order in which keys() returns the columns.
    std::sort(summaryColumns.begin(), summaryColumns.end());
    QJsonArray summaries;
    for (const QString &column : summaryColumns)
        summaries.append(QJsonArray{column, NoteQuery::rawValue(query.summaries.value(column))});
    // The limit goes as text: a JSON number is a double and would merge very large limits.
    const QJsonArray fields{optionalText(query.folder),
                            QJsonArray::fromStringList(query.tags),
                            groups,
                            sorts,
                            query.limit ? QJsonValue(QString::number(*query.limit)) : QJsonValue(QJsonValue::Null),
                            NoteQuery::rawValue(query.view),
                            QJsonArray::fromStringList(query.columns),
                            optionalText(query.group),
                            optionalText(query.dateField),
                            summaries};
    return QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
}
