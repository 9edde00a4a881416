#pragma once

#include "LazyRowsView.h"
#include "MarkdownLinkText.h"
#include "TovelCore/Editing/MarkdownTable.h"
#include "TovelText/AttributedString.h"
#include "TovelText/Color.h"
#include "TovelText/Font.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class DrawnText;

// A pipe table in reading mode, as one widget: a tinted header row over its rule, body rows
// separated by hairlines, and a rounded outline. Every row shares the table's width equally among
// its own cells, so a short row has fewer, wider cells. Cell text is inline Markdown, selectable;
// its links open through the host's open action.
//
// A table may hold thousands of rows while a screen shows a few dozen: only the rows near the part
// of the table its scroll areas show are laid out, the others take an estimated height. The table
// draws its cells' texts itself in one pass; a cell gets a text view of its own (selectable, its
// links clickable, focusable) only where the pointer reaches it, placed exactly over what was drawn.
class MarkdownTableView : public LazyRowsView {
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
    ~MarkdownTableView() override;

    const MarkdownTable &table() const { return m_table; }
    // Where cell links go: the reading view's open action. Without one a click opens nothing.
    void setOpenAction(MarkdownLinkText::OpenAction action) { m_openAction = std::move(action); }

    // The cell's text as shown: escaped bars as bars, inline Markdown rendered, then restyled.
    AttributedString cellText(const QString &source) const;
    static Qt::Alignment alignment(const MarkdownTable &table, qsizetype column);

    // The interactive view of a cell, made over its drawn text (its row built first when it is
    // not), as the pointer reaching the cell makes it; row −1 is the header. Null outside the table.
    QWidget *cellView(int row, int column);
    // The cell's view when it has one now (the pointer reached it, or the host made it), else null.
    QWidget *builtCellView(int row, int column) const;
    // The text the cell shows while its row is built, else a null string.
    QString shownText(int row, int column) const;
    // Where the cell's text is drawn in the table while its row is built, else an empty rectangle.
    QRect cellTextRect(int row, int column) const;
    // Where the cell's character at `index` is drawn in the table, else an empty rectangle.
    QRectF characterRect(int row, int column, qsizetype index) const;

    // The rows' rectangles as laid out at the current width, header first when there is one, and
    // the rules between; laid out first when the width changed.
    QList<QRectF> rowRects();
    QList<QRectF> ruleRects();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QWidget *liveWidgetAt(QPointF point) override;
    QWidget *mouseTargetOf(QWidget *live) const override;

    QList<QWidget *> makeRow(int slot) override;
    void dropRow(int slot, const QList<QWidget *> &views) override;
    qreal estimatedHeight(int slot, int width) const override;
    qreal measuredHeight(int slot, const QList<QWidget *> &views, int width) const override;
    qreal layOutRow(int slot, const QList<QWidget *> &views, int width) override;
    qreal gapBelow(int slot) const override;
    void placeRow(int slot, const QList<QWidget *> &views, const QRectF &rowRect) override;
    bool isEmptyRow(int slot) const override { return sources(slot).isEmpty(); }

private:
    // Rows are counted from the header when there is one: slot 0 is then table row −1.
    int slotCount() const;
    int slotOf(int row) const { return m_table.header.isEmpty() ? row : row + 1; }
    int tableRow(int slot) const { return m_table.header.isEmpty() ? slot : slot - 1; }
    const QStringList &sources(int slot) const;
    // A built cell: its text drawn by the table, or a view the host made for it.
    struct Cell {
        AttributedString text;
        std::unique_ptr<DrawnText> drawn;
        QWidget *view = nullptr;
        QRect place; // where its text goes, in the table
    };
    // A cell's own text view, over its drawn text while the pointer is there, the user selects in
    // it or it has the focus.
    struct LiveCell {
        MarkdownLinkText *view = nullptr;
        int slot = -1;
        int column = -1;
    };

    Cell makeCell(const QString &source, bool isHeader, int column);
    MarkdownLinkText::Content cellContent(const AttributedString &text, bool isHeader, Qt::Alignment alignment) const;
    const Cell *builtCell(int slot, int column) const;
    // The drawn cell whose text is at `point`, as slot and column.
    std::optional<std::pair<int, int>> drawnCellAt(QPointF point) const;
    // The cell's own view, made or taken over from a cell the user left.
    MarkdownLinkText *bringToLife(int slot, int column);
    const LiveCell *liveCellAt(int slot, int column) const;
    static bool isHeld(const MarkdownLinkText *view);
    // The width each cell's text has in a row of `count` cells.
    static int textWidth(qreal width, qsizetype count);
    qreal singleLineHeight() const;
    static int viewHeight(const QWidget *view, int width);

    MarkdownTable m_table;
    Color m_ink;
    Font m_font;
    Restyle m_restyle;
    bool m_allowsRelativeLinks = false;
    LinkedCell m_linkedCell;
    MarkdownLinkText::OpenAction m_openAction;
    std::unordered_map<int, std::vector<Cell>> m_rows; // built rows, by slot
    QList<LiveCell> m_liveCells;
    // The view a press went to: the rest of the drag and the release follow it.
    mutable std::optional<qreal> m_lineHeight;
    mutable std::optional<qreal> m_characterWidth;
};
