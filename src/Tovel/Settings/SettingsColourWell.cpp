/*
 * Paints a button filled with its colour and, on a click, opens a colour dialog that starts from
 * that colour. Accepting the dialog stores the colour, repaints and emits picked(), while
 * setColour() only stores and repaints. At most one dialog is open per well.
 */
#include "Tovel/Settings/SettingsColourWell.h"

#include "Shared/Themes/ZanthTheme.h"

#include <QColorDialog>
#include <QPainter>

SettingsColourWell::SettingsColourWell(const QColor &colour, QSize size, QWidget *parent)
    : QAbstractButton(parent), m_colour(colour), m_size(size)
{
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &SettingsColourWell::openDialog);
}

void SettingsColourWell::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void SettingsColourWell::openDialog()
{
    // The pointer is a QPointer and the dialog deletes itself on closing, so it turns null by
    // itself and the next click opens a new dialog.
    if (m_dialog) {
        m_dialog->raise();
        return;
    }
    m_dialog = new QColorDialog(m_colour, this);
    m_dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    m_dialog->setOption(QColorDialog::DontUseNativeDialog, true);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!accessibleName().isEmpty())
        m_dialog->setWindowTitle(accessibleName());
    connect(m_dialog, &QColorDialog::colorSelected, this, [this](const QColor &picked) {
        // The pick is converted to RGB and made fully opaque, whatever colour model the dialog
        // returns.
        QColor opaque = picked.toRgb();
        opaque.setAlpha(255);
        m_colour = opaque;
        update();
        // The lambda's parameter hides the signal of the same name, so this-> is needed.
        emit this->picked(opaque);
    });
    // open() returns at once; the result comes through colorSelected, which a cancelled dialog
    // does not emit.
    m_dialog->open();
}

void SettingsColourWell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = 5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawRoundedRect(shape, radius, radius);
    QColor border = ZanthTheme::textPrimary().resolved();
    border.setAlphaF(isEnabled() ? 0.2 : 0.1);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape, radius, radius);
    // The veil goes on last, so it fades both the fill and the border towards the page colour.
    if (!isEnabled()) {
        QColor veil = ZanthTheme::canvasBg().resolved();
        veil.setAlphaF(0.45);
        painter.setPen(Qt::NoPen);
        painter.setBrush(veil);
        painter.drawRoundedRect(shape, radius, radius);
    }
}
