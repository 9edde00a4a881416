#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace TovelParser {

// noteTags' tags, each with its lower-cased key beside it (the tag itself, shared, when it is
// lower-case already): what filing tags by key starts from.
struct KeyedTags {
    QStringList tags;
    QStringList keys;
};
KeyedTags keyedNoteTags(const std::optional<QString> &frontmatterTags, const QString &body);

} // namespace TovelParser
