/*
 * Counts how often property keys and values occur in a list of notes and answers prefix queries
 * from those counts. The constructor taking notes fills the three maps, with suggestible()
 * choosing which values are worth offering. keys() and values() collect matching candidates with
 * their counts and hand them to ranked(), which sorts them and cuts the list. All three maps are
 * indexed by the lower-cased key, so lookups must lower-case first.
 */
#include "TovelCore/Vault/PropertyVocabulary.h"

#include "TovelCore/Support/LocalizedCompare.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/FrontmatterCodec.h"
#include "TovelCore/Vault/PropertyKind.h"

#include <algorithm>

namespace {

// Lists contribute each item separately, and links get back the brackets that infer() removed.
// Checkboxes, dates and numbers contribute nothing, so their keys are counted without values.
QStringList suggestible(const QString &value)
{
    const PropertyKind kind = PropertyKind::infer(value);
    switch (kind.kind) {
    case PropertyKind::list: return kind.items;
    case PropertyKind::text: return kind.value.isEmpty() ? QStringList() : QStringList{kind.value};
    case PropertyKind::link: return {QStringLiteral("[[") + kind.value + QStringLiteral("]]")};
    default: return {};
    }
}

QString folded(const QString &typed)
{
    return FrontmatterCodec::trimmed(typed).toLower();
}

// Most used first; equal counts in file-browser order.
QStringList ranked(QList<std::pair<QString, int>> candidates, int limit)
{
    std::sort(candidates.begin(), candidates.end(), [](const auto &a, const auto &b) {
        // The tie-break matters because the candidates come out of a QHash in no fixed order.
        if (a.second != b.second)
            return a.second > b.second;
        return LocalizedCompare::standardCompare(a.first, b.first) < 0;
    });
    QStringList result;
    // A limit of zero or less gives an empty list.
    for (qsizetype i = 0; i < candidates.size() && i < limit; ++i)
        result.append(candidates[i].first);
    return result;
}

} // namespace

// The names in parentheses are the parameters, not the members. The maps are taken unchecked, so
// the caller must supply lower-cased outer keys or lookups will miss them.
PropertyVocabulary::PropertyVocabulary(QHash<QString, int> keyCounts, QHash<QString, QHash<QString, int>> valueCounts,
                                       QHash<QString, QString> canonicalKey)
    : keyCounts(std::move(keyCounts)), valueCounts(std::move(valueCounts)), canonicalKey(std::move(canonicalKey))
{
}

PropertyVocabulary::PropertyVocabulary(const QList<TovelNote> &notes)
{
    QHash<QString, QHash<QString, int>> writtenForms;
    for (const TovelNote &note : notes) {
        // Canvas files add nothing to the counts, whatever frontmatter they carry.
        if (FileName::pathExtension(note.fileUrl).toLower() == u"canvas")
            continue;
        for (auto it = note.frontmatter.cbegin(); it != note.frontmatter.cend(); ++it) {
            const QString key = it.key().toLower();
            ++keyCounts[key];
            // With "Tags" in two notes and "tags" in one, keyCounts holds 3 under "tags", while
            // the written forms are counted 2 and 1 and make "Tags" canonical.
            ++writtenForms[key][it.key()];
            const QStringList values = suggestible(it.value());
            // Leaving before valueCounts[key] is used keeps operator[] from creating an empty
            // entry.
            if (values.isEmpty())
                continue;
            QHash<QString, int> &counts = valueCounts[key];
            for (const QString &value : values)
                ++counts[value];
        }
    }
    for (auto it = writtenForms.cbegin(); it != writtenForms.cend(); ++it) {
        QString best;
        // Starting below every real count lets the first form replace the empty text. On a tie,
        // such as "Tags" and "tags" once each, "Tags" wins by code point in whatever order the
        // hash is walked.
        int bestCount = -1;
        for (auto form = it->cbegin(); form != it->cend(); ++form) {
            if (form.value() > bestCount || (form.value() == bestCount && FrontmatterCodec::codePointLess(form.key(), best))) {
                best = form.key();
                bestCount = form.value();
            }
        }
        canonicalKey.insert(it.key(), best);
    }
}

const PropertyVocabulary &PropertyVocabulary::empty()
{
    // Built on first use and shared, so the returned reference outlives the call.
    static const PropertyVocabulary value;
    return value;
}

QStringList PropertyVocabulary::keys(const QString &matching, const QSet<QString> &excluding, int limit) const
{
    QSet<QString> excluded;
    for (const QString &key : excluding)
        excluded.insert(key.toLower());
    const QString typed = folded(matching);
    QList<std::pair<QString, int>> candidates;
    for (auto it = keyCounts.cbegin(); it != keyCounts.cend(); ++it) {
        if (!excluded.contains(it.key()) && (typed.isEmpty() || it.key().startsWith(typed)))
            candidates.append({it.key(), it.value()});
    }
    QStringList result = ranked(candidates, limit);
    // Written forms are put in only after ranking, since counts and prefix matches use lower-cased
    // keys. A key with no canonical form is shown lower-cased.
    for (QString &key : result)
        key = canonicalKey.value(key, key);
    return result;
}

QStringList PropertyVocabulary::values(const QString &forKey, const QString &matching, int limit) const
{
    const QString typed = folded(matching);
    const auto counts = valueCounts.constFind(forKey.toLower());
    if (counts == valueCounts.cend())
        return {};
    QList<std::pair<QString, int>> candidates;
    for (auto it = counts->cbegin(); it != counts->cend(); ++it) {
        // Only the prefix test ignores case: typing "dr" finds both "Draft" and "draft" as
        // separate candidates with their own counts.
        if (typed.isEmpty() || it.key().toLower().startsWith(typed))
            candidates.append({it.key(), it.value()});
    }
    return ranked(candidates, limit);
}
