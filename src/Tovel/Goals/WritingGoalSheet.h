#pragma once

#include "TovelStore/VaultStore.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class Scheduler;
class WritingGoalControls;

// The sheet that sets the word goal of one note or one folder and runs the store's writing sprint.
// Everything shown is read from the store on each change: a note's goal from its frontmatter, a
// folder's from the vault's folder goals, and the one sprint of the store whichever sheet started it.
class WritingGoalSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 340;

    // `dismiss` takes the sheet down ("Done").
    WritingGoalSheet(VaultStore &store, VaultStore::WritingGoalPrompt prompt, Scheduler &scheduler,
                     std::function<void()> dismiss, QWidget *parent = nullptr);

    // The folder's last path component, or the note's file name without its extension; "Note"
    // when no note has the id.
    static QString title(const VaultStore &store, const VaultStore::WritingGoalPrompt &prompt);
    static std::optional<int> goal(VaultStore &store, const VaultStore::WritingGoalPrompt &prompt);
    static int current(const VaultStore &store, const VaultStore::WritingGoalPrompt &prompt);

    const VaultStore::WritingGoalPrompt &prompt() const { return m_prompt; }
    QLabel *heading() const { return m_heading; }
    WritingGoalControls *controls() const { return m_controls; }
    QPushButton *doneButton() const { return m_done; }

    void refresh();

private:
    void setGoal(std::optional<int> goal);

    QPointer<VaultStore> m_store;
    VaultStore::WritingGoalPrompt m_prompt;
    QLabel *m_heading;
    WritingGoalControls *m_controls;
    QPushButton *m_done;
};
