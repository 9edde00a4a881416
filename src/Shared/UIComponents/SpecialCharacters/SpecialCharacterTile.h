#pragma once

#include "Shared/UIComponents/SpecialCharacters/TileDropDelegate.h"

#include <QAbstractButton>
#include <QPoint>
#include <functional>
#include <optional>

// One entry of the palette: a square tile in the grid or a row with its name in the list. A
// button that paints its own hover and press highlight; characters without a visible glyph show
// their short label in a dashed box. On tiles of a user set a drop delegate reorders and adds.
class SpecialCharacterTile : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { tile, row };

    static constexpr int tileHeight = 38;
    static constexpr int rowMinimumHeight = 34;
    static constexpr qreal glyphPointSize = 20;
    static constexpr qreal glyphMinimumScale = 0.4;
    static constexpr qreal labelPointSize = 9;
    static constexpr qreal labelMinimumScale = 0.6;

    explicit SpecialCharacterTile(QWidget *parent = nullptr);

    void setEntry(const QString &character, const std::optional<QString> &customName, Style style);
    const QString &character() const { return m_character; }
    const QString &name() const { return m_name; }
    const std::optional<QString> &customName() const { return m_customName; }
    const QString &codePoints() const { return m_codePoints; }
    const std::optional<QString> &label() const { return m_label; }
    Style style() const { return m_style; }

    bool isHovered() const { return m_hovered; }
    void setHovered(bool hovered);

    // The Unicode name and code points with a custom name, the code points alone without.
    QString accessibleValue() const;

    // Called with true when the pointer enters, false when it leaves.
    std::function<void(bool)> onHover;
    // A drag begins (true) and ends, wherever it was dropped (false).
    std::function<void(bool)> onDrag;

    // Only tiles with a delegate accept drops.
    void setDropDelegate(std::optional<TileDropDelegate> delegate);
    const std::optional<TileDropDelegate> &dropDelegate() const { return m_dropDelegate; }

    // The font size at which `text` fits `width` on one line: `pointSize` shrunk step by step,
    // never below `pointSize * minimumScale`.
    static qreal fittingPointSize(const QFont &font, const QString &text, qreal width, qreal pointSize,
                                  qreal minimumScale);

    // Lets go of a tile that is no longer shown. The tile a drag started from stays until the
    // drag ends: the drag's own event loop still runs inside it.
    void retire();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void paintGlyph(QPainter &painter, const QRectF &frame) const;
    void startDrag();

    QString m_character;
    QString m_name;
    std::optional<QString> m_customName;
    QString m_codePoints;
    std::optional<QString> m_label;
    Style m_style = Style::tile;
    bool m_hovered = false;
    std::optional<TileDropDelegate> m_dropDelegate;
    std::optional<QPoint> m_pressPoint;
    bool m_dragRunning = false;
    bool m_retired = false;
};
