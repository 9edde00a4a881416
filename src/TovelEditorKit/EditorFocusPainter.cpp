/*
 * Dims all text outside the passage at the caret with temporary colours on the layout manager.
 * apply() gets the passage from focusRange(), then either paints the final state at once or lets
 * startFade() begin a chain of scheduled fadeTick() calls, each repainting at an eased progress
 * and booking the next. Task id, fade ranges and progress describe one fade and are reset together
 * by cancelFade(). Ranges remembered from an earlier call may outlast an edit, so paint() clamps
 * them to the present text length.
 */
#include "TovelEditorKit/EditorFocusPainter.h"

#include "Shared/Themes/SystemSettings.h"
#include "Shared/WritingAids/SentenceBreaks.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"

#include <algorithm>

namespace {

// About one repaint per frame at 60 frames a second.
constexpr qint64 fadeTickMs = 16;

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// A surrogate pair yields one code point and width 2; an unpaired surrogate comes back as it is
// with width 1, so a caller stepping by the width always advances. The index must lie inside the
// text.
char32_t codePointAt(const QString &text, qsizetype index, qsizetype *width = nullptr)
{
    const QChar c = text.at(index);
    if (c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        if (width)
            *width = 2;
        return QChar::surrogateToUcs4(c, text.at(index + 1));
    }
    if (width)
        *width = 1;
    return c.unicode();
}

// A marker is only a marker when the text ends after it or white space follows it.
bool endsOrSpaceAt(const QString &text, qsizetype index)
{
    return index >= text.size() || QChar::isSpace(codePointAt(text, index));
}

} // namespace

// Judges by the opening characters alone. "- item" and "3. item" are not prose, while "-5
// degrees", "3.5 metres" and "2024 was dry" are.
bool EditorFocusPainter::isProse(const QString &paragraph)
{
    if (paragraph.startsWith(QLatin1String("    ")) || paragraph.startsWith(u'\t'))
        return false;
    qsizetype at = 0;
    // Skips three spaces at most, since four have already returned above.
    while (at < paragraph.size() && paragraph.at(at) == u' ')
        ++at;
    // A paragraph of nothing but spaces stops here, which also keeps the read below inside the
    // text.
    if (at == paragraph.size())
        return false;
    const char32_t first = codePointAt(paragraph, at);
    if (isLineBreak(first) || first == u'#' || first == u'>' || first == u'|')
        return false;
    const QStringView rest = QStringView(paragraph).sliced(at);
    if (rest.startsWith(QLatin1String("```")) || rest.startsWith(QLatin1String("~~~")))
        return false;
    if (first == u'-' || first == u'*' || first == u'+')
        return !endsOrSpaceAt(paragraph, at + 1); // a bullet or a rule; else an emphasised word or a sign
    if (QChar::isNumber(first)) {
        qsizetype width = 1;
        // Steps by code point because some digits take two UTF-16 units. For "12) item" it stops
        // at index 2, on the bracket, and the space after that makes it a list marker.
        while (at < paragraph.size() && QChar::isNumber(codePointAt(paragraph, at, &width)))
            at += width;
        if (at == paragraph.size())
            return true;
        const QChar next = paragraph.at(at);
        if (next == u'.' || next == u')')
            return !endsOrSpaceAt(paragraph, at + 1); // an ordered-list marker, else a decimal
    }
    return true;
}

TextRange EditorFocusPainter::focusRange(const QString &text, qsizetype caret)
{
    const qsizetype n = text.size();
    const qsizetype p = std::max<qsizetype>(caret, 0);
    // A caret after a final line break belongs to the last paragraph.
    const TextRange paragraph = TextLines::paragraphRange(text, std::min(p, std::max<qsizetype>(n - 1, 0)));
    const QString paragraphText = paragraph.of(text);
    if (!isProse(paragraphText))
        return paragraph;
    // These ranges count from the start of the paragraph and are shifted before the comparison. In
    // a paragraph at 100, the sentence {12, 8} becomes {112, 8} and holds a caret at 115.
    const QList<TextRange> sentences = SentenceBreaks::ranges(paragraphText);
    if (sentences.size() <= 1)
        return paragraph;
    const qsizetype position = std::min(n, p);
    for (const TextRange &sentence : sentences) {
        const TextRange inText = sentence.shifted(paragraph.location);
        if (inText.contains(position))
            return inText;
    }
    // Reached when no sentence contains the position; the last one then stands in, and the size
    // check above guarantees that it exists.
    return sentences.last().shifted(paragraph.location);
}

