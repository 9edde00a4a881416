/*
 * Shows a searchable list of notes and hands the id of the chosen one to a callback. The entries
 * fill an item model once, a proxy filters them by the field's text, and the list shows the proxy,
 * so its row numbers are proxy rows. The keyboard stays with the field, whose event filter moves
 * the list's current row; Return, activation and a click all end in pick().
 */
#include "Tovel/Window/NotePickerDialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Carries the note id beside the title, so notes with equal titles stay distinct.
constexpr int idRole = Qt::UserRole + 1;

} // namespace

NotePickerDialog::NotePickerDialog(const QString &title, const QList<Entry> &notes, std::function<void(const QString &)> picked,
                                   QWidget *parent)
    : QDialog(parent), m_picked(std::move(picked))
{
    setWindowTitle(title);
    resize(420, 420);
    auto *layout = new QVBoxLayout(this);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Find a note"));
    m_field->setClearButtonEnabled(true);
    m_model = new QStandardItemModel(this);
    for (const auto &[id, shown] : notes) {
        auto *item = new QStandardItem(shown);
        item->setData(id, idRole);
        item->setEditable(false);
        m_model->appendRow(item);
    }
    m_filter = new QSortFilterProxyModel(this);
    m_filter->setSourceModel(m_model);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_list = new QListView(this);
    m_list->setModel(m_filter);
    // Tens of thousands of rows: one height for all keeps the list quick.
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_field);
    layout->addWidget(m_list, 1);

    // With no match this index is invalid, which leaves no current row and makes pick() do
    // nothing.
    const auto highlightFirst = [this] { m_list->setCurrentIndex(m_filter->index(0, 0)); };
    connect(m_field, &QLineEdit::textChanged, this, [this, highlightFirst](const QString &text) {
        // The text is one literal substring: "a b" does not find "b a", and blank text shows every
        // note.
        m_filter->setFilterFixedString(text.trimmed());
        highlightFirst();
    });
    connect(m_list, &QListView::activated, this, [this] { pick(); });
    connect(m_list, &QListView::clicked, this, [this] { pick(); });
    m_field->installEventFilter(this);
    highlightFirst();
    m_field->setFocus();
}

bool NotePickerDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The field keeps the keyboard; the arrows and Return work the list.
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int rows = m_filter->rowCount();
        const int row = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
            if (rows > 0) {
                // There is no wrapping: with 5 rows, Down on row 4 gives 5, clamped back to 4.
                // With no current row, Down gives 0.
                const int next = std::clamp(row + (key->key() == Qt::Key_Down ? 1 : -1), 0, rows - 1);
                m_list->setCurrentIndex(m_filter->index(next, 0));
            }
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            pick();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void NotePickerDialog::pick()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    // Read before accept(), so the callback gets its id whatever closing does to the list.
    const QString id = current.data(idRole).toString();
    accept();
    if (m_picked)
        m_picked(id);
}
