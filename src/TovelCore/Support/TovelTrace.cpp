#include "TovelCore/Support/TovelTrace.h"

#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/TovelSupportDirectory.h"

#include <QDateTime>
#include <QFile>

namespace TovelTrace {

bool isOn(const Preferences &preferences)
{
    return preferences.boolValue(QStringLiteral("TovelWindowTrace")).value_or(false);
}

QString filePath()
{
    const auto folder = TovelSupportDirectory::tovelFolder();
    return folder ? *folder + QStringLiteral("/tovel-window-trace.log") : QString();
}

void line(const QString &text, const Preferences &preferences)
{
    if (!isOn(preferences))
        return;
    const QString path = filePath();
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const double seconds = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    file.write((QString::number(seconds, 'f', 3) + QLatin1Char(' ') + text + QLatin1Char('\n')).toUtf8());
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