// Taking {5, 3} out of {0, 10} leaves {0, 5} and {8, 2}. An r that covers b leaves nothing, and
// the min and max keep a distant r from stretching a part beyond b.
QList<TextRange> EditorFocusPainter::subtract(TextRange r, TextRange b)
{
    // Without this, an empty r lying inside b would split b in two at that point.
    if (r.length == 0)
        return {b};
    QList<TextRange> parts;
    if (b.location < r.location) {
        const TextRange before = TextRange::fromBounds(b.location, std::min(b.end(), r.location));
        if (before.length > 0)
            parts << before;
    }
    if (r.end() < b.end()) {
        const TextRange after = TextRange::fromBounds(std::max(r.end(), b.location), b.end());
        if (after.length > 0)
            parts << after;
    }
    return parts;
}

namespace {

Color defaultDim()
{
    // Both are about a quarter opaque: 66 of 255 is 0.26 and 64 of 255 is 0.25.
    return Color(QColor(0, 0, 0, 66), QColor(255, 255, 255, 64));
}

Color defaultInk()
{
    return Color(QColor(0, 0, 0), QColor(255, 255, 255));
}

bool motionReduced()
{
    return SystemSettings::shared().reduceMotion();
}

// Every component, alpha included, moved `fraction` of the way from `from` to `to`.
QColor blended(const QColor &from, const QColor &to, double fraction)
{
    // An alpha going from 1.0 to 0.25 stands at 0.625 when the fraction is 0.5.
    const auto mix = [fraction](double a, double b) { return a + (b - a) * fraction; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())), float(mix(from.alphaF(), to.alphaF())));
}

// The location is clamped first and the length then limited to what is left. In a text of 10, {8,
// 5} becomes {8, 2} and {12, 3} becomes {10, 0}.
TextRange clampedInto(TextRange range, qsizetype length)
{
    const qsizetype location = std::clamp<qsizetype>(range.location, 0, length);
    return {location, std::clamp<qsizetype>(range.length, 0, length - location)};
}

} // namespace

EditorFocusPainter::EditorFocusPainter(TextView *textView, Scheduler *scheduler)
    : textView(textView), dim(defaultDim()), ink(defaultInk()), m_scheduler(scheduler)
{
    // A change of the desktop's contrast repaints at once with the other dim colour.
    m_contrastObserver = QObject::connect(&SystemSettings::shared(), &SystemSettings::increaseContrastChanged,
                                          &SystemSettings::shared(), [this] {
                                              if (m_lastEnabled)
                                                  apply(true, false);
                                          });
}

// The connection's context is the shared settings object, so Qt would not end it along with the
// painter. Its handler and a waiting fade task both capture `this` and would otherwise run on a
// destroyed object.
EditorFocusPainter::~EditorFocusPainter()
{
    QObject::disconnect(m_contrastObserver);
    if (m_fadeTask)
        scheduler().cancel(m_fadeTask);
}

// The painter's own timers are made at the first need, and only when no scheduler was handed in.
Scheduler &EditorFocusPainter::scheduler()
{
    if (m_scheduler)
        return *m_scheduler;
    if (!m_ownScheduler)
        m_ownScheduler = std::make_unique<TimerScheduler>();
    return *m_ownScheduler;
}

bool EditorFocusPainter::increasesContrast()
{
    if (increasedContrastOverride)
        return *increasedContrastOverride;
    return SystemSettings::shared().increaseContrast();
}

