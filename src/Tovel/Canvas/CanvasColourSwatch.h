#pragma once

#include <QAbstractButton>
#include <optional>

// A colour of the selection toolbar's colour and hue rows: a dot of the stored colour value it
// sets (none: the page colour, outlined and slashed), ringed in the accent when it is the
// selection's colour. Its name is its tool tip and accessible name.
class CanvasColourSwatch : public QAbstractButton {
    Q_OBJECT
public:
    CanvasColourSwatch(const std::optional<QString> &value, const QString &name, const std::optional<QString> &current,
                       QWidget *parent = nullptr);

    const std::optional<QString> &value() const { return m_value; }
    bool showsBorder() const { return !m_value; }
    bool showsSlash() const { return !m_value; }
    // Two absent values count as equal; strings compare exactly.
    bool showsRing() const { return m_value == m_current; }

    static constexpr int side = 23;
    static constexpr double dot = 16;
    static constexpr double ring = 22;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    std::optional<QString> m_value;
    std::optional<QString> m_current;
};

// The swatch that opens the row of custom hues: a wheel of the twelve hues, ringed while the
// selection has a custom colour or the hue row is open.
class CanvasOwnColourSwatch : public QAbstractButton {
    Q_OBJECT
public:
    CanvasOwnColourSwatch(const std::optional<QString> &current, bool huesShown, QWidget *parent = nullptr);

    bool showsRing() const { return m_ringed; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    bool m_ringed;
};
