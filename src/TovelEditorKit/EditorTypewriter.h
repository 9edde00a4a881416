#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QtGlobal>

#include <optional>

class QVariantAnimation;
class TextView;

// Typewriter scrolling: the line holding the caret stays at the vertical middle of the view,
// gliding briefly to each new position. The vertical text-container inset grows so that the first
// and last lines can reach the middle too. One per text view, main thread only.
class EditorTypewriter {
public:
    EditorTypewriter() = default;
    ~EditorTypewriter();
    EditorTypewriter(const EditorTypewriter &) = delete;
    EditorTypewriter &operator=(const EditorTypewriter &) = delete;

    // Seconds; 0 or less scrolls at once.
    static inline double glideDuration = 0.15;

    // Centres the caret line; the view is its own scroll area.
    void centre(TextView &textView, qreal minimumInset, bool animated, bool raisesTopInset = true);
    // Sets the view's vertical text-container inset back to `minimumInset` when it is larger.
    static void reset(TextView &textView, qreal minimumInset);
    // The line fragment holding the caret, in container coordinates; the empty last line after a
    // final line break, or the zero rectangle when nothing is laid out.
    static QRectF caretLineRect(TextView &textView);

    // Where a running glide is heading; absent when idle.
    std::optional<QPointF> glideTarget() const { return m_glideTarget; }

private:
    void scrollAtOnce(TextView &textView, qreal target);

    std::optional<QPointF> m_glideTarget;
    QPointer<QVariantAnimation> m_glide;
};
