#pragma once

#include "TovelText/Color.h"

#include <QAbstractButton>
#include <functional>

// The canvas chrome's 28-point icon button: a symbol on a rounded plate that shows when the
// button is on or hovered. Its name is both its tool tip and its accessible name.
class ChromeIconButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Flags {
        bool tinted = false;
        bool isOn = false;
        bool destructive = false;
        bool enabled = true;
    };

    ChromeIconButton(const QString &symbol, const QString &name, Flags flags, std::function<void()> action,
                     QWidget *parent = nullptr);

    const QString &symbol() const { return m_symbol; }
    const QString &name() const { return m_name; }
    const Flags &flags() const { return m_flags; }
    // For chrome that stays while what it may do changes (the enabled state follows the flags).
    void setFlags(Flags flags);
    bool isOn() const { return m_flags.isOn; }
    bool isHovering() const { return m_hovering; }

    // The icon's colour, first matching rule winning: white when on, then red, accent, secondary
    // text, and secondary text at 40 % when disabled.
    Color ink() const;
    // The plate behind the icon; transparent when none shows.
    QColor plate() const;

    QSize sizeHint() const override { return {int(side), int(side)}; }

    static constexpr double side = 28;
    static constexpr double plateRadius = 7;
    static constexpr double symbolSize = 13;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QString m_symbol;
    QString m_name;
    Flags m_flags;
    bool m_hovering = false;
};
