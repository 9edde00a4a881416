#pragma once

#include "TovelCore/Vault/FrontmatterCodec.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The building blocks of a reader that walks a block's segments itself.
namespace FrontmatterCodec {

// The key of a top-level key line as the part of `line` that holds it (see `topLevelKey`).
std::optional<QStringView> topLevelKeyIn(QStringView line);
// A line that belongs to the keyed segment before it: indented, or a list item.
bool isContinuationLine(QStringView line);
// Whether a keyed segment holds what the flat values cannot: a block scalar, or lines under a key
// without a value that are not all list items.
bool isUnrepresentable(const FrontmatterSegment &segment);
// `nestedLeaves` and `children` of one keyed segment.
std::optional<QList<NestedLeaf>> segmentNestedLeaves(const FrontmatterSegment &segment);
QList<Child> segmentChildren(const FrontmatterSegment &segment);

} // namespace FrontmatterCodec

// What a view of a note's properties shows of its frontmatter: the first keys in the block's
// order, each with its first segment and what is read below it. A block of hundreds of thousands
// of keys is read once, and only the keys shown are copied and read below their key line; the rest
// of the block is passed over line by line for later segments of the shown keys.
struct FrontmatterOutline {
    struct Key {
        QString key;
        // The key's first segment, as `FrontmatterCodec::segmentLines` gives it.
        QStringList lines;
        // Some segment of the key holds what the flat values cannot.
        bool isUnrepresentable = false;
        // The nested map of the first segment, as `FrontmatterCodec::nestedLeaves` gives it.
        QList<FrontmatterCodec::NestedLeaf> leaves;
        // What stands under an unrepresentable key that holds no leaves, as
        // `FrontmatterCodec::children` gives it.
        QList<FrontmatterCodec::Child> children;
    };

    // The keys of `values` in the order `FrontmatterCodec::displayOrder` gives them: the block's
    // order, then those the block lacks ascending by code point; at most `keyLimit` of them.
    QList<Key> keys;
    // Every key of `values` is in `keys`.
    bool isComplete = true;

    static FrontmatterOutline read(const std::optional<QString> &raw, const QHash<QString, QString> &values, qsizetype keyLimit);

    const Key *find(const QString &key) const;

private:
    QHash<QString, qsizetype> m_index;
};
