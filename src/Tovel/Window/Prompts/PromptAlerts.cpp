/*
 * Builds the data for the window's alerts and touches neither widgets nor the store. Alerts that
 * ask for text go through one helper, which puts "Cancel" first and the action second; the others
 * set their buttons directly. The caller presents the returned request and compares the chosen
 * index with the cancel index, so the order and the roles of the buttons decide what an answer
 * does. The remaining functions word messages and trim typed names.
 */
#include "Tovel/Window/Prompts/PromptAlerts.h"

namespace PromptAlerts {

namespace {

DialogButton cancel()
{
    return {QStringLiteral("Cancel"), DialogButton::Role::cancel};
}

// All four parameters are strings, so a swapped pair still compiles: `placeholder` is the hint of
// an empty field, `text` its starting content, `action` the label of the second button.
AlertRequest withField(const QString &title, const QString &placeholder, const QString &text, const QString &action)
{
    AlertRequest alert;
    alert.title = title;
    alert.field = DialogField{placeholder, text};
    alert.buttons = {cancel(), {action, DialogButton::Role::action}};
    return alert;
}

} // namespace

AlertRequest error(const QString &message)
{
    AlertRequest alert;
    alert.title = QStringLiteral("Something went wrong");
    alert.message = message;
    // The only button has the cancel role, so pressing it and closing the alert with Escape give
    // the same answer.
    alert.buttons = {{QStringLiteral("OK"), DialogButton::Role::cancel}};
    // Marks the alert as one the user did not ask for; WindowDialogs then lets typing in progress
    // go on into the note instead of pressing "OK".
    alert.unasked = true;
    return alert;
}

AlertRequest newTag(const QString &text)
{
    AlertRequest alert = withField(QStringLiteral("New Tag"), QStringLiteral("Tag name"), text, QStringLiteral("Add"));
    alert.message = QStringLiteral("Tags are written into the note's frontmatter as plain text.");
    return alert;
}

AlertRequest newNoteFromTemplate(const QString &templateTitle, const QString &text)
{
    AlertRequest alert = withField(QStringLiteral("New Note From Template"), QStringLiteral("Note name"), text, QStringLiteral("Create"));
    alert.message = QStringLiteral("Using the “") + templateTitle + QStringLiteral("” template.");
    return alert;
}

AlertRequest saveAsTemplate(const QString &templateFolder, const QString &text)
{
    AlertRequest alert = withField(QStringLiteral("Save as Template"), QStringLiteral("Template name"), text, QStringLiteral("Save"));
    alert.message = QStringLiteral("Copied into your “") + templateFolder
                    + QStringLiteral("” folder. Use {{date}}, {{time}} or {{title}} for placeholders.");
    return alert;
}

AlertRequest renameTag(const QString &text)
{
    AlertRequest alert = withField(QStringLiteral("Rename Tag"), QStringLiteral("Tag"), text, QStringLiteral("Rename"));
    alert.message = QStringLiteral("Renames the tag everywhere it appears, including inside frontmatter. Nested tags come with it.");
    return alert;
}

AlertRequest newCanvas(const QString &text)
{
    return withField(QStringLiteral("New Canvas"), QStringLiteral("Canvas name"), text, QStringLiteral("Create"));
}

AlertRequest rename(const QString &text)
{
    return withField(QStringLiteral("Rename"), QStringLiteral("Name"), text, QStringLiteral("Rename"));
}

AlertRequest newFolder(const QString &parent, const QString &text)
{
    AlertRequest alert = withField(QStringLiteral("New Folder"), QStringLiteral("Folder name"), text, QStringLiteral("Create"));
    alert.message = parent.isEmpty() ? QStringLiteral("At the top of the vault.") : QStringLiteral("Inside ") + parent + QLatin1Char('.');
    return alert;
}

AlertRequest moveJournalEntry(const QString &message)
{
    AlertRequest alert;
    alert.title = QStringLiteral("Move this journal entry?");
    alert.message = message;
    alert.buttons = {cancel(), {QStringLiteral("Move"), DialogButton::Role::action}};
    return alert;
}

AlertRequest folderDelete(const std::optional<QString> &path, qsizetype noteCount)
{
    AlertRequest alert;
    alert.title = QStringLiteral("Move this folder to the Trash?");
    // Without a path the alert keeps its title and buttons but has no message.
    if (path)
        alert.message = folderDeleteMessage(*path, noteCount);
    // The destructive role keeps Return from pressing this button in WindowDialogs, which then
    // sets no default button at all.
    alert.buttons = {cancel(), {QStringLiteral("Move to Trash"), DialogButton::Role::destructive}};
    return alert;
}

QString folderDeleteMessage(const QString &path, qsizetype noteCount)
{
    // Counts below 1 get the wording for an empty folder. A count of 1 gives "and the 1 note in
    // it", a count of 3 "and the 3 notes in it".
    if (noteCount < 1)
        return path + QStringLiteral(" is empty. You can put it back from the Trash.");
    return path + QStringLiteral(" and the ") + QString::number(noteCount) + (noteCount == 1 ? QStringLiteral(" note") : QStringLiteral(" notes"))
           + QStringLiteral(" in it go to the Trash. You can put them back from there.");
}

QString nothingToRename(const QString &tag)
{
    return QStringLiteral("Nothing to rename - no note carries #") + tag + QLatin1Char('.');
}

QString trimmedOfSpacesAndTabs(const QString &text)
{
    // Only these two characters count as blank, unlike QString::trimmed(), which takes line breaks
    // too.
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    // The bound `end > start` stops the scan on a text of blanks only. For two spaces, start
    // reaches 2 and the result is empty; for two spaces, "ab" and a tab, start is 2 and end 4,
    // which leaves "ab".
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace PromptAlerts
