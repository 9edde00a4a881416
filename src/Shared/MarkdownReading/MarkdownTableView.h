#pragma once

#include "MarkdownLinkText.h"
#include "TovelCore/Editing/MarkdownTable.h"
#include "TovelText/AttributedString.h"
#include "TovelText/Color.h"
#include "TovelText/Font.h"

#include <QWidget>
#include <functional>

// A pipe table in reading mode, as one widget: a tinted header row over its rule, body rows
// separated by hairlines, and a rounded outline. Every row shares the table's width equally among
// its own cells, so a short row has fewer, wider cells. Cell text is inline Markdown, selectable;
// its links open through the host's open action.
class MarkdownTableView : public QWidget {
    Q_OBJECT
public:
    using Restyle = std::function<AttributedString(const AttributedString &)>;
    // Draws a cell that holds a link: the cell's text, whether it is a header cell, and the
    // column's alignment.
    using LinkedCell = std::function<QWidget *(const AttributedString &text, bool isHeader, Qt::Alignment alignment)>;

    static constexpr qreal cellVerticalInset = 6;
    static constexpr qreal cellHorizontalInset = 9;
    static constexpr qreal headerRule = 1;
    static constexpr qreal bodyRule = 0.5;
    static constexpr qreal outlineRadius = 4;
    static constexpr qreal outlineWidth = 0.5;

    MarkdownTableView(MarkdownTable table, Color ink, Font font, Restyle restyle = {}, bool allowsRelativeLinks = false,
                      LinkedCell linkedCell = {}, QWidget *parent = nullptr);

    const MarkdownTable &table() const { return m_table; }
    // Where cell links go: the reading view's open action. Without one a click opens nothing.
    void setOpenAction(MarkdownLinkText::OpenAction action) { m_openAction = std::move(action); }

    // The cell's text as shown: escaped bars as bars, inline Markdown rendered, then restyled.
    AttributedString cellText(const QString &source) const;
    static Qt::Alignment alignment(const MarkdownTable &table, qsizetype column);

    // The view of a cell; row −1 is the header. Null outside the table.
    QWidget *cellView(int row, int column) const;
    // The rows' rectangles as laid out, header first when there is one, and the rules between.
    QList<QRectF> rowRects() const { return layoutFor(width()).rows; }
    QList<QRectF> ruleRects() const { return layoutFor(width()).rules; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Cell {
        QWidget *view = nullptr;
        int row = -1;
        int column = 0;
    };
    struct Layout {
        QList<QRectF> rows;
        QList<QRectF> rules;
        QList<QRectF> cells; // one per m_cells entry, the cell's view
        qreal height = 0;
    };

    void addRow(const QStringList &cells, int row);
    Layout layoutFor(qreal width) const;
    static int viewHeight(const QWidget *view, int width);

    MarkdownTable m_table;
    Color m_ink;
    Font m_font;
    Restyle m_restyle;
    bool m_allowsRelativeLinks = false;
    LinkedCell m_linkedCell;
    MarkdownLinkText::OpenAction m_openAction;
    QList<Cell> m_cells;
};
