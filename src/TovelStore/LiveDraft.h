#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// A note's unsaved text as the store keeps it: the text itself, or, for an editor typing it, a
// way to read the editor's text when someone asks for it (a save, the recovery copy, a rename).
// The editor's text view holds the note's text; a copy kept here between two keys would share it,
// and the view's next key would then copy the whole note instead of changing it in place.
class LiveDraft {
public:
    LiveDraft() = default;
    // Holds `text` as given.
    LiveDraft(const QString &text); // NOLINT(google-explicit-constructor): a text is a draft
    // Reads the text from its editor whenever asked; the reader must outlive the editor's view.
    static LiveDraft readFrom(std::function<QString()> reader);

    QString text() const;
    // Whether the text is read from an editor rather than held.
    bool readsEditor() const { return bool(m_reader); }
    // Which of the store's registrations of the note's typing this is; 0 for a draft the store did
    // not register (a follower of the typing then reads it whole).
    quint64 stamp() const { return m_stamp; }
    void setStamp(quint64 stamp) { m_stamp = stamp; }

private:
    std::function<QString()> m_reader;
    QString m_text;
    quint64 m_stamp = 0;
};
