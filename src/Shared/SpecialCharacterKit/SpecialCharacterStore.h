#pragma once

#include "Shared/SpecialCharacterKit/SpecialCharacterSet.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <optional>

class Preferences;

// The palette's model: the user's sets, the recently inserted entries, the set shown and the
// display mode, each kept in the preferences under a key of its own and written at once. Changes
// to the keys by other writers after creation are not seen. Main thread only.
class SpecialCharacterStore : public QObject {
    Q_OBJECT
public:
    enum class DisplayMode { grid, list };

    static inline const QString userSetsKey = QStringLiteral("SpecialCharacters.UserSets");
    static inline const QString recentKey = QStringLiteral("SpecialCharacters.Recent");
    static inline const QString selectedSetKey = QStringLiteral("SpecialCharacters.SelectedSet");
    static inline const QString displayModeKey = QStringLiteral("SpecialCharacters.DisplayMode");
    // Where stored sets that could not be read are kept before the first rewrite replaces them.
    static inline const QString unreadableUserSetsKey = QStringLiteral("SpecialCharacters.UserSets.unreadable");
    static constexpr qsizetype recentLimit = 24;
    static constexpr qsizetype maximumEntryLength = 8;

    static QString rawValue(DisplayMode mode);

    explicit SpecialCharacterStore(Preferences &defaults, QObject *parent = nullptr);

    const QList<SpecialCharacterSet> &userSets() const { return m_userSets; }
    const QStringList &recent() const { return m_recent; }
    const QString &selectedSetID() const { return m_selectedSetID; }
    DisplayMode displayMode() const { return m_displayMode; }

    // Each assignment is written at once.
    void setSelectedSetID(const QString &id);
    void setDisplayMode(DisplayMode mode);

    bool isKnownSet(const QString &id) const;
    bool isUserSet(const QString &id) const;
    std::optional<SpecialCharacterSet> userSet(const QString &id) const;
    QStringList characters(const QString &setID) const;
    std::optional<QString> customName(const QString &entry, const QString &setID) const;

    // The entries typed or pasted text gives: each character once, without the space, the tab and
    // line breaks.
    static QStringList charactersIn(const QString &text);

    SpecialCharacterSet createSet(const QString &name);
    void renameSet(const QString &id, const QString &name);
    void deleteSet(const QString &id);
    int addCharacters(const QString &text, const QString &setID);
    bool addEntry(const QString &text, const QString &setID);
    void removeCharacter(qsizetype index, const QString &setID);
    void renameCharacter(const QString &entry, const QString &setID, const QString &name);
    void moveCharacter(qsizetype from, qsizetype to, const QString &setID);
    void recordUse(const QString &entry);

signals:
    void userSetsChanged();
    void recentChanged();
    void selectedSetIDChanged();
    void displayModeChanged();

private:
    qsizetype indexOfUserSet(const QString &id) const;
    void saveSets();

    Preferences &m_defaults;
    QList<SpecialCharacterSet> m_userSets;
    QStringList m_recent;
    QString m_selectedSetID;
    DisplayMode m_displayMode = DisplayMode::grid;
    // The stored sets that did not decode, until they are kept under `unreadableUserSetsKey`.
    QVariant m_unreadableSets;
};
