#pragma once

#include "Shared/UIComponents/ToolbarComposerRegion.h"
#include "Shared/UIComponents/ToolbarCompositionSpec.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <memory>
#include <optional>

class QWidget;
class Scheduler;
class Toolbar;

// Keeps one group of a window's toolbar items centred over the window's content by sizing the
// centre spacer item that stands between the group and the first group right of it. A run
// measures the toolbar, solves the spacer width, publishes it, and measures again after a short
// delay until the width is stable; live resizes extrapolate instead of measuring.
class ToolbarComposition final : public QObject {
    Q_OBJECT
public:
    // A closed range of x coordinates in the window.
    struct Span {
        double lower = 0;
        double upper = 0;
        bool operator==(const Span &) const = default;
    };

    struct Reading {
        std::optional<Span> centre;
        QList<Span> segments;
        std::optional<Span> content;
        std::optional<Span> card;
        double leadingLimit = 0;
        std::optional<double> fixedGap;
        bool overflowing = false;
        bool operator==(const Reading &) const = default;
    };

    struct LiveBase {
        double width = 0;
        std::optional<double> spacer;
    };

    static constexpr double itemPadding = 24;
    static constexpr double itemMinimumWidth = 32;
    static constexpr double spacerMinimumGap = 56;
    static constexpr qint64 retryDelayMs = 50;
    static constexpr int retryLimit = 20;
    static constexpr int passLimit = 12;
    static constexpr double settleTolerance = 0.5;
    static constexpr double ceilingMargin = 40;
    static constexpr double driftClamp = 6;
    static constexpr double titleViewAllowance = 164;
    static const QString centreSpacerIdentifier;

    // Forces the live (true) or settled (false) path in place of the window's own live-resize
    // state; absent by default. Process-wide, main thread only.
    static std::optional<bool> liveResizeOverride;

    // `scheduler` runs the delayed passes; real timers when null.
    explicit ToolbarComposition(ToolbarCompositionSpec spec, Scheduler *scheduler = nullptr,
                                QObject *parent = nullptr);
    ~ToolbarComposition() override;

    std::optional<double> centreSpacer() const { return m_centreSpacer; }
    const ToolbarCompositionSpec &spec() const { return m_spec; }
    void setSpec(ToolbarCompositionSpec spec) { m_spec = std::move(spec); }
    QWidget *registeredWindow() const { return m_registeredWindow; }
    // The scheduler handed in at creation, null when the composition made its own (which dies
    // with it, so nothing that outlives the composition may use it).
    Scheduler *sharedScheduler() const { return m_ownScheduler ? nullptr : m_scheduler; }

    // Measurement, reading the window's widgets.
    static std::optional<QRectF> itemFrame(const QString &identifier, const Toolbar &toolbar,
                                           const QSet<QString> &visible);
    static std::optional<Span> span(const QStringList &identifiers, const Toolbar &toolbar,
                                    const QSet<QString> &visible);
    static std::optional<Span> anchor(ToolbarComposerRegion region, const QWidget *window);
    static double leadingLimit(const QWidget *window, const Toolbar &toolbar, const QSet<QString> &visible,
                               const std::optional<QString> &before);
    static bool isHidden(const Toolbar &toolbar, qsizetype index);
    static std::optional<Reading> read(const QWidget *window, const ToolbarCompositionSpec &spec);

    // Solving.
    static std::optional<double> solve(const Reading &reading, const ToolbarCompositionSpec &spec,
                                       double windowWidth, std::optional<double> current);
    static std::optional<double> liveSpacer(std::optional<double> base, double baseWidth, double width);

    // Registry from windows to their compositions; entries never keep a composition alive.
    static void registerComposition(ToolbarComposition *composition, QWidget *window);
    static ToolbarComposition *compositionFor(const QWidget *window);
    // Starts a run for the window's composition, if it has one.
    static void setNeedsComposeFor(QWidget *window);
    static void liveResizeStarted(QWidget *window);
    static void liveResizeEnded(QWidget *window);
    // An anchor left `window` (which may be gone by now: only its address is used).
    static void anchorLeftWindow(const QWidget *window);

    // Starts a new run: a live step during a live resize, otherwise passes until settled.
    void setNeedsCompose(QWidget *window);
    // One pass of a run.
    void compose(QWidget *window);
    // One step of a live resize.
    void composeLive(QWidget *window);

signals:
    void centreSpacerChanged(std::optional<double> width);

private:
    bool inLiveResize(const QWidget *window) const;
    void publish(std::optional<double> width);
    void schedulePass(QWidget *window, qint64 delayMs);

    ToolbarCompositionSpec m_spec;
    Scheduler *m_scheduler;
    std::unique_ptr<Scheduler> m_ownScheduler;
    std::optional<double> m_centreSpacer;
    int m_pending = 0;
    int m_passes = 0;
    std::optional<double> m_ceiling;
    std::optional<LiveBase> m_liveBase;
    bool m_liveDroppedToFlexible = false;
    QPointer<QWidget> m_registeredWindow;
};
