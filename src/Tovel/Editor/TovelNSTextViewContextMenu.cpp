// The editor's context menu, the callbacks through which its items act on the view, the block
// link copy, and the actions of menu items that carry their argument as data.
#include "Tovel/Editor/TovelNSTextView.h"

#include "Tovel/CommandRouter.h"
#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "Tovel/FileOpenPanel.h"
#include "Tovel/Workspace/Workspace.h"
#include "TovelCore/Editing/MarkdownTable.h"
#include "TovelCore/Markdown/TovelBlockAnchor.h"
#include "TovelCore/Support/Regex.h"
#include "TovelEditorKit/ClosureMenuItem.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/EditorInsertMenuButton.h"
#include "TovelEditorKit/TovelImageSources.h"
#include "TovelText/Pasteboard.h"
#include "TovelText/TextStorage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <algorithm>

namespace {

// Builds the context menu from the click position and gives its items two ways to act on the view.
// Items made by EditorContextMenu call the closures from contextMenuActions, which hold the view
// through a QPointer because a menu or dialog may outlast it. Other actions take a QVariant, read
// it with stringOf and do nothing when it holds no string or an unknown key. Text changes end in
// replaceSelection, guardedReplace or writeTableResult; those using guardedReplace collect image
// sources first, reattach them afterwards and then call didChangeText.
std::optional<QString> stringOf(const QVariant &representedObject)
{
    // The type is compared exactly because toString would also convert other types: a number 5
    // would pass as the text "5".
    if (representedObject.typeId() != QMetaType::QString)
        return std::nullopt;
    return representedObject.toString();
}

// The whole lines a selection touches, each with its line feed.
TextRange lineRange(const QString &text, TextRange selection)
{
    // In "ab\ncd\nef" a selection at 1 of length 2 covers "b" and the first line feed, and the
    // result is location 0, length 3. The selection is clamped first, so a stale one cannot reach
    // past the text.
    const TextRange clamped = selection.clamped(text.size());
    // Location 0 is a case of its own because lastIndexOf takes a start of -1 as the last
    // character and would find a line feed further down.
    const qsizetype start = clamped.location == 0 ? 0 : text.lastIndexOf(u'\n', clamped.location - 1) + 1;
    // The last touched character is used, not the end offset, so a selection that stops just after
    // a line feed does not pull in the next line.
    const qsizetype last = clamped.isEmpty() ? clamped.location : clamped.end() - 1;
    const qsizetype feed = text.indexOf(u'\n', last);
    // A last line without a line feed runs to the end of the text.
    return {start, (feed < 0 ? text.size() : feed + 1) - start};
}

// Sends a clipboard or spelling command to whatever has the focus, as a menu item without a
// target does.
QAction *systemItem(const QString &title, const QString &command, QWidget *fallback, QWidget *parent)
{
    auto *action = new QAction(title, parent);
    CommandRouter::setActionCommand(action, command);
    QPointer<QWidget> start(fallback);
    // The focus is looked up when the item is chosen, not when the menu is built. The fallback is
    // held by QPointer because it may be destroyed first, and the action is the connection's
    // context, so the connection ends with it.
    QObject::connect(action, &QAction::triggered, action, [start, command] {
        QWidget *focus = QApplication::focusWidget();
        CommandRouter::sendFrom(focus ? focus : start.data(), command);
    });
    return action;
}

} // namespace

void TovelNSTextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = contextMenu(event->pos());
    // popup returns at once, so the menu has to delete itself on closing; otherwise each right
    // click would leave another menu as a child of the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

