/*
 * Saves text to a new Markdown file, trying the support folder first and the home folder second. A
 * path is returned only after all bytes were written and flushed.
 */
#include "Tovel/UndeliveredText.h"

#include "TovelCore/Support/TovelSupportDirectory.h"

#include <QDir>
#include <QFile>

namespace {

std::optional<QString> writeNew(const QString &folder, const QString &stem, const QByteArray &bytes)
{
    if (!QDir().mkpath(folder))
        return std::nullopt;
    // For a stem "A" the names tried are "A.md", "A 2.md" and so on up to "A 999.md".
    for (int counter = 1; counter < 1000; ++counter) {
        const QString name = counter == 1 ? stem : stem + QLatin1Char(' ') + QString::number(counter);
        QFile file(QDir(folder).filePath(name + QStringLiteral(".md")));
        // NewOnly: a file of that name, also one that appeared a moment ago, is never written over.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Only a taken name is worth another try; other failures end the search in this
            // folder.
            if (file.exists())
                continue;
            return std::nullopt;
        }
        // Writing is buffered, so a full disk may show only at the flush.
        if (file.write(bytes) == bytes.size() && file.flush()) {
            file.close();
            return file.fileName();
        }
        file.close();
        file.remove();
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

namespace UndeliveredText {

std::optional<QString> keep(const QString &text, const QDateTime &now)
{
    const QString stem = QStringLiteral("Capture ") + now.toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    const QByteArray bytes = text.toUtf8();
    if (const std::optional<QString> support = TovelSupportDirectory::tovelFolder()) {
        if (auto path = writeNew(*support + QStringLiteral("/Unsent"), stem, bytes))
            return path;
    }
    return writeNew(QDir::homePath(), stem, bytes);
}

} // namespace UndeliveredText
