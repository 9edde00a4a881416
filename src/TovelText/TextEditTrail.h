#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QMetaObject>
#include <QPointer>
#include <optional>

class TextStorage;

// Where a storage's characters changed since a mark, as the storage reported its edits. Comparing
// the text at the mark with the text now cannot tell where an edit was made when the new text
// repeats what stands beside it (a paste of the paragraphs that follow it reads as made after
// them); the storage's own edits can.
class TextEditTrail {
public:
    TextEditTrail() = default;
    TextEditTrail(const TextEditTrail &) = delete;
    TextEditTrail &operator=(const TextEditTrail &) = delete;
    ~TextEditTrail();

    // Follows the edits of `storage` from now on (none: follows nothing); forgets the mark.
    void watch(TextStorage *storage);
    TextStorage *watched() const;
    // The text as it stands is the text to answer from.
    void mark();
    // The range, in the text now, outside which the text is as at the mark; absent when the trail
    // does not know it (no mark, no edit seen, or lengths that disagree with the edits it saw).
    std::optional<TextRange> since(qsizetype lengthAtMark, qsizetype lengthNow) const;

private:
    QPointer<TextStorage> m_storage;
    QMetaObject::Connection m_connection;
    bool m_marked = false;
    std::optional<TextRange> m_edited;
    qsizetype m_changeInLength = 0;
};
