/*
 * Shows one prompt at a time out of those raised in the store or in the window's own texts. A
 * store change passes through storeChanged() to pump(), which presents the first raised prompt in
 * order() when nothing is shown. Each answer runs inside finish(), which frees the slot, does the
 * work with m_acting set, and pumps again for the next prompt. Dismissing a dialog from here
 * reports no answer, so such code must reset m_shown or call finish() itself. A prompt stays
 * raised until lower() or its own handler clears the field behind it.
 */
#include "Tovel/Window/Prompts/WindowPrompts.h"

#include "Tovel/Window/Prompts/GoToDateSheet.h"
#include "Tovel/Window/Prompts/PromptAlerts.h"
#include "Tovel/Window/Prompts/TemplateQuestionsSheet.h"
#include "TovelCore/Support/Clock.h"

#include <QPointer>
#include <utility>

namespace {

using Prompt = WindowPrompts::Prompt;
using Prop = VaultStore::Prop;

// Maps a store field to the prompt it drives. The template questions and the go-to-date sheet are
// missing here because their state lives in m_texts, so whatever raises them must see to a pump()
// itself.
std::optional<Prompt> raisedBy(Prop prop)
{
    switch (prop) {
    case Prop::errorMessage: return Prompt::error;
    case Prop::tagPromptNoteID: return Prompt::newTag;
    case Prop::pendingTemplate: return Prompt::newNoteFromTemplate;
    case Prop::writingGoalPrompt: return Prompt::writingGoal;
    case Prop::templateSourceNote: return Prompt::saveAsTemplate;
    case Prop::renameTagPrompt: return Prompt::renameTag;
    case Prop::newCanvasPromptShown: return Prompt::newCanvas;
    case Prop::renamePromptNoteID: return Prompt::rename;
    // Both fields belong to one alert, but only folderPromptShown raises it. A new parent while
    // the alert is open makes storeChanged() open it again with the new folder named.
    case Prop::folderPromptShown:
    case Prop::folderPromptParent: return Prompt::newFolder;
    case Prop::movePrompt: return Prompt::moveJournalEntry;
    case Prop::folderDeletePrompt: return Prompt::folderDelete;
    case Prop::historyNoteID: return Prompt::versionHistory;
    default: return std::nullopt;
    }
}

} // namespace

// The order is the priority among waiting prompts, with errors first. A prompt left out of this
// list would never be presented, since pump() looks nowhere else.
const QList<WindowPrompts::Prompt> &WindowPrompts::order()
{
    static const QList<Prompt> prompts = {
        Prompt::error,          Prompt::newTag,    Prompt::newNoteFromTemplate, Prompt::writingGoal,
        Prompt::templateQuestions, Prompt::goToDate, Prompt::saveAsTemplate,   Prompt::renameTag,
        Prompt::newCanvas,      Prompt::rename,    Prompt::newFolder,           Prompt::moveJournalEntry,
        Prompt::folderDelete,   Prompt::versionHistory,
    };
    return prompts;
}

// completed() fills the missing sheet factories, so present() can call both without checking them.
// The store is held by reference and must outlive this object.
WindowPrompts::WindowPrompts(VaultStore &store, std::shared_ptr<Dialogs> dialogs, PromptSheetViews sheets, QObject *parent)
    : QObject(parent), m_store(store), m_dialogs(std::move(dialogs)), m_sheets(sheets.completed(store))
{
    // Replaces the system time the texts start with by the time of the store's clock.
    m_texts.goToDate = now();
    connect(&m_store, &VaultStore::changed, this, &WindowPrompts::storeChanged);
    // A prompt already raised when the window's content is made shows once the window is set up.
    QMetaObject::invokeMethod(this, &WindowPrompts::pump, Qt::QueuedConnection);
}

// Must test the same field that lower() clears; otherwise an answered prompt would still count as
// raised and pump() would show it again.
bool WindowPrompts::isRaised(Prompt prompt) const
{
    switch (prompt) {
    case Prompt::error: return m_store.errorMessage().has_value();
    case Prompt::newTag: return m_store.tagPromptNoteID().has_value();
    case Prompt::newNoteFromTemplate: return m_store.pendingTemplate().has_value();
    case Prompt::writingGoal: return m_store.writingGoalPrompt().has_value();
    case Prompt::templateQuestions: return m_texts.promptTemplate.has_value();
    case Prompt::goToDate: return m_texts.isGoingToDate;
    case Prompt::saveAsTemplate: return m_store.templateSourceNote().has_value();
    case Prompt::renameTag: return m_store.renameTagPrompt().has_value();
    case Prompt::newCanvas: return m_store.newCanvasPromptShown();
    case Prompt::rename: return m_store.renamePromptNoteID().has_value();
    case Prompt::newFolder: return m_store.folderPromptShown();
    case Prompt::moveJournalEntry: return m_store.movePrompt().has_value();
    case Prompt::folderDelete: return m_store.folderDeletePrompt().has_value();
    case Prompt::versionHistory: return m_store.historyNoteID().has_value();
    }
    return false;
}

