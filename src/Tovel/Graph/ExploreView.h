#pragma once

#include "TovelCore/Graph/ExploreModel.h"
#include "TovelCore/Support/Scheduler.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>

class EmptyStateView;
class ExploreChip;
class ExploreGroupChip;
class ExploreWebArea;
class GraphTextButton;
class QAbstractButton;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class VaultStore;

// The Explore pane: a force-laid web of the notes around one centre note, shown in place of the
// editor. Above the web a controls bar (depth, shared links, folder filter, zoom, fit, open,
// close), below it a caption bar that tells why the traced note is in the web. The pane steps the
// layout every 16 ms until it comes to rest; hovering or focusing a chip traces its links; clicking
// the centre opens it and clicking another chip re-centres the web there.
class ExploreView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 stepMs = 16;
    static inline const QString hintText =
        QStringLiteral("Hover a note to trace its links. Click to centre the web on it; click the centre to open it.");

    explicit ExploreView(VaultStore &store, QWidget *parent = nullptr);
    ~ExploreView() override;

    // Absent until the pane has been shown with a centre to show.
    ExploreModel *model() const { return m_model; }
    // The hovered note, else the note whose chip has keyboard focus.
    std::optional<QString> tracedID() const;
    bool isStepping() const { return m_stepTask != 0; }

    // The parts, for the tests' inspection.
    QWidget *content() const { return m_content; }
    QLabel *centreTitle() const { return m_centreTitle; }
    QAbstractButton *depthButton(int depth) const;
    QCheckBox *sharedBox() const { return m_shared; }
    QScrollArea *groupStrip() const { return m_groupStrip; }
    QList<ExploreGroupChip *> groupChips() const { return m_groupChips; }
    QLabel *hiddenLabel() const { return m_hidden; }
    GraphTextButton *zoomOutButton() const { return m_zoomOut; }
    GraphTextButton *zoomInButton() const { return m_zoomIn; }
    GraphTextButton *fitButton() const { return m_fit; }
    GraphTextButton *openButton() const { return m_open; }
    GraphTextButton *closeButton() const { return m_close; }
    ExploreWebArea *area() const { return m_area; }
    EmptyStateView *emptyState() const { return m_empty; }
    QList<ExploreChip *> chips() const;
    ExploreChip *chip(const QString &id) const { return m_chips.value(id); }
    QLabel *captionTitle() const { return m_captionTitle; }
    QLabel *captionText() const { return m_captionText; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *makeControls();
    QWidget *makeCaptionBar();
    void start();
    void rebuild();
    void modelChanged(ExploreModel::Prop prop);
    void refreshGraph();
    void refreshControls();
    void refreshGroupChips();
    void toggleGroup(const QString &name);
    void setOptions(const NoteWebGraph::Options &options);
    void placeWeb();
    void applyTrace(bool animate);
    void refreshCaption();
    void setFocused(const QString &id, bool focused);
    void chipClicked(const QString &id);
    void discard(ExploreChip *chip);
    void updateStepping();
    void pass();
    bool reduceMotion() const;

    QPointer<VaultStore> m_store;
    Scheduler &m_scheduler;
    ExploreModel *m_model = nullptr;
    std::optional<ExploreModel::Camera> m_panStart;
    std::optional<ExploreModel::Camera> m_zoomStart;
    std::optional<QString> m_draggingID;
    std::optional<QString> m_focusedID;
    std::optional<QString> m_traced; // as last applied, to animate only real changes
    Scheduler::TaskId m_stepTask = 0;
    // Set during a simulation step: the step moves the layout and raises the frame, and the web
    // is placed once for both.
    bool m_inStep = false;
    bool m_placeAfterStep = false;

    QWidget *m_content = nullptr;
    QLabel *m_centreTitle = nullptr;
    QAbstractButton *m_depthOne = nullptr;
    QAbstractButton *m_depthTwo = nullptr;
    QCheckBox *m_shared = nullptr;
    QScrollArea *m_groupStrip = nullptr;
    QHBoxLayout *m_groupRow = nullptr;
    QList<ExploreGroupChip *> m_groupChips;
    QLabel *m_hidden = nullptr;
    GraphTextButton *m_zoomOut = nullptr;
    GraphTextButton *m_zoomIn = nullptr;
    GraphTextButton *m_fit = nullptr;
    GraphTextButton *m_open = nullptr;
    GraphTextButton *m_close = nullptr;
    ExploreWebArea *m_area = nullptr;
    EmptyStateView *m_empty = nullptr;
    QHash<QString, ExploreChip *> m_chips;
    QLabel *m_captionTitle = nullptr;
    QLabel *m_captionText = nullptr;
};
