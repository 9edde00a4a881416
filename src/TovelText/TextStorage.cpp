/*
 * Gathers the edits of an attributed string into batches and passes each finished batch to the
 * layout managers. Edits widen one pending mask, range and length change, which are processed when
 * the outermost endEditing() closes the batch, or at once outside one. The signals go out while
 * the pending batch can still be read; then it is cleared and the managers are told. Storage and
 * managers point at each other, and both sides are updated together.
 */
#include "TovelText/TextStorage.h"

#include "TovelText/LayoutManager.h"

TextStorage::TextStorage(QObject *parent) : QObject(parent) {}

TextStorage::TextStorage(const QString &string, const TextAttributes &attributes, QObject *parent)
    : QObject(parent), AttributedString(string, attributes)
{
}

TextStorage::~TextStorage()
{
    const QList<LayoutManager *> managers = m_layoutManagers;
    m_layoutManagers.clear();
    for (LayoutManager *manager : managers) {
        manager->m_textStorage = nullptr;
        manager->textStorageChanged();
    }
}

void TextStorage::beginEditing()
{
    ++m_editingDepth;
}

void TextStorage::endEditing()
{
    if (m_editingDepth == 0)
        return;
    if (--m_editingDepth != 0)
        return;
    if (m_editedMask != 0 && !m_processing)
        processEditing();
}

void TextStorage::edited(int mask, TextRange newRange, qsizetype delta)
{
    if (mask & editedCharacters)
        emit charactersChanged(newRange, delta);
    if (m_editedMask == 0) {
        m_editedRange = newRange;
        m_changeInLength = delta;
    } else {
        m_editedRange = editedThrough(m_editedRange, newRange, delta);
        m_changeInLength += delta;
    }
    m_editedMask |= mask;
    // An edit made by a slot during processing only joins the pending values; processEditing()
    // picks them up.
    if (m_editingDepth == 0 && !m_processing)
        processEditing();
}

void TextStorage::processEditing()
{
    m_processing = true;
    emit willProcessEditing();
    emit didProcessEditing();
    // Read after the signals, so that what their slots changed is included.
    const int mask = m_editedMask;
    const TextRange range = m_editedRange.clamped(length());
    const qsizetype delta = m_changeInLength;
    // Cleared before the managers are told, so that an edit made meanwhile starts a fresh batch.
    m_editedMask = 0;
    m_editedRange = {};
    m_changeInLength = 0;
    const QList<LayoutManager *> managers = m_layoutManagers;
    for (LayoutManager *manager : managers)
        manager->processEditing(this, mask, range, delta);
    m_processing = false;
    // A layout manager's observers may have changed the text again: that is a batch of its own.
    if (m_editedMask != 0 && m_editingDepth == 0)
        processEditing();
}

void TextStorage::addLayoutManager(LayoutManager *layoutManager)
{
    if (!layoutManager || m_layoutManagers.contains(layoutManager))
        return;
    if (layoutManager->m_textStorage)
        layoutManager->m_textStorage->removeLayoutManager(layoutManager);
    m_layoutManagers.append(layoutManager);
    layoutManager->m_textStorage = this;
    layoutManager->textStorageChanged();
}

void TextStorage::removeLayoutManager(LayoutManager *layoutManager)
{
    if (m_layoutManagers.removeOne(layoutManager)) {
        layoutManager->m_textStorage = nullptr;
        layoutManager->textStorageChanged();
    }
}
