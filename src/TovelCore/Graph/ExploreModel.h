#pragma once

#include "TovelCore/Graph/ForceLayout.h"
#include "TovelCore/Graph/NoteWebGraph.h"

#include <QObject>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <optional>

class NoteIndex;
struct TovelNote;

// The state behind the explore web: the graph around a centre note, the force layout that places
// its nodes, the build options, the camera, the hovered node, a frame counter for redrawing and
// the view's size. Main thread only.
//
// Observation: `changed(prop)` after every change. Assigning a value equal to the current one
// stores it and announces nothing; changes of the layout in place and raises of `frame` always
// announce.
class ExploreModel : public QObject {
    Q_OBJECT
public:
    enum class Prop { graph, layout, options, camera, hovered, frame, size, cameraIsManual };
    Q_ENUM(Prop)

    // How graph space maps to the view: a graph point (x, y) shows at the view's middle plus `pan`
    // plus `scale` times (x, y).
    struct Camera {
        QSizeF pan;
        double scale = 1;
        bool operator==(const Camera &other) const
        {
            return pan.width() == other.pan.width() && pan.height() == other.pan.height() && scale == other.scale;
        }
    };

    using Layout = ForceLayout<QString>;

    ExploreModel(const QString &centre, const QHash<QString, TovelNote> &notesByID, const NoteIndex &index,
                 bool reduceMotion, const NoteWebGraph::Options &options = {}, QObject *parent = nullptr);

    const NoteWebGraph &graph() const { return m_graph; }
    const Layout &layout() const { return m_layout; }
    const NoteWebGraph::Options &options() const { return m_options; }
    // Takes effect at the next rebuild.
    void setOptions(const NoteWebGraph::Options &options);
    const Camera &camera() const { return m_camera; }
    void setCamera(const Camera &camera);
    const std::optional<QString> &hovered() const { return m_hovered; }
    void setHovered(const std::optional<QString> &id);
    qint64 frame() const { return m_frame; }
    const QSizeF &size() const { return m_size; }
    bool cameraIsManual() const { return m_cameraIsManual; }

    // A new graph for a (possibly new) centre with the current options; notes that stay keep their places.
    void rebuild(const QString &centre, const QHash<QString, TovelNote> &notesByID, const NoteIndex &index);
    // Frames the whole graph in the view and makes the camera follow the graph again.
    void fit();
    // One simulation tick unless the layout has settled.
    void step();

    // Node drags, with points in view coordinates. An unknown id moves nothing but still raises `frame`.
    void beginDrag(const QString &id, QPointF at);
    void drag(const QString &id, QPointF to);
    void endDrag(const QString &id);

    QPointF graphPoint(double x, double y) const;
    // Where a node shows in the view; nothing when the layout has no such node.
    std::optional<QPointF> point(const QString &id) const;

    // Sizes of 1 point or less in either direction are passed over (views report them while laid out).
    void resize(QSizeF size);
    void panBy(QSizeF translation, const Camera &start);
    void zoom(double factor, const std::optional<Camera> &start = std::nullopt);

    // The sentence shown for a node.
    QString caption(const QString &id) const;
    // The node and every node an edge joins it to.
    QSet<QString> neighbours(const QString &id) const;

signals:
    void changed(ExploreModel::Prop prop);

private:
    static Layout makeLayout(const NoteWebGraph &graph, const QHash<QString, QPointF> &seed, QSizeF size);
    static NoteWebGraph buildGraph(const QString &centre, const QHash<QString, TovelNote> &notesByID,
                                   const NoteIndex &index, const NoteWebGraph::Options &options);
    void settleIfStill();
    void layoutChanged() { emit changed(Prop::layout); }
    void raiseFrame();
    void setCameraIsManual(bool manual);

    template <typename T>
    void assign(T &field, const T &value, Prop prop)
    {
        if (field == value) {
            field = value;
            return;
        }
        field = value;
        emit changed(prop);
    }

    NoteWebGraph m_graph;
    Layout m_layout;
    NoteWebGraph::Options m_options;
    Camera m_camera;
    std::optional<QString> m_hovered;
    qint64 m_frame = 0;
    QSizeF m_size{800, 560};
    bool m_cameraIsManual = false;
    const bool m_reduceMotion;
};
