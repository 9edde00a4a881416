#pragma once

#include "LazyRowsView.h"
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
// of the table its scroll areas show have cell views, the others an estimated height.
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

    // The rows' rectangles as laid out at the current width, header first when there is one, and
    // the rules between; laid out first when the width changed.
    QList<QRectF> rowRects();
    QList<QRectF> ruleRects();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    QList<QWidget *> makeRow(int slot) override;
    void dropRow(const QList<QWidget *> &views) override;
    qreal estimatedHeight(int slot, int width) const override;
    qreal measuredHeight(int slot, const QList<QWidget *> &views, int width) const override;
    qreal layOutRow(int slot, const QList<QWidget *> &views, int width) override;
    qreal gapBelow(int slot) const override;
    void placeRow(const QList<QWidget *> &views, const QRectF &rowRect) override;
    bool isEmptyRow(int slot) const override { return sources(slot).isEmpty(); }

private:
    // Rows are counted from the header when there is one: slot 0 is then table row −1.
    int slotCount() const;
    int slotOf(int row) const { return m_table.header.isEmpty() ? row : row + 1; }
    int tableRow(int slot) const { return m_table.header.isEmpty() ? slot : slot - 1; }
    const QStringList &sources(int slot) const;
    QWidget *makeCell(const QString &source, bool isHeader, int column);
    MarkdownLinkText::Content cellContent(const AttributedString &text, bool isHeader, Qt::Alignment alignment) const;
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
    // Text cells of rows scrolled away, hidden, to show the next rows' text: a scroll that brings a
    // screen of rows makes no widgets.
    QList<MarkdownLinkText *> m_spareCells;
    mutable std::optional<qreal> m_lineHeight;
    mutable std::optional<qreal> m_characterWidth;
};
