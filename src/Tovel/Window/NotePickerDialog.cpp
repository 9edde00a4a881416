#include "Tovel/Window/NotePickerDialog.h"

#include "Tovel/Overlay/QueryFieldLimit.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include <algorithm>

// The entries the typed words keep, as a model: a vault's worth of notes stays one list of
// indexes, and the view asks only for the rows it shows.
class NotePickerDialog::Model : public QAbstractListModel {
public:
    Model(QList<Entry> entries, QObject *parent) : QAbstractListModel(parent), m_entries(std::move(entries))
    {
        filter(QString());
    }

    void filter(const QString &words)
    {
        beginResetModel();
        m_shown.clear();
        m_shown.reserve(m_entries.size());
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            if (words.isEmpty() || m_entries[i].second.contains(words, Qt::CaseInsensitive))
                m_shown.append(i);
        endResetModel();
    }

    QString id(int row) const { return row >= 0 && row < m_shown.size() ? m_entries[m_shown[row]].first : QString(); }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_shown.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_shown.size() || role != Qt::DisplayRole)
            return {};
        return m_entries[m_shown[index.row()]].second;
    }

private:
    QList<Entry> m_entries;
    QList<qsizetype> m_shown;
};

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
    new QueryFieldLimit(m_field);
    m_model = new Model(notes, this);
    m_list = new QListView(this);
    m_list->setModel(m_model);
    // Tens of thousands of rows: one height for all keeps the list quick.
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_field);
    layout->addWidget(m_list, 1);

    const auto highlightFirst = [this] { m_list->setCurrentIndex(m_model->index(0, 0)); };
    connect(m_field, &QLineEdit::textChanged, this, [this, highlightFirst](const QString &text) {
        m_model->filter(text.trimmed());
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
        const int rows = m_model->rowCount();
        const int row = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
            if (rows > 0) {
                const int next = std::clamp(row + (key->key() == Qt::Key_Down ? 1 : -1), 0, rows - 1);
                m_list->setCurrentIndex(m_model->index(next, 0));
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
    const QString id = m_model->id(current.row());
    accept();
    if (m_picked)
        m_picked(id);
}
