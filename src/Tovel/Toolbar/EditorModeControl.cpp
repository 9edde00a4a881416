/*
 * Puts one checkable button per table entry in a row and keeps them in step with the store's
 * editor mode. A click writes a mode to the store; refresh then reads the mode back and sets which
 * segments are visible and checked. The query methods look only at the buttons, so they answer as
 * of the last refresh.
 */
#include "Tovel/Toolbar/EditorModeControl.h"

#include "Tovel/ShortcutTable.h"
#include "TovelStore/VaultStore.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

struct Segment {
    const char *title;
    EditorViewMode mode;
};

// A position here is also the button's group id and its index in m_segments: id 2 is "Source" in
// all three. The lookups by index rely on this.
constexpr Segment allSegments[] = {{"Write", EditorViewMode::write}, {"Read", EditorViewMode::read}, {"Source", EditorViewMode::source}};

} // namespace

EditorModeControl::EditorModeControl(VaultStore &store, QWidget *parent)
    : QWidget(parent), m_store(store), m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("editorMode"));
    m_group->setExclusive(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    int index = 0;
    for (const Segment &s : allSegments) {
        auto *button = new QToolButton(this);
        button->setText(QString::fromLatin1(s.title));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_group->addButton(button, index++);
        row->addWidget(button);
        m_segments.append(button);
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        m_store.setEditorMode(allSegments[id].mode);
        // Reads the mode back, so the checked segment follows what the store holds and not the
        // click itself.
        refresh();
    });
    const auto key = [](const char *command) { return ShortcutTable::text(QString::fromLatin1(command)); };
    setToolTip(QStringLiteral("Write (%1), Read (%2) or Source (%3)").arg(key("writeMode"), key("readMode"), key("sourceMode")));
    setAccessibleName(QStringLiteral("Editor mode"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
}

void EditorModeControl::refresh()
{
    const EditorViewMode mode = m_store.editorMode();
    for (int i = 0; i < m_segments.size(); ++i) {
        // In write or read mode the third segment is hidden; in source mode all three show.
        m_segments[i]->setVisible(allSegments[i].mode != EditorViewMode::source || mode == EditorViewMode::source);
        // Qt ignores unchecking the checked button of an exclusive group; it is released when the
        // loop checks another one.
        m_segments[i]->setChecked(allSegments[i].mode == mode);
    }
    adjustSize();
}

QStringList EditorModeControl::segmentTitles() const
{
    QStringList titles;
    for (const QAbstractButton *button : m_segments) {
        // isHidden tells only whether the segment itself was hidden, so the answer holds before
        // the window is on screen.
        if (!button->isHidden())
            titles.append(button->text());
    }
    return titles;
}

QAbstractButton *EditorModeControl::segment(const QString &title) const
{
    for (QAbstractButton *button : m_segments) {
        if (!button->isHidden() && button->text() == title)
            return button;
    }
    return nullptr;
}

QString EditorModeControl::checkedTitle() const
{
    const QAbstractButton *checked = m_group->checkedButton();
    return checked ? checked->text() : QString();
}
