/*
 * Supplies the graph tests with notes and a matching index, made from pairs of id and text.
 */
#pragma once

#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QHash>
#include <QList>
#include <QString>

// A small vault built in memory: notes by id with their text, and the index over them.
struct GraphFixture {
    QList<TovelNote> notes;
    // Built once by the constructor; whoever changes `notes` afterwards must assign a new index.
    NoteIndex index;

    GraphFixture(std::initializer_list<std::pair<const char *, const char *>> files)
    {
        for (const auto &[id, body] : files)
            notes.append(TovelNote(QString::fromUtf8(id), QStringLiteral("/v/") + QString::fromUtf8(id), {}, QString::fromUtf8(body)));
        index = NoteIndex(notes);
    }

    const TovelNote &note(const char *id) const
    {
        for (const TovelNote &n : notes) {
            if (n.id() == QString::fromUtf8(id))
                return n;
        }
        // An unknown id yields the first note, so the vault must not be empty.
        return notes.first();
    }

    QHash<QString, TovelNote> byId() const
    {
        QHash<QString, TovelNote> result;
        for (const TovelNote &n : notes)
            result.insert(n.id(), n);
        return result;
    }
};
