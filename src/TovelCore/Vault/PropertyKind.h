#pragma once

#include <QString>
#include <QStringList>

// What a flattened frontmatter value looks like, so that the properties card can show and edit
// it in a fitting form. Inference only classifies: the payload is the trimmed text (or the part
// of it the kind names), never reformatted.
struct PropertyKind {
    enum Case { checkbox, date, dateTime, number, list, link, text };

    Case kind = text;
    bool flag = false;   // checkbox
    QString value;       // date, dateTime, number, link target, text
    QStringList items;   // list

    static PropertyKind infer(const QString &flattenedValue);
    // The name of the symbol the card shows for the kind.
    QString symbol() const;
    // The items of the text between a flow list's brackets: quotes group, commas split.
    static QStringList flowItems(const QString &inner);

    friend bool operator==(const PropertyKind &, const PropertyKind &) = default;
};