QMenu *TovelNSTextView::contextMenu(QPoint viewportPoint)
{
    auto *menu = new QMenu(this);
    // The writing aids are asked before the caret may move to the click, though their items are
    // added only afterwards.
    const QList<QAction *> aids = writingAids.menuItems(viewportPoint, menu);

    const qsizetype index = characterIndexForInsertionAtPoint(documentPoint(viewportPoint));
    // An existing selection is kept so that the items can act on it. Only a bare caret moves to
    // the clicked place.
    if (selectedRange().isEmpty())
        setSelectedRange({index, 0});
    menu->addActions(aids);

    const QString text = string();
    std::optional<EditorContextMenu::ImageSource> image;
    // An insertion index lies between two characters, so an image may be on either side of it: an
    // image at 7 is found from index 7 and from index 8. The bounds check drops -1 at the start of
    // the text and the index just past its end.
    for (const qsizetype at : {index, index - 1}) {
        if (at < 0 || at >= text.size())
            continue;
        if (const std::optional<QString> source = textStorage()->attribute(EditorAttribute::tovelImageSource, at).string()) {
            image = EditorContextMenu::ImageSource{{at, 1}, *source};
            break;
        }
    }
    const EditorContextMenu::Target target = EditorContextMenu::target(text, index, selectedRange(), image);
    menu->addActions(EditorContextMenu::items(target, this, contextMenuActions(), menu));

    menu->addSeparator();
    QPointer<TovelNSTextView> self(this);
    auto *blockLink = new ClosureMenuItem(QStringLiteral("Copy Link to This Block"), [self] {
        if (self)
            self->copyBlockReference();
    }, menu);
    CommandRouter::setActionCommand(blockLink, QStringLiteral("copyBlockReference:"));
    // A link needs both a note title and a block at the selection. The selection is read again
    // here because the click may have moved the caret.
    blockLink->setEnabled(!noteTitle.isEmpty() && BlockReferenceCommand::blockLines(text, selectedRange()).has_value());
    menu->addAction(blockLink);

    menu->addSeparator();
    const struct {
        const char *title;
        const char *command;
    } clipboard[] = {{"Cut", "cut:"},
                     {"Copy", "copy:"},
                     {"Paste", "paste:"},
                     {"Paste as Plain Text", "pasteAsPlainText:"},
                     {"Select All", "selectAll:"}};
    for (const auto &entry : clipboard)
        menu->addAction(systemItem(QString::fromLatin1(entry.title), QString::fromLatin1(entry.command), this, menu));

    menu->addSeparator();
    QMenu *spelling = menu->addMenu(QStringLiteral("Spelling and Grammar"));
    spelling->addAction(systemItem(QStringLiteral("Check Document Now"), QStringLiteral("checkSpelling:"), this, spelling));
    QAction *whileTyping = systemItem(QStringLiteral("Check Spelling While Typing"),
                                      QStringLiteral("toggleContinuousSpellChecking:"), this, spelling);
    whileTyping->setCheckable(true);
    // The tick shows the state at the time the menu is built. Choosing the item sends the toggle
    // command through the router like the items above.
    whileTyping->setChecked(isContinuousSpellCheckingEnabled());
    spelling->addAction(whileTyping);
    return menu;
}

EditorContextMenu::Actions TovelNSTextView::contextMenuActions()
{
    // The closures capture this QPointer instead of the view itself, so a call after the view is
    // gone finds null and does not touch freed memory.
    QPointer<TovelNSTextView> self(this);
    EditorContextMenu::Actions actions;
    actions.applyInline = [self](const InlineMark &mark) {
        if (self)
            self->wrapInline(mark);
    };
    actions.addLink = [self] {
        if (self)
            self->presentLinkSheet();
    };
    // Adding and editing a link share one closure, since both open the same sheet.
    actions.editLink = actions.addLink;
    actions.applyBlock = [self](BlockFormat format) {
        if (self)
            self->applyBlockResult(
                BlockFormatCommand::apply(format, self->string(), self->selectedRange(), BlockFormatCommand::Mode::set));
    };
    actions.insertCommand = [self](EditorInsertItem item) {
        if (!self)
            return;
        switch (item) {
        case EditorInsertItem::link: self->presentLinkSheet(); break;
        // Only the opening brackets are typed here; no title or closing brackets are added.
        case EditorInsertItem::noteLink: self->replaceSelection(QStringLiteral("[[")); break;
        case EditorInsertItem::imageOrFile: self->insertImageFile(); break;
        case EditorInsertItem::footnote: self->tovelFootnote(); break;
        case EditorInsertItem::table:
            if (self->isEditable())
                self->tovelInsertTable();
            break;
        default: break;
        }
    };
    actions.insertTemplate = [self](const QString &insertionTemplate, bool isBlock) {
        // tovelInsertTemplate takes no argument, so the template is left in pendingInsertTemplate
        // first. The order matters: the call must find the value already there. The table command
        // below works the same way.
        pendingInsertTemplate = InsertTemplate{insertionTemplate, isBlock};
        if (self)
            self->tovelInsertTemplate();
    };
    actions.tableCommand = [self](MarkdownTableCommand command) {
        pendingTableCommand = command;
        if (self)
            self->tovelTableCommand();
    };
    actions.formatTable = [self] {
        if (self)
            self->tovelFormatTable();
    };
    actions.openLink = [self](const QString &target) {
        if (!self)
            return;
        TovelTextViewCoordinator *coordinator = self->coordinator();
        // The coordinator's reading of the target comes first. The plain parse is a fallback and
        // counts only with a scheme, so a bare path such as notes/today is dropped at this point.
        std::optional<QUrl> url = coordinator ? TovelTextViewCoordinator::linkURL(target) : std::nullopt;
        if (!url) {
            const QUrl parsed(target);
            if (parsed.isValid() && !parsed.scheme().isEmpty())
                url = parsed;
        }
        if (!url)
            return;
        // The coordinator's rules hold for every link it knows: a file link never starts a
        // program and goes to the desktop as one path.
        if (coordinator && coordinator->clickedOnLink(*self, *url, self->selectedRange().location))
            return;
        // A file link gets here when there is no coordinator or it declined the link. It is
        // dropped, so openUrl never receives a file link from this closure.
        if (url->isLocalFile() || url->scheme().compare(u"file", Qt::CaseInsensitive) == 0)
            return;
        Desktop::workspace().openUrl(*url);
    };
    actions.resolveImage = [self](const QString &path) -> std::optional<QUrl> {
        TovelTextViewCoordinator *coordinator = self ? self->coordinator() : nullptr;
        if (!coordinator)
            return std::nullopt;
        // The coordinator answers with a file path, which is turned into a file URL for the menu.
        // No coordinator and no match both give an empty result.
        if (const std::optional<QString> file = coordinator->resolveImage(path))
            return QUrl::fromLocalFile(*file);
        return std::nullopt;
    };
    // Without a drop handler importFile keeps its default.
    if (onFileDrop)
        actions.importFile = onFileDrop;
    actions.vaultItems = true;
    actions.tags = tags;
    actions.reveal = [](const QUrl &file) { Desktop::workspace().reveal(file.toLocalFile()); };
    actions.chooseFile = [self](const QString &prompt) -> std::optional<QString> {
        static DialogFileOpenPanel dialogPanel;
        // A panel set on the view takes precedence. Otherwise one dialog panel, created on first
        // use, serves every view. Cancelling and an empty choice both give no file, and only the
        // first of several is returned.
        FileOpenPanel &panel = self && self->filePanel ? *self->filePanel : dialogPanel;
        const std::optional<QStringList> files = panel.chooseFiles({prompt, QString(), false});
        if (!files || files->isEmpty())
            return std::nullopt;
        return files->first();
    };
    actions.askText = textPrompt;
    return actions;
}

