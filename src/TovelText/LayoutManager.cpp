/*
 * Ties a layout manager to its storage and its single text container, and answers index, font and
 * style lookups for layout. Links to the container run both ways, so attaching, detaching and
 * destruction update both ends. Glyph and character indexes are the same numbers, so mapping
 * between them only clamps to the text's length. Temporary attributes live in their own attributed
 * string beside the storage, and changing them asks for a redraw, not a new layout.
 */
#include "TovelText/LayoutManager.h"

#include "TovelText/LayoutManagerPrivate.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QGuiApplication>

LayoutManager::LayoutManager(QObject *parent)
    : QObject(parent), m_defaultFont(Font::systemFont(12)), m_defaultForegroundColor(QColor(Qt::black), QColor(Qt::white)),
      d(std::make_unique<Private>())
{
    // A font added or removed can change what a font resolves to: runs shaped before may no longer
    // be what shaping them now gives.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, [this] { d->shapedRuns.clear(); });
}

// Clears what still refers to this manager: the pending idle task, the storage's list entry and
// the container's back pointer. The cancel call is why the scheduler has to outlive the manager.
LayoutManager::~LayoutManager()
{
    if (d->idleTask && d->scheduler)
        d->scheduler->cancel(d->idleTask);
    if (m_textStorage)
        m_textStorage->m_layoutManagers.removeOne(this);
    if (m_textContainer)
        m_textContainer->m_layoutManager = nullptr;
}

// Holds one container at a time: adding a second replaces the first.
void LayoutManager::addTextContainer(TextContainer *container)
{
    if (!container || container == m_textContainer)
        return;
    // The previous manager must let go before the new link is set, because its removal nulls the
    // container's back pointer and would wipe out a link made earlier.
    if (container->m_layoutManager)
        container->m_layoutManager->removeTextContainer(container);
    if (m_textContainer)
        m_textContainer->m_layoutManager = nullptr;
    m_textContainer = container;
    container->m_layoutManager = this;
    textContainerChangedGeometry(container);
}

void LayoutManager::removeTextContainer(TextContainer *container)
{
    // A container belonging to another manager is ignored, so its link there stays intact.
    if (!container || container != m_textContainer)
        return;
    container->m_layoutManager = nullptr;
    m_textContainer = nullptr;
    textContainerChangedGeometry(nullptr);
}

QList<TextContainer *> LayoutManager::textContainers() const
{
    return m_textContainer ? QList<TextContainer *>{m_textContainer} : QList<TextContainer *>{};
}

void LayoutManager::setDefaultFont(const Font &font)
{
    m_defaultFont = font;
    // Any character may lack a font attribute and so use the default, hence the whole text is
    // invalidated, even when the same font is set again.
    invalidateLayoutForCharacterRange({0, numberOfGlyphs()});
}

void LayoutManager::setDarkAppearance(bool dark)
{
    if (dark == m_darkAppearance)
        return;
    m_darkAppearance = dark;
    // Colours are resolved against the appearance without touching glyph positions, so a redraw is
    // enough.
    emit displayInvalidated({0, numberOfGlyphs()});
}


qsizetype LayoutManager::numberOfGlyphs() const
{
    return m_textStorage ? m_textStorage->length() : 0;
}

qsizetype LayoutManager::glyphIndexForCharacter(qsizetype characterIndex) const
{
    // The upper bound is the length itself, so the end of the text is a valid result though no
    // glyph stands there: with 10 characters, 12 gives 10 and -1 gives 0.
    return std::clamp<qsizetype>(characterIndex, 0, numberOfGlyphs());
}

qsizetype LayoutManager::characterIndexForGlyph(qsizetype glyphIndex) const
{
    return std::clamp<qsizetype>(glyphIndex, 0, numberOfGlyphs());
}

TextRange LayoutManager::characterRangeForGlyphRange(TextRange glyphRange, TextRange *actualGlyphRange) const
{
    const TextRange r = glyphRange.clamped(numberOfGlyphs());
    if (actualGlyphRange)
        *actualGlyphRange = r;
    return r;
}

