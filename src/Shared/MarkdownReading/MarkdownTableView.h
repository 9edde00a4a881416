#pragma once

#include "MarkdownLinkText.h"
#include "TovelCore/Editing/MarkdownTable.h"
#include "TovelText/AttributedString.h"
#include "TovelText/Color.h"
#include "TovelText/Font.h"

#include <QWidget>
#include <functional>
#include <optional>

// A pipe table in reading mode, as one widget: a tinted header row over its rule, body rows
// separated by hairlines, and a rounded outline. Every row shares the table's width equally among
// its own cells, so a short row has fewer, wider cells. Cell text is inline Markdown, selectable;
// its links open through the host's open action.
//
// A table may hold thousands of rows while a screen shows a few dozen: only the rows near the part
// of the table its scroll areas show have cell views. The others take a height estimated from their
// source until they are built and measured; a row scrolled far away is dropped again and keeps its
// measured height.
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

    // The view of a cell, its row built first when it is not; row −1 is the header. Null outside
    // the table.
    QWidget *cellView(int row, int column);
    // The view of a cell when its row is built, else null.
    QWidget *builtCellView(int row, int column) const;
    int builtRowCount() const;
    // Builds the rows near the part of the table on screen and drops the far ones.
    void updateVisible();

    // Rows kept built beyond the edges of what is shown, in points; rows further than three times
    // this are dropped.
    static constexpr int margin = 600;
    // The rows' rectangles as laid out at the current width, header first when there is one, and
    // the rules between; laid out first when the width changed.
    QList<QRectF> rowRects();
    QList<QRectF> ruleRects();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    // Rows are counted from the header when there is one: slot 0 is then table row −1.
    int slotCount() const;
    int tableRow(int slot) const { return m_table.header.isEmpty() ? slot : slot - 1; }
    const QStringList &sources(int slot) const;
    qreal ruleBelow(int slot) const;
    // Whether the row has its cell views (a row without cells has none to build).
    bool isBuilt(int slot) const;
    void buildSlot(int slot);
    void dropSlot(int slot);
    QWidget *makeCell(const QString &source, bool isHeader, int column);
    // The width each cell's text has in a row of `count` cells.
    static int textWidth(qreal width, qsizetype count);
    qreal estimatedHeight(int slot, int width) const;
    qreal measuredHeight(int slot, int width) const;
    qreal singleLineHeight() const;
    // Heights and tops for the width, measuring the built rows; true when the total changed.
    bool layOut(int width);
    void recomputeTops();
    void placeSlot(int slot);
    // The first slot whose row reaches below `y`.
    int slotAt(qreal y) const;
    void watchScrollAreas();
    void scheduleUpdate();
    static int viewHeight(const QWidget *view, int width);

    MarkdownTable m_table;
    Color m_ink;
    Font m_font;
    Restyle m_restyle;
    bool m_allowsRelativeLinks = false;
    LinkedCell m_linkedCell;
    MarkdownLinkText::OpenAction m_openAction;
    QList<QList<QWidget *>> m_views; // by slot; empty while the row is not built
    QList<qreal> m_heights;           // by slot, for m_width
    QList<qreal> m_tops;              // by slot, and the total height after the last
    int m_width = -1;
    mutable std::optional<qreal> m_lineHeight;
    bool m_updating = false;
    bool m_updatePending = false;
};
