#include "TovelCore/Vault/FrontmatterOutline.h"

#include <QSet>

#include <algorithm>

namespace {

// The segment being passed over: which shown key it belongs to, and whether it is that key's first.
struct Open {
    qsizetype key = -1;
    bool first = false;
    FrontmatterSegment later; // a later segment of a shown key, kept only to judge it
};

} // namespace

FrontmatterOutline FrontmatterOutline::read(const std::optional<QString> &raw, const QHash<QString, QString> &values, qsizetype keyLimit)
{
    FrontmatterOutline outline;
    QSet<QString> inBlock; // every distinct key of the block seen while keys were still taken
    bool limitReached = false;
    QSet<size_t> shownHashes;

    // The block's lines between its delimiters, walked in place; a block that is not valid (no
    // closing delimiter) has no keys, as `innerLines` says.
    static const QString delimiter = QStringLiteral("---");
    const bool valid = raw && raw->startsWith(delimiter) && raw->size() >= 7 && (*raw)[3] == u'\n'
        && QStringView(*raw).sliced(raw->lastIndexOf(u'\n') + 1) == delimiter;
    if (valid) {
        const QStringView block(*raw);
        const qsizetype end = raw->lastIndexOf(u'\n');
        Open open;
        const auto close = [&] {
            if (open.key >= 0 && !open.first && !outline.keys[open.key].isUnrepresentable)
                outline.keys[open.key].isUnrepresentable = FrontmatterCodec::isUnrepresentable(open.later);
            open = Open{};
        };
        qsizetype start = delimiter.size() + 1;
        while (start <= end) {
            qsizetype lineEnd = block.indexOf(u'\n', start);
            if (lineEnd < 0 || lineEnd > end)
                lineEnd = end;
            const QStringView line = block.sliced(start, lineEnd - start);
            start = lineEnd + 1;
            if (const std::optional<QStringView> key = FrontmatterCodec::topLevelKeyIn(line)) {
                close();
                // Past the limit only the shown keys matter: most key lines are told apart from
                // them by their hash alone, without a copy of the key.
                if (limitReached && !shownHashes.contains(qHash(*key)))
                    continue;
                const QString name = key->toString();
                const auto known = outline.m_index.constFind(name);
                if (known != outline.m_index.cend()) {
                    open.key = *known;
                    open.later = FrontmatterSegment{name, {line.toString()}};
                } else if (!limitReached && !inBlock.contains(name)) {
                    inBlock.insert(name);
                    if (values.contains(name)) {
                        outline.m_index.insert(name, outline.keys.size());
                        outline.keys.append(Key{name, {line.toString()}, false, {}, {}});
                        shownHashes.insert(qHash(QStringView(name)));
                        open.key = outline.keys.size() - 1;
                        open.first = true;
                        limitReached = outline.keys.size() >= keyLimit;
                    }
                }
                continue;
            }
            if (open.key >= 0 && FrontmatterCodec::isContinuationLine(line)) {
                if (open.first)
                    outline.keys[open.key].lines.append(line.toString());
                else
                    open.later.lines.append(line.toString());
                continue;
            }
            // A line of no key's segment (an unindented comment, a blank line) ends the open one;
            // lines under keys not shown are passed over as they come.
            if (open.key >= 0 && !FrontmatterCodec::isContinuationLine(line))
                close();
        }
        close();
    }

    for (Key &key : outline.keys) {
        const FrontmatterSegment segment{key.key, key.lines};
        key.isUnrepresentable = key.isUnrepresentable || FrontmatterCodec::isUnrepresentable(segment);
        if (const auto leaves = FrontmatterCodec::segmentNestedLeaves(segment))
            key.leaves = *leaves;
        // A key read as leaves shows them; only one that is not is listed by its children.
        if (key.isUnrepresentable && key.leaves.isEmpty())
            key.children = FrontmatterCodec::segmentChildren(segment);
    }

    // The values the block lacks (set since it was written) come after its keys, in code-point
    // order; past the limit they are not shown, so they are looked for only while there is room.
    if (limitReached) {
        outline.isComplete = outline.keys.size() == values.size();
        return outline;
    }
    if (outline.keys.size() == values.size())
        return outline;
    QStringList others;
    for (auto it = values.keyBegin(); it != values.keyEnd(); ++it)
        if (!outline.m_index.contains(*it))
            others.append(*it);
    const qsizetype room = std::min<qsizetype>(keyLimit - outline.keys.size(), others.size());
    std::partial_sort(others.begin(), others.begin() + room, others.end(), FrontmatterCodec::codePointLess);
    for (qsizetype i = 0; i < room; ++i) {
        outline.m_index.insert(others[i], outline.keys.size());
        outline.keys.append(Key{others[i], {}, false, {}, {}});
    }
    outline.isComplete = room == others.size();
    return outline;
}

const FrontmatterOutline::Key *FrontmatterOutline::find(const QString &key) const
{
    const auto at = m_index.constFind(key);
    return at == m_index.cend() ? nullptr : &keys[*at];
}
