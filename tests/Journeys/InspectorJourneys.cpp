// The note inspector as Ctrl+Alt+I shows it beside the note, each tab chosen by clicking its
// segment.
#include "Journey.h"

#include "Tovel/Inspector/NoteInspectorView.h"
#include "Tovel/TovelMainWindow.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace {

NoteInspectorView *shownInspector(Journey &journey)
{
    for (NoteInspectorView *view : journey.mainWindow().findChildren<NoteInspectorView *>())
        if (view->isVisible())
            return view;
    return nullptr;
}

// The shown pieces of the inspector that reach past its right edge, where the window cuts them.
QStringList overflowing(NoteInspectorView &inspector)
{
    QStringList found;
    for (QWidget *piece : inspector.findChildren<QWidget *>()) {
        if (!piece->isVisible() || piece->width() <= 0)
            continue;
        const int right = piece->mapTo(&inspector, QPoint(piece->width(), 0)).x();
        if (right > inspector.width())
            found.append(QStringLiteral("%1 \"%2\" ends at %3")
                             .arg(QString::fromLatin1(piece->metaObject()->className()), piece->accessibleName().left(30))
                             .arg(right));
    }
    return found;
}

} // namespace

// Long titles, quotes, tags, headings and property values keep inside the 288-point panel: they
// wrap or end in an ellipsis rather than run out of it.
TEST(JourneysInspector, RowsKeepInsideThePanel)
{
    const QByteArray hash(160, 'f');
    const QByteArray longWords = "Averyveryverylongwordwithoutanyspacesinsideitthatrunsonandon";
    Journey journey;
    journey.writeFiles({
        {QStringLiteral("Subject.md"),
         "---\nhash: " + hash + "\nsource: \"[[A linked note whose title is far longer than the inspector is wide]]\"\n"
         "aliases: [" + longWords + ", short]\ndescription: " + longWords + " " + longWords + " " + longWords + "\n---\n"
         "# Subject\n\nLinks to [[An outgoing note whose name is much longer than the panel is wide at all]] and "
         "#" + longWords + " here.\n\n## A heading whose words run on well past the width of the inspector panel\n"},
        {QStringLiteral("A backlinking note with a title far too long for the inspector panel.md"),
         "See [[Subject]] " + longWords + " " + longWords + ".\n"},
    });
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Subject"));
    journey.press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    NoteInspectorView *inspector = nullptr;
    ASSERT_TRUE(Journey::waitUntil([&] { return (inspector = shownInspector(journey)); }, 3000)) << "Ctrl+Alt+I showed no inspector";
    // It slides in from the window's edge.
    const auto inspectorRight = [&] { return inspector->mapTo(&journey.mainWindow(), QPoint(inspector->width(), 0)).x(); };
    EXPECT_TRUE(Journey::waitUntil([&] { return inspectorRight() <= journey.mainWindow().width(); }, 3000))
        << "the inspector ends at " << inspectorRight() << " in a window " << journey.mainWindow().width() << " wide";

    for (const QString &tab : {QStringLiteral("Backlinks"), QStringLiteral("Outgoing Links"), QStringLiteral("Tags"),
                               QStringLiteral("Properties"), QStringLiteral("Outline")}) {
        SCOPED_TRACE(tab.toStdString());
        QToolButton *segment = nullptr;
        for (QToolButton *button : inspector->findChildren<QToolButton *>())
            if (button->isVisible() && button->accessibleName() == tab)
                segment = button;
        ASSERT_NE(segment, nullptr) << "no segment for the tab";
        journey.click(segment, segment->rect().center());
        Journey::settle(200);
        inspector = shownInspector(journey);
        ASSERT_NE(inspector, nullptr);
        EXPECT_EQ(overflowing(*inspector), QStringList());
    }
    journey.quit();
}