void TovelNSTextView::copyBlockReference()
{
    if (noteTitle.isEmpty())
        return;
    const TextRange selection = selectedRange();
    const std::optional<BlockReferenceCommand::Result> result = BlockReferenceCommand::anchor(string(), selection);
    if (!result)
        return;
    // The document is edited only when the result asks for it; otherwise the existing name is
    // linked and the text stays as it is. The clipboard is written after the edit, so a refused
    // edit leaves its old contents alone.
    if (result->changesTheDocument()) {
        const TextRange edited = result->editedRange.clamped(string().size());
        // The image sources must be read before the replacement and put back over the new text's
        // length, because the replacement is a plain string and carries no attributes.
        const QList<CarriedImage> images = TovelImageSources::collect(*textStorage(), edited);
        if (!guardedReplace(edited, result->replacement))
            return;
        TovelImageSources::reattach(*textStorage(), images, {edited.location, result->replacement.size()});
        // The selection is left with the coordinator before didChangeText announces the edit, then
        // set on the view afterwards, clamped to the new length.
        setPendingSelection(selection);
        didChangeText();
        setSelectedRange(selection.clamped(string().size()));
    }
    Pasteboard &board = pasteboard();
    board.clearContents();
    board.setString(BlockReferenceCommand::link(noteTitle, result->name, false));
}

void TovelNSTextView::applyFormat(const QVariant &representedObject)
{
    const std::optional<QString> key = stringOf(representedObject);
    if (!key)
        return;
    // The table holds pointers to InlineMark's shared constants, so no mark is copied. Keys must
    // match exactly, including case, and an unknown one leaves the text alone.
    static const QList<std::pair<QString, const InlineMark *>> marks{
        {QStringLiteral("Bold"), &InlineMark::bold},         {QStringLiteral("Italic"), &InlineMark::italic},
        {QStringLiteral("Underline"), &InlineMark::underline}, {QStringLiteral("Code"), &InlineMark::code},
        {QStringLiteral("Strikethrough"), &InlineMark::strikethrough},
    };
    for (const auto &[name, mark] : marks) {
        if (name == *key) {
            wrapInline(*mark);
            return;
        }
    }
}

