#pragma once

#include <QWidget>
#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

// A small spinning ring: work under way, of unknown length.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_spin = nullptr;
};

// The notice at the bottom centre of the main window while a vault opens: a busy indicator and the
// status text on a capsule, 18 points above the window's bottom edge. It fades in and out over
// 0.2 seconds when a status text appears or goes; a new text while one shows only replaces it.
class OpeningNotice : public QWidget {
    Q_OBJECT
public:
    static constexpr int bottomGap = 18;
    static constexpr int fadeMs = 200;

    explicit OpeningNotice(QWidget *parent);

    void setStatus(const std::optional<QString> &status);
    bool isPresent() const { return m_present; }
    QString text() const;
    qreal opacity() const;
    QVariantAnimation *fade() const { return m_fade; }
    // Puts the capsule at the bottom centre of its parent.
    void place();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label = nullptr;
    QGraphicsOpacityEffect *m_effect = nullptr;
    QVariantAnimation *m_fade = nullptr;
    bool m_present = false;
};
