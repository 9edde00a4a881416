#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The small prompt for a web link to put on the board. Whatever way it closes, its field is
// emptied, so it always opens blank; "Add" hands over the trimmed text when any is left.
class CanvasLinkPrompt : public QDialog {
    Q_OBJECT
public:
    explicit CanvasLinkPrompt(QWidget *parent = nullptr);

    // Empties the field, then shows the prompt over its window.
    void present();

    QLineEdit *field() const { return m_field; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *addButton() const { return m_add; }

    static inline const QString title = QStringLiteral("Add web link");

    // Every way of closing ends here, so the field is always left empty.
    void done(int result) override;

signals:
    void linkAdded(const QString &text);

private:
    QLineEdit *m_field = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_add = nullptr;
};
