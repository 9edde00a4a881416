#include "TovelText/TextEditTrail.h"

#include "TovelText/TextStorage.h"

TextEditTrail::~TextEditTrail()
{
    QObject::disconnect(m_replaceConnection);
    QObject::disconnect(m_editConnection);
}

void TextEditTrail::watch(TextStorage *storage)
{
    QObject::disconnect(m_replaceConnection);
    QObject::disconnect(m_editConnection);
    m_storage = storage;
    mark();
    m_marked = false;
    if (!storage)
        return;
    m_replaceConnection = QObject::connect(storage, &TextStorage::charactersWillChange, storage,
                                           [this](TextRange range) { willReplace(range); });
    // Each replacement is heard on its own, before and after it, so that the characters it
    // replaces are read while they stand and the range it leaves is exact within a batch.
    m_editConnection = QObject::connect(storage, &TextStorage::charactersChanged, storage,
                                        [this](TextRange range, qsizetype change) { didReplace(range, change); });
}

TextStorage *TextEditTrail::watched() const
{
    return m_storage;
}

void TextEditTrail::willReplace(TextRange range)
{
    if (!m_storage)
        return;
    const QString &text = m_storage->string();
    // Outside the edits seen so far the text is as at the mark, so what stood at the mark over the
    // edits and this replacement together is read from the text now around the kept characters.
    if (!m_edited) {
        m_replaced = range.length <= longestKeptReplacement && range.end() <= text.size()
                         ? std::optional<QString>(text.mid(range.location, range.length))
                         : std::nullopt;
    } else if (m_replaced) {
        const TextRange both = m_edited->united(range);
        if (both.length - m_edited->length + m_replaced->size() > longestKeptReplacement || both.end() > text.size()) {
            m_replaced.reset();
        } else {
            QString replaced = text.mid(both.location, m_edited->location - both.location);
            replaced += *m_replaced;
            replaced += QStringView(text).mid(m_edited->end(), both.end() - m_edited->end());
            m_replaced = std::move(replaced);
        }
    }
    m_replacing = true;
}

void TextEditTrail::didReplace(TextRange range, qsizetype change)
{
    m_edited = m_edited ? editedThrough(*m_edited, range, change) : range;
    m_changeInLength += change;
    m_replacing = false;
}

void TextEditTrail::mark()
{
    m_marked = m_storage != nullptr;
    m_edited.reset();
    m_replaced.reset();
    m_replacing = false;
    m_changeInLength = 0;
}

bool TextEditTrail::isUnchanged() const
{
    return m_marked && m_storage && !m_edited && !m_replacing;
}

std::optional<TextRange> TextEditTrail::since(qsizetype lengthAtMark, qsizetype lengthNow) const
{
    if (!m_marked || !m_edited || lengthAtMark + m_changeInLength != lengthNow)
        return std::nullopt;
    if (m_edited->location < 0 || m_edited->end() > lengthNow)
        return std::nullopt;
    return m_edited;
}

std::optional<QString> TextEditTrail::replacedSince(qsizetype lengthAtMark, qsizetype lengthNow) const
{
    const std::optional<TextRange> edited = since(lengthAtMark, lengthNow);
    if (!edited || !m_replaced || m_replaced->size() != edited->length - m_changeInLength)
        return std::nullopt;
    return m_replaced;
}
