/*
 * Turns vault counts and paths into display strings by text operations alone, without consulting
 * the disk.
 */
#include "Tovel/RecentVaultText.h"

namespace RecentVaultText {

std::optional<QString> count(qsizetype vaults)
{
    if (vaults <= 0)
        return std::nullopt;
    return QStringLiteral("%1 vault%2").arg(vaults).arg(vaults == 1 ? QString() : QStringLiteral("s"));
}

QString shownPath(const QString &path, const QString &home)
{
    // A plain prefix test would turn "/home/bob2/Notes" into "~2/Notes" for home "/home/bob".
    QString base = home;
    // "/home/bob/" becomes "/home/bob"; the size test stops a lone "/" from being emptied.
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty() || base == QLatin1String("/"))
        return path;
    if (path == base)
        return QStringLiteral("~");
    // With base "/home/bob" (9 characters), "/home/bob/Notes" keeps "/Notes" and becomes
    // "~/Notes".
    if (path.startsWith(base + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(base.size());
    return path;
}

QString helpTag(const QString &path, bool isAvailable)
{
    return isAvailable ? path : path + QLatin1Char('\n') + notConnectedHelp;
}

} // namespace RecentVaultText
