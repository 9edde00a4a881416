/*
 * Changes a note's properties by splitting its text into frontmatter and body, altering one part
 * and joining them again. Top-level edits look up the note's own spelling of the key through
 * matchingKey(), change the map of values and let FrontmatterCodec::combine() merge it with the
 * old raw block. Nested edits work on the raw block directly and leave the map alone. No state is
 * kept between calls, so each one parses the text it is given.
 */
#include "TovelCore/Vault/PropertyEdit.h"

#include "TovelCore/Vault/FrontmatterCodec.h"

namespace PropertyEdit {

namespace {

std::optional<QString> matchingKey(const QString &key, const FrontmatterCodec::Split &split)
{
    const auto &map = split.frontmatter.values;
    // The exact spelling wins: with both "Tags" and "tags" present, asking for "tags" gives "tags"
    // even if "Tags" comes first in the block.
    if (map.contains(key))
        return key;
    // Walking the block's order makes the choice between case variants repeatable, which iterating
    // a QHash would not. Keys listed here but absent from the map are passed over.
    for (const QString &candidate : FrontmatterCodec::orderedKeys(split.frontmatter.raw)) {
        if (map.contains(candidate) && candidate.compare(key, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    // Catches a key the map holds but the ordered list did not yield.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.key();
    }
    return std::nullopt;
}

} // namespace

QHash<QString, QString> values(const QString &noteText)
{
    return FrontmatterCodec::split(noteText).frontmatter.values;
}

std::optional<QString> existingKey(const QString &key, const QString &noteText)
{
    return matchingKey(key, FrontmatterCodec::split(noteText));
}

std::optional<QString> validKey(const QString &key)
{
    QString trimmed = FrontmatterCodec::trimmed(key);
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char(':')) || trimmed.contains(QLatin1Char('\n')))
        return std::nullopt;
    return trimmed;
}

std::optional<QString> setting(const QString &value, const QString &key, const QString &noteText)
{
    if (FrontmatterCodec::containsLineBreak(value))
        return std::nullopt;
    FrontmatterCodec::Split split = FrontmatterCodec::split(noteText);
    const auto valid = validKey(key);
    if (!valid)
        return std::nullopt;
    // Setting "Status" in a note that has "status" writes under "status"; with no match, the
    // trimmed key itself is added.
    const QString target = matchingKey(*valid, split).value_or(*valid);
    // The test needs the matched spelling, since the typed one may differ in letter case.
    if (FrontmatterCodec::unrepresentableKeys(split.frontmatter.raw).contains(target))
        return std::nullopt;
    auto &map = split.frontmatter.values;
    const auto current = map.constFind(target);
    // An equal value returns the text untouched instead of passing it through combine().
    if (current != map.cend() && *current == value)
        return noteText;
    map.insert(target, value);
    return FrontmatterCodec::combine(map, split.frontmatter.raw, split.body);
}

std::optional<QString> adding(const QString &key, const QString &value, const QString &noteText)
{
    const auto valid = validKey(key);
    // Without this check setting() would overwrite the value of the existing key.
    if (!valid || existingKey(*valid, noteText))
        return std::nullopt;
    return setting(value, *valid, noteText);
}

std::optional<QString> removing(const QString &key, const QString &noteText)
{
    FrontmatterCodec::Split split = FrontmatterCodec::split(noteText);
    const auto found = matchingKey(key, split);
    if (!found)
        return std::nullopt;
    split.frontmatter.values.remove(*found);
    return FrontmatterCodec::combine(split.frontmatter.values, split.frontmatter.raw, split.body);
}

std::optional<QString> settingNested(const QString &value, const QStringList &path, const QString &noteText)
{
    const FrontmatterCodec::Split split = FrontmatterCodec::split(noteText);
    if (!split.frontmatter.raw)
        return std::nullopt;
    const auto raw = FrontmatterCodec::settingNestedValue(value, path, split.frontmatter.raw);
    if (!raw)
        return std::nullopt;
    // As in setting(), a change that alters nothing gives back the very same text, not a refusal.
    if (*raw == *split.frontmatter.raw)
        return noteText;
    return *raw + QLatin1Char('\n') + split.body;
}

std::optional<QString> removingNested(const QStringList &path, const QString &noteText)
{
    const FrontmatterCodec::Split split = FrontmatterCodec::split(noteText);
    if (!split.frontmatter.raw)
        return std::nullopt;
    const auto raw = FrontmatterCodec::removingNested(path, split.frontmatter.raw);
    if (!raw)
        return std::nullopt;
    // Removing the last entry can leave nothing between the delimiters; replacingBlock() then
    // drops those too and only the body remains.
    return replacingBlock(*raw, split.body);
}

QString replacingBlock(const QString &block, const QString &body)
{
    const QString delimiter = QStringLiteral("---");
    const QString t = block.trimmed();
    // This view only serves to test whether anything stands between the delimiters: "---\n---"
    // leaves a blank rest, so the body is returned alone.
    QStringView rest(t);
    if (rest.startsWith(delimiter))
        rest = rest.mid(3);
    if (rest.endsWith(delimiter))
        rest.chop(3);
    if (rest.trimmed().isEmpty())
        return body;
    QString result = t;
    // Missing delimiters are supplied: "a: 1" becomes "---\na: 1\n---". The closing test includes
    // the line feed, so a last line such as "a: b---" still gets a closing line of its own.
    if (!result.startsWith(delimiter))
        result.prepend(QStringLiteral("---\n"));
    if (!result.endsWith(QStringLiteral("\n---")))
        result.append(QStringLiteral("\n---"));
    return result + QLatin1Char('\n') + body;
}

QString replacingBlockInNote(const QString &block, const QString &noteText)
{
    return replacingBlock(block, FrontmatterCodec::split(noteText).body);
}

} // namespace PropertyEdit
