#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class VaultStore;

// A table cell of one note's property: a label until clicked, then a text field whose Return or
// loss of focus writes the text through the store. The field exists only while editing.
class EditablePropertyCell : public QWidget {
    Q_OBJECT
public:
    EditablePropertyCell(VaultStore &store, QString noteID, QString column, QString value, QWidget *parent = nullptr);

    const QString &noteID() const { return m_noteID; }
    const QString &column() const { return m_column; }
    const QString &value() const { return m_value; }
    const QString &draft() const { return m_draft; }
    bool isEditing() const { return m_field != nullptr; }
    // The text field while editing, else null.
    QLineEdit *field() const { return m_field; }
    // The label shown while not editing.
    QLabel *label() const { return m_label; }

    void beginEditing();
    // Begins editing with a draft carried over from an earlier field, the cursor where it was.
    void resumeEditing(const QString &draft, int cursor);
    void commit();
    // Leaves editing without writing; the draft is kept for whoever carries the edit on.
    void abandon();

signals:
    // Editing ended, whether the draft was written, refused or unchanged.
    void editingFinished();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *leaveEditing();
    void showValue();

    VaultStore *m_store;
    QString m_noteID;
    QString m_column;
    QString m_value;
    QString m_draft;
    QLabel *m_label;
    QLineEdit *m_field = nullptr;
};
