#pragma once

#include "TovelEditorKit/FlatMenuButton.h"

#include <functional>

class QMenu;

// The "Formatting" pull-down that holds the commands the bar has no room for.
class FormattingOverflowMenu : public FlatMenuButton {
    Q_OBJECT
public:
    using Content = std::function<void(QMenu *)>;

    // `content` fills the menu once; the bar makes a new menu for every change it shows.
    explicit FormattingOverflowMenu(const Content &content, int horizontalPadding = 6, QWidget *parent = nullptr);

    QMenu *entries() const { return m_menu; }

private:
    QMenu *m_menu;
};
