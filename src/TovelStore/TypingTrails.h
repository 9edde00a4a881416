#pragma once

#include "TovelCore/Support/TextEdit.h"
#include "TovelStore/LiveDraft.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// How a note's text as typed (its draft, else its stored body) moved from one state to the next,
// so that a reader keeping something derived from it (the status bar's counts) takes the edits
// instead of comparing the whole text with the one it saw last. A state is known by the store's
// stamp of the draft, or by the stored body's text shared with it, never by its value: a text that
// changed another way (a draft replaced without an edit, a body reloaded) is a new state that
// nothing follows from. No trail holds a draft's text: that text is the editor's, and a copy kept
// here would make the editor's next key copy the whole note.
class TypingTrails {
public:
    // The typed text of a note as the store holds it now.
    struct Typed {
        const LiveDraft *draft = nullptr;
        const QString *body = nullptr;
    };
    struct Since {
        // Stands for the text now; the reader hands it back the next time.
        quint64 serial = 0;
        bool unchanged = false;
        // From the state the reader named to now, when both lie on the trail.
        std::optional<TextEdit> edit;
    };

    // Where the note's typed text stands against `serial` (0: never seen). Follows that note only,
    // from now on: a trail holds its note's text, and one reader reads one note.
    Since since(const QString &id, quint64 serial, Typed now);
    // Whether an edit of the state stamped `before` (0: the stored body as the trail found it)
    // follows on from the state the trail last recorded, which must still be the typed text `now`.
    bool follows(const QString &id, quint64 before, Typed now) const;
    // The typed text became the state stamped `stamp`: a draft, or, when `body` is given, the
    // stored body. `edit` is what turned the last state into it when follows() said so.
    void changed(const QString &id, quint64 stamp, const QString *body, std::optional<TextEdit> edit);

private:
    struct Step {
        quint64 serial = 0;
        TextEdit edit;
    };
    struct Trail {
        quint64 serial = 0;
        // The state the first kept step starts from.
        quint64 base = 0;
        QList<Step> steps;
        // The stamp of the last state (0: a body the trail found rather than was told of), and,
        // when that state is the body, the body then.
        quint64 stamp = 0;
        std::optional<QString> body;
    };
    static constexpr qsizetype keptSteps = 64;
    static bool isCurrent(const Trail &trail, Typed now);

    QHash<QString, Trail> m_trails;
    quint64 m_lastSerial = 0;
};