void WindowPrompts::lower(Prompt prompt)
{
    switch (prompt) {
    case Prompt::error: m_store.setErrorMessage(std::nullopt); break;
    case Prompt::newTag: m_store.setTagPromptNoteID(std::nullopt); break;
    case Prompt::newNoteFromTemplate: m_store.setPendingTemplate(std::nullopt); break;
    case Prompt::writingGoal: m_store.setWritingGoalPrompt(std::nullopt); break;
    case Prompt::templateQuestions: m_texts.promptTemplate.reset(); break;
    case Prompt::goToDate: m_texts.isGoingToDate = false; break;
    case Prompt::saveAsTemplate: m_store.setTemplateSourceNote(std::nullopt); break;
    case Prompt::renameTag: m_store.setRenameTagPrompt(std::nullopt); break;
    case Prompt::newCanvas: m_store.setNewCanvasPromptShown(false); break;
    case Prompt::rename: m_store.setRenamePromptNoteID(std::nullopt); break;
    case Prompt::newFolder: m_store.setFolderPromptShown(false); break;
    case Prompt::moveJournalEntry: m_store.setMovePrompt(std::nullopt); break;
    case Prompt::folderDelete: m_store.setFolderDeletePrompt(std::nullopt); break;
    case Prompt::versionHistory: m_store.setHistoryNoteID(std::nullopt); break;
    }
}

// Reacts to changes made outside an answer. If the changed field belongs to the prompt on screen,
// its dialog is taken down and pump() starts afresh: a cleared field lets the next prompt through,
// a new value opens the same prompt with that value. If another prompt is on screen, the new one
// waits.
void WindowPrompts::storeChanged(VaultStore::Prop prop)
{
    prefill(prop);
    const std::optional<Prompt> prompt = raisedBy(prop);
    // While an answer runs, the store changes it causes must not open dialogs; finish() pumps once
    // the work is done. The prefill above still happens, so a prompt raised by that work has its
    // text ready.
    if (!prompt || m_acting)
        return;
    if (m_shown == prompt) {
        m_dialogs->dismiss();
        m_shown.reset();
    }
    pump();
}

// Lowering a prompt comes through here too. The checks for a value then fail, and the text is left
// as it is.
void WindowPrompts::prefill(VaultStore::Prop prop)
{
    // Prefills follow the raising of the prompt, not its display: a prompt that waits behind
    // another opens with the text it was raised with.
    switch (prop) {
    case Prop::renameTagPrompt:
        if (const auto &tag = m_store.renameTagPrompt())
            m_texts.renameTagText = *tag;
        break;
    case Prop::newCanvasPromptShown:
        if (m_store.newCanvasPromptShown())
            m_texts.newCanvasText = QStringLiteral("Untitled");
        break;
    case Prop::renamePromptNoteID:
        if (const std::optional<TovelNote> note = resolved(m_store.renamePromptNoteID()))
            m_texts.renameText = note->title();
        break;
    default:
        break;
    }
}

void WindowPrompts::pump()
{
    // Calling this at any time is harmless: with a prompt on screen or an answer running it does
    // nothing, and the end of either leads back here.
    if (m_shown || m_acting)
        return;
    for (const Prompt prompt : order()) {
        if (isRaised(prompt)) {
            present(prompt);
            return;
        }
    }
}

// Example: adding a tag fails and the store sets an error message. storeChanged() holds still
// because m_acting is set, the tag prompt is lowered, and the pump at the end finds the error and
// shows it.
void WindowPrompts::finish(const std::function<void()> &work)
{
    // Cleared before the work runs, so the work must not read m_shown; presentAlert() keeps its
    // own copy of the prompt for that reason.
    m_shown.reset();
    m_goToDateSheet = nullptr;
    m_acting = true;
    work();
    m_acting = false;
    pump();
}

