/*
 * Builds the popup's content anew from a list of rows and a highlighted index. The constructor and
 * setRows() both store those two values and then call rebuild(), which makes the row widgets,
 * wraps them in a chrome with the hints and the count, and swaps it for the one before. A click
 * goes straight to the callback given at construction and changes nothing in the view.
 */
#include "Tovel/Editor/WikilinkPopup.h"

#include "Tovel/Editor/CompletionPopupRow.h"

#include <QPointer>
#include <QVBoxLayout>

const QList<PopupHint> &WikilinkAutocompleteView::hints()
{
    static const QList<PopupHint> list = {
        {QStringLiteral("#"), QStringLiteral("heading"), true, std::nullopt},
        {QStringLiteral("#^"), QStringLiteral("block"), true, std::nullopt},
        {QStringLiteral("|"), QStringLiteral("display text"), true, std::nullopt},
    };
    return list;
}

std::optional<QString> WikilinkAutocompleteView::countHint(qsizetype rowCount)
{
    // Eight rows or fewer need no hint; 12 rows give "8 of 12".
    if (rowCount < 9)
        return std::nullopt;
    return QStringLiteral("8 of %1").arg(rowCount);
}

WikilinkAutocompleteView::WikilinkAutocompleteView(QList<WikilinkRow> rows, int highlightedIndex, Choose onChoose, QWidget *parent)
    : QWidget(parent), m_wikilinkRows(std::move(rows)), m_highlightedIndex(highlightedIndex), m_onChoose(std::move(onChoose))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // The view is held at its layout's size hint, so its size follows the content rather than a
    // caller's resize.
    box->setSizeConstraint(QLayout::SetFixedSize);
    rebuild();
}

void WikilinkAutocompleteView::setRows(const QList<WikilinkRow> &rows, int highlightedIndex)
{
    if (rows == m_wikilinkRows && highlightedIndex == m_highlightedIndex)
        return;
    m_wikilinkRows = rows;
    m_highlightedIndex = highlightedIndex;
    rebuild();
}

void WikilinkAutocompleteView::rebuild()
{
    QList<QWidget *> rowWidgets;
    // This empties only the list of pointers; no row widget is deleted here.
    m_rows.clear();
    for (int i = 0; i < m_wikilinkRows.size(); ++i) {
        const WikilinkRow &row = m_wikilinkRows.at(i);
        const QString text = row.isCreate ? QStringLiteral("Create \u201C") + row.title + QStringLiteral("\u201D") : row.title;
        auto *widget = new CompletionPopupRow(row.isCreate ? QStringLiteral("plus.circle") : QStringLiteral("doc.text"), text,
                                              i == m_highlightedIndex);
        widget->setObjectName(row.id());
        // A create row that stands alone has nothing above it to be divided from.
        widget->setDividerAbove(row.isCreate && i > 0);
        QPointer<WikilinkAutocompleteView> self(this);
        // Copied, because the click comes after this loop, when setRows() may have replaced the
        // entry that row refers to. The callback gets this bare title, without the "Create"
        // wording that the row shows.
        const QString title = row.title;
        connect(widget, &QAbstractButton::clicked, this, [self, title] {
            if (self && self->m_onChoose)
                self->m_onChoose(title);
        });
        m_rows.append(widget);
        rowWidgets.append(widget);
    }
    auto *chrome = new PopupMenuChrome(width, int(m_wikilinkRows.size()), m_highlightedIndex, hints(),
                                       countHint(m_wikilinkRows.size()), rowWidgets, this);
    PopupMenuChrome::swapIn(m_chrome, chrome, this);
}
