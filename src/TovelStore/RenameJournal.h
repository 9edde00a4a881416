#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The plan of a rename that rewrites links, kept in the application's support folder from before
// the note's file moves until every linking note is written, so that a rename cut short by a crash
// or a kill can be finished (or found never to have started) when the vault opens next. One file
// per vault, written atomically; any thread.
namespace RenameJournal {

struct Rewrite {
    // The linking note's file as it is named once the note has moved (a note linking to itself
    // is listed under its new name).
    QString fileUrl;
    // Digests of the note's whole text before and after its links are rewritten; both empty while
    // the note is only listed (the plan is recorded before the move and again, with the digests,
    // once the linking notes are read and before the first is written).
    QByteArray before;
    QByteArray after;
    friend bool operator==(const Rewrite &, const Rewrite &) = default;
};

struct Plan {
    QString vaultRoot;
    QString oldUrl;
    QString newUrl;
    QString oldTitle;
    QString newTitle;
    QList<Rewrite> rewrites;
    friend bool operator==(const Plan &, const Plan &) = default;
};

// The digest a rewrite records of a note's text.
QByteArray digest(const QString &text);

// Records the plan, replacing any earlier one of the vault; false when it could not be written.
bool record(const Plan &plan);
void forget(const QString &vaultRoot);
// The plan left for the vault, when a rename did not finish; a file that can't be read is none.
std::optional<Plan> pendingFor(const QString &vaultRoot);

} // namespace RenameJournal
