#include "TovelText/TextEditTrail.h"

#include "TovelText/TextStorage.h"

TextEditTrail::~TextEditTrail()
{
    QObject::disconnect(m_connection);
}

void TextEditTrail::watch(TextStorage *storage)
{
    QObject::disconnect(m_connection);
    m_storage = storage;
    m_marked = false;
    m_edited.reset();
    m_changeInLength = 0;
    if (!storage)
        return;
    // Heard before the slots of the batch run: a batch's characters are all in by then, and what
    // the slots change afterwards is only styling.
    m_connection = QObject::connect(storage, &TextStorage::willProcessEditing, storage, [this] {
        if (!m_storage || !(m_storage->editedMask() & TextStorage::editedCharacters))
            return;
        const TextRange range = m_storage->editedRange();
        const qsizetype change = m_storage->changeInLength();
        m_edited = m_edited ? editedThrough(*m_edited, range, change) : range;
        m_changeInLength += change;
    });
}

TextStorage *TextEditTrail::watched() const
{
    return m_storage;
}

void TextEditTrail::mark()
{
    m_marked = m_storage != nullptr;
    m_edited.reset();
    m_changeInLength = 0;
}

std::optional<TextRange> TextEditTrail::since(qsizetype lengthAtMark, qsizetype lengthNow) const
{
    if (!m_marked || !m_edited || lengthAtMark + m_changeInLength != lengthNow)
        return std::nullopt;
    if (m_edited->location < 0 || m_edited->end() > lengthNow)
        return std::nullopt;
    return m_edited;
}
