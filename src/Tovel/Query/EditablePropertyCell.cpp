/*
 * Switches one table cell between a label and a text field and writes the edited text to the
 * store. A non-null m_field is what marks the cell as editing, and both ways out, commit() and
 * abandon(), go through leaveEditing(), which clears it first. m_value is set only at
 * construction, so after a write the label shows the old value until the cell is replaced.
 */
#include "Tovel/Query/EditablePropertyCell.h"

#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Inspector/InspectorWidgets.h"
#include "TovelStore/VaultStore.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

EditablePropertyCell::EditablePropertyCell(VaultStore &store, QString noteID, QString column, QString value, QWidget *parent)
    : QWidget(parent), m_store(&store), m_noteID(std::move(noteID)), m_column(std::move(column)), m_value(std::move(value))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = InspectorWidgets::label(QString(), InspectorWidgets::systemFont(12), ZanthTheme::textPrimary, 1, this);
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_label);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setCursor(Qt::IBeamCursor);
    showValue();
}

void EditablePropertyCell::showValue()
{
    // A space keeps an empty cell one line tall.
    m_label->setText(m_value.isEmpty() ? QStringLiteral(" ") : m_value);
    m_label->show();
}

void EditablePropertyCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !isEditing())
        beginEditing();
    // Accepted for other buttons as well, so no press travels on to the parent widget.
    event->accept();
}

void EditablePropertyCell::beginEditing()
{
    if (isEditing())
        return;
    m_draft = m_value;
    m_field = new QLineEdit(m_draft, this);
    m_field->setFrame(false);
    m_field->setFont(InspectorWidgets::systemFont(12));
    m_field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    bindForeground(m_field, ZanthTheme::textPrimary);
    m_field->setAutoFillBackground(false);
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { m_draft = text; });
    connect(m_field, &QLineEdit::returnPressed, this, &EditablePropertyCell::commit);
    m_field->installEventFilter(this);
    m_label->hide();
    layout()->addWidget(m_field);
    m_field->show();
    m_field->setFocus(Qt::MouseFocusReason);
}

void EditablePropertyCell::resumeEditing(const QString &draft, int cursor)
{
    beginEditing();
    // beginEditing() has just reset the draft to m_value, and setText() does not emit textEdited,
    // so the draft is stored by hand.
    m_draft = draft;
    m_field->setText(draft);
    m_field->setCursorPosition(cursor);
}

bool EditablePropertyCell::eventFilter(QObject *watched, QEvent *event)
{
    // The event is watched, not swallowed: the field still handles its own focus loss afterwards,
    // which is why leaveEditing() defers the deletion.
    if (watched == m_field && event->type() == QEvent::FocusOut)
        commit();
    return QWidget::eventFilter(watched, event);
}

QLineEdit *EditablePropertyCell::leaveEditing()
{
    // Leave editing before anything can move the focus again, so the field's own focus loss
    // cannot commit a second time.
    QLineEdit *field = std::exchange(m_field, nullptr);
    field->removeEventFilter(this);
    field->hide();
    field->deleteLater();
    showValue();
    return field;
}

void EditablePropertyCell::abandon()
{
    if (!isEditing())
        return;
    // m_draft is left as it is, so draft() still returns the typed text.
    leaveEditing();
    emit editingFinished();
}

void EditablePropertyCell::commit()
{
    if (!isEditing())
        return;
    leaveEditing();
    // Writing to the store can run code that deletes this cell, so members are touched afterwards
    // only if the pointer is still set.
    QPointer<EditablePropertyCell> self(this);
    if (m_draft != m_value) {
        const bool written = m_store->setProperty(m_draft, m_column, m_noteID);
        // A refused write drops the typed text, and draft() agrees with value() again.
        if (self && !written)
            m_draft = m_value;
    }
    if (self)
        emit editingFinished();
}
