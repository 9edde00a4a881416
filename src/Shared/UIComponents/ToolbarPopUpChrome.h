#pragma once

#include <QtGlobal>

class PopUpButton;

// The two looks of a toolbar pop-up: a small bordered control, or a borderless title followed by
// a drawn chevron, like a toolbar's text controls.
class ToolbarPopUpChrome {
public:
    enum Case { bordered, toolbar };

    constexpr ToolbarPopUpChrome(Case value = bordered) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    void apply(PopUpButton &button) const;

    // Keeps a toolbar-look button's own title equal to its selected item's title.
    static void syncTitle(PopUpButton &button);
    // The width the button needs for its selected title.
    static qreal fittedWidth(PopUpButton &button);

private:
    Case m_case;
};
