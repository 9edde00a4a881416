#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>

// Where the welcome window's two columns lie, in the top-left coordinates of the window, so that
// content hosted in a column (or laid over the whole window) can pad itself to line up with them.
// Starts from estimates and changes only through `update`, which signals real changes only.
class WelcomeWindowLayout final : public QObject {
    Q_OBJECT
public:
    enum class Column { sidebar, content };

    struct EdgeInsets {
        qreal top = 0;
        qreal leading = 0;
        qreal bottom = 0;
        qreal trailing = 0;
        bool operator==(const EdgeInsets &) const = default;
    };

    WelcomeWindowLayout(QSizeF windowSize, qreal columnWidth, QObject *parent = nullptr);

    QRectF sidebarFrame() const { return m_sidebarFrame; }
    QRectF contentFrame() const { return m_contentFrame; }
    QSizeF windowSize() const { return m_windowSize; }

    // Ignored while either rectangle is empty, which keeps the last good values mid-layout.
    void update(const QRectF &sidebar, const QRectF &content, QSizeF windowSize);

    // The insets that carry the column's edges onto `placing`.
    EdgeInsets padding(const QRectF &placing, Column in) const;
    // The insets that carry `container`'s edges onto `placing`, none below 0.
    static EdgeInsets padding(const QRectF &placing, const QRectF &container);

signals:
    void sidebarFrameChanged(const QRectF &frame);
    void contentFrameChanged(const QRectF &frame);
    void windowSizeChanged(QSizeF size);

private:
    QRectF m_sidebarFrame;
    QRectF m_contentFrame;
    QSizeF m_windowSize;
};
