#pragma once

#include "TovelCore/Support/Scheduler.h"
#include "TovelEditorKit/EditorCaretStyle.h"
#include "TovelText/Color.h"

#include <QDateTime>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class TextView;

// Decides at each caret drawing whether the caret shows and in which colour, and runs the smooth
// blink's repaint timer. One per text view, main thread only.
class EditorCaretBlinker {
public:
    // Timers run on `scheduler` (the application's real timers when null), which must outlive the
    // blinker; the smooth blink's phase counts from the moment of construction on its clock.
    explicit EditorCaretBlinker(Scheduler *scheduler = nullptr);
    ~EditorCaretBlinker();
    EditorCaretBlinker(const EditorCaretBlinker &) = delete;
    EditorCaretBlinker &operator=(const EditorCaretBlinker &) = delete;

    // Replaces the desktop's Reduce Motion for the smooth blink; absent follows the desktop.
    static inline std::optional<bool> reduceMotionOverride;

    struct Appearance {
        bool shows = true;
        Color colour;
        // Whether `turnedOn`, the view's own blink phase, decided it.
        bool followsPhase = true;
    };
    // `turnedOn` is the text view's own blink phase.
    Appearance appearance(EditorCaretStyle::Blink blink, bool turnedOn, const Color &colour, TextView &textView,
                          const QDateTime &now);
    // At the scheduler clock's present moment.
    Appearance appearance(EditorCaretStyle::Blink blink, bool turnedOn, const Color &colour, TextView &textView);

    // Starts or stops the smooth blink's repaints of `textView`'s caret line.
    void setRunning(bool running, TextView &textView);
    bool isRunning() const { return m_task != 0; }
    QDateTime start() const { return m_start; }

    // The caret line, a little wider than the line (document coordinates): what a smooth blink
    // repaints. The visible rectangle when nothing is laid out.
    static QRectF strip(TextView &textView);

    // Where the view last drew its caret (document coordinates; null when it has not): a tick
    // then repaints that alone, not the whole line around it, which would cost an idle window a
    // few per cent of a core in drawing the line's text thirty times a second.
    std::function<QRectF()> drawnCaret;
    // Asks for a step's repaint of `area` (viewport coordinates) in place of a plain update, so
    // that the view knows the paint that follows is the step's alone.
    std::function<void(const QRect &area)> repaintStep;

private:
    Scheduler &scheduler();
    void scheduleTick();
    void tick();
    // The smooth blink's opacity at `now`.
    double alphaAt(const QDateTime &now) const;

    Scheduler *m_scheduler = nullptr;
    std::unique_ptr<TimerScheduler> m_ownScheduler;
    QDateTime m_start;
    Scheduler::TaskId m_task = 0;
    QPointer<TextView> m_textView;
    // The opacity the caret was last drawn with by the smooth blink.
    std::optional<double> m_drawnAlpha;
};
