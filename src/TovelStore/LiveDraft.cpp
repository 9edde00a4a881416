/*
 * A draft with a reader calls it afresh on each text(); otherwise the held text is returned.
 */
#include "TovelStore/LiveDraft.h"

#include <utility>

LiveDraft::LiveDraft(const QString &text) : m_text(text) {}

LiveDraft LiveDraft::readFrom(std::function<QString()> reader)
{
    LiveDraft draft;
    draft.m_reader = std::move(reader);
    return draft;
}

QString LiveDraft::text() const
{
    return m_reader ? m_reader() : m_text;
}
