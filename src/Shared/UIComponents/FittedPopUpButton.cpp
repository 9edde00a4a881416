/*
 * Measures and paints a pop-up button from its selected title. The setters store a choice, then
 * ask for both a new size and a repaint, since another font or face can change the width as well
 * as the look. Painting is left to the base class until the mock face is switched on.
 */
#include "Shared/UIComponents/FittedPopUpButton.h"
#include "Shared/UIComponents/ToolbarPopUpChrome.h"
#include "Shared/UIComponents/ToolbarPopUpFace.h"

#include <QPainter>

#include <cmath>

FittedPopUpButton::FittedPopUpButton(bool pullsDown, QWidget *parent) : PopUpButton(pullsDown, parent) {}

void FittedPopUpButton::setDrawsMockFace(bool draws)
{
    m_drawsMockFace = draws;
    updateGeometry();
    update();
}

void FittedPopUpButton::setDrawsTitleInItsFace(bool draws)
{
    m_drawsTitleInItsFace = draws;
    updateGeometry();
    update();
}

void FittedPopUpButton::setTitleFontTransform(TitleFontTransform transform)
{
    m_titleFontTransform = std::move(transform);
    updateGeometry();
    update();
}

// An installed transform wins over the title's own face, and a title for which no face is found
// keeps the button's font.
Font FittedPopUpButton::titleFont(const QString &title) const
{
    const Font &base = buttonFont();
    if (m_titleFontTransform)
        return m_titleFontTransform(title, base);
    if (m_drawsTitleInItsFace)
        return ToolbarPopUpFace::face(title, base.pointSize()).value_or(base);
    return base;
}

QSize FittedPopUpButton::sizeHint() const
{
    // Fitting syncs the title item, which a const size query may do: it changes no visible state.
    auto *self = const_cast<FittedPopUpButton *>(this);
    // Rounded up so that a fraction is not cut off the title: 71.2 becomes 72.
    return QSize(int(std::ceil(ToolbarPopUpChrome::fittedWidth(*self))), intrinsicHeight());
}

void FittedPopUpButton::paintEvent(QPaintEvent *event)
{
    if (!m_drawsMockFace) {
        PopUpButton::paintEvent(event);
        return;
    }
    ToolbarPopUpChrome::syncTitle(*this);
    // With nothing selected the title is empty and the face is still drawn.
    const QString title = titleOfSelectedItem().value_or(QString());
    QPainter painter(this);
    ToolbarPopUpFace::draw(painter, title, titleFont(title), isEnabled(), QRectF(rect()), true);
}