// Gives a copy of the note, or none both when there is no ID and when the note has left the store
// since the prompt was raised. Callers then skip their action.
std::optional<TovelNote> WindowPrompts::resolved(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    const auto found = m_store.notesByID().constFind(*id);
    if (found == m_store.notesByID().constEnd())
        return std::nullopt;
    return *found;
}

QDateTime WindowPrompts::now() const
{
    const Clock *clock = m_store.services().clock;
    // The store's services may come without a clock; the system time is used then.
    return clock ? clock->now() : QDateTime::currentDateTime();
}

// Needs m_shown to be set, which present() does before calling it. `run` receives true for any
// button but the cancel one, together with the text of the field.
void WindowPrompts::presentAlert(const AlertRequest &alert, std::function<void(bool action, const QString &text)> run)
{
    const Prompt prompt = *m_shown;
    const int cancel = alert.cancelIndex();
    // The answer may arrive after this object is gone, and the handlers passed as `run` use it, so
    // the guard is checked before anything else.
    QPointer<WindowPrompts> self(this);
    m_dialogs->presentAlert(alert, [self, prompt, cancel, run = std::move(run)](int button, const QString &text) {
        if (!self)
            return;
        self->finish([&] {
            // The handler goes first because it still reads the prompt's field, such as the ID of
            // the note to tag; lower() then empties that field.
            run(button != cancel, text);
            self->lower(prompt);
        });
    });
}

