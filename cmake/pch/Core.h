// Precompiled for every model library: the Qt Core headers nearly every file includes.
// Kept short on purpose: a whole-module header makes a PCH so large that loading it costs more
// than it saves.
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
