#include "Tovel/Window/Prompts/TemplateQuestionsSheet.h"

#include "Shared/Themes/ZanthTheme.h"
#include "TovelText/Font.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

TemplateQuestionsSheet::TemplateQuestionsSheet(const QString &templateTitle, const QList<TemplateTokens::Prompt> &questions,
                                               const QHash<QString, QString> &answers, QWidget *parent)
    : QWidget(parent), m_heading(templateTitle)
{
    setWindowTitle(templateTitle);
    setFixedWidth(360);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);

    auto *heading = new QLabel(templateTitle, this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(Font::systemFont(14, QFont::DemiBold).qfont());
    layout->addWidget(heading);

    for (const TemplateTokens::Prompt &question : questions) {
        auto *block = new QVBoxLayout;
        block->setSpacing(4);
        auto *label = new QLabel(question.label, this);
        label->setTextFormat(Qt::PlainText);
        label->setFont(Font::systemFont(11).qfont());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
        label->setPalette(palette);
        auto *field = new QLineEdit(answers.value(question.label), this);
        field->setAccessibleName(question.label);
        connect(field, &QLineEdit::textEdited, this, [this, label = question.label](const QString &text) { emit answerChanged(label, text); });
        m_fields.append(field);
        block->addWidget(label);
        block->addWidget(field);
        layout->addLayout(block);
    }

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *create = new QPushButton(QStringLiteral("Create"), this);
    cancel->setAutoDefault(false);
    create->setAutoDefault(false);
    create->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(create, &QPushButton::clicked, this, [this] { finish(true); });
    row->addWidget(cancel);
    row->addWidget(create);
    layout->addLayout(row);
    if (!m_fields.isEmpty())
        setFocusProxy(m_fields.first());
}

QString TemplateQuestionsSheet::heading() const
{
    return m_heading;
}

void TemplateQuestionsSheet::keyPressEvent(QKeyEvent *event)
{
    // The fields leave Return and Escape to the sheet.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finish(true);
        return;
    case Qt::Key_Escape:
        finish(false);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TemplateQuestionsSheet::finish(bool create)
{
    if (std::exchange(m_finished, true))
        return;
    if (create)
        emit created();
    else
        emit cancelled();
}