// Call it only for a raised prompt: several cases read the store's optional fields without a
// check. The handlers read those fields again when the answer comes, and since storeChanged()
// reopens an alert whose field has changed, they find what the alert was showing.
void WindowPrompts::present(Prompt prompt)
{
    m_shown = prompt;
    switch (prompt) {
    case Prompt::error:
        // There is nothing to do for an error; the lowering after the handler clears the message.
        presentAlert(PromptAlerts::error(*m_store.errorMessage()), [](bool, const QString &) {});
        break;
    case Prompt::newTag:
        presentAlert(PromptAlerts::newTag(m_texts.newTagText), [this](bool add, const QString &text) {
            m_texts.newTagText = text;
            if (add) {
                if (const std::optional<TovelNote> note = resolved(m_store.tagPromptNoteID()))
                    m_store.addTag(m_texts.newTagText, *note);
            }
            // Emptied on Cancel as well, so the next tag prompt starts with a blank field.
            m_texts.newTagText.clear();
        });
        break;
    case Prompt::newNoteFromTemplate:
        presentAlert(PromptAlerts::newNoteFromTemplate(m_store.pendingTemplate()->title(), m_texts.newFromTemplateName),
                     [this](bool create, const QString &text) {
                         m_texts.newFromTemplateName = text;
                         answerNewNoteFromTemplate(create);
                     });
        break;
    case Prompt::writingGoal: {
        const VaultStore::WritingGoalPrompt goal = *m_store.writingGoalPrompt();
        // The sheet can end in two ways. Its own close callback clears the store's request, and
        // storeChanged() takes the dialog down; closing the dialog itself comes through this
        // callback, which does the lowering.
        m_dialogs->presentSheet(m_sheets.writingGoal(goal), [this] { finish([this] { lower(Prompt::writingGoal); }); });
        break;
    }
    case Prompt::templateQuestions:
        presentTemplateQuestions();
        break;
    case Prompt::goToDate:
        presentGoToDate();
        break;
    case Prompt::saveAsTemplate:
        presentAlert(PromptAlerts::saveAsTemplate(m_store.templateFolderName(), m_texts.newTemplateName), [this](bool save, const QString &text) {
            m_texts.newTemplateName = text;
            if (save) {
                if (const std::optional<TovelNote> source = m_store.templateSourceNote()) {
                    // A name of blanks only falls back to the source note's title, while "  Weekly
                    // " is saved as "Weekly".
                    QString name = PromptAlerts::trimmedOfSpacesAndTabs(m_texts.newTemplateName);
                    if (name.isEmpty())
                        name = source->title();
                    m_store.saveAsTemplate(*source, name);
                }
            }
            m_texts.newTemplateName.clear();
            m_store.setTemplateSourceNote(std::nullopt);
        });
        break;
    case Prompt::renameTag:
        // The rename reports back later, perhaps after this window is gone. Its callback therefore
        // holds the store through a guarded pointer, along with its own copy of the old tag, and
        // does not touch this object.
        presentAlert(PromptAlerts::renameTag(m_texts.renameTagText), [this](bool rename, const QString &text) {
            m_texts.renameTagText = text;
            if (rename) {
                if (const std::optional<QString> oldTag = m_store.renameTagPrompt()) {
                    // The count comes once the files are rewritten, off the window's thread.
                    m_store.renameTag(*oldTag, m_texts.renameTagText, [store = QPointer<VaultStore>(&m_store), tag = *oldTag](int count) {
                        if (!store)
                            return;
                        // A refusal of the store's own says why; only a rename that found nothing needs telling.
                        if (count == 0 && !store->errorMessage())
                            store->setErrorMessage(PromptAlerts::nothingToRename(tag));
                        store->setLastTagRenameCount(count);
                    });
                }
            }
            m_texts.renameTagText.clear();
            m_store.setRenameTagPrompt(std::nullopt);
        });
        break;
    case Prompt::newCanvas:
        presentAlert(PromptAlerts::newCanvas(m_texts.newCanvasText), [this](bool create, const QString &text) {
            m_texts.newCanvasText = text;
            if (create) {
                // This trim takes line breaks and other whitespace as well, and an empty result
                // becomes "Untitled".
                QString name = m_texts.newCanvasText.trimmed();
                if (name.isEmpty())
                    name = QStringLiteral("Untitled");
                m_store.createCanvas(name, QString());
            }
            m_texts.newCanvasText.clear();
        });
        break;
    case Prompt::rename:
        // The text is handed on as typed, without trimming. If the note is no longer in the store,
        // nothing is renamed.
        presentAlert(PromptAlerts::rename(m_texts.renameText), [this](bool rename, const QString &text) {
            m_texts.renameText = text;
            if (rename) {
                if (const std::optional<TovelNote> note = resolved(m_store.renamePromptNoteID()))
                    m_store.renameNote(*note, m_texts.renameText);
            }
            m_texts.renameText.clear();
            m_store.setRenamePromptNoteID(std::nullopt);
        });
        break;
    case Prompt::newFolder:
        presentAlert(PromptAlerts::newFolder(m_store.folderPromptParent(), m_texts.newFolderText), [this](bool create, const QString &text) {
            m_texts.newFolderText = text;
            if (create) {
                const QString parent = m_store.folderPromptParent();
                m_store.createFolder(m_texts.newFolderText, parent);
            }
            m_texts.newFolderText.clear();
        });
        break;
    case Prompt::moveJournalEntry:
        presentAlert(PromptAlerts::moveJournalEntry(m_store.movePrompt()->message), [this](bool move, const QString &) {
            // The warning is copied because the next line clears the field, while the move still
            // needs its note and destination.
            const std::optional<VaultStore::MoveWarning> warning = m_store.movePrompt();
            m_store.setMovePrompt(std::nullopt);
            if (move && warning)
                m_store.moveNote(warning->note, warning->destination, true);
        });
        break;
    case Prompt::folderDelete: {
        const std::optional<QString> path = m_store.folderDeletePrompt();
        // The count is taken when the alert opens and serves its message only; the deletion goes
        // by the path.
        const qsizetype count = path ? m_store.notes(*path).size() : 0;
        presentAlert(PromptAlerts::folderDelete(path, count), [this](bool trash, const QString &) {
            if (trash) {
                if (const std::optional<QString> folder = m_store.folderDeletePrompt())
                    m_store.deleteFolder(*folder);
            }
            m_store.setFolderDeletePrompt(std::nullopt);
        });
        break;
    }
    case Prompt::versionHistory:
        // The prompt counts as raised by its ID alone, so a note that is gone still opens a sheet,
        // and the factory gets none to show.
        m_dialogs->presentSheet(m_sheets.versionHistory(resolved(m_store.historyNoteID())),
                                [this] { finish([this] { lower(Prompt::versionHistory); }); });
        break;
    }
}

