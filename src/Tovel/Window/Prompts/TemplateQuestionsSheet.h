#pragma once

#include "TovelCore/Daily/TemplateTokens.h"

#include <QHash>
#include <QList>
#include <QWidget>

class QLineEdit;

// Asks a template's questions before a note is made from it: the template's name as the heading,
// one labelled field per question, then "Cancel" (Escape) and "Create" (Return). It keeps no
// answers of its own: each edit is reported, and the window holds the answers.
class TemplateQuestionsSheet : public QWidget {
    Q_OBJECT
public:
    TemplateQuestionsSheet(const QString &templateTitle, const QList<TemplateTokens::Prompt> &questions,
                           const QHash<QString, QString> &answers, QWidget *parent = nullptr);

    QString heading() const;
    // The answer fields, in question order; each field's accessible name is its question's label.
    const QList<QLineEdit *> &fields() const { return m_fields; }

signals:
    void answerChanged(const QString &label, const QString &text);
    void cancelled();
    void created();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Each sheet answers once: a second key press or click while it closes does nothing.
    void finish(bool create);

    QList<QLineEdit *> m_fields;
    QString m_heading;
    bool m_finished = false;
};
