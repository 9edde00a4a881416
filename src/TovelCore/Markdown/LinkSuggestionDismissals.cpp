/*
 * Records pairs of mentioning and mentioned note as single strings in one preferences list per
 * vault. dismiss() reads the list, adds a pair and writes it all back, while isDismissed() looks
 * for the same string. reset() removes the whole entry, after which the count is 0.
 */
#include "TovelCore/Markdown/LinkSuggestionDismissals.h"

#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <QSet>
#include <QStringList>

namespace {

// The order of the two ids matters: dismissing a mention of B in A leaves a mention of A in B
// alone.
QString entry(const QString &mentioner, const QString &mentioned)
{
    return mentioner + QChar(0x1F) + mentioned;
}

} // namespace

// A given Preferences object is not owned and must outlive this one; null selects the shared
// standard one.
LinkSuggestionDismissals::LinkSuggestionDismissals(const QString &vaultKey, Preferences *defaults)
    : m_defaults(defaults ? defaults : &Preferences::standard())
    , m_key(QStringLiteral("TovelDismissedLinkSuggestions.") + vaultKey)
{
}

bool LinkSuggestionDismissals::isDismissed(const QString &mentioner, const QString &mentioned) const
{
    return m_defaults->stringListValue(m_key).value_or(QStringList()).contains(entry(mentioner, mentioned));
}

void LinkSuggestionDismissals::dismiss(const QString &mentioner, const QString &mentioned) const
{
    QStringList entries = m_defaults->stringListValue(m_key).value_or(QStringList());
    entries.append(entry(mentioner, mentioned));
    entries.removeDuplicates();
    std::sort(entries.begin(), entries.end(), FrontmatterCodec::codePointLess);
    m_defaults->setValue(m_key, entries);
}

void LinkSuggestionDismissals::reset() const
{
    m_defaults->remove(m_key);
}

qsizetype LinkSuggestionDismissals::count() const
{
    const QStringList entries = m_defaults->stringListValue(m_key).value_or(QStringList());
    // The set counts a pair once even if the stored list repeats it.
    return QSet<QString>(entries.begin(), entries.end()).size();
}
