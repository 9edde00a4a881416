#pragma once

#include "Tovel/Window/Prompts/Dialogs.h"
#include "Tovel/Window/Prompts/PromptSheetViews.h"
#include "Tovel/Window/Prompts/PromptTexts.h"
#include "TovelStore/VaultStore.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class GoToDateSheet;

// Presents the store's prompts. A prompt is raised by setting its store field (or, for the two
// sheets of the window's own, its window state); this follows the fields and shows the matching
// alert or sheet through `Dialogs`, one at a time in `order`. A prompt raised while another is
// shown waits for it. Each button runs its action, then the prompt's field is cleared; closing a
// prompt without a button runs its cancel-role button. A field cleared or changed from outside
// while its prompt shows takes that prompt down (and a changed one is shown anew).
class WindowPrompts : public QObject {
    Q_OBJECT
public:
    enum class Prompt {
        error, newTag, newNoteFromTemplate, writingGoal, templateQuestions, goToDate, saveAsTemplate,
        renameTag, newCanvas, rename, newFolder, moveJournalEntry, folderDelete, versionHistory,
    };
    // The order in which prompts raised together are shown.
    static const QList<Prompt> &order();

    WindowPrompts(VaultStore &store, std::shared_ptr<Dialogs> dialogs, PromptSheetViews sheets, QObject *parent = nullptr);

    const PromptTexts &texts() const { return m_texts; }
    // The prompt shown now.
    std::optional<Prompt> shown() const { return m_shown; }
    bool isRaised(Prompt prompt) const;

    // The go-to-date request: the day goes back to today and the sheet shows (or stays).
    void goToDateRequested();

private:
    void storeChanged(VaultStore::Prop prop);
    void prefill(VaultStore::Prop prop);
    // Shows the first raised prompt when nothing is shown.
    void pump();
    void present(Prompt prompt);
    void presentAlert(const AlertRequest &alert, std::function<void(bool action, const QString &text)> run);
    void presentTemplateQuestions();
    void presentGoToDate();
    // Ends the shown prompt: runs `work` with presentation held back, then shows what waits.
    void finish(const std::function<void()> &work);
    // Clears what raised the prompt.
    void lower(Prompt prompt);
    std::optional<TovelNote> resolved(const std::optional<QString> &id) const;
    QDateTime now() const;

    void answerNewNoteFromTemplate(bool create);
    void createFromTemplateQuestions();
    void cancelTemplateQuestions();
    void closeGoToDate(bool open);

    VaultStore &m_store;
    std::shared_ptr<Dialogs> m_dialogs;
    PromptSheetViews m_sheets;
    PromptTexts m_texts;
    std::optional<Prompt> m_shown;
    QPointer<GoToDateSheet> m_goToDateSheet;
    bool m_acting = false;
};
