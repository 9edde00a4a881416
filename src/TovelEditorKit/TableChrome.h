#pragma once

#include "TovelCore/Editing/MarkdownTableCommand.h"
#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class QMenu;
class TextView;

// The handles of gridded tables, over the text view: for the table holding the caret a row handle
// left of the caret's row and a column handle above its column, each opening a menu of table
// commands; for the table under the pointer an add-column button along its right edge and an
// add-row button under it. It changes no text: commands go to the host through `perform`.
//
// The chrome is a child of the text view's viewport, covering it. Its geometry is kept in
// document coordinates and painted through the scroll offset; its mask is the visible parts
// (grown by 3), so every other click reaches the text view.
class TableChrome : public QWidget {
    Q_OBJECT
public:
    enum class Part { rowHandle, columnHandle, addColumn, addRow };

    // One table on screen, in document coordinates.
    struct Layout {
        struct Row {
            QRectF rect;             // the table's width, the height of the row's line fragments
            TextRange line;          // without its terminator
            QList<TextRange> cells;  // content ranges
        };
        struct Column {
            qreal minX = 0;
            qreal maxX = 0;
        };
        QRectF frame;                // every line of the table, the delimiter row included
        QList<Row> rows;             // header first; the delimiter row is not a row
        QList<Column> columns;
        std::optional<qsizetype> caretRow;
        std::optional<qsizetype> caretColumn;
    };

    struct VisiblePart {
        Part part;
        QRectF rect;
        Layout layout;
    };

    // Called with a command and, for the add buttons, the character position to run it at.
    using Perform = std::function<void(MarkdownTableCommand, std::optional<qsizetype>)>;

    // The chrome already on the text view, or a new one.
    static TableChrome *install(TextView &textView);

    // One refresh on the next turn of the event loop, however often asked before it.
    void refreshSoon();

    Perform perform;

    const std::optional<Layout> &caretLayout() const { return m_caretLayout; }
    const std::optional<Layout> &hoverLayout() const { return m_hoverLayout; }
    std::optional<Part> hoverPart() const { return m_hoverPart; }
    // In hit-testing order.
    QList<VisiblePart> visibleParts() const;
    // The part under a document point, its rectangle grown by 3.
    std::optional<Part> partAt(QPointF documentPoint) const;

    // The table holding the character at `index`, measured; absent outside a gridded table, and
    // for the caret when no row holds it.
    static std::optional<Layout> layout(qsizetype index, TextView &textView, bool forCaret);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    explicit TableChrome(TextView &textView);

    void refresh();
    void pointerMoved(QPointF viewportPoint);
    void pointerExited();
    // Repaints and renews the mask and cursor after the parts changed.
    void partsChanged();
    void popUp(QMenu *menu, QRectF partRect);
    void addItem(QMenu *menu, MarkdownTableCommand command, bool enabled = true);
    QSet<MarkdownTableEditing::Reorder> possibleReorders() const;
    QMenu *rowMenu(const Layout &layout);
    QMenu *columnMenu(const Layout &layout);

    QPointer<TextView> m_textView;
    std::optional<Layout> m_caretLayout;
    std::optional<Layout> m_hoverLayout;
    std::optional<Part> m_hoverPart;
    bool m_refreshQueued = false;
};
