/*
 * Cuts names out of a path as views and copies just the result into a string. Base name and
 * extension share one dot rule, so the two cannot disagree about where a name ends.
 */
#include "TovelCore/Vault/FileName.h"

namespace FileName {

namespace {

QStringView lastComponentView(QStringView path)
{
    // Stops at one character, so "/" stays "/" instead of becoming empty.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0 || path.size() == 1)
        return path;
    return path.mid(slash + 1);
}

// Where the extension's dot is in `name`, or -1 when it has no extension.
qsizetype extensionDot(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // For ".md" the dot is at 0, so the whole name is the base name.
    if (dot <= 0 || dot == name.size() - 1)
        return -1;
    return dot;
}

} // namespace

QString lastComponent(QStringView path)
{
    return lastComponentView(path).toString();
}

QString pathExtension(QStringView path)
{
    const QStringView name = lastComponentView(path);
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1).toString();
}

QString baseName(QStringView path)
{
    const QStringView name = lastComponentView(path);
    const qsizetype dot = extensionDot(name);
    return (dot < 0 ? name : name.left(dot)).toString();
}

} // namespace FileName
