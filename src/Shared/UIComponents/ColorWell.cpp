/*
 * Wells share one colour dialog, and a guarded pointer, bound(), records which of them it edits.
 * performClick points it at a well and shows the dialog; from then on each new colour the dialog
 * reports is stored in that well and emitted as colorChanged. Destroying the bound well clears the
 * pointer, so later dialog changes are ignored until another well is opened.
 */
#include "Shared/UIComponents/ColorWell.h"

#include "Shared/Themes/SystemColors.h"

#include <QColorDialog>
#include <QPainter>
#include <QPointer>

namespace {
QPointer<ColorWell> &bound()
{
    static QPointer<ColorWell> well;
    return well;
}
} // namespace

ColorWell::ColorWell(QWidget *parent) : QAbstractButton(parent)
{
    connect(this, &QAbstractButton::clicked, this, &ColorWell::performClick);
}

void ColorWell::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void ColorWell::setSwatchOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

QColorDialog *ColorWell::sharedDialog()
{
    static QPointer<QColorDialog> dialog;
    // The dialog has no parent to delete it; should it be deleted anyway, the guarded pointer
    // reads null and a new one is made.
    if (!dialog) {
        dialog = new QColorDialog;
        dialog->setOption(QColorDialog::ShowAlphaChannel);
        dialog->setOption(QColorDialog::NoButtons);
        dialog->setModal(false);
        QObject::connect(dialog, &QColorDialog::currentColorChanged, dialog, [](const QColor &color) {
            ColorWell *well = bound();
            if (!well || well->m_color == color)
                return;
            // Stored before the signal goes out, because listeners read the new colour back from
            // the well.
            well->setColor(color);
            emit well->colorChanged(color);
        });
    }
    return dialog;
}

ColorWell *ColorWell::boundWell()
{
    return bound();
}

void ColorWell::performClick()
{
    QColorDialog *dialog = sharedDialog();
    // Bind first, so that moving the dialog to this well's colour reports nothing.
    bound() = this;
    dialog->setCurrentColor(m_color);
    dialog->show();
    dialog->raise();
}

void ColorWell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    // Half a pixel in, so the outline of width 1 stays inside the widget: a width of 32 gives 0.5
    // to 31.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(SystemColors::separator().resolved(), 1));
    painter.setBrush(m_color);
    painter.drawRoundedRect(box, 4, 4);
}

UndoBox &UndoBox::shared()
{
    static UndoBox *box = new UndoBox;
    return *box;
}
