#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;

// Holds a single-line field to a length limit: typing stops at it, and a paste that does not fit
// is cut to fit, with a note under the field that says why. Attached to the field, it lives as
// long as the field.
class QueryFieldLimit : public QObject {
    Q_OBJECT
public:
    // A search field, held to the query limit.
    explicit QueryFieldLimit(QLineEdit *field);
    // Any other field: `limitMessage` states the limit ("Search text is limited to ...").
    QueryFieldLimit(QLineEdit *field, int maximumLength, QString limitMessage);

    // How long the note stays after a cut paste.
    static constexpr int noticeMs = 6000;

    // The message shown the last time a paste was cut; empty until then.
    const QString &lastMessage() const { return m_lastMessage; }
    // The note under the field; null until a paste was cut.
    QLabel *notice() const { return m_notice; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showNotice();

    QLineEdit *m_field;
    QString m_limitMessage;
    QString m_lastMessage;
    QLabel *m_notice = nullptr;
};
