/*
 * Stores the container's geometry and tells its layout manager when a change calls for new layout.
 */
#include "TovelText/TextContainer.h"

#include "TovelText/LayoutManager.h"

TextContainer::TextContainer(QSizeF size) : m_size(size) {}

TextContainer::~TextContainer()
{
    if (m_layoutManager)
        m_layoutManager->removeTextContainer(this);
}

void TextContainer::setSize(QSizeF size)
{
    if (size == m_size)
        return;
    const bool widthChanged = size.width() != m_size.width();
    m_size = size;
    // A change of height alone is stored without notice, so it costs no new layout.
    if (widthChanged && m_layoutManager)
        m_layoutManager->textContainerChangedGeometry(this);
}

void TextContainer::setLineFragmentPadding(qreal padding)
{
    if (padding == m_lineFragmentPadding)
        return;
    m_lineFragmentPadding = padding;
    if (m_layoutManager)
        m_layoutManager->textContainerChangedGeometry(this);
}
