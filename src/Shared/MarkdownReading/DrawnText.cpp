/*
 * Lays out and draws attributed text without a text view. The constructor wires storage, layout
 * manager and container together; the host then calls `layOutAt` with its width to learn the
 * height, and `draw` paints at that width. Until the first layout the container is only 1 wide.
 */
#include "DrawnText.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QPainter>
#include <cmath>

// The same text system a text view holds, without the view: storage, layout and one container
// whose width is the host's.
struct DrawnText::Stack {
    TextStorage storage;
    LayoutManager manager;
    TextContainer container{QSizeF(1, TextContainer::unboundedHeight)};

    // Runs before the members are destroyed. They go in reverse order, the manager before the
    // storage, which would otherwise still refer to a manager that is gone.
    ~Stack() { storage.removeLayoutManager(&manager); }
};

DrawnText::DrawnText(const AttributedString &string, const Font &defaultFont, const std::optional<Color> &linkColor)
    : m_stack(std::make_unique<Stack>())
{
    m_stack->container.setLineFragmentPadding(0);
    m_stack->container.setWidthTracksTextView(false);
    m_stack->manager.addTextContainer(&m_stack->container);
    m_stack->manager.setDefaultFont(defaultFont);
    m_stack->manager.setLinkForegroundColor(linkColor);
    m_stack->storage.addLayoutManager(&m_stack->manager);
    m_stack->storage.setAttributedString(string);
}

// Defined here because destroying the `unique_ptr` needs the complete `Stack`.
DrawnText::~DrawnText() = default;

const QString &DrawnText::string() const
{
    return m_stack->storage.string();
}

// The text is set only in the constructor, so the width alone decides whether the last height
// still holds. Heights are rounded up, 40.2 to 41, to keep the last line whole.
int DrawnText::layOutAt(int width)
{
    width = std::max(1, width);
    if (width == m_width)
        return m_height;
    m_width = width;
    m_stack->container.setSize(QSizeF(width, TextContainer::unboundedHeight));
    m_stack->manager.ensureLayoutForTextContainer(&m_stack->container);
    m_height = int(std::ceil(m_stack->manager.usedRectForTextContainer(&m_stack->container).height()));
    return m_height;
}

void DrawnText::draw(QPainter &painter, QPointF origin, const QRectF &clip, bool dark)
{
    LayoutManager &manager = m_stack->manager;
    if (manager.darkAppearance() != dark)
        manager.setDarkAppearance(dark);
    // The clip is in the painter's coordinates and the layout in the container's: with the origin
    // at y 100, a clip starting at 150 starts at 50 in the text. Only glyphs in reach are drawn.
    const TextRange glyphs = manager.glyphRangeForBoundingRect(clip.translated(-origin), &m_stack->container);
    manager.drawBackgroundForGlyphRange(painter, glyphs, origin);
    manager.drawGlyphsForGlyphRange(painter, glyphs, origin);
}

// In the container's coordinates, without the drawing origin; an index outside the text gives an
// empty rectangle.
QRectF DrawnText::characterRect(qsizetype index)
{
    if (index < 0 || index >= m_stack->storage.length())
        return {};
    return m_stack->manager.boundingRectForGlyphRange({index, 1}, &m_stack->container);
}
