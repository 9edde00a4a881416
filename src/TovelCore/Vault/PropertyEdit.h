#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// Text-level property changes: each operation takes the whole text of a note and gives the whole
// new text, or nothing when the change is refused (the note must then stay as it is). Lines
// nobody changed stay as they were. Keys match ignoring letter case, and a value written for a
// matched key goes under the note's own spelling of it.
namespace PropertyEdit {

QHash<QString, QString> values(const QString &noteText);
// The note's key that matches `key` ignoring case (the first in the block's order).
std::optional<QString> existingKey(const QString &key, const QString &noteText);
// The key trimmed; absent when empty or holding ":" or a line feed.
std::optional<QString> validKey(const QString &key);

// Refused for an unusable key, a key whose value is a block scalar or a nested map, and a value
// holding a line break (it would add keys or close the block).
std::optional<QString> setting(const QString &value, const QString &key, const QString &noteText);
// Refused as setting() is, and when the note already has the key in any letter case.
std::optional<QString> adding(const QString &key, const QString &value, const QString &noteText);
// Refused when the note has no such key.
std::optional<QString> removing(const QString &key, const QString &noteText);
std::optional<QString> settingNested(const QString &value, const QStringList &path, const QString &noteText);
std::optional<QString> removingNested(const QStringList &path, const QString &noteText);

// The block edited as raw text put in front of the body; a block with nothing in it removes it.
QString replacingBlock(const QString &block, const QString &body);
QString replacingBlockInNote(const QString &block, const QString &noteText);

} // namespace PropertyEdit