Color EditorFocusPainter::effectiveDim() const
{
    // Without a strongDim the ordinary dim colour serves under high contrast too. paint() asks
    // anew each time, so a contrast change needs only a repaint.
    return increasesContrast() && strongDim ? *strongDim : dim;
}

// Without a view, layout manager or storage nothing changes, not even the remembered on/off state.
void EditorFocusPainter::apply(bool enabled, bool animated)
{
    TextView *view = textView;
    if (!view || !view->layoutManager() || !view->textStorage())
        return;
    const bool wasEnabled = m_lastEnabled;
    m_lastEnabled = enabled;
    // The editor asks after every caret move; while dimming stays off there is nothing to remove.
    if (!enabled && !wasEnabled && !m_focusedRange && !m_fadeTask)
        return;
    const QString &text = view->textStorage()->string();
    // An empty text drops the passage but leaves dimming switched on, so the first call with text
    // again has no previous passage and paints without a fade.
    if (!enabled || text.isEmpty()) {
        cancelFade();
        m_focusedRange.reset();
        removeDimming();
        return;
    }
    const TextRange next = focusRange(text, view->selectedRange().location);
    const std::optional<TextRange> previous = m_focusedRange;
    m_focusedRange = next;
    // Typing inside the focused sentence only changes its length: no fade for that.
    const bool immediate = !animated || !previous || previous->location == next.location || fadeDuration <= 0 || motionReduced();
    // A fade already heading for this passage carries on and only takes over its new length. The
    // test must come before `immediate`, which is true for an unchanged location and would cut the
    // fade short.
    if (m_fadeRanges && m_fadeTask && m_fadeRanges->to.location == next.location) {
        m_fadeRanges->to.length = next.length;
        paint(next, m_fadeRanges->from, m_fadeRanges->to, m_fadeProgress);
    } else if (immediate) {
        cancelFade();
        paint(next, std::nullopt, std::nullopt, 1);
    } else {
        startFade(*previous, next);
    }
}

void EditorFocusPainter::clear()
{
    cancelFade();
    // With the state off, a later contrast change does not bring the dimming back.
    m_lastEnabled = false;
    m_focusedRange.reset();
    removeDimming();
}

void EditorFocusPainter::cancelFade()
{
    if (m_fadeTask)
        scheduler().cancel(m_fadeTask);
    m_fadeTask = 0;
    m_fadeRanges.reset();
    m_fadeProgress = 1;
}

// Paints progress 0 straight away, so the old passage is still at full strength and the new one
// still dim until the first tick. A fade that interrupts another starts from full strength as
// well, not from the half-faded colours.
void EditorFocusPainter::startFade(TextRange from, TextRange to)
{
    cancelFade();
    m_fadeRanges = Fade{from, to};
    m_fadeStartMs = scheduler().clock().monotonicMs();
    m_fadeProgress = 0;
    paint(to, from, to, 0);
    scheduleFadeTick();
}

void EditorFocusPainter::scheduleFadeTick()
{
    m_fadeTask = scheduler().schedule(fadeTickMs, [this] { fadeTick(); });
}

void EditorFocusPainter::fadeTick()
{
    // This task has already run, so its id is dropped before cancelFade() could try to cancel it.
    m_fadeTask = 0;
    if (!m_fadeRanges)
        return;
    // Progress follows the clock and not a count of ticks, so late ticks do not lengthen the fade.
    // With a duration of 0.18 s, 90 ms give a = 0.5 and an eased progress of 1 - 0.125 = 0.875.
    const double elapsed = double(scheduler().clock().monotonicMs() - m_fadeStartMs) / 1000.0;
    const double a = fadeDuration > 0 ? std::min(elapsed / fadeDuration, 1.0) : 1.0;
    m_fadeProgress = 1 - std::pow(1 - a, 3);
    // A copy, because cancelFade() clears m_fadeRanges before the final paint needs the target.
    const Fade fade = *m_fadeRanges;
    if (a >= 1) {
        cancelFade();
        paint(fade.to, std::nullopt, std::nullopt, 1);
        return;
    }
    paint(fade.to, fade.from, fade.to, m_fadeProgress);
    scheduleFadeTick();
}

