/*
 * Works out what a right click in Markdown text is about and builds the menu items for it. Control
 * runs in two steps: the click position becomes a Target by testing image, link, table and
 * selection in that order, and the target's kind then picks the builder that fills a list of
 * actions. The closures in those actions run long after the builders have returned, so they hold
 * copies of the host's callbacks and a guarded pointer to the text view. Edits of a clicked link
 * or image go through one replace function, which checks the range again at that moment. A last
 * function joins such lists into one menu.
 */
#include "TovelEditorKit/EditorContextMenu.h"

#include "Shared/Themes/SymbolIcon.h"
#include "TovelCore/Editing/MarkdownTableEditing.h"
#include "TovelCore/Support/Regex.h"
#include "TovelEditorKit/ClosureMenuItem.h"
#include "TovelEditorKit/EditorInsertMenuButton.h"
#include "TovelText/TextView.h"

#include <QMenu>
#include <QPointer>

namespace EditorContextMenu {

namespace {

const Regex &linkExpression()
{
    // The lookbehind keeps the bracket part of an image from counting as a link. Capture 1 is the
    // link text, which may not be empty, and capture 2 is the destination; neither can cross a
    // line break.
    static const Regex expression(QStringLiteral(R"((?<!\!)\[([^\]\n]+)\]\(([^)\n]+)\))"));
    return expression;
}

const Regex &imageExpression()
{
    // Unlike a link's text, the description in capture 1 may be empty, so ![](a.png) still counts
    // as an image.
    static const Regex expression(QStringLiteral(R"(!\[([^\]\n]*)\]\(([^)\n]+)\))"));
    return expression;
}

// The range leaves out the line break. In "ab\ncd" with location 4, the search back from index 3
// finds the break at 2, so the line starts at 3, and with no break after it the end is 5, giving
// {3, 2}.
TextRange lineAround(const QString &text, qsizetype location)
{
    // Location 0 needs its own case because lastIndexOf reads a start of -1 as the last character
    // and would search the whole text. When no break is found, -1 + 1 gives 0, the start of the
    // text.
    const qsizetype start = location == 0 ? 0 : text.lastIndexOf(u'\n', location - 1) + 1;
    qsizetype end = text.indexOf(u'\n', location);
    if (end < 0)
        end = text.size();
    return {start, end - start};
}

// The first match on the line whose range holds `location`, both ends counting.
std::optional<Regex::Match> matchAt(const Regex &expression, const QString &text, TextRange line, qsizetype location)
{
    std::optional<Regex::Match> found;
    expression.forEachMatch(text, line, Regex::NoMatchingOptions, [&](const Regex::Match &match) {
        if (match.range().location <= location && location <= match.range().end()) {
            found = match;
            return false;
        }
        // Matches come from left to right, so once one starts after the location no later one can
        // hold it and the scan stops.
        return match.range().location <= location;
    });
    return found;
}

ClosureMenuItem *item(const QString &title, std::function<void()> run, QWidget *parent)
{
    return new ClosureMenuItem(title, std::move(run), parent);
}

// The icon is tinted with the parent's text colour so that it suits the menu's palette; without a
// parent it is black.
QIcon symbolIcon(const QString &name, const QWidget *parent)
{
    return SymbolIcon::named(name).icon(parent ? parent->palette().color(QPalette::Text) : QColor(Qt::black));
}

// The fill function runs before this returns, so callers may hand in lambdas that capture their
// locals by reference. The returned action belongs to the new menu, and the menu to the parent.
QAction *submenu(const QString &title, QWidget *parent, const std::function<void(QMenu &)> &fill, const QIcon &icon = {})
{
    auto *menu = new QMenu(title, parent);
    menu->setIcon(icon);
    fill(*menu);
    return menu->menuAction();
}

void addFormatItems(QMenu &menu, const Actions &actions)
{
    const struct {
        const char *title;
        const InlineMark &mark;
    } marks[] = {
        {"Bold", InlineMark::bold},           {"Italic", InlineMark::italic},
        {"Underline", InlineMark::underline}, {"Strikethrough", InlineMark::strikethrough},
        {"Highlight", InlineMark::highlight}, {"Inline Code", InlineMark::code},
    };
    // Each closure copies its mark and callback, since this table and the Actions passed in may be
    // gone when the item is chosen. An unset callback makes the item do nothing.
    for (const auto &entry : marks)
        menu.addAction(item(QString::fromLatin1(entry.title), [apply = actions.applyInline, mark = entry.mark] {
            if (apply)
                apply(mark);
        }, &menu));
    menu.addSeparator();
    menu.addAction(item(QStringLiteral("Add Link\u2026"), [add = actions.addLink] {
        if (add)
            add();
    }, &menu));
}

void addParagraphItems(QMenu &menu, const Actions &actions)
{
    using B = BlockFormat;
    const QList<QList<BlockFormat>> groups{{B::paragraph, B::heading1, B::heading2, B::heading3},
                                           {B::bulletList, B::numberedList, B::task, B::quote, B::codeBlock}};
    for (const QList<BlockFormat> &group : groups) {
        // Comparing addresses recognises the first group, which gets no separator above it. This
        // works because the loop visits the elements of the const list themselves and not copies.
        if (&group != &groups.first())
            menu.addSeparator();
        for (BlockFormat format : group)
            menu.addAction(item(format.title(), [apply = actions.applyBlock, format] {
                if (apply)
                    apply(format);
            }, &menu));
    }
}

void addTableItems(QMenu &menu, const Actions &actions)
{
    menu.addAction(item(QStringLiteral("Format Table"), [format = actions.formatTable] {
        if (format)
            format();
    }, &menu));
    // The separator comes before every group, the first included, because "Format Table" already
    // stands above it.
    for (const QList<MarkdownTableCommand> &group : MarkdownTableCommands::groups()) {
        menu.addSeparator();
        for (MarkdownTableCommand command : group)
            menu.addAction(item(MarkdownTableCommands::title(command), [run = actions.tableCommand, command] {
                if (run)
                    run(command);
            }, &menu));
    }
}

void addInsertItems(QMenu &menu, const Actions &actions, const QDateTime &now)
{
    using I = EditorInsertItem;
    // Makes the action for a template item: calling it while the menu is built inserts nothing,
    // but returns a closure that holds its own copy of the text and the block flag for later.
    const auto insert = [insertTemplate = actions.insertTemplate](const QString &text, bool block) {
        return [insertTemplate, text, block] {
            if (insertTemplate)
                insertTemplate(text, block);
        };
    };
    bool first = true;
    for (const QList<EditorInsertItem> &group : EditorInsertItems::groups()) {
        if (!first)
            menu.addSeparator();
        first = false;
        for (EditorInsertItem entry : group) {
            // Entries that need a vault are left out altogether, not shown disabled, when the host
            // has none.
            if (EditorInsertItems::vaultOnly(entry) && !actions.vaultItems)
                continue;
            const QString title = EditorInsertItems::title(entry);
            const QIcon icon = symbolIcon(EditorInsertItems::symbol(entry), &menu);
            QAction *action = nullptr;
            // Five kinds are handed to the host as commands without any text. Callouts and tags
            // open a submenu of choices, and the rest insert a template that is settled now, while
            // the menu is being built.
            switch (entry) {
            case I::link:
            case I::noteLink:
            case I::imageOrFile:
            case I::footnote:
            case I::table:
                action = item(title, [command = actions.insertCommand, entry] {
                    if (command)
                        command(entry);
                }, &menu);
                break;
            case I::callout:
                action = submenu(title, &menu, [&](QMenu &kinds) {
                    for (const QString &kind : calloutKinds)
                        kinds.addAction(item(EditorInsertMenuButton::capitalisedWords(kind),
                                             insert(EditorInsertItems::calloutTemplate(kind), true), &kinds));
                }, icon);
                break;
            case I::tag:
                action = submenu(title, &menu, [&](QMenu &tags) {
                    // With no tags, a disabled line explains the empty submenu. Otherwise the list
                    // is cut at maxTags: of 40 tags the first 25 are shown, while a list of 3 is
                    // shown whole.
                    if (actions.tags.isEmpty())
                        tags.addAction(QStringLiteral("No tags in this vault yet"))->setEnabled(false);
                    for (const QString &tag : actions.tags.mid(0, maxTags))
                        tags.addAction(item(QLatin1Char('#') + tag, insert(EditorInsertItems::tagTemplate(tag), false), &tags));
                }, icon);
                break;
            case I::todaysDate:
                // The date text comes from the `now` passed in, so it is fixed when the menu is
                // built and not when the item is chosen.
                action = item(title, insert(EditorInsertItems::todayTemplate(now), false), &menu);
                break;
            default:
                action = item(title,
                              insert(EditorInsertItems::insertionTemplate(entry).value_or(QString()), EditorInsertItems::isBlock(entry)),
                              &menu);
                break;
            }
            action->setIcon(icon);
            menu.addAction(action);
        }
    }
}

QList<QAction *> linkItems(const Target &target, TextView *textView, const Actions &actions, QWidget *parent)
{
    // The guarded pointer turns null if the view is destroyed while the menu is open, and it
    // starts null when no view was given. The closures test it before touching the view.
    QPointer<TextView> view(textView);
    return {
        item(QStringLiteral("Open Link"), [open = actions.openLink, url = target.url] {
            if (open)
                open(url);
        }, parent),
        item(QStringLiteral("Edit Link\u2026"), [view, edit = actions.editLink, range = target.range] {
            // The text may have become shorter since the menu was built, so the range is clamped
            // before it is selected. The selection is set first so that it is in place when the
            // host's edit callback runs.
            if (view)
                view->setSelectedRange(range.clamped(view->string().size()));
            if (edit)
                edit();
        }, parent),
        item(QStringLiteral("Remove Link"), [view, range = target.range, text = target.text] {
            // The whole expression gives way to the text between its brackets: [a](b) becomes a.
            if (view)
                replace(*view, range, text);
        }, parent),
    };
}

QList<QAction *> imageItems(const Target &target, TextView *textView, const Actions &actions, QWidget *parent)
{
    QPointer<TextView> view(textView);
    QList<QAction *> list;
    list.append(item(QStringLiteral("Edit Description\u2026"), [view, ask = actions.askText, target] {
        TextPrompt::Request request;
        request.title = QStringLiteral("Edit Description");
        // The desktop's screen readers stand where the original named one platform's reader.
        request.informativeText = QStringLiteral("What the picture shows, for screen readers and for anyone who cannot see it.");
        request.acceptButton = QStringLiteral("Save");
        request.text = target.description();
        request.fieldSize = QSize(300, 24);
        // The host's prompt is preferred, with the built-in dialog as the fallback. The view is
        // tested again afterwards because it may have gone while the prompt was open. No answer
        // changes nothing, but an empty answer counts and writes an image with an empty
        // description.
        const std::optional<QString> answer = ask ? ask(request) : TextPrompt::ask(request, view ? view->window() : nullptr);
        if (answer && view)
            replace(*view, target.range, QStringLiteral("![") + *answer + QStringLiteral("](") + target.path() + QLatin1Char(')'));
    }, parent));
    if (actions.importFile) {
        list.append(item(QStringLiteral("Replace\u2026"), [view, import = actions.importFile, choose = actions.chooseFile, range = target.range] {
            if (!choose)
                return;
            const std::optional<QString> file = choose(QStringLiteral("Replace"));
            // Stopping here when the view has gone keeps the import from running for a file that
            // could no longer be placed in the text.
            if (!file || !view)
                return;
            // The import is host code that may fail or outlast the view, so both its result and
            // the view are checked before the edit.
            if (const std::optional<QString> markdown = import(QUrl::fromLocalFile(*file)); markdown && view)
                replace(*view, range, *markdown);
        }, parent));
    }
    // The path is resolved while the menu is built, so the item appears only if the host can turn
    // it into a file URL; the closure keeps that URL.
    if (const std::optional<QUrl> file = actions.resolveImage ? actions.resolveImage(target.path()) : std::nullopt) {
        list.append(item(QStringLiteral("Show in File Manager"), [reveal = actions.reveal, file = *file] {
            if (reveal)
                reveal(file);
        }, parent));
    }
    return list;
}

} // namespace

// The order of the tests settles overlaps. In [![a](b)](c) a click at index 3 lies within a match
// of both expressions, and the image wins because it is tried first. A table likewise wins over a
// selection inside it.
Target target(const QString &text, qsizetype location, TextRange selection, const std::optional<ImageSource> &imageSource)
{
    if (imageSource) {
        // The match supplies just the description and the path. Its positions count within the
        // Markdown source, so the target takes the attachment's range in the text instead. A
        // source that does not parse falls through to the tests on the text.
        if (const std::optional<Regex::Match> match = imageExpression().firstMatch(imageSource->markdown))
            return Target::makeImage(imageSource->range, match->captured(imageSource->markdown, 1),
                                     match->captured(imageSource->markdown, 2));
    }
    // A location outside the text is brought to the nearest end, which lineAround relies on.
    const qsizetype at = std::clamp<qsizetype>(location, 0, text.size());
    const TextRange line = lineAround(text, at);
    if (const std::optional<Regex::Match> match = matchAt(imageExpression(), text, line, at))
        return Target::makeImage(match->range(), match->captured(text, 1), match->captured(text, 2));
    if (const std::optional<Regex::Match> match = matchAt(linkExpression(), text, line, at))
        return Target::makeLink(match->range(), match->captured(text, 1), match->captured(text, 2));
    if (MarkdownTableEditing::availableReorders(text, TextRange{at, 0}))
        return {Target::table};
    return {selection.length >= 1 ? Target::selection : Target::plain};
}

// Links and images give a flat list of items, while the other kinds give submenus. The builders'
// reference captures are sound because submenu fills the menu before returning.
QList<QAction *> items(const Target &target, TextView *textView, const Actions &actions, QWidget *parent, const QDateTime &now)
{
    switch (target.kind) {
    case Target::link:
        return linkItems(target, textView, actions, parent);
    case Target::image:
        return imageItems(target, textView, actions, parent);
    case Target::table:
        return {submenu(QStringLiteral("Table"), parent, [&](QMenu &menu) { addTableItems(menu, actions); })};
    case Target::selection:
        return {submenu(QStringLiteral("Format"), parent, [&](QMenu &menu) { addFormatItems(menu, actions); })};
    case Target::plain:
        return {submenu(QStringLiteral("Insert"), parent, [&](QMenu &menu) { addInsertItems(menu, actions, now); }),
                submenu(QStringLiteral("Paragraph Style"), parent, [&](QMenu &menu) { addParagraphItems(menu, actions); })};
    }
    return {};
}

QMenu *merge(const QList<QAction *> &writingAids, const QList<QAction *> &app, const QList<QAction *> &system, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    bool previous = false;
    for (const QList<QAction *> *list : {&writingAids, &app, &system}) {
        if (list->isEmpty())
            continue;
        // The flag is set by the first list that holds items, so empty lists add no separator.
        // With no writing aids, two app items and one system item, there is one separator, before
        // the system item.
        if (previous)
            menu->addSeparator();
        previous = true;
        for (QAction *action : *list) {
            // Actions without an owner are adopted so that they are deleted with the menu; those
            // that have a parent stay with it.
            if (!action->parent())
                action->setParent(menu);
            menu->addAction(action);
        }
    }
    return menu;
}

bool replace(TextView &textView, TextRange range, const QString &text)
{
    // A range that no longer fits is refused, not clamped, since a shortened range could overwrite
    // the wrong text. With 10 characters, {8, 4} ends at 12 and fails.
    if (!textView.isEditable() || range.location < 0 || range.length < 0 || range.end() > textView.string().size())
        return false;
    // The view is asked before the change and told after it, and both calls are needed around
    // replaceCharacters. Setting the caret comes last because its position counts in the new text:
    // replacing {4, 8} with one character puts it at 5.
    if (!textView.shouldChangeTextInRange(range, text))
        return false;
    textView.replaceCharacters(range, text);
    textView.didChangeText();
    textView.setSelectedRange({range.location + text.size(), 0});
    return true;
}

} // namespace EditorContextMenu
