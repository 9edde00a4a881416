#pragma once

#include <QString>

class Preferences;

// The unlinked-mention suggestions the user dismissed in one vault, kept in the preferences as a
// sorted list of "<mentioning id>\u001F<mentioned id>". Every call reads the stored list afresh.
class LinkSuggestionDismissals {
public:
    explicit LinkSuggestionDismissals(const QString &vaultKey, Preferences *defaults = nullptr);

    const QString &key() const { return m_key; }
    bool isDismissed(const QString &mentioner, const QString &mentioned) const;
    void dismiss(const QString &mentioner, const QString &mentioned) const;
    void reset() const;
    qsizetype count() const;

private:
    Preferences *m_defaults;
    QString m_key;
};
