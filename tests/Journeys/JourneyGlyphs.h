#pragma once

// Looking at the glyphs the editor draws: keys that carry characters beyond the keyboard's, and
// the colours and ink of the pixels a range of text covers.

#include "TovelText/LayoutManager.h"
#include "TovelText/TextView.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

// One key press that commits `text` whole (an emoji is two UTF-16 units), as an emoji picker or a
// compose sequence hands it to the focus window.
inline void typeCharacterKey(const QString &text)
{
    QWindow *window = QGuiApplication::focusWindow();
    if (!window)
        return;
    QWindowSystemInterface::handleExtendedKeyEvent(window, QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, 0, 0, 0, text);
    QWindowSystemInterface::handleExtendedKeyEvent(window, QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, 0, 0, 0, text);
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}

// Where the characters of `range` are drawn, in the coordinates of the view's viewport.
inline QRect drawnRect(TextView &view, TextRange range)
{
    LayoutManager *layout = view.layoutManager();
    layout->ensureLayoutForCharacterRange(range);
    const QRectF bounds = layout->boundingRectForGlyphRange(layout->glyphRangeForCharacterRange(range), layout->textContainer());
    const QPointF topLeft = view.viewportPoint(bounds.topLeft() + view.textContainerOrigin());
    return QRectF(topLeft, bounds.size()).toAlignedRect();
}

// The picture of `range` as the viewport draws it.
inline QImage drawnPicture(TextView &view, TextRange range)
{
    return view.viewport()->grab(drawnRect(view, range)).toImage();
}

// How many pixels of `image` are strongly coloured (neither grey nor near the text's ink).
inline int colouredPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.hsvSaturation() > 120 && c.value() > 80)
                ++count;
        }
    return count;
}
