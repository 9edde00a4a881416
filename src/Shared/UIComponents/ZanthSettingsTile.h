#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QPointer>

#include <functional>
#include <optional>

// One choice of a settings choice set: a small picture over a one-line caption; the chosen tile
// wears an accent ring around its picture. Selected and unselected tiles have the same geometry.
// Sizes follow the settings scale of the tile's place in the widget tree.
class ZanthSettingsTile : public QAbstractButton {
    Q_OBJECT
public:
    // Takes ownership of `picture` (sized by its size hint). No `help` makes the label the tooltip.
    ZanthSettingsTile(const QString &label, bool selected, std::optional<QString> help,
                      std::function<void()> action, QWidget *picture, QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QWidget *picture() const { return m_picture; }

    // The drawing's geometry at the current scale, in the tile's coordinates.
    qreal pictureMargin() const;   // padding around the picture
    qreal stackSpacing() const;    // between padded picture and caption
    qreal ringWidth() const;
    qreal ringInnerRadius() const; // follows the padded picture's bounds
    QRectF paddedPictureRect() const;
    QRectF captionRect() const;
    QFont captionFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    // Room kept around the stack so the ring, which lies outside the padded picture, is not cut.
    qreal ringRoom() const { return ringWidth(); }
    QSizeF stackSize() const;
    void placePicture();

    QString m_label;
    bool m_selected;
    QPointer<QWidget> m_picture;
};
