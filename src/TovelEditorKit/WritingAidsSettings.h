#pragma once

#include "Shared/WritingAids/WritingAidCategory.h"
#include "Shared/WritingAids/WritingAidsOptions.h"

#include <QString>
#include <QStringList>

class Preferences;

// The preference keys of the writing aids, all under one prefix, and their reading and writing.
// Nothing is registered as a default: every default is applied where the value is read.
struct WritingAidsSettings {
    // The key prefix, also the key of the master switch.
    QString prefix;

    explicit WritingAidsSettings(QString prefix) : prefix(std::move(prefix)) {}

    // The instance this application reads and writes everywhere.
    static const WritingAidsSettings &tovel();
    // The same key scheme under a second prefix; nothing in this application reads it.
    static const WritingAidsSettings &nibo();
    // The privacy line shown under the master switch.
    static QString promise();

    QString enabledKey() const { return prefix; }
    QString customPatternsKey() const { return prefix + QStringLiteral(".customPatterns"); }
    QString ignoredKey() const { return prefix + QStringLiteral(".ignored"); }
    QString includeQuotesKey() const { return prefix + QStringLiteral(".includeQuotes"); }
    QString rhythmKey() const { return prefix + QStringLiteral(".rhythm"); }
    // One key serves both length categories.
    QString key(WritingAidCategory category) const;

    bool isEnabled(const Preferences &defaults) const;
    // Only a stored boolean overrides the category's default.
    bool isOn(WritingAidCategory category, const Preferences &defaults) const;
    void set(WritingAidCategory category, bool on, Preferences &defaults) const;
    QStringList ignored(const Preferences &defaults) const;
    // Adds the word's normalised key to the sorted always-ignored list; a word without any word
    // token changes nothing.
    void alwaysIgnore(const QString &word, Preferences &defaults) const;
    void alwaysIgnore(const QString &word) const;
    WritingAidsOptions options(const Preferences &defaults) const;
    bool includesQuotes(const Preferences &defaults) const;
    bool rhythm(const Preferences &defaults) const;

    friend bool operator==(const WritingAidsSettings &, const WritingAidsSettings &) = default;
};
