#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QColorDialog>
#include <QPointer>

// A colour well of the settings panes: a rounded button filled with its colour that opens a colour
// dialog without opacity. A colour accepted in the dialog is reported as the user's pick.
class SettingsColourWell : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsColourWell(const QColor &colour, QSize size = QSize(38, 22), QWidget *parent = nullptr);

    QColor colour() const { return m_colour; }
    // From the owner; no signal.
    void setColour(const QColor &colour);
    // The open dialog, if any.
    QColorDialog *dialog() const { return m_dialog; }

    QSize sizeHint() const override { return m_size; }

signals:
    void picked(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openDialog();

    QColor m_colour;
    QSize m_size;
    QPointer<QColorDialog> m_dialog;
};
