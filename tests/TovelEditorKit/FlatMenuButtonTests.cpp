/*
 * Holds two menu buttons to the look of a style sheet. Each is paired with a plain QToolButton
 * that copies its text, font, icon and menu and carries the sheet, and both must give the same
 * size hint and the same pixels, raised and pressed. The comparison runs under a light and a dark
 * application palette, set before the buttons are built and put back at the end.
 */
#include "TovelEditorKit/EditorInsertMenuButton.h"
#include "TovelEditorKit/FormattingOverflowMenu.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The look these buttons had from a style sheet, made on a plain tool button set up as they are.
std::unique_ptr<QToolButton> sheetStyledTwin(const QToolButton &button, int horizontalPadding)
{
    auto twin = std::make_unique<QToolButton>();
    twin->setText(button.text());
    twin->setFont(button.font());
    twin->setIcon(button.icon());
    twin->setIconSize(button.iconSize());
    twin->setToolButtonStyle(button.toolButtonStyle());
    twin->setPopupMode(button.popupMode());
    twin->setAutoRaise(button.autoRaise());
    // QToolButton does not take ownership of a menu, so the twin can share it and be destroyed
    // first.
    twin->setMenu(button.menu());
    twin->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0 %1px; }"
                                       "QToolButton::menu-indicator { image: none; width: 0; }")
                            .arg(horizontalPadding));
    // Equal minimum and maximum sizes mark a fixed-size button; its twin has to be pinned too, or
    // it would be measured by its own hint.
    if (button.minimumSize() == button.maximumSize())
        twin->setFixedSize(button.size());
    return twin;
}

// As the bar shows it: on a parent that fills its background, the button drawn over it.
QImage drawn(QToolButton &button, bool down)
{
    QWidget parent;
    parent.setAutoFillBackground(true);
    button.setParent(&parent);
    button.resize(button.minimumSize() == button.maximumSize() ? button.size() : button.sizeHint());
    parent.resize(button.size());
    button.setDown(down);
    const QImage image = parent.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The button belongs to the caller. Left as a child, it would be deleted along with the local
    // parent.
    button.setParent(nullptr);
    return image;
}

QPalette themePalette(bool dark)
{
    QPalette palette;
    const QColor window = dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xf6, 0xf6, 0xf6);
    const QColor ink = dark ? QColor(0xe8, 0xe8, 0xe8) : QColor(0x22, 0x22, 0x22);
    for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
        palette.setColor(role, window);
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, ink);
    return palette;
}

} // namespace

TEST(FlatMenuButtonTest, DrawsAndMeasuresAsTheStyleSheetDidInBothThemes)
{
    const QPalette original = QApplication::palette();
    for (const bool dark : {false, true}) {
        QApplication::setPalette(themePalette(dark));
        for (const int padding : {0, 6}) {
            FormattingOverflowMenu overflow(nullptr, padding);
            EditorInsertMenuButton insert(true, {}, {}, dark ? Qt::white : Qt::darkGray, nullptr, nullptr);
            // The insert button takes no padding, so its twin gets 0 in both rounds.
            const std::array<std::pair<QToolButton *, int>, 2> buttons{{{&overflow, padding}, {&insert, 0}}};
            for (const auto &[button, buttonPadding] : buttons) {
                const auto twin = sheetStyledTwin(*button, buttonPadding);
                SCOPED_TRACE(::testing::Message() << button->metaObject()->className() << " dark " << dark << " padding " << padding);
                EXPECT_EQ(button->sizeHint(), twin->sizeHint());
                for (const bool down : {false, true})
                    EXPECT_EQ(drawn(*button, down), drawn(*twin, down)) << "down " << down;
            }
        }
    }
    // The palette is shared by the whole application and would carry over into later tests.
    QApplication::setPalette(original);
}
