#pragma once

#include <QStringList>

namespace CanvasDropCleanup {

// Deletes the files that reading a paste or drop wrote into `temporaryDir`. A path outside that
// folder is left alone, whatever it names; a deletion that fails is ignored.
void removeTemporaryFiles(const QStringList &paths, const QString &temporaryDir);

} // namespace CanvasDropCleanup
