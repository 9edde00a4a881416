#include "Tovel/Workspace/MimeAssociations.h"

#include <QFile>
#include <QSet>

MimeAssociations MimeAssociations::parse(const QString &text)
{
    MimeAssociations list;
    QHash<QString, QStringList> *group = nullptr;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (line == QLatin1String("[Default Applications]"))
                group = &list.defaults;
            else if (line == QLatin1String("[Added Associations]"))
                group = &list.added;
            else if (line == QLatin1String("[Removed Associations]"))
                group = &list.removed;
            else
                group = nullptr;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!group || equals <= 0)
            continue;
        QStringList &ids = (*group)[line.left(equals).trimmed()];
        for (const QString &id : line.mid(equals + 1).split(u';', Qt::SkipEmptyParts)) {
            if (!ids.contains(id.trimmed()))
                ids.append(id.trimmed());
        }
    }
    return list;
}

MimeAssociations MimeAssociations::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return {};
    return parse(QString::fromUtf8(file.readAll()));
}

MimeAssociations::Answer MimeAssociations::resolve(const QList<MimeAssociations> &files, const QString &type,
                                                   const QStringList &declared)
{
    Answer answer;
    QSet<QString> removed;
    const auto offer = [&](const QString &id) {
        if (!removed.contains(id) && !answer.handlers.contains(id))
            answer.handlers.append(id);
    };
    for (const MimeAssociations &file : files) {
        for (const QString &id : file.defaults.value(type)) {
            if (!removed.contains(id) && !answer.defaults.contains(id))
                answer.defaults.append(id);
        }
        for (const QString &id : file.added.value(type))
            offer(id);
        for (const QString &id : file.removed.value(type))
            removed.insert(id);
    }
    for (const QString &id : declared)
        offer(id);
    return answer;
}
