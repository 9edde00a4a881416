#pragma once

#include "TovelCore/Graph/LocalGraph.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelCore/Vault/TovelNote.h"
#include "Tovel/Graph/GraphPanelLayout.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>

class EmptyStateView;
class GraphPanelArea;
class GraphPanelChip;
class GraphTextButton;
class QLabel;
class QVBoxLayout;
class VaultStore;

// The local graph beside the note panes: the note as a chip in the middle, its parents above,
// children below, siblings left and related notes right, joined by curved links that drift slowly
// while the panel is shown. Hovering or focusing a neighbour traces its link and says in the
// footer why it is there; clicking it selects it. "More" pills open the inspector's lists, and
// under the graph the notes that mention this one without linking it can be linked or dismissed.
class GraphPanelView : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 400;
    static constexpr int areaInset = 8;
    // Far fewer than the 30 redraws a second allowed: a chip drifts at most about three points a
    // second and sits on whole points, so five frames a second still show every step it takes,
    // one point at a time, and the window's thread rests in between.
    static constexpr qint64 frameMs = 200;
    static constexpr int selectDurationMs = 220;
    static inline const QString zoneHintsKey = QStringLiteral("TovelShowZoneHints");

    GraphPanelView(VaultStore &store, const TovelNote &note, QWidget *parent = nullptr);
    ~GraphPanelView() override;

    // The note's local graph, built once per note, note set and index (kept for the whole process).
    const LocalGraph &graph();
    // How many graphs the memo has built in this process.
    static qint64 graphBuilds();
    // Empties the memo: for a second store in one process, whose generations start again.
    static void forgetGraph();

    std::optional<QString> highlightedID() const { return m_hovered ? m_hovered : m_focusedID; }
    // Seconds since 1 January 2001 UTC at the last frame; 0 while the clock is stopped.
    double time() const { return m_time; }
    bool isClockRunning() const { return m_frameTask != 0; }
    bool showZoneHints() const;

    // The parts, for the window's and the tests' inspection.
    QLabel *countLabel() const { return m_count; }
    QLabel *footerCaption() const { return m_footerCaption; }
    GraphTextButton *zoneHintsButton() const { return m_hintsButton; }
    GraphPanelArea *area() const { return m_area; }
    EmptyStateView *emptyState() const { return m_empty; }
    QList<GraphPanelChip *> chips() const;
    GraphPanelChip *chip(const QString &id) const { return m_chips.value(id); }
    QList<QLabel *> zoneCaptions() const { return m_captions; }
    QList<QWidget *> morePills() const { return m_pills; }
    QWidget *suggestionsSection() const { return m_suggestions; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeFooter();
    const TovelNote &centreNote() const;
    void rebuild();
    void layoutArea();
    void placeChips();
    void applyHighlight(bool animate);
    void refreshSuggestions();
    void updateClock();
    void scheduleFrame();
    void frame();
    void setHovered(const QString &id, bool hovering);
    void setFocused(const QString &id, bool focused);
    void dismiss(const TovelNote &mentioner);
    bool reduceMotion() const;

    QPointer<VaultStore> m_store;
    Scheduler &m_scheduler;
    TovelNote m_note;
    std::optional<QString> m_hovered;
    std::optional<QString> m_focusedID;
    double m_time = 0;
    Scheduler::TaskId m_frameTask = 0;

    QLabel *m_count = nullptr;
    QLabel *m_footerCaption = nullptr;
    GraphTextButton *m_hintsButton = nullptr;
    GraphPanelArea *m_area = nullptr;
    EmptyStateView *m_empty = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_suggestions = nullptr;
    QHash<QString, GraphPanelChip *> m_chips;
    QList<QLabel *> m_captions;
    QList<QWidget *> m_pills;
    std::optional<PlacedGraph> m_placed;
    // Set while hidden: the graph shown is not the note's current one.
    bool m_stale = false;
};

// The graph area's painted layers: the dot grid behind, then the links. It takes no clicks of its
// own beyond what its child chips and pills take.
class GraphPanelArea : public QWidget {
    Q_OBJECT
public:
    enum class EdgeState { plain, highlighted, dimmed };
    struct Link {
        QPointF from;
        QPointF to;
        PlacedGraph::Zone zone = PlacedGraph::Zone::parent;
        int weight = 1;
        EdgeState state = EdgeState::plain;
        bool operator==(const Link &) const = default;
    };

    explicit GraphPanelArea(QWidget *parent = nullptr);
    void setLinks(QList<Link> links);
    const QList<Link> &links() const { return m_links; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Link> m_links;
};