TextRange LayoutManager::glyphRangeForCharacterRange(TextRange characterRange, TextRange *actualCharacterRange) const
{
    const TextRange r = characterRange.clamped(numberOfGlyphs());
    if (actualCharacterRange)
        *actualCharacterRange = r;
    return r;
}

Font LayoutManager::fontAt(qsizetype characterIndex) const
{
    if (m_textStorage) {
        if (const std::optional<Font> font = m_textStorage->attribute(TextAttribute::font, characterIndex).font())
            return *font;
    }
    return m_defaultFont;
}

ParagraphStyle LayoutManager::paragraphStyleAt(qsizetype characterIndex) const
{
    if (m_textStorage) {
        if (const auto style = m_textStorage->attribute(TextAttribute::paragraphStyle, characterIndex).paragraphStyle())
            return *style;
    }
    return {};
}

// -- Temporary attributes ---------------------------------------------------------------------

void LayoutManager::setTemporaryAttributes(const TextAttributes &attributes, TextRange characterRange)
{
    // Keys are noted before they are applied, since removeTemporaryAttribute() skips a key that is
    // not in this set.
    for (auto it = attributes.keyBegin(); it != attributes.keyEnd(); ++it)
        d->temporaryKeys.insert(*it);
    m_temporary.setAttributes(attributes, characterRange);
    invalidateDisplayForCharacterRange(characterRange);
}

void LayoutManager::addTemporaryAttribute(const QString &key, const AttributeValue &value, TextRange characterRange)
{
    d->temporaryKeys.insert(key);
    m_temporary.addAttribute(key, value, characterRange);
    invalidateDisplayForCharacterRange(characterRange);
}

void LayoutManager::addTemporaryAttributes(const TextAttributes &attributes, TextRange characterRange)
{
    for (auto it = attributes.keyBegin(); it != attributes.keyEnd(); ++it)
        d->temporaryKeys.insert(*it);
    m_temporary.addAttributes(attributes, characterRange);
    invalidateDisplayForCharacterRange(characterRange);
}

void LayoutManager::addTemporaryAttributeSpans(const QString &key, const QList<AttributedString::Span> &spans)
{
    addTemporaryAttributeSpans(QList<AttributedString::KeySpans>{{key, spans}});
}

void LayoutManager::addTemporaryAttributeSpans(const QList<AttributedString::KeySpans> &keys, const QList<TextRange> &cleared)
{
    for (const AttributedString::KeySpans &keySpans : keys)
        d->temporaryKeys.insert(keySpans.key);
    // The returned range, not the requested spans, decides the redraw; an empty one sends none.
    const TextRange changed = m_temporary.addAttributeSpans(keys, cleared);
    if (!changed.isEmpty())
        invalidateDisplayForCharacterRange(changed);
}

void LayoutManager::removeTemporaryAttribute(const QString &key, TextRange characterRange)
{
    // Removing a key that was not recorded costs neither a pass over the runs nor a redraw.
    if (!d->temporaryKeys.contains(key))
        return;
    m_temporary.removeAttribute(key, characterRange);
    invalidateDisplayForCharacterRange(characterRange);
    // The key is forgotten only when the removal covers the whole text: of 100 characters, {0,
    // 100} drops it and {0, 99} keeps it. Dropping it sooner would make later removals return
    // early and leave attributes behind.
    if (characterRange.location <= 0 && characterRange.end() >= m_temporary.length())
        d->temporaryKeys.remove(key);
}

AttributeValue LayoutManager::temporaryAttribute(const QString &key, qsizetype characterIndex, TextRange *effectiveRange) const
{
    return m_temporary.attribute(key, characterIndex, effectiveRange);
}

TextAttributes LayoutManager::temporaryAttributes(qsizetype characterIndex, TextRange *effectiveRange) const
{
    return m_temporary.attributes(characterIndex, effectiveRange);
}

