#pragma once

#include "TovelCore/Search/SnippetMarkup.h"

#include <QList>
#include <QString>
#include <QWidget>

// The switcher's results as one painted column: section and group headers, title, text and
// occurrence rows, and the show-all buttons. Rows are numbered as the switcher counts them
// (headers and buttons are not rows); the highlighted one sits on the palette's highlight.
class QuickSwitcherList : public QWidget {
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
        int y = 0;
        int height = 0;
    };

    explicit QuickSwitcherList(QWidget *parent = nullptr);

    // Lays the entries out top to bottom, `padding` points from either end.
    void setEntries(QList<Entry> entries, int padding = 0);
    const QList<Entry> &entries() const { return m_entries; }
    void setHighlightedRow(int row);
    int highlightedRow() const { return m_highlighted; }
    // The entry of a row, or null.
    const Entry *rowEntry(int row) const;
    QRect entryRect(const Entry &entry) const;
    // Bold (true) or medium for each grapheme of a title with the given matched positions.
    static QList<bool> titleEmphasis(const QString &title, const QList<int> &matchedOffsets);

    QSize sizeHint() const override;

signals:
    void rowClicked(int row);
    void rowHovered(int row);
    void showAllClicked(const QString &groupId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;

private:
    const Entry *entryAt(const QPoint &position) const;
    int m_highlighted = -1;
    QList<Entry> m_entries;
    int m_height = 0;
    bool m_entered = false;
};
