/*
 * Keeps a list of content types in step with the file dialog's MIME filters, and translates
 * between the two when the selected type is read or set. The file name goes through the dialog's
 * own line edit.
 */
#include "Shared/UIComponents/SaveDialog.h"

#include <QLineEdit>

SaveDialog::SaveDialog(QWidget *parent) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
}

void SaveDialog::setAllowedContentTypes(const QList<UniformType> &types)
{
    m_allowed.clear();
    QStringList mimeTypes;
    for (const UniformType &type : types) {
        // A type listed twice is offered once, at its first place.
        if (!type.mimeType().isValid() || m_allowed.contains(type))
            continue;
        m_allowed << type;
        mimeTypes << type.mimeTypeName;
    }
    setMimeTypeFilters(mimeTypes);
}

std::optional<UniformType> SaveDialog::currentContentType() const
{
    const QString selected = selectedMimeTypeFilter();
    for (const UniformType &type : m_allowed) {
        // The filter may be reported under the MIME database's main name while the type holds an
        // alias, so both names are compared.
        if (type.mimeTypeName == selected || type.mimeType().name() == selected)
            return type;
    }
    return std::nullopt;
}

void SaveDialog::setCurrentContentType(const UniformType &type)
{
    if (m_allowed.contains(type))
        selectMimeTypeFilter(type.mimeTypeName);
}

QLineEdit *SaveDialog::nameField() const
{
    // This is the object name Qt gives the field in its own dialog; callers handle a null result.
    return findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

QString SaveDialog::nameFieldStringValue() const
{
    const QLineEdit *field = nameField();
    return field ? field->text() : QString();
}

void SaveDialog::setNameFieldStringValue(const QString &name)
{
    if (QLineEdit *field = nameField())
        field->setText(name);
    else
        selectFile(name);
}
