#pragma once

#include "Tovel/Overlay/PopupMenuChrome.h"
#include "TovelCore/Editing/WikilinkRow.h"

#include <QList>
#include <QWidget>
#include <functional>

class CompletionPopupRow;

// The popup that completes a link after "[[": the note titles the index ranks for the partial,
// then a row that links to a new note of that name when no shown title is the partial. The pane
// owns the partial and the highlight; this view draws the rows it is given and reports a click.
class WikilinkAutocompleteView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal width = 260;
    // "#" heading, "#^" block, "|" display text.
    static const QList<PopupHint> &hints();
    static std::optional<QString> countHint(qsizetype rowCount);

    using Choose = std::function<void(const QString &title)>;
    WikilinkAutocompleteView(QList<WikilinkRow> rows, int highlightedIndex, Choose onChoose, QWidget *parent = nullptr);

    const QList<WikilinkRow> &wikilinkRows() const { return m_wikilinkRows; }
    int highlightedIndex() const { return m_highlightedIndex; }
    // Redraws only when the rows or the highlight differ.
    void setRows(const QList<WikilinkRow> &rows, int highlightedIndex);

    PopupMenuChrome *chrome() const { return m_chrome; }
    QList<CompletionPopupRow *> rows() const { return m_rows; }

private:
    void rebuild();

    QList<WikilinkRow> m_wikilinkRows;
    int m_highlightedIndex;
    Choose m_onChoose;
    PopupMenuChrome *m_chrome = nullptr;
    QList<CompletionPopupRow *> m_rows;
};
