#pragma once

#include "Shared/UIComponents/UniformType.h"

#include <QFileDialog>

class QLineEdit;

// The application's own save dialog: a file dialog drawn by Qt rather than the desktop, so that
// its name field and its type list can be read and set before it is shown. The type list is made
// from content types.
class SaveDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit SaveDialog(QWidget *parent = nullptr);

    QList<UniformType> allowedContentTypes() const { return m_allowed; }
    // Offers these types in the type list, in order; types the MIME database lacks are dropped.
    void setAllowedContentTypes(const QList<UniformType> &types);

    // The type selected in the type list.
    std::optional<UniformType> currentContentType() const;
    // Selects an offered type; does nothing for a type not offered.
    void setCurrentContentType(const UniformType &type);

    QString nameFieldStringValue() const;
    void setNameFieldStringValue(const QString &name);

private:
    QLineEdit *nameField() const;

    QList<UniformType> m_allowed;
};
