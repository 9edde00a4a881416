#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <optional>

class TextStorage;

// Where a storage's characters changed since a mark, and what stood there at the mark, as the
// storage reported its edits. Comparing the text at the mark with the text now cannot tell where
// an edit was made when the new text repeats what stands beside it (a paste of the paragraphs
// that follow it reads as made after them); the storage's own edits can. Keeping the few replaced
// characters rather than the text at the mark leaves the storage the only holder of its text, so
// that its next edit changes it in place instead of copying the whole note.
class TextEditTrail {
public:
    // The replaced characters are let go of once the edits since the mark span more than this: a
    // caller that needs them then treats the change as unknown. Many edits far apart between two
    // marks (a replacement through the whole note) would otherwise gather much of the note.
    static constexpr qsizetype longestKeptReplacement = 16 * 1024;

    TextEditTrail() = default;
    TextEditTrail(const TextEditTrail &) = delete;
    TextEditTrail &operator=(const TextEditTrail &) = delete;
    ~TextEditTrail();

    // Follows the edits of `storage` from now on (none: follows nothing); forgets the mark.
    void watch(TextStorage *storage);
    TextStorage *watched() const;
    // The text as it stands is the text to answer from.
    void mark();
    // Whether the characters are those at the mark: marked, and no edit of them seen since.
    bool isUnchanged() const;
    // The range, in the text now, outside which the text is as at the mark; absent when the trail
    // does not know it (no mark, no edit seen, or lengths that disagree with the edits it saw).
    std::optional<TextRange> since(qsizetype lengthAtMark, qsizetype lengthNow) const;
    // What the range since() answers held at the mark; absent when since() is, or when the edits
    // spanned more than longestKeptReplacement.
    std::optional<QString> replacedSince(qsizetype lengthAtMark, qsizetype lengthNow) const;

private:
    void willReplace(TextRange range);
    void didReplace(TextRange range, qsizetype change);

    QPointer<TextStorage> m_storage;
    QMetaObject::Connection m_replaceConnection;
    QMetaObject::Connection m_editConnection;
    bool m_marked = false;
    std::optional<TextRange> m_edited;
    qsizetype m_changeInLength = 0;
    // The characters at the mark of m_edited, while they are kept.
    std::optional<QString> m_replaced;
    // A replacement is under way: heard before, not yet after.
    bool m_replacing = false;
};
