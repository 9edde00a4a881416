/*
 * Keeps the caret's line at the middle of the text view. centre adjusts the top inset, finds the
 * caret's line, turns its middle into a scroll value and then either jumps there or starts a
 * glide. m_glide and m_glideTarget describe the glide under way, so that a repeated call leaves it
 * alone and a new target or a jump replaces it.
 */
#include "TovelEditorKit/EditorTypewriter.h"

#include "Shared/Themes/SystemSettings.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QEasingCurve>
#include <QScrollBar>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Scrolled to the top, the first line sits this far above the middle.
constexpr qreal topLineRise = 40;

QEasingCurve easeOut()
{
    // Starts quickly and slows into the target.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment({0, 0}, {0.58, 1}, {1, 1});
    return curve;
}

} // namespace

EditorTypewriter::~EditorTypewriter()
{
    // The glide is a child of the text view and its finished handler uses this object, so it must
    // not outlive it.
    delete m_glide;
}

void EditorTypewriter::reset(TextView &textView, qreal minimumInset)
{
    const QSizeF inset = textView.textContainerInset();
    // Only lowers an inset that was raised; the width stays as it is.
    if (inset.height() > minimumInset)
        textView.setTextContainerInset({inset.width(), minimumInset});
}

QRectF EditorTypewriter::caretLineRect(TextView &textView)
{
    LayoutManager *manager = textView.layoutManager();
    const TextStorage *storage = textView.textStorage();
    if (!manager || !storage)
        return {};
    const qsizetype n = storage->length();
    const qsizetype c = std::min(textView.selectedRange().location, n);
    // Lays out the caret's character before its line is asked for. At the end of the text the last
    // character is taken: with 10 characters and the caret at 10, the range is 9, length 1.
    if (n > 0)
        manager->ensureLayoutForCharacterRange({std::min(c, n - 1), 1});
    if (c < n) {
        const qsizetype glyph = manager->glyphIndexForCharacter(c);
        return glyph < manager->numberOfGlyphs() ? manager->lineFragmentRectForGlyph(glyph) : QRectF();
    }
    // Past the last character the caret is on the extra line, which follows a final line break or
    // stands in an empty text; without one it is on the last glyph's line.
    const QRectF extra = manager->extraLineFragmentRect();
    if (manager->extraLineFragmentTextContainer() && extra.height() > 0)
        return extra;
    if (const qsizetype glyphs = manager->numberOfGlyphs(); glyphs > 0)
        return manager->lineFragmentRectForGlyph(glyphs - 1);
    return {};
}

void EditorTypewriter::centre(TextView &textView, qreal minimumInset, bool animated, bool raisesTopInset)
{
    if (!textView.layoutManager() || !textView.textContainer())
        return;
    const qreal half = textView.viewport()->height() / 2.0;
    if (raisesTopInset) {
        // With a viewport 600 high, half is 300 and the inset 260, unless the minimum is larger.
        const qreal inset = std::max(minimumInset, half - topLineRise);
        const QSizeF current = textView.textContainerInset();
        // Re-laying out the scroll range costs; a change under a point is not worth it.
        if (std::abs(inset - current.height()) > 1)
            textView.setTextContainerInset({current.width(), inset});
    }
    // The origin turns the line's container coordinates into the view's. With half at 300, a
    // middle of 820 scrolls to 520, while one of 250 would give -50 and stays at 0.
    const qreal mid = caretLineRect(textView).center().y() + textView.textContainerOrigin().y();
    const qreal offset = mid - half;
    const qreal target = offset >= 0 ? std::round(offset) : 0;

    const bool glides = animated && glideDuration > 0 && !SystemSettings::shared().reduceMotion();
    if (!glides || std::abs(textView.verticalScrollBar()->value() - target) <= 0.5) {
        scrollAtOnce(textView, target);
        return;
    }
    // Repeated calls for the same line let the running glide finish.
    if (m_glideTarget && std::abs(m_glideTarget->y() - target) <= 0.5)
        return;
    m_glideTarget = QPointF(0, target);
    // Two glides would both drive the same scroll bar, so the old one goes first. The new one
    // starts from the bar's present value and carries on from where the view stands.
    delete m_glide;
    auto *glide = new QVariantAnimation(&textView);
    m_glide = glide;
    glide->setDuration(int(std::lround(glideDuration * 1000)));
    glide->setEasingCurve(easeOut());
    glide->setStartValue(qreal(textView.verticalScrollBar()->value()));
    glide->setEndValue(target);
    textView.horizontalScrollBar()->setValue(0);
    QPointer<TextView> view = &textView;
    QObject::connect(glide, &QVariantAnimation::valueChanged, glide, [view](const QVariant &value) {
        if (view)
            view->verticalScrollBar()->setValue(int(std::lround(value.toReal())));
    });
    QObject::connect(glide, &QVariantAnimation::finished, glide, [this, target] {
        // Clears the target only if it is still this glide's own.
        if (m_glideTarget && std::abs(m_glideTarget->y() - target) <= 0.5)
            m_glideTarget.reset();
    });
    glide->start(QAbstractAnimation::DeleteWhenStopped);
}

void EditorTypewriter::scrollAtOnce(TextView &textView, qreal target)
{
    m_glideTarget.reset();
    // A glide left running would carry the view back to where it was heading.
    delete m_glide;
    textView.horizontalScrollBar()->setValue(0);
    // centre has already rounded the target, so the cast loses nothing.
    textView.verticalScrollBar()->setValue(int(target));
}
