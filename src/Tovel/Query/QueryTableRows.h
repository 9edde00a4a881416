#pragma once

#include "TovelCore/Query/QueryNote.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class EditablePropertyCell;
class VaultStore;

// The rows of a query table, drawn by one widget: a table of a thousand notes costs one widget
// rather than thousands, and a cell becomes a text field only while it is edited. Columns share
// the width with 18 points between them; rows are 7 points apart. A "title" or "note" column
// shows the note's title as a link; every other column shows the property, editable in place.
class QueryTableRows : public QWidget {
    Q_OBJECT
public:
    using OpenAction = std::function<void(const QUrl &)>;
    static constexpr int columnSpacing = 18;
    static constexpr int rowSpacing = 7;

    QueryTableRows(VaultStore &store, QStringList columns, const QList<QueryNote> &notes, OpenAction open,
                   QWidget *parent = nullptr);

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_columns.size()); }
    const QString &columnName(int column) const { return m_columns[column]; }
    bool isLinkColumn(int column) const { return m_linkColumns[column]; }
    const QString &noteID(int row) const { return m_rows[row].id; }
    // What the cell shows: the title in a link column, else the property's value.
    QString cellText(int row, int column) const;
    // The link a title cell opens; absent in property columns and for titles that form no URL.
    std::optional<QUrl> cellLink(int row, int column) const;
    QRect cellRect(int row, int column) const;
    // The cell under a point of the widget, as (row, column).
    std::optional<std::pair<int, int>> cellAt(QPoint point) const;

    // Turns a property cell into a focused text field; Return or losing focus writes it.
    void beginEditing(int row, int column);
    // The cell being edited, else null.
    EditablePropertyCell *editor() const;
    // An edit in progress, as a rebuilt table takes it over.
    struct Edit {
        QString noteID;
        QString column;
        QString draft;
        int cursor = 0;
    };
    // Ends the edit in progress without writing it and hands it over; absent when none is.
    std::optional<Edit> takeEdit();
    // Goes on with an edit taken from an earlier table, where this one still shows its cell.
    void resumeEdit(const Edit &edit);
    // Presses a cell as a click would: opens a title's link or edits a property.
    void activate(int row, int column);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Row {
        QString id;
        QString title;
        std::optional<QUrl> link;
        QStringList values;
    };

    int rowHeight() const { return m_rowHeight; }
    qreal columnWidth() const;
    qreal columnX(int column) const;

    VaultStore *m_store;
    QStringList m_columns;
    QList<bool> m_linkColumns;
    QList<Row> m_rows;
    OpenAction m_open;
    QFont m_linkFont;
    QFont m_valueFont;
    int m_rowHeight = 0;
    std::optional<std::pair<int, int>> m_pressedLink;
    QPointer<EditablePropertyCell> m_editor;
    std::pair<int, int> m_editing{-1, -1};
};