void TovelNSTextView::applyParagraph(const QVariant &representedObject)
{
    static const QHash<QString, QString> prefixes{
        {QStringLiteral("Heading 1"), QStringLiteral("# ")},   {QStringLiteral("Heading 2"), QStringLiteral("## ")},
        {QStringLiteral("Heading 3"), QStringLiteral("### ")}, {QStringLiteral("Quote"), QStringLiteral("> ")},
        {QStringLiteral("Bullet List"), QStringLiteral("- ")}, {QStringLiteral("Numbered List"), QStringLiteral("1. ")},
        {QStringLiteral("Task"), QStringLiteral("- [ ] ")},
    };
    const std::optional<QString> key = stringOf(representedObject);
    // Unknown keys leave here, before any text is read or replaced.
    if (!key || !prefixes.contains(*key))
        return;
    // Without multi-line matching "^" is the start of the first touched line only.
    static const Regex existing(QStringLiteral(R"(^(#{1,6}\s+|>\s+|-\s\[\s\]\s+|-\s+|\d+\.\s+))"));
    // The range covers whole lines, but only the first one loses its old prefix and gains the new
    // one. With "Heading 1", the line "## Plan" becomes "Plan" and then "# Plan".
    const TextRange range = lineRange(string(), selectedRange());
    QString lines = range.of(string());
    // The pattern tries the empty task box before the plain dash. The other way round, "- [ ]
    // milk" would lose only "- " and keep "[ ] milk".
    if (const std::optional<Regex::Match> match = existing.firstMatch(lines))
        lines.remove(match->range().location, match->range().length);
    const QString replacement = prefixes.value(*key) + lines;
    // Image sources are collected over the old lines and reattached over the new ones, whose
    // length differs whenever the prefix does.
    const QList<CarriedImage> images = TovelImageSources::collect(*textStorage(), range);
    if (!guardedReplace(range, replacement))
        return;
    TovelImageSources::reattach(*textStorage(), images, {range.location, replacement.size()});
    didChangeText();
}

// The key picks a fixed piece of text. An unknown key returns before replaceSelection, so the
// selected text is not lost.
void TovelNSTextView::insertBlock(const QVariant &representedObject)
{
    const std::optional<QString> key = stringOf(representedObject);
    if (!key)
        return;
    QString text;
    if (*key == u"Today's Date")
        text = QLocale::system().toString(QDate::currentDate(), QStringLiteral("yyyy-MM-dd"));
    else if (*key == u"Code Block")
        text = QStringLiteral("\n```\n\n```\n");
    else if (*key == u"Table")
        text = QStringLiteral("\n| Column | Column |\n| --- | --- |\n|  |  |\n");
    else if (*key == u"Divider")
        text = QStringLiteral("\n---\n");
    else
        return;
    replaceSelection(text);
}

void TovelNSTextView::insertCallout(const QVariant &representedObject)
{
    // The kind "note" begins with a line feed and "> [!note] ", followed by the title from
    // capitalisedWords and an empty quoted line for the body.
    if (const std::optional<QString> kind = stringOf(representedObject))
        replaceSelection(QStringLiteral("\n> [!") + *kind + QStringLiteral("] ") + EditorInsertMenuButton::capitalisedWords(*kind)
                         + QStringLiteral("\n> \n"));
}

void TovelNSTextView::insertTag(const QVariant &representedObject)
{
    if (const std::optional<QString> tag = stringOf(representedObject))
        insertTagText(*tag);
}

void TovelNSTextView::insertTagText(const QString &tag)
{
    const QString text = string();
    const qsizetype start = std::min(selectedRange().location, text.size());
    // A tag needs whitespace or the start of the text before it, or it would run into the word.
    // With the caret after "word", the tag "idea" gives "word #idea". At 0 the first test already
    // decides, so the character before is not read.
    const bool atWordStart = start == 0 || text.at(start - 1).isSpace();
    replaceSelection((atWordStart ? QStringLiteral("#") : QStringLiteral(" #")) + tag);
}

void TovelNSTextView::insertLinkToNote(const QVariant &representedObject)
{
    const std::optional<QString> title = stringOf(representedObject);
    if (!title)
        return;
    const TextRange selection = selectedRange().clamped(string().size());
    const QString selected = selection.of(string());
    // Selected text becomes the link's label: the title "Plan" with "see here" selected gives
    // [[Plan|see here]]. With nothing selected the title stands alone.
    replaceSelection(selected.isEmpty() ? QStringLiteral("[[") + *title + QStringLiteral("]]")
                                        : QStringLiteral("[[") + *title + QLatin1Char('|') + selected + QStringLiteral("]]"));
}

