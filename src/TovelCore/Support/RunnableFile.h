#pragma once

#include <QString>

// Files that handing to another application could run: desktop entries, executable programs and
// libraries, and scripts. Told by the file's MIME type from its name and from its content (either
// one is enough), and by a "#!" line at the start of a file that may be executed.
namespace RunnableFile {

bool isRunnable(const QString &path);

} // namespace RunnableFile
