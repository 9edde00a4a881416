/*
 * Describes the two kinds of chip to Qt's accessibility layer. Qt passes an object to the
 * installed factory, which wraps a chip in the matching interface and returns null for other
 * objects. Actions asked for by a screen reader become click or requestOpen calls on the chip, so
 * they emit the same signals as the mouse and the context menu.
 */
#include "Tovel/Graph/ExploreAccessibility.h"

#include "Tovel/Graph/ExploreChip.h"
#include "Tovel/Graph/ExploreGroupChip.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>

namespace {

class NoteChipAccessible : public QAccessibleWidget {
public:
    explicit NoteChipAccessible(ExploreChip *chip) : QAccessibleWidget(chip, QAccessible::Button) {}

    // The title and caption speak for the chip; nothing inside it is a separate element.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }

    QStringList actionNames() const override { return {pressAction(), ExploreChip::openNoteAction}; }
    void doAction(const QString &name) override
    {
        // The cast holds because the constructor takes only an ExploreChip.
        auto *chip = static_cast<ExploreChip *>(widget());
        if (name == pressAction())
            chip->click();
        else if (name == ExploreChip::openNoteAction)
            chip->requestOpen();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

class GroupChipAccessible : public QAccessibleWidget {
public:
    explicit GroupChipAccessible(ExploreGroupChip *chip) : QAccessibleWidget(chip, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        // The flag is read from the chip at each query, so no copy here can go stale.
        s.selected = static_cast<ExploreGroupChip *>(widget())->isOn();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            static_cast<ExploreGroupChip *>(widget())->click();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    // Null tells Qt that this factory does not handle the object, leaving it to other factories.
    if (auto *chip = qobject_cast<ExploreChip *>(object))
        return new NoteChipAccessible(chip);
    if (auto *chip = qobject_cast<ExploreGroupChip *>(object))
        return new GroupChipAccessible(chip);
    return nullptr;
}

} // namespace

namespace ExploreAccessibility {

void install()
{
    // A static local is initialised once, even with several threads, so each chip constructor can
    // call install without registering the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace ExploreAccessibility
