#pragma once

#include "TovelText/Color.h"

#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>

// A toolbar glyph sized and weighted by ToolbarGlyphMetrics, drawn from its template image in a
// colour role read at each paint. `rendered` asks for the template image even for glyphs the
// platform could draw as text; here every glyph is an outline image, so both paths draw the same.
class ToolbarSymbol : public QWidget {
    Q_OBJECT
public:
    ToolbarSymbol(const QString &name, QFont::Weight weight, bool rendered, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    QFont::Weight weight() const { return m_weight; }
    bool isRendered() const { return m_rendered; }
    void setForeground(std::function<Color()> role);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QFont::Weight m_weight;
    bool m_rendered;
    std::function<Color()> m_foreground;
};

// A glyph with a colour bar under it: the colour a colour control would apply. Without a colour
// the bar is an empty outline.
class ToolbarSwatchIcon : public QWidget {
    Q_OBJECT
public:
    ToolbarSwatchIcon(const QString &symbol, std::optional<Color> color, QFont::Weight weight, QWidget *parent = nullptr);

    static constexpr QSizeF barSize{14, 3};
    static constexpr qreal barTopBelowMiddle = 6.5;
    static constexpr qreal glyphLift = 1.5;
    static constexpr qreal barCornerRadius = 1;
    static constexpr qreal barStrokeWidth = 0.5;

    // How far the glyph moves up (negative: down) to make room for the bar.
    static qreal lift(const QString &symbol);

    const QString &symbol() const { return m_symbol; }
    const std::optional<Color> &color() const { return m_color; }
    void setColor(std::optional<Color> color);
    // The bar's rectangle in widget coordinates.
    QRectF barRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    std::optional<Color> m_color;
    QFont::Weight m_weight;
};
