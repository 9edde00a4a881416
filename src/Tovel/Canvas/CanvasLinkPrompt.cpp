/*
 * Runs a window-modal prompt for one line of text: both buttons end in done, which takes the text,
 * empties the field, closes and then announces a link.
 */
#include "Tovel/Canvas/CanvasLinkPrompt.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CanvasLinkPrompt::CanvasLinkPrompt(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    auto *column = new QVBoxLayout(this);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("https://"));
    m_field->setMinimumWidth(240);
    column->addWidget(m_field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Buttons in a dialog are auto-default, so a focused Cancel would otherwise take Return from
    // Add.
    m_cancel->setAutoDefault(false);
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_add->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_add);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &QDialog::accept);
}

void CanvasLinkPrompt::present()
{
    m_field->clear();
    open();
    m_field->setFocus();
}

void CanvasLinkPrompt::done(int result)
{
    // Read before the clearing; a field of spaces trims to empty and announces nothing.
    const QString text = m_field->text().trimmed();
    m_field->clear();
    QDialog::done(result);
    if (result == QDialog::Accepted && !text.isEmpty())
        emit linkAdded(text);
}
