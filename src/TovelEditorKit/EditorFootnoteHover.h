#pragma once

#include "TovelCore/Support/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <memory>
#include <optional>

class Popover;
class QMouseEvent;
class TextView;

// Shows what a footnote says while the pointer rests on its reference: after a short rest a
// popover opens below the reference with the footnote's words, or a note that it is empty or
// missing. Moving off the reference, leaving the view, typing or moving the selection closes
// it. The host forwards its pointer events; the hover never edits the text.
class EditorFootnoteHover : public QObject {
public:
    struct Found {
        QString label;
        QRectF rect; // the reference's glyphs, in document coordinates
    };

    // Seconds the pointer must rest before the popover opens; 0 or less opens it at once.
    static inline double restDelay = 0.5;

    // Delays run on `scheduler` (real timers when null), which must outlive the hover.
    explicit EditorFootnoteHover(TextView *textView, Scheduler *scheduler = nullptr);
    ~EditorFootnoteHover() override;

    // Turns on pointer tracking over the text view's viewport.
    void updateTrackingAreas();
    // A pointer move in the viewport's coordinates.
    void mouseMoved(const QMouseEvent &event);
    void mouseExited();
    // `point` in document coordinates.
    void pointerMoved(QPointF point);
    // The footnote reference whose glyph is under the point (document coordinates).
    std::optional<Found> reference(QPointF point) const;
    void hide();

    // The label the pointer rests on (pending or shown) and the text shown.
    const std::optional<QString> &label() const { return m_label; }
    const std::optional<QString> &shownWords() const { return m_shownWords; }
    Popover *popover() const { return m_popover; }

private:
    void show(const QString &label, const QRectF &rect);

    QPointer<TextView> m_textView;
    std::unique_ptr<TimerScheduler> m_ownScheduler;
    Scheduler *m_scheduler;
    Scheduler::TaskId m_work = 0;
    QPointer<Popover> m_popover;
    std::optional<QString> m_label;
    std::optional<QString> m_shownWords;
};
