#pragma once

#include "TovelText/AttributedString.h"
#include "TovelText/Color.h"
#include "TovelText/Font.h"
#include "TovelCore/Support/TextRange.h"

#include <QRectF>
#include <memory>
#include <optional>

class QPainter;

// A read-only attributed text laid out and drawn without a view of its own: what a text view
// would draw for the same string, default font and link colour, for a host that draws many texts
// in one paint pass and makes a view only where the pointer reaches one. Laid out once per width.
class DrawnText {
public:
    DrawnText(const AttributedString &string, const Font &defaultFont, const std::optional<Color> &linkColor);
    ~DrawnText();
    DrawnText(const DrawnText &) = delete;
    DrawnText &operator=(const DrawnText &) = delete;

    const QString &string() const;
    // The height the text takes at `width`, rounded up to a whole point.
    int layOutAt(int width);
    // Draws the text with its container's top left at `origin`, in the light or dark appearance;
    // `clip` (the painter's coordinates) limits the glyphs laid out and drawn.
    void draw(QPainter &painter, QPointF origin, const QRectF &clip, bool dark);
    // Where the character at `index` is drawn, relative to the container's top left.
    QRectF characterRect(qsizetype index);

private:
    struct Stack;
    std::unique_ptr<Stack> m_stack;
    int m_width = -1;
    int m_height = 0;
};
