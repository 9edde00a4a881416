#pragma once

#include <QWidget>

// A small drawing of an appearance, a page with a card on it, for the picture of a settings tile:
// light, dark, or both side by side for the automatic choice. Decorative, 88 by 56 at scale 1.
class ZanthSettingsThemePicture : public QWidget {
public:
    enum class Kind { automatic, light, dark };

    explicit ZanthSettingsThemePicture(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void half(class QPainter &painter, const QRectF &rect, bool dark) const;

    Kind m_kind;
};