// Handles the name alert's answer, either making the note at once or handing over to the questions
// sheet. It runs inside finish(), so setting promptTemplate is enough: the pump that follows finds
// it raised.
void WindowPrompts::answerNewNoteFromTemplate(bool create)
{
    if (!create) {
        m_texts.newFromTemplateName.clear();
        m_store.setPendingTemplate(std::nullopt);
        return;
    }
    const std::optional<TovelNote> chosen = m_store.pendingTemplate();
    if (!chosen)
        return;
    // Both the name and the template are taken before their fields are cleared below. An empty
    // name becomes the template's title.
    QString name = PromptAlerts::trimmedOfSpacesAndTabs(m_texts.newFromTemplateName);
    if (name.isEmpty())
        name = chosen->title();
    m_texts.newFromTemplateName.clear();
    m_store.setPendingTemplate(std::nullopt);
    const QList<TemplateTokens::Prompt> questions = m_store.templatePrompts(*chosen);
    if (questions.isEmpty()) {
        m_store.createNote(name, chosen, {});
        return;
    }
    // The questions sheet follows once this alert has closed.
    m_texts.promptTemplate = chosen;
    m_texts.promptTitle = name;
    m_texts.promptAnswers.clear();
    // Each question starts with an empty answer, because the sheet reports edited fields only; one
    // left untouched would otherwise have no entry when the note is made.
    for (const TemplateTokens::Prompt &question : questions)
        m_texts.promptAnswers.insert(question.label, QString());
}

void WindowPrompts::presentTemplateQuestions()
{
    // A copy, so that the note is made from the template whose questions were shown, whatever
    // becomes of m_texts meanwhile.
    const TovelNote shown = *m_texts.promptTemplate;
    auto *sheet = new TemplateQuestionsSheet(shown.title(), m_store.templatePrompts(shown), m_texts.promptAnswers);
    connect(sheet, &TemplateQuestionsSheet::answerChanged, this,
            [this](const QString &label, const QString &text) { m_texts.promptAnswers.insert(label, text); });
    connect(sheet, &TemplateQuestionsSheet::cancelled, this, [this] {
        // dismiss() closes the dialog without running the callback given to presentSheet(), so
        // finish() is called here and runs once. The same holds for the created signal below.
        m_dialogs->dismiss();
        finish([this] { cancelTemplateQuestions(); });
    });
    connect(sheet, &TemplateQuestionsSheet::created, this, [this, shown] {
        m_dialogs->dismiss();
        finish([this, shown] {
            // The note is made before the clearing, which empties the title and answers it uses.
            m_store.createNote(m_texts.promptTitle, shown, m_texts.promptAnswers);
            cancelTemplateQuestions();
        });
    });
    // Closed any other way, the sheet lets go of its template and keeps the title and answers.
    m_dialogs->presentSheet(sheet, [this] { finish([this] { m_texts.promptTemplate.reset(); }); });
}

void WindowPrompts::cancelTemplateQuestions()
{
    m_texts.promptTemplate.reset();
    m_texts.promptTitle.clear();
    m_texts.promptAnswers.clear();
}

void WindowPrompts::presentGoToDate()
{
    auto *sheet = new GoToDateSheet(m_texts.goToDate.toLocalTime().date());
    m_goToDateSheet = sheet;
    // Only the day changes: 2 March 14:30 with 5 March chosen becomes 5 March 14:30, in local
    // time.
    connect(sheet, &GoToDateSheet::dayChosen, this, [this](const QDate &day) {
        m_texts.goToDate = QDateTime(day, m_texts.goToDate.toLocalTime().time());
    });
    // Goes back to the present day and time and moves the open sheet there, without closing it.
    connect(sheet, &GoToDateSheet::todayPressed, this, [this] {
        m_texts.goToDate = now();
        if (m_goToDateSheet)
            m_goToDateSheet->showDay(m_texts.goToDate.toLocalTime().date());
    });
    connect(sheet, &GoToDateSheet::cancelled, this, [this] { closeGoToDate(false); });
    connect(sheet, &GoToDateSheet::opened, this, [this] { closeGoToDate(true); });
    // Closing the dialog directly ends like Cancel: the sheet is lowered and no note opens.
    m_dialogs->presentSheet(sheet, [this] { finish([this] { m_texts.isGoingToDate = false; }); });
}

// Opening the daily note inside finish() means that an error it raises is shown after this sheet
// is gone.
void WindowPrompts::closeGoToDate(bool open)
{
    m_dialogs->dismiss();
    finish([this, open] {
        m_texts.isGoingToDate = false;
        if (open)
            m_store.openDailyNote(m_texts.goToDate);
    });
}

// A request while the sheet is open moves that sheet to the present day and opens no second one.
// Behind another prompt, the flag keeps the request waiting until finish() or storeChanged() pumps
// again.
void WindowPrompts::goToDateRequested()
{
    m_texts.goToDate = now();
    m_texts.isGoingToDate = true;
    if (m_shown == Prompt::goToDate) {
        if (m_goToDateSheet)
            m_goToDateSheet->showDay(m_texts.goToDate.toLocalTime().date());
        return;
    }
    pump();
}
