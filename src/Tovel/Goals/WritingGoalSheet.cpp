/*
 * Connects the goal controls to the store for one note or folder. Edits travel one way, from the
 * controls into the store through setGoal and the two sprint callbacks. What is shown comes back
 * the other way: the store's changed signal calls refresh, which reads the title, goal, word count
 * and sprint again. Each of the static helpers branches on the prompt's kind, so both kinds share
 * the same widgets.
 */
#include "Tovel/Goals/WritingGoalSheet.h"

#include "TovelCore/Daily/WritingGoal.h"
#include "TovelEditorKit/WritingGoalControls.h"
#include "TovelText/Font.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using Prompt = VaultStore::WritingGoalPrompt;

WritingGoalSheet::WritingGoalSheet(VaultStore &store, Prompt prompt, Scheduler &scheduler, std::function<void()> dismiss,
                                   QWidget *parent)
    : QWidget(parent), m_store(&store), m_prompt(std::move(prompt))
{
    setFixedWidth(sheetWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(14);

    m_heading = new QLabel(this);
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setFont(Font::systemFont(13, QFont::DemiBold).qfont());
    m_heading->setWordWrap(true);
    layout->addWidget(m_heading);

    // The sprint callbacks hold their own QPointer, so they do nothing once the store is
    // destroyed.
    QPointer<VaultStore> guarded(&store);
    m_controls = new WritingGoalControls(
        goal(store, m_prompt), current(store, m_prompt), store.sprint(), [this](std::optional<int> n) { setGoal(n); },
        [guarded](int minutes, int words) {
            if (guarded)
                guarded->startSprint(minutes, words);
        },
        [guarded] {
            if (guarded)
                guarded->setSprint(std::nullopt);
        },
        scheduler, this);
    layout->addWidget(m_controls);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setDefault(true);
    // An empty std::function throws when called, so the button checks it first.
    connect(m_done, &QPushButton::clicked, this, [dismiss = std::move(dismiss)] {
        if (dismiss)
            dismiss();
    });
    buttons->addWidget(m_done);
    layout->addLayout(buttons);

    // Only properties that can alter the title, goal, count or sprint lead to a refresh. With the
    // sheet as context object, Qt drops the connection when the sheet is destroyed.
    connect(&store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        switch (prop) {
        case VaultStore::Prop::notes:
        case VaultStore::Prop::notesByID:
        case VaultStore::Prop::notesRevision:
        case VaultStore::Prop::sprint:
        case VaultStore::Prop::folderGoalsGeneration:
        case VaultStore::Prop::vault:
            refresh();
            break;
        default:
            break;
        }
    });
    // The heading has no text until this call, which needs both m_heading and m_controls to exist.
    refresh();
}

QString WritingGoalSheet::title(const VaultStore &store, const Prompt &prompt)
{
    if (prompt.kind == Prompt::Kind::folder) {
        // Skipping empty parts lets a trailing slash pass: "a/b/" gives "b". A target of "" or "/"
        // has no parts and is returned unchanged.
        const QStringList parts = prompt.target.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return parts.isEmpty() ? prompt.target : parts.last();
    }
    const auto note = store.notesByID().constFind(prompt.target);
    if (note == store.notesByID().cend())
        return QStringLiteral("Note");
    // Only the last suffix is cut, so "plan.v2.md" becomes "plan.v2".
    return QFileInfo(note->fileUrl).completeBaseName();
}

std::optional<int> WritingGoalSheet::goal(VaultStore &store, const Prompt &prompt)
{
    if (prompt.kind == Prompt::Kind::folder)
        return store.folderGoal(prompt.target);
    return store.noteGoal(prompt.target);
}

int WritingGoalSheet::current(const VaultStore &store, const Prompt &prompt)
{
    if (prompt.kind == Prompt::Kind::folder)
        return store.wordCountOfFolder(prompt.target);
    return store.wordCountOfNote(prompt.target);
}

void WritingGoalSheet::refresh()
{
    if (!m_store)
        return;
    m_heading->setText(QStringLiteral("Writing goal for ") + title(*m_store, m_prompt));
    m_controls->update(goal(*m_store, m_prompt), current(*m_store, m_prompt), m_store->sprint());
}

void WritingGoalSheet::setGoal(std::optional<int> goal)
{
    if (!m_store)
        return;
    if (m_prompt.kind == Prompt::Kind::folder) {
        m_store->setFolderGoal(goal, m_prompt.target);
        return;
    }
    // A note's goal is written as decimal text, 500 as "500". Clearing the goal removes the key
    // instead of leaving an empty value.
    if (goal)
        m_store->setProperty(QString::number(*goal), WritingGoals::frontmatterKey, m_prompt.target);
    else
        m_store->removeProperty(WritingGoals::frontmatterKey, m_prompt.target);
}
