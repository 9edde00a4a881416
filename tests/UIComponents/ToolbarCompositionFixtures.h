#pragma once

#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/UIComponents/Toolbar.h"
#include "Shared/UIComponents/ToolbarComposerSpacer.h"
#include "Shared/UIComponents/ToolbarComposition.h"
#include "TovelCore/Support/Scheduler.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <functional>

// A toolbar with fixed geometry.
class FakeToolbar final : public Toolbar {
public:
    struct Item {
        QString identifier;
        std::optional<QRectF> frame;
        bool shown = true;  // laid out in the bar (not in overflow)
        bool hidden = false; // hidden on purpose
    };

    FakeToolbar(QWidget *window, QList<Item> items) : Toolbar(window), items(std::move(items)) {}

    bool isVisible() const override { return visible; }
    qsizetype itemCount() const override { return items.size(); }
    QString itemIdentifier(qsizetype i) const override { return items[i].identifier; }
    bool itemHidden(qsizetype i) const override { return items[i].hidden; }
    // With a composition, the fake lays out like a real bar: the trailing segment stays put and
    // the spacer and the centre group stand left of it, the spacer as wide as it is drawn.
    std::optional<QRectF> itemViewFrame(qsizetype i) const override
    {
        const Item &item = items[i];
        if (!composition || !item.frame)
            return item.frame;
        const double drawn = spacerWidth.value_or(ToolbarComposerSpacer::drawnWidth(composition->centreSpacer()));
        const double trailLeft = items[indexOf("trail")].frame->left();
        const double centreRight = trailLeft - ToolbarComposition::itemPadding - drawn;
        if (item.identifier == ToolbarComposerSpacer::centreIdentifier)
            return QRectF(centreRight + 12, 0, drawn, 20);
        if (item.identifier.startsWith(QLatin1String("centre.")))
            return item.frame->translated(centreRight - 600, 0);
        return item.frame;
    }
    qsizetype indexOf(const QString &identifier) const
    {
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items[i].identifier == identifier)
                return i;
        return -1;
    }
    std::optional<QStringList> visibleItems() const override
    {
        QStringList ids;
        for (const Item &item : items)
            if (item.shown && !item.hidden)
                ids << item.identifier;
        return ids;
    }

    Item &item(const QString &identifier)
    {
        for (Item &item : items)
            if (item.identifier == identifier)
                return item;
        Q_UNREACHABLE();
    }

    QList<Item> items;
    bool visible = true;
    ToolbarComposition *composition = nullptr;
    std::optional<double> spacerWidth;
};

inline QRectF span(double left, double right)
{
    return QRectF(left, 0, right - left, 20);
}

// Calls queued from queued calls wait for the next round, so each step runs a few rounds.
inline void runQueued()
{
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents();
}

// Runs queued calls and due timers until nothing is waiting, at most `steps` timer steps.
inline void settleQueues(ManualScheduler &scheduler, int steps = 100)
{
    runQueued();
    for (int i = 0; i < steps && scheduler.pendingCount() > 0; ++i) {
        scheduler.advance(scheduler.nextDelay());
        runQueued();
    }
}

// A shown 1000-point window whose toolbar has a leading item ending at 100, a 100-point centre
// group "centre.a"/"centre.b", the spacer and a trailing segment "trail" starting at `segmentLeft`;
// the solver asks for segmentLeft − 624.
struct ComposedWindow {
    explicit ComposedWindow(double segmentLeft = 824)
        : scheduler(clock)
    {
        window.resize(1000, 400);
        toolbar = new FakeToolbar(&window, {{"lead", span(60, 100)},
                                            {"centre.a", span(500, 540)},
                                            {"centre.b", span(560, 600)},
                                            {ToolbarComposerSpacer::centreIdentifier, span(600, 632)},
                                            {"trail", span(segmentLeft, segmentLeft + 40)}});
        composition = std::make_unique<ToolbarComposition>(
            ToolbarCompositionSpec({"centre.a", "centre.b"}, {{"trail"}}), &scheduler);
        toolbar->composition = composition.get();
        window.show();
        QTest::qWaitForWindowExposed(&window);
    }

    void moveTrail(double left) { toolbar->item("trail").frame = span(left, left + 40); }

    void settle(int steps = 100) { settleQueues(scheduler, steps); }

    VirtualClock clock;
    ManualScheduler scheduler;
    QWidget window;
    FakeToolbar *toolbar = nullptr;
    std::unique_ptr<ToolbarComposition> composition;
};

// Switches floating presentations for one test.
struct FloatingScope {
    explicit FloatingScope(bool on) : previous(floatingAvailable()) { setFloatingAvailable(on); }
    ~FloatingScope()
    {
        setFloatingAvailable(previous);
        ToolbarComposition::liveResizeOverride.reset();
    }
    bool previous;
};