void EditorFocusPainter::removeDimming()
{
    TextView *view = textView;
    if (!view || !view->layoutManager() || !view->textStorage())
        return;
    // This takes away every temporary foreground colour in the text, whoever set it.
    view->layoutManager()->removeTemporaryAttribute(TextAttribute::foregroundColor, {0, view->textStorage()->length()});
}

void EditorFocusPainter::paint(TextRange focused, std::optional<TextRange> fadingOut, std::optional<TextRange> fadingIn,
                               double progress)
{
    TextView *view = textView;
    if (!view || !view->layoutManager() || !view->textStorage())
        return;
    LayoutManager &manager = *view->layoutManager();
    const TextStorage &storage = *view->textStorage();
    const qsizetype length = storage.length();
    manager.removeTemporaryAttribute(TextAttribute::foregroundColor, {0, length});
    if (length == 0)
        return;
    const Color dimColour = effectiveDim();

    // Both passages of a fade stay out of the flat dimming; they are blended below.
    QList<TextRange> kept{clampedInto(focused, length)};
    if (fadingOut) {
        fadingOut = clampedInto(*fadingOut, length);
        if (fadingOut->length > 0)
            kept << *fadingOut;
    }
    // The loop dims the gaps between kept ranges and needs them in order. With {10, 5} and {20, 5}
    // in a text of 30 it dims 0 to 10 and 15 to 20, and the step after it dims 25 to 30.
    std::sort(kept.begin(), kept.end(), [](TextRange a, TextRange b) { return a.location < b.location; });
    qsizetype at = 0;
    for (const TextRange &range : kept) {
        if (range.location > at)
            manager.addTemporaryAttribute(TextAttribute::foregroundColor, dimColour, TextRange::fromBounds(at, range.location));
        at = std::max(at, range.end());
    }
    if (at < length)
        manager.addTemporaryAttribute(TextAttribute::foregroundColor, dimColour, TextRange::fromBounds(at, length));

    if (!fadingOut || !fadingIn)
        return;
    // Blending needs fixed components, so colours that depend on the appearance are resolved for
    // the current one first.
    const Appearance appearance = manager.darkAppearance() ? Appearance::dark : Appearance::light;
    const std::optional<QColor> dimSrgb = dimColour.toSrgb(appearance);
    const QColor target = dimSrgb.value_or(dimColour.resolved(appearance));
    const Color base = manager.defaultForegroundColor().isValid() ? manager.defaultForegroundColor() : ink;
    const TextRange in = clampedInto(*fadingIn, length);
    // Text in both passages, as when focus moves from a paragraph to a sentence inside it, is left
    // out of both blends and stays at full strength. Without a common part the empty range makes
    // subtract() return each passage whole.
    const TextRange overlap = fadingOut->intersection(in).value_or(TextRange{});
    // `towardsDim` is how far each run's own colour has gone to the dim colour.
    const auto blendRuns = [&](TextRange part, double towardsDim) {
        // Going run by run lets each highlighted stretch fade from its own colour; runs without
        // one start from the base colour.
        storage.enumerateAttribute(TextAttribute::foregroundColor, part, [&](const AttributeValue &value, TextRange run, bool &) {
            const Color own = value.color().value_or(base);
            const std::optional<QColor> srgb = own.toSrgb(appearance);
            const QColor colour = srgb ? blended(*srgb, target, towardsDim) : target;
            manager.addTemporaryAttribute(TextAttribute::foregroundColor, Color(colour), run);
        });
    };
    // The passage being left moves towards the dim colour while the new one moves away from it: at
    // progress 0.875 the old is 87.5 percent of the way to dim, the new 12.5 percent.
    for (const TextRange &part : subtract(overlap, *fadingOut))
        blendRuns(part, progress);
    for (const TextRange &part : subtract(overlap, in))
        blendRuns(part, 1 - progress);
}
