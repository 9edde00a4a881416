/*
 * Combines a template's properties with a note's in two forms. One works on flat key and value
 * maps, where lists can be joined; the other copies raw frontmatter lines, which also carries
 * values a flat map cannot hold. In both, a value the note already has is not replaced by a
 * different one, apart from lists that grow.
 */
#include "TovelCore/Daily/TemplatePropertyMerge.h"

#include "TovelCore/Support/TextRules.h"
#include "TovelCore/Vault/FrontmatterCodec.h"

namespace TemplatePropertyMerge {

namespace {

// The items of a list value: "[a, 'b']", "a, b" and "a" all work.
QStringList items(const QString &value)
{
    QString text = TextRules::trimmedHorizontally(value);
    if (text.startsWith(u'[') && text.endsWith(u']') && text.size() >= 2)
        text = text.mid(1, text.size() - 2);
    QStringList result;
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts)) {
        // Spaces and quotes go from both ends of a piece, so "[a, 'b', ]" gives a and b, and a
        // piece with nothing else is dropped.
        const QStringView value = TextRules::trimmedWhere(piece, [](QChar c) { return c == u' ' || c == u'"' || c == u'\''; });
        if (!value.isEmpty())
            result.append(value.toString());
    }
    return result;
}

// The existing list with the added list's new items after it; the first spelling of an item wins.
QString joined(const QString &existing, const QString &added)
{
    // Items are compared in lower case but kept as spelled: "[Work, home]" joined with "work,
    // idea" gives "[Work, home, idea]".
    QStringList result = items(existing);
    QSet<QString> seen;
    for (const QString &item : std::as_const(result))
        seen.insert(item.toLower());
    bool appended = false;
    for (const QString &item : items(added)) {
        const QString key = item.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(item);
        appended = true;
    }
    // With nothing new, the text is returned as it was instead of being rebuilt, which keeps its
    // brackets and quotes.
    if (!appended)
        return existing;
    return u'[' + result.join(QStringLiteral(", ")) + u']';
}

} // namespace

QHash<QString, QString> merge(const QHash<QString, QString> &templateValues, const QSet<QString> &templateUnrepresentable,
                              const QHash<QString, QString> &noteValues, const QSet<QString> &noteUnrepresentable)
{
    // Starting from the note's values keeps the keys the template does not mention.
    QHash<QString, QString> result = noteValues;
    for (auto it = templateValues.constBegin(); it != templateValues.constEnd(); ++it) {
        const QString &key = it.key();
        if (templateUnrepresentable.contains(key) || noteUnrepresentable.contains(key))
            continue;
        const QString templateValue = TextRules::trimmedHorizontally(it.value());
        // A blank template value can add a missing key but never clears one the note has filled.
        if (templateValue.isEmpty()) {
            if (!result.contains(key))
                result.insert(key, it.value());
            continue;
        }
        // An absent key reads as empty text here, so missing and blank keys both take the
        // template's value below. A filled key outside the joined lists falls through both
        // branches unchanged.
        const QString noteValue = TextRules::trimmedHorizontally(result.value(key));
        if (noteValue.isEmpty())
            result.insert(key, it.value());
        else if (joinedKeys.contains(key.toLower()))
            result.insert(key, joined(noteValue, templateValue));
    }
    return result;
}

std::optional<Transplant> transplant(const std::optional<QString> &templateRaw, const std::optional<QString> &noteRaw,
                                     const QHash<QString, QString> &noteValues)
{
    const QStringList templateKeys = FrontmatterCodec::orderedKeys(templateRaw);
    if (templateKeys.isEmpty())
        return std::nullopt;
    const QSet<QString> templateUnrepresentable = FrontmatterCodec::unrepresentableKeys(templateRaw);
    const QSet<QString> noteUnrepresentable = FrontmatterCodec::unrepresentableKeys(noteRaw);
    // Keys are user text: one spelled with a combining accent is the same key as its composed form.
    QSet<QString> noteKeys;
    for (const QString &key : FrontmatterCodec::orderedKeys(noteRaw))
        noteKeys.insert(key.normalized(QString::NormalizationForm_C));
    // The key set unites raw block and flat map, so a key found in just one of them still counts
    // as present.
    for (auto it = noteValues.constBegin(); it != noteValues.constEnd(); ++it)
        noteKeys.insert(it.key().normalized(QString::NormalizationForm_C));

    std::optional<QString> raw = noteRaw;
    QStringList written;
    for (const QString &key : templateKeys) {
        const std::optional<QStringList> lines = FrontmatterCodec::segmentLines(key, templateRaw);
        if (!lines || lines->isEmpty())
            continue;
        const bool noteHasKey = noteKeys.contains(key.normalized(QString::NormalizationForm_C));
        // A key the note has is overwritten in one case only: the template's value is too complex
        // for the flat map, while the note's is representable and blank.
        const bool fillsBlank = templateUnrepresentable.contains(key) && !noteUnrepresentable.contains(key)
            && TextRules::trimmedHorizontally(noteValues.value(key)).isEmpty();
        if (noteHasKey && !fillsBlank)
            continue;
        // Each placement works on the previous result, so the copied segments accumulate in one
        // block.
        raw = FrontmatterCodec::placingSegment(*lines, key, raw);
        written.append(key);
    }
    if (written.isEmpty())
        return std::nullopt;
    return Transplant{*raw, written};
}

} // namespace TemplatePropertyMerge
