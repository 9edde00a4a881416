#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The parsed text of a query block: where the notes come from, which tags they carry, the
// conditions they meet, their order and number, and how the results are shown. Parsing never
// fails: unreadable lines and conditions are skipped and unset parts keep their defaults.
struct NoteQuery {
    enum class View { table, list, board, calendar };
    enum class Comparison { equals, notEquals, greater, less, atLeast, atMost, contains, empty, notEmpty };
    enum class Summary { count, filled, sum, average, min, max };

    struct Condition {
        QString field; // as written
        Comparison comparison = Comparison::equals;
        QString value; // unquoted; empty for empty / notEmpty
        bool operator==(const Condition &) const = default;
    };

    // An OR of ANDs; no groups passes every note. Never holds an empty group.
    struct Filter {
        QList<QList<Condition>> groups;
        bool operator==(const Filter &) const = default;
    };

    struct Sort {
        QString field;
        bool ascending = true;
        bool operator==(const Sort &) const = default;
    };

    std::optional<QString> folder; // without leading or trailing "/"; empty means no folder
    QStringList tags;              // without the leading "#"
    Filter filter;
    QList<Sort> sorts;
    std::optional<qint64> limit; // negative keeps every note
    View view = View::list;
    QStringList columns;
    std::optional<QString> group;
    std::optional<QString> dateField;
    QHash<QString, Summary> summaries; // keyed by lower-cased field name

    bool hasConditions() const { return !filter.groups.isEmpty(); }

    static NoteQuery parse(const QString &text);

    static QString rawValue(View view);
    static QString rawValue(Comparison comparison);
    static QString rawValue(Summary summary);
    static std::optional<View> viewFromRawValue(const QString &raw);
    static std::optional<Comparison> comparisonFromRawValue(const QString &raw);
    static std::optional<Summary> summaryFromRawValue(const QString &raw);
    static const QList<Summary> allSummaries;

    bool operator==(const NoteQuery &) const = default;
};
