#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One mimeapps.list file: per MIME type, the desktop IDs it makes default, adds and removes.
struct MimeAssociations {
    QHash<QString, QStringList> defaults;
    QHash<QString, QStringList> added;
    QHash<QString, QStringList> removed;

    static MimeAssociations parse(const QString &text);
    // An empty list when the file is missing or unreadable.
    static MimeAssociations read(const QString &path);

    struct Answer {
        QStringList handlers; // in order of preference
        QStringList defaults; // the stated defaults, most important file first
    };
    // The handlers of `type` from the files, most important first, and the IDs of the
    // applications whose entries declare the type: each file's additions come before what lesser
    // files add and before the declarations, and a removal hides the ID in every lesser file.
    static Answer resolve(const QList<MimeAssociations> &files, const QString &type, const QStringList &declared);
};
