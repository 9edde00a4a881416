#pragma once

#include "TovelCore/Support/Scheduler.h"
#include "TovelCore/Support/TextRange.h"
#include "TovelText/Color.h"
#include "TovelText/TextView.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

// Focus dimming of a text view: everything but the passage being written (the sentence at the
// caret in prose, else the whole paragraph) is drawn in a dim colour, cross-fading briefly when
// the passage moves. The colours are temporary attributes of the layout manager, so the storage,
// the undo stack and the saved text never see them. One per text view, main thread only.
class EditorFocusPainter {
public:
    // Fades run on `scheduler` (the application's real timers when null), which must outlive the
    // painter.
    explicit EditorFocusPainter(TextView *textView = nullptr, Scheduler *scheduler = nullptr);
    ~EditorFocusPainter();
    EditorFocusPainter(const EditorFocusPainter &) = delete;
    EditorFocusPainter &operator=(const EditorFocusPainter &) = delete;

    // Seconds; 0 or less switches cross-fades off.
    static inline double fadeDuration = 0.18;
    // Replaces the desktop's Increase Contrast; absent follows the desktop.
    static inline std::optional<bool> increasedContrastOverride;
    static bool increasesContrast();

    // Whether a paragraph's text is prose rather than a heading, list item, quotation, table row,
    // fence or indented code.
    static bool isProse(const QString &paragraph);
    // The passage kept at full strength for a caret in `text`.
    static TextRange focusRange(const QString &text, qsizetype caret);
    // The parts of `b` outside `r`, in order; `b` alone when `r` is empty.
    static QList<TextRange> subtract(TextRange r, TextRange b);

    QPointer<TextView> textView;
    Color dim;
    // Used instead of `dim` while the desktop asks for more contrast.
    std::optional<Color> strongDim;
    // The full-strength colour of text that has none of its own.
    Color ink;
    Color effectiveDim() const;

    // Switches dimming on or off and repaints, fading to a new passage when `animated`.
    void apply(bool enabled, bool animated);
    // Switches dimming off and removes every dimming colour.
    void clear();

    bool isEnabled() const { return m_lastEnabled; }
    std::optional<TextRange> focusedRange() const { return m_focusedRange; }
    bool isFading() const { return m_fadeTask != 0; }
    // Eased, 0 to 1; 1 when no fade runs.
    double fadeProgress() const { return m_fadeProgress; }

private:
    struct Fade {
        TextRange from;
        TextRange to;
    };
    Scheduler &scheduler();
    void cancelFade();
    void startFade(TextRange from, TextRange to);
    void scheduleFadeTick();
    void fadeTick();
    void paint(TextRange focused, std::optional<TextRange> fadingOut, std::optional<TextRange> fadingIn, double progress);
    void removeDimming();

    Scheduler *m_scheduler = nullptr;
    std::unique_ptr<TimerScheduler> m_ownScheduler;
    bool m_lastEnabled = false;
    QMetaObject::Connection m_contrastObserver;
    std::optional<TextRange> m_focusedRange;
    Scheduler::TaskId m_fadeTask = 0;
    qint64 m_fadeStartMs = 0;
    std::optional<Fade> m_fadeRanges;
    double m_fadeProgress = 1.0;
};
