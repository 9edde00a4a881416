#include "TovelCore/Support/TovelTrace.h"

#include "TovelCore/Support/Preferences.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace TovelTrace {

bool isOn(const Preferences &preferences)
{
    return preferences.boolValue(QStringLiteral("TovelWindowTrace")).value_or(false);
}

QString filePath()
{
    // Directly in the user's data folder, beside the applications' own folders, so that one file
    // collects the traces however the support folder is set up.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/tovel-window-trace.log");
}

void log(const QString &text, const Preferences &preferences)
{
    if (isOn(preferences))
        qInfo("%s", qUtf8Printable(text));
}

void line(const QString &text, const Preferences &preferences)
{
    if (!isOn(preferences))
        return;
    const QString path = filePath();
    if (path.isEmpty())
        return;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const QByteArray entry = (QString::number(ms / 1000) + QLatin1Char('.') + QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'))
                              + QLatin1Char(' ') + text + QLatin1Char('\n')).toUtf8();
    QFile file(path);
    // An existing file is appended to; only when it cannot be opened are its folders made.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly)) {
        file.write(entry);
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(entry);
}

void open(const QString &text, const Preferences &preferences)
{
    if (!isOn(preferences))
        return;
    const QString entry = QStringLiteral("[Tovel open] ") + text;
    qInfo("%s", qUtf8Printable(entry));
    line(entry, preferences);
}

} // namespace TovelTrace
