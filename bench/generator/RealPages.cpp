#include "RealPages.h"

#include "VaultGenerator.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>

namespace VaultGenerator {

QString realSizePage(qsizetype bytes)
{
    // The generator's large note, cut at a line end near the size asked for.
    QString text = largeNote(int(std::max<qsizetype>(10, bytes / 20)));
    while (text.size() < bytes)
        text += text;
    const qsizetype cut = text.indexOf(QLatin1Char('\n'), bytes);
    return cut < 0 ? text : text.left(cut + 1);
}

QString joinedRealPages(qsizetype bytes)
{
    // The generated page between the real ones makes the note hold long tables, lists and code as
    // well as the shorter real pages.
    QStringList pages;
    const QDir docs(QStringLiteral(TOVEL_SOURCE_DIR "/docs"));
    QStringList paths{QStringLiteral(TOVEL_SOURCE_DIR "/README.md")};
    for (const QString &name : docs.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name))
        paths << docs.filePath(name);
    for (const QString &path : std::as_const(paths)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            pages << QString::fromUtf8(file.readAll());
    }
    pages << realSizePage(64 * 1024);
    QString text;
    text.reserve(bytes + 70 * 1024);
    for (int i = 0; text.size() < bytes; ++i)
        text += pages.at(i % pages.size()) + QStringLiteral("\n\n");
    return text;
}

} // namespace VaultGenerator
