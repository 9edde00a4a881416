#pragma once

#include "TovelText/Color.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <optional>

class QVariantAnimation;

// Small pieces the launcher is drawn with.
namespace LauncherViews {

// The launcher's fonts are the system face at the sizes the layout names.
QFont font(qreal pointSize, QFont::Weight weight = QFont::Normal);
// A label in the given font and colour role.
QLabel *label(const QString &text, const QFont &font, const Color &colour, QWidget *parent);
// A section heading ("Start", "Recent vaults").
QLabel *heading(const QString &text, QWidget *parent);

} // namespace LauncherViews

// A rounded plate behind grouped content, filled with the primary text colour at a low opacity.
class RoundedPlate : public QWidget {
public:
    RoundedPlate(qreal radius, qreal opacity, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    qreal m_opacity;
};

// A one-line text shortened in its middle when it does not fit.
class MiddleElidedLabel : public QWidget {
public:
    explicit MiddleElidedLabel(const QString &text, QWidget *parent = nullptr);
    const QString &text() const { return m_text; }
    // What is drawn at the current width.
    QString shownText() const;
    void setColour(const Color &colour) { m_colour = colour; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Color m_colour;
};

// One start tile: a symbol, a title and a description on a rounded card. Its fill follows hover
// and selection; a selected card wears a ring, in the accent colour while the tiles hold the
// keyboard and grey otherwise.
class ActionCard : public QAbstractButton {
public:
    struct State {
        bool isSelected = false;
        bool isHovered = false;
        bool regionFocused = true;
        bool operator==(const State &) const = default;
    };

    ActionCard(const QString &symbol, const QString &title, const QString &description, QWidget *parent = nullptr);

    State state() const { return m_state; }
    void setState(State state);
    std::function<void(bool)> onHover;

    static constexpr qreal quietFill = 0.035;
    static constexpr qreal litFill = 0.075;
    // The fill opacity drawn now (it moves towards the state's over 0.12 seconds).
    qreal fillOpacity() const { return m_fill; }
    // The ring's colour; absent while the card is not selected.
    std::optional<QColor> ringColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Wrapped descriptions need the card's width to know its height.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void settleFill();

    State m_state;
    qreal m_fill = quietFill;
    QVariantAnimation *m_fade = nullptr;
};
