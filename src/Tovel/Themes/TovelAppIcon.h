#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

// The application's icon at a given size, clipped to its rounded square; a drawn stand-by (an
// accent gradient tile with the link symbol) while no icon image exists.
class TovelAppIcon : public QWidget {
    Q_OBJECT
public:
    explicit TovelAppIcon(qreal size, QWidget *parent = nullptr);

    // The icon image, looked up once for the process on first use: the compiled-in resource, a
    // file beside the executable, then the application's window icon. Absent when none exists.
    static const std::optional<QImage> &iconImage();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
};
