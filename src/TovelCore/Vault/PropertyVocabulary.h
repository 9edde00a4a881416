#pragma once

#include "TovelCore/Vault/TovelNote.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// How often each property key and value occurs across the vault, and each key's usual written
// form: the statistics behind the properties card's suggestions. An immutable snapshot.
struct PropertyVocabulary {
    // Per lower-cased key: how many times notes hold it.
    QHash<QString, int> keyCounts;
    // Per lower-cased key: each suggestible value as written, with its count.
    QHash<QString, QHash<QString, int>> valueCounts;
    // Per lower-cased key: the written form used most often (ties by code point).
    QHash<QString, QString> canonicalKey;

    PropertyVocabulary() = default;
    PropertyVocabulary(QHash<QString, int> keyCounts, QHash<QString, QHash<QString, int>> valueCounts,
                       QHash<QString, QString> canonicalKey);
    explicit PropertyVocabulary(const QList<TovelNote> &notes);
    static const PropertyVocabulary &empty();

    // Keys beginning with the typed text (ignoring case and surrounding blanks), most used
    // first, in their canonical written form.
    QStringList keys(const QString &matching, const QSet<QString> &excluding, int limit) const;
    // Values of `key` beginning with the typed text, most used first, as written.
    QStringList values(const QString &forKey, const QString &matching, int limit) const;

    friend bool operator==(const PropertyVocabulary &, const PropertyVocabulary &) = default;
};
