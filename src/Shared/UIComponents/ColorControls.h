#pragma once

#include "Shared/UIComponents/ColorWell.h"
#include "Shared/UIComponents/ToolbarBinding.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelText/Font.h"

#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// A colour well of fixed size that follows every change in its binding and reports a change once
// no further one has come for 0.2 seconds.
class NativeColorWell : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ToolbarBinding<QColor> color{};
        std::function<void(const QColor &)> onColorChange{};
        qreal width = 32;
        qreal height = 22;
    };
    static constexpr qint64 reportDelayMs = 200;

    // Without a scheduler the well uses real timers.
    explicit NativeColorWell(Inputs inputs, Scheduler *scheduler = nullptr, QWidget *parent = nullptr);
    ~NativeColorWell() override;

    void updateView(const Inputs &inputs);
    ColorWell *well() const { return m_well; }

private:
    void colorChanged();

    Inputs m_parent;
    std::unique_ptr<Scheduler> m_ownScheduler;
    Scheduler *m_scheduler;
    Scheduler::TaskId m_pendingCommit = 0;
    ColorWell *m_well;
};

// A 34 × 30 toolbar control: a short label over a thin colour bar. A click on the label applies
// the colour again; a click on the bottom strip opens a colour picker.
class ToolbarColorButton : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString label{};
        Font labelFont{};
        ToolbarBinding<QColor> color{};
        std::optional<QColor> displayColor{};
        std::function<void(const QColor &)> onColorChange{};
        bool isHighlightStyle = false;
        std::function<void()> onOpenPicker{};
    };
    static constexpr QSize frameSize{34, 30};
    static constexpr int stripHeight = 10;

    explicit ToolbarColorButton(Inputs inputs, QWidget *parent = nullptr);

    // Refreshes the colours and the variant; the callbacks stay those of creation.
    void updateView(const Inputs &inputs);
    void updateColor(const QColor &color, const std::optional<QColor> &displayColor, bool isHighlightStyle);

    ColorWell *colorWell() const { return m_well; }
    QLabel *textLabel() const { return m_label; }
    QColor barColor() const { return m_barColor; }
    QColor labelColor() const { return m_labelColor; }
    bool isHighlightStyle() const { return m_isHighlightStyle; }

    QSize sizeHint() const override { return frameSize; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void colorDidChange();
    void setLabelColor(const QColor &color);

    Inputs m_parent;
    ColorWell *m_well;
    QLabel *m_label;
    QColor m_barColor;
    QColor m_labelColor;
    bool m_isHighlightStyle;
};
