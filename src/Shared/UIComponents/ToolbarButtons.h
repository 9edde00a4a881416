#pragma once

#include <QAbstractButton>

#include <functional>

// The plate shared by toolbar buttons: a rounded rectangle behind the content, grey while the
// pointer is over the button.
class ToolbarPlateButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 4;
    static constexpr qreal plateOpacity = 0.15;

    ToolbarPlateButton(const QString &label, std::function<void()> action, QWidget *parent);

    bool isHovering() const { return m_hovering; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintPlate(QPainter &painter, const QColor &fill) const;

private:
    void setHovering(bool hovering);

    std::function<void()> m_action;
    bool m_hovering = false;
};

// A 28 × 24 icon button with an "on" state: tinted accent plate and glyph while active, the grey
// hover plate otherwise.
class TbHoverButton : public ToolbarPlateButton {
    Q_OBJECT
public:
    static constexpr QSize frameSize{28, 24};
    static constexpr qreal glyphPointSize = 13;

    TbHoverButton(const QString &icon, const QString &label, bool isActive = false,
                  std::function<void()> action = {}, QWidget *parent = nullptr);

    const QString &icon() const { return m_icon; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    // The plate's colour now; transparent when no plate shows.
    QColor plateColor() const;
    QColor glyphColor() const;

    QSize sizeHint() const override { return frameSize; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    bool m_active;
};

// A text button with the hover plate. The text is shown as given; longer texts widen the button
// beyond its 24 × 24 minimum.
class TbTextButton : public ToolbarPlateButton {
    Q_OBJECT
public:
    static constexpr int minimumSide = 24;
    static constexpr qreal textPointSize = 11;

    TbTextButton(const QString &text, const QString &label, std::function<void()> action = {},
                 QWidget *parent = nullptr);

    QColor plateColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
