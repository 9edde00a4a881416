#include "Tovel/Workspace/SystemWorkspace.h"

#include "Tovel/Workspace/DesktopEntry.h"
#include "Tovel/Workspace/MimeAssociations.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString ownDesktopId = QStringLiteral("tovel.desktop");

QStringList applicationFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

// Every installed application by desktop ID; the first folder that has an ID hides the others.
QList<DesktopEntry> installedEntries(QHash<QString, QString> *pathById)
{
    QList<DesktopEntry> entries;
    const QStringList folders = applicationFolders();
    const QString locale = DesktopEntry::userLocale();
    QSet<QString> seen;
    for (const QString &folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (it.hasNext())
            paths.append(it.next());
        paths.sort();
        for (const QString &path : paths) {
            const QString id = SystemWorkspace::desktopId(path, {folder});
            if (id.isEmpty() || seen.contains(id))
                continue;
            seen.insert(id);
            const std::optional<DesktopEntry> entry = DesktopEntry::read(path, locale);
            if (!entry || entry->hidden || entry->type != QLatin1String("Application"))
                continue;
            entries.append(*entry);
            pathById->insert(id, path);
        }
    }
    return entries;
}

// The file's MIME type and the types it derives from, most specific first.
QStringList mimeTypesOf(const QString &fileUrl)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileUrl);
    QStringList types{type.name()};
    for (const QString &parent : type.allAncestors()) {
        if (!types.contains(parent))
            types.append(parent);
    }
    return types;
}

QStringList mimeAppsFiles()
{
    QStringList files;
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(u':', Qt::SkipEmptyParts);
    const auto addFolder = [&](const QString &folder) {
        for (const QString &desktop : desktops)
            files.append(folder + u'/' + desktop + QStringLiteral("-mimeapps.list"));
        files.append(folder + QStringLiteral("/mimeapps.list"));
    };
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        addFolder(folder);
    for (const QString &folder : applicationFolders())
        addFolder(folder);
    return files;
}

struct Handlers {
    QStringList all;
    std::optional<QString> preferred;
};

Handlers handlersOf(const QString &fileUrl)
{
    QHash<QString, QString> pathById;
    const QList<DesktopEntry> entries = installedEntries(&pathById);
    QList<MimeAssociations> lists;
    for (const QString &file : mimeAppsFiles())
        lists.append(MimeAssociations::read(file));
    QHash<QString, QStringList> declared;
    QStringList order;
    for (const DesktopEntry &entry : entries) {
        const QString id = pathById.key(entry.path);
        for (const QString &type : entry.mimeTypes)
            declared[type].append(id);
    }
    Handlers handlers;
    for (const QString &type : mimeTypesOf(fileUrl)) {
        const MimeAssociations::Answer answer = MimeAssociations::resolve(lists, type, declared.value(type));
        for (const QString &id : answer.handlers) {
            if (pathById.contains(id) && !order.contains(id))
                order.append(id);
        }
        if (!handlers.preferred) {
            for (const QString &id : answer.defaults) {
                if (pathById.contains(id)) {
                    handlers.preferred = pathById.value(id);
                    break;
                }
            }
        }
    }
    for (const QString &id : order)
        handlers.all.append(pathById.value(id));
    // Without a stated default the desktop takes the most preferred handler.
    if (!handlers.preferred && !handlers.all.isEmpty())
        handlers.preferred = handlers.all.first();
    return handlers;
}

} // namespace

QString SystemWorkspace::desktopId(const QString &path, const QStringList &folders)
{
    const QString clean = QDir::cleanPath(path);
    for (const QString &folder : folders) {
        const QString prefix = QDir::cleanPath(folder) + u'/';
        if (clean.startsWith(prefix))
            return clean.mid(prefix.size()).replace(u'/', u'-');
    }
    return {};
}

bool SystemWorkspace::isReadable(const QString &path)
{
    return QFileInfo(path).isReadable();
}

QStringList SystemWorkspace::applicationsToOpen(const QString &fileUrl)
{
    return handlersOf(fileUrl).all;
}

std::optional<QString> SystemWorkspace::defaultApplicationToOpen(const QString &fileUrl)
{
    return handlersOf(fileUrl).preferred;
}

QString SystemWorkspace::ownApplication()
{
    const QStringList folders = applicationFolders();
    for (const QString &folder : folders) {
        const QString path = folder + u'/' + ownDesktopId;
        if (QFileInfo::exists(path))
            return path;
    }
    // Not installed: where it would be, which no other application shares.
    return (folders.isEmpty() ? QDir::homePath() : folders.first()) + u'/' + ownDesktopId;
}

void SystemWorkspace::open(const QString &fileUrl)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileUrl));
}

void SystemWorkspace::open(const QString &fileUrl, const QString &application)
{
    const std::optional<DesktopEntry> entry = DesktopEntry::read(application, DesktopEntry::userLocale());
    if (!entry)
        return;
    const std::optional<QStringList> arguments = DesktopEntry::arguments(entry->exec, QFileInfo(fileUrl).absoluteFilePath());
    if (!arguments)
        return;
    QStringList rest = *arguments;
    const QString program = rest.takeFirst();
    QProcess::startDetached(program, rest);
}

void SystemWorkspace::reveal(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()} << QString();
        // Answered at once by a running file manager or by the bus starting one; a missing service
        // answers with an error.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return;
    }
    Workspace::reveal(path);
}