void TovelNSTextView::tableCommand(const QVariant &representedObject)
{
    const std::optional<QString> key = stringOf(representedObject);
    if (!key)
        return;
    const QString text = string();
    const TextRange selection = selectedRange();
    // Reorder keys are tried first; what is not one of them is looked up in the table of changes.
    // Both ways end in writeTableResult.
    if (const std::optional<MarkdownTableEditing::Reorder> move = MarkdownTableEditing::reorderFromRawValue(*key)) {
        writeTableResult(MarkdownTableEditing::reorder(*move, text, selection));
        return;
    }
    using Alignment = MarkdownTable::Alignment;
    // Row 0 is the header; row r from 1 on is body row r - 1.
    static const QHash<QString, MarkdownTableEditing::Change> changes{
        {QStringLiteral("rowAbove"), [](MarkdownTable &table, qsizetype row, qsizetype) { table.insertRow(std::max<qsizetype>(row - 1, 0)); }},
        {QStringLiteral("rowBelow"), [](MarkdownTable &table, qsizetype row, qsizetype) { table.insertRow(row); }},
        {QStringLiteral("deleteRow"),
         [](MarkdownTable &table, qsizetype row, qsizetype) {
             // The header is row 0 and stays, since only body rows are deleted: table row 3 is
             // body row 2. The row-above entry uses the same shift and stops at 0, so from the
             // header it adds the first body row.
             if (row >= 1)
                 table.deleteRow(row - 1);
         }},
        {QStringLiteral("columnLeft"), [](MarkdownTable &table, qsizetype, qsizetype column) { table.insertColumn(column); }},
        {QStringLiteral("columnRight"), [](MarkdownTable &table, qsizetype, qsizetype column) { table.insertColumn(column + 1); }},
        {QStringLiteral("deleteColumn"), [](MarkdownTable &table, qsizetype, qsizetype column) { table.deleteColumn(column); }},
        {QStringLiteral("alignLeft"), [](MarkdownTable &table, qsizetype, qsizetype column) { table.setAlignment(Alignment::left, column); }},
        // Spelt as the menu items' data spell it, while the table command is `alignCentre`.
        {QStringLiteral("alignCenter"),
         [](MarkdownTable &table, qsizetype, qsizetype column) { table.setAlignment(Alignment::centre, column); }},
        {QStringLiteral("alignRight"), [](MarkdownTable &table, qsizetype, qsizetype column) { table.setAlignment(Alignment::right, column); }},
        {QStringLiteral("alignNone"), [](MarkdownTable &table, qsizetype, qsizetype column) { table.setAlignment(Alignment::none, column); }},
    };
    const auto change = changes.constFind(*key);
    if (change == changes.cend())
        return;
    writeTableResult(MarkdownTableEditing::edit(text, selection, change.value()));
}

void TovelNSTextView::formatTable()
{
    writeTableResult(MarkdownTableEditing::format(string(), selectedRange()));
}

void TovelNSTextView::writeTableResult(const std::optional<MarkdownTableEditing::Result> &result)
{
    // No result, a read-only view and a refused replacement all stop here, before the scrolling
    // and the undo name. The undo name is set after the edit.
    if (!result || !isEditable() || !replaceMinimally(result->text, result->selection))
        return;
    scrollRangeToVisible(result->selection.clamped(string().size()));
    setUndoActionName(QStringLiteral("Edit Table"));
}

void TovelNSTextView::insertNewTag()
{
    TextPrompt::Request request;
    request.title = QStringLiteral("New Tag");
    request.informativeText = QStringLiteral("Tags are written into the note as plain text.");
    request.acceptButton = QStringLiteral("Add");
    request.placeholder = QStringLiteral("tag-name");
    request.fieldSize = QSize(220, 24);
    QPointer<TovelNSTextView> self(this);
    // The prompt can keep events running while it waits, so the view may be gone when it returns.
    // The QPointer is tested before any member is used again. A textPrompt hook, when set,
    // replaces the dialog.
    const std::optional<QString> answer = textPrompt ? textPrompt(request) : TextPrompt::ask(request, window());
    if (!answer || !self)
        return;
    qsizetype start = 0;
    qsizetype end = answer->size();
    // Only spaces and number signs at the two ends go, since insertTagText adds its own sign: "#
    // project x " becomes "project x", with the inner space kept.
    const auto trimmed = [](QChar c) { return c == u' ' || c == u'#'; };
    while (start < end && trimmed(answer->at(start)))
        ++start;
    while (end > start && trimmed(answer->at(end - 1)))
        --end;
    // An answer made only of spaces and number signs, or an empty one, inserts nothing.
    if (start == end)
        return;
    insertTagText(answer->mid(start, end - start));
}
