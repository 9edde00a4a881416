#pragma once

#include "Shared/UIComponents/ToolbarBinding.h"
#include "TovelText/Font.h"

#include <QString>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QSlider;

// How a document view fits its pages to the window.
enum class ZoomFit { none, width, page };

QString rawValue(ZoomFit fit);
// Case-sensitive: only the exact raw values name a fit.
std::optional<ZoomFit> zoomFitFromRaw(const QString &raw);

// A mini slider over a zoom factor (1 = 100 %) with the truncated percentage beside it. The slider
// writes the zoom while it is dragged; the owner calls refresh() after changing the zoom itself.
class ZoomControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int sliderWidth = 80;
    static constexpr int readoutWidth = 36;
    static constexpr qreal readoutPointSize = 11;
    // Positions of the slider, fine enough that no step shows across its 80 points.
    static constexpr int sliderSteps = 10000;

    ZoomControl(ToolbarBinding<double> zoom, double minZoom = 0.25, double maxZoom = 4, QWidget *parent = nullptr);

    // The read-out: zoom × 100 truncated toward zero, then "%"; "—" when that is not a number a
    // 64-bit integer holds.
    static QString readout(double zoom);

    double minZoom() const { return m_minZoom; }
    double maxZoom() const { return m_maxZoom; }
    QSlider *slider() const { return m_slider; }
    QLabel *readoutLabel() const { return m_readout; }
    void refresh();

private:
    void sliderMoved(int position);

    ToolbarBinding<double> m_zoom;
    double m_minZoom;
    double m_maxZoom;
    QSlider *m_slider;
    QLabel *m_readout;
    bool m_refreshing = false;
};

// A pop-down menu titled with the zoom percentage: one or two pages (with a page binding), the
// presets inside the range, and fit to width or page (with a fit binding). The menu is rebuilt
// from the bindings each time it opens; the owner calls refresh() after changing them itself.
class ZoomMenu : public QToolButton {
    Q_OBJECT
public:
    struct Labels {
        QString onePage;
        QString twoPages;
        QString fitWidth;
        QString fitPage;
    };

    static constexpr std::array<double, 9> presets{0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4};
    static constexpr qreal titlePointSize = 11;

    ZoomMenu(ToolbarBinding<double> zoom, double rangeLower, double rangeUpper, const QString &accessibilityName,
             std::optional<ToolbarBinding<bool>> twoPages, std::optional<ToolbarBinding<ZoomFit>> fit, Labels labels,
             QWidget *parent = nullptr);

    // zoom × 100 rounded to the nearest integer (halves away from zero), then "%"; "—" when that
    // is not a number a 64-bit integer holds.
    static QString percent(double zoom);
    // Whether a preset shows as chosen: the zoom lies within 0.001 of it and no fit mode is set.
    static bool ticks(double preset, double zoom, ZoomFit fit);
    // The presets offered for a range (bounds included; reversed bounds count as swapped) and
    // zoom: none when the zoom has no percentage to show.
    static QList<double> offeredPresets(double rangeLower, double rangeUpper, double zoom);
    // The title face: the interface face when its digits share one width, else the monospaced one.
    static Font titleFont();

    void refresh();

private:
    void updateTitle();
    void rebuildMenu();

    ToolbarBinding<double> m_zoom;
    double m_rangeLower;
    double m_rangeUpper;
    std::optional<ToolbarBinding<bool>> m_twoPages;
    std::optional<ToolbarBinding<ZoomFit>> m_fit;
    Labels m_labels;
};
