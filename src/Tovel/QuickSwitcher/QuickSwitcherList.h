#pragma once

#include "TovelCore/Search/SnippetMarkup.h"

#include <QList>
#include <QListView>
#include <QString>

class QuickSwitcherEntryModel;

// The switcher's results as a list view over its entries: section and group headers, title, text
// and occurrence rows, and the show-all buttons. Only the entries in sight are drawn, whatever the
// count. Rows are numbered as the switcher counts them (headers and buttons are not rows); the
// highlighted one sits on the palette's highlight.
class QuickSwitcherList : public QListView {
    Q_OBJECT
public:
    enum class Kind { sectionHeader, titleRow, textRow, groupHeader, occurrenceRow, showAll };

    struct Entry {
        Kind kind = Kind::titleRow;
        int row = -1;            // rows only
        QString title;           // header title, row title, occurrence line number
        QList<int> matchedOffsets; // title rows: bold grapheme positions
        QString subtitle;        // title rows; group headers: the folder
        QString trailing;        // header counts, match labels
        QList<SnippetMarkup::Run> runs; // text rows: the snippet; occurrence rows: the line
        QString groupId;         // group headers, occurrence rows, show-all buttons
        int occurrence = -1;     // occurrence rows
        // The entry's place in the scrolled column; the first and last hold the column's padding.
        int y = 0;
        int height = 0;
    };

    explicit QuickSwitcherList(QWidget *parent = nullptr);

    // Lays the entries out top to bottom, `padding` points from either end.
    void setEntries(QList<Entry> entries, int padding = 0);
    const QList<Entry> &entries() const;
    void setHighlightedRow(int row);
    int highlightedRow() const { return m_highlighted; }
    // The entry of a row, or null.
    const Entry *rowEntry(int row) const;
    // Scrolls the least that shows the whole row.
    void showRow(int row);
    // The height of every entry together.
    int contentHeight() const { return m_height; }
    // Bold (true) or medium for each grapheme of a title with the given matched positions.
    static QList<bool> titleEmphasis(const QString &title, const QList<int> &matchedOffsets);
    // Draws one entry in `box` (its padding left out).
    static void paintEntry(QPainter &painter, const Entry &entry, const QRectF &box, bool lit);

    QSize sizeHint() const override;

signals:
    void rowClicked(int row);
    void rowHovered(int row);
    void showAllClicked(const QString &groupId);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // The index of the entry drawn at a point of the viewport, or -1.
    int entryAt(const QPoint &position) const;

    QuickSwitcherEntryModel *m_model;
    int m_highlighted = -1;
    // For each row, the index of its entry.
    QList<int> m_rowEntries;
    int m_padding = 0;
    int m_height = 0;
};
