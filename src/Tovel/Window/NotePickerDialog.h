#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QStandardItemModel;

// A searchable list of notes for menus too long to list them all: typing narrows the list to the
// titles that contain the words, Up and Down move through it, Return picks the highlighted note.
class NotePickerDialog : public QDialog {
public:
    using Entry = std::pair<QString, QString>; // note id, title shown

    NotePickerDialog(const QString &title, const QList<Entry> &notes, std::function<void(const QString &id)> picked,
                     QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QListView *list() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pick();

    QLineEdit *m_field;
    QListView *m_list;
    QStandardItemModel *m_model;
    QSortFilterProxyModel *m_filter;
    std::function<void(const QString &)> m_picked;
};
