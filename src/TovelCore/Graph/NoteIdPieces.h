#pragma once

#include <QStringList>

// The folders and file name of a note id: split at "/" with empty pieces dropped, so "a//b.md"
// and "/a/b.md" both read as folder "a".
namespace NoteIdPieces {

inline QStringList of(const QString &id) { return id.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

} // namespace NoteIdPieces
