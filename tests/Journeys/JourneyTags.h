#pragma once

// A tag renamed as a user does it: the inspector's Tags tab, the row's menu, the prompt.

#include "Journey.h"
#include "JourneyNavigation.h"

#include "Tovel/Inspector/NoteInspectorView.h"
#include "Tovel/Panels/TovelPanelRow.h"
#include "Tovel/TovelMainWindow.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace JourneyTags {

inline NoteInspectorView *shownInspector(Journey &journey)
{
    for (NoteInspectorView *view : journey.mainWindow().findChildren<NoteInspectorView *>())
        if (view->isVisible())
            return view;
    return nullptr;
}

template <typename T> T *shownNamed(QWidget *root, const QString &name)
{
    for (T *widget : root->findChildren<T *>())
        if (widget->isVisible() && widget->accessibleName() == name)
            return widget;
    return nullptr;
}

// The field of the prompt the window shows, once it has the focus.
inline QLineEdit *promptField()
{
    auto *field = qobject_cast<QLineEdit *>(Journey::focusWidget());
    return field && qobject_cast<QDialog *>(field->window()) ? field : nullptr;
}

// Opens the inspector on the shown note (Ctrl+Alt+I), its Tags tab, the menu of the row `tag`
// ("#name"), "Rename Tag...", and types `newName` into the prompt; Return is left to the caller.
inline void startRenaming(Journey &journey, const QString &tag, const QString &newName)
{
    journey.press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    NoteInspectorView *inspector = nullptr;
    ASSERT_TRUE(Journey::waitUntil([&] { return (inspector = shownInspector(journey)); }, 3000)) << "Ctrl+Alt+I showed no inspector";
    // It slides in from the window's edge; clicks go where it comes to rest.
    ASSERT_TRUE(Journey::waitUntil([&] {
        return inspector->mapTo(&journey.mainWindow(), QPoint(inspector->width(), 0)).x() <= journey.mainWindow().width();
    }, 3000));
    Journey::settle(200);
    auto *tagsTab = shownNamed<QToolButton>(inspector, QStringLiteral("Tags"));
    ASSERT_NE(tagsTab, nullptr);
    journey.click(tagsTab, tagsTab->rect().center());
    TovelPanelRow *row = nullptr;
    ASSERT_TRUE(Journey::waitUntil([&] {
        inspector = shownInspector(journey);
        return inspector && (row = shownNamed<TovelPanelRow>(inspector, tag));
    })) << "the Tags tab shows no " << qPrintable(tag);
    Journey::settle(200);
    // The row's menu runs its own loop: the item is chosen from a timer while it shows.
    const bool menuShown = JourneyNavigation::whileMenuShows(
        [&] {
            QTest::mouseClick(row->window()->windowHandle(), Qt::RightButton, Qt::NoModifier,
                              row->window()->windowHandle()->mapFromGlobal(row->mapToGlobal(row->rect().center())));
        },
        [&] { JourneyNavigation::chooseByKeys(journey, QStringLiteral("Rename Tag...")); });
    ASSERT_TRUE(menuShown) << "the row showed no menu";
    ASSERT_TRUE(Journey::waitUntil([] { return promptField() != nullptr; }, 5000)) << "no rename prompt was shown";
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_A));
    journey.type(newName);
}

} // namespace JourneyTags
