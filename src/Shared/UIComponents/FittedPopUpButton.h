#pragma once

#include "Shared/UIComponents/PopUpButton.h"

#include <functional>

// A pop-up button as wide as its selected title needs, which can draw its own face (title and
// chevron) instead of the base look, optionally in a font chosen for the title.
class FittedPopUpButton : public PopUpButton {
    Q_OBJECT
public:
    using TitleFontTransform = std::function<Font(const QString &title, const Font &base)>;

    explicit FittedPopUpButton(bool pullsDown = false, QWidget *parent = nullptr);

    bool drawsMockFace() const { return m_drawsMockFace; }
    void setDrawsMockFace(bool draws);
    bool drawsTitleInItsFace() const { return m_drawsTitleInItsFace; }
    void setDrawsTitleInItsFace(bool draws);
    const TitleFontTransform &titleFontTransform() const { return m_titleFontTransform; }
    void setTitleFontTransform(TitleFontTransform transform);

    // The font a title is drawn and measured in.
    Font titleFont(const QString &title) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_drawsMockFace = false;
    bool m_drawsTitleInItsFace = false;
    TitleFontTransform m_titleFontTransform;
};
