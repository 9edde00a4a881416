#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The word lists behind the list-based checks, shipped as JSON in the bundle
// "HalvoZanth_WritingAids.bundle" (folder "WordLists") with their licence texts. Loading is all or
// nothing: any missing or malformed file leaves every list empty and isLoaded false, silently;
// the settings then report the list-based categories as unavailable.
struct WritingAidsWordLists {
    struct Phrase {
        // As written in the file, case and punctuation kept.
        QString text;
        QStringList replacements;
        bool operator==(const Phrase &) const = default;
    };

    QList<Phrase> fillers;
    QList<Phrase> hedges;
    QList<Phrase> redundancies;
    QList<Phrase> cliches;
    QList<Phrase> complexWords;
    // Lower-case past participles that do not end in "ed".
    QSet<QString> irregularParticiples;
    // Lower-case words never taken as passive participles.
    QSet<QString> passiveExceptions;
    bool isLoaded = false;

    static QString bundleName();

    // The lists of the located bundle, loaded once on first use from any thread and kept for the
    // life of the process.
    static const WritingAidsWordLists &shared();

    // A bundle is a folder path; without one the lists are empty.
    static WritingAidsWordLists load(const std::optional<QString> &bundle);

    // Where a bundle may be, in order: compiled into the program, the installed data folder beside
    // the executable, the executable's own folder (also a test executable's).
    static QStringList bundleCandidates();
    static std::optional<QString> locateBundle();
    // The first candidate that is an existing folder.
    static std::optional<QString> locateBundle(const QStringList &candidates);

    // "LICENCES.txt" of the located bundle, read on every call; absent when missing or not UTF-8.
    static std::optional<QString> licenceText();
    static std::optional<QString> licenceText(const std::optional<QString> &bundle);

    bool operator==(const WritingAidsWordLists &) const = default;
};
