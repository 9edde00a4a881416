#pragma once

#include "TovelCore/Vault/TovelNote.h"

#include <QByteArray>
#include <QString>

// What a frontmatter edit writes and how the note reads back from it. The note is shown at once
// as a reader of the written file will see it; the bytes are made later, by whoever writes them.
// Encoding a whole note and decoding it again costs milliseconds at a long note, while the body
// of a UTF-8 note comes back unchanged whenever its block reads back as the block that was built:
// then only the block is read back, and the whole text is put together where the file is written.
struct WrittenNoteText {
    TovelNote shown;
    // The file holds `head` followed by `shown.body` (for the short way), or `head` alone.
    QString head;
    bool headIsWholeText = false;
    TextFileEncoding encoding; // the encoding the file is written in, the note's own

    // Prepares the text of `changed`: by its block alone when that gives the same note as reading
    // back the whole text, otherwise by the whole text.
    static WrittenNoteText of(const TovelNote &changed);
    // The note as reading back the whole text of `changed` gives it: the long way, always.
    static WrittenNoteText byWholeText(const TovelNote &changed);

    QString contents() const { return headIsWholeText ? head : head + shown.body; }
    QByteArray bytes() const { return encoding.encode(contents()); }
};
