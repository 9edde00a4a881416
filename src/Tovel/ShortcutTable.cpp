/*
 * Keeps the keyboard shortcuts as constant lists and answers lookups by command name with linear
 * scans over them. The main list supplies the keys that are shown, and keys() and both text()
 * forms draw on it alone. The alternates are reached through allKeys(), which joins both lists, or
 * read directly. Command names are the link between the lists and the callers, so renaming one
 * means changing its entries in the other lists and the strings that callers pass.
 */
#include "Tovel/ShortcutTable.h"

namespace ShortcutTable {

// The list is built on the first call and kept until the program ends, so callers may hold on to
// the reference. Entries here give no context and therefore take the default,
// Context::application.
const QList<Binding> &bindings()
{
    using K = QKeySequence;
    static const QList<Binding> table{
        // The application menu.
        {QStringLiteral("settings"), K(Qt::CTRL | Qt::Key_Comma)},
        {QStringLiteral("quit"), K(Qt::CTRL | Qt::Key_Q)},
        // File.
        {QStringLiteral("newNote"), K(Qt::CTRL | Qt::Key_N)},
        {QStringLiteral("newCanvas"), K(Qt::CTRL | Qt::ALT | Qt::Key_N)},
        {QStringLiteral("openNote"), K(Qt::CTRL | Qt::Key_O)},
        {QStringLiteral("commandPalette"), K(Qt::CTRL | Qt::ALT | Qt::Key_P)},
        {QStringLiteral("todaysDailyNote"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_D)},
        {QStringLiteral("previousDailyNote"), K(Qt::CTRL | Qt::ALT | Qt::Key_Left)},
        {QStringLiteral("nextDailyNote"), K(Qt::CTRL | Qt::ALT | Qt::Key_Right)},
        {QStringLiteral("goToDate"), K(Qt::CTRL | Qt::ALT | Qt::Key_D)},
        {QStringLiteral("openVault"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
        {QStringLiteral("closeWindow"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_W)},
        {QStringLiteral("close"), K(Qt::CTRL | Qt::Key_W)},
        {QStringLiteral("save"), K(Qt::CTRL | Qt::Key_S)},
        {QStringLiteral("moveNote"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_M)},
        {QStringLiteral("openInExternalEditor"), K(Qt::CTRL | Qt::ALT | Qt::Key_O)},
        {QStringLiteral("moveToTrash"), K(Qt::CTRL | Qt::Key_Delete)},
        {QStringLiteral("exportAsPDF"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
        {QStringLiteral("canvasAsPDF"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
        {QStringLiteral("print"), K(Qt::CTRL | Qt::Key_P)},
        // Edit.
        {QStringLiteral("undo"), K(Qt::CTRL | Qt::Key_Z)},
        {QStringLiteral("redo"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {QStringLiteral("cut"), K(Qt::CTRL | Qt::Key_X)},
        {QStringLiteral("copy"), K(Qt::CTRL | Qt::Key_C)},
        {QStringLiteral("paste"), K(Qt::CTRL | Qt::Key_V)},
        {QStringLiteral("selectAll"), K(Qt::CTRL | Qt::Key_A)},
        // Shared by the link under the caret (View) and the table's new row (Format).
        {QStringLiteral("openLink"), K(Qt::CTRL | Qt::Key_Return)},
        {QStringLiteral("insertRowBelow"), K(Qt::CTRL | Qt::Key_Return)},
        // View: text size and canvas zoom, focus, folding, writing aids.
        {QStringLiteral("zoomIn"), K(Qt::CTRL | Qt::Key_Plus)},
        {QStringLiteral("zoomOut"), K(Qt::CTRL | Qt::Key_Minus)},
        {QStringLiteral("actualSize"), K(Qt::CTRL | Qt::Key_0)},
        {QStringLiteral("zoomToFit"), K(Qt::CTRL | Qt::Key_9)},
        {QStringLiteral("toggleFocus"), K(Qt::META | Qt::CTRL | Qt::Key_F)},
        {QStringLiteral("typewriterMode"), K(Qt::META | Qt::CTRL | Qt::Key_T)},
        {QStringLiteral("foldSection"), K(Qt::CTRL | Qt::ALT | Qt::Key_BracketLeft)},
        {QStringLiteral("unfoldSection"), K(Qt::CTRL | Qt::ALT | Qt::Key_BracketRight)},
        {QStringLiteral("unfoldAll"), K(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_BracketRight)},
        {QStringLiteral("writingAids"), K(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_D)},
        // View: history, links, panels, search and editor modes.
        {QStringLiteral("goBack"), K(Qt::CTRL | Qt::Key_BracketLeft)},
        {QStringLiteral("goForward"), K(Qt::CTRL | Qt::Key_BracketRight)},
        {QStringLiteral("nextLinkedNote"), K(Qt::CTRL | Qt::ALT | Qt::Key_Down)},
        {QStringLiteral("previousLinkedNote"), K(Qt::CTRL | Qt::ALT | Qt::Key_Up)},
        {QStringLiteral("toggleSidebar"), K(Qt::CTRL | Qt::Key_Backslash)},
        {QStringLiteral("searchVault"), K(Qt::META | Qt::Key_F)},
        {QStringLiteral("searchAllNotes"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
        {QStringLiteral("writeMode"), K(Qt::CTRL | Qt::Key_1)},
        {QStringLiteral("readMode"), K(Qt::CTRL | Qt::Key_2)},
        {QStringLiteral("sourceMode"), K(Qt::CTRL | Qt::Key_3)},
        {QStringLiteral("markdownSyntax"), K(Qt::CTRL | Qt::ALT | Qt::Key_E)},
        {QStringLiteral("formattingBar"), K(Qt::META | Qt::CTRL | Qt::Key_B)},
        {QStringLiteral("toggleInspector"), K(Qt::CTRL | Qt::ALT | Qt::Key_I)},
        {QStringLiteral("toggleGraph"), K(Qt::CTRL | Qt::ALT | Qt::Key_G)},
        {QStringLiteral("explore"), K(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_G)},
        // Edit: undo of the last rename, Markdown copy and paste, find.
        {QStringLiteral("undoRename"), K(Qt::META | Qt::CTRL | Qt::Key_Z)},
        {QStringLiteral("copyAsMarkdown"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
        {QStringLiteral("pasteAsMarkdown"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_V)},
        {QStringLiteral("findInNote"), K(Qt::CTRL | Qt::Key_F)},
        {QStringLiteral("findAndReplace"), K(Qt::CTRL | Qt::ALT | Qt::Key_F)},
        {QStringLiteral("findNext"), K(Qt::CTRL | Qt::Key_G)},
        {QStringLiteral("findPrevious"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_G)},
        {QStringLiteral("useSelectionForFind"), K(Qt::CTRL | Qt::Key_E)},
        // Format: block formats (Task takes Command alone), inline marks, line break.
        {QStringLiteral("heading1"), K(Qt::META | Qt::CTRL | Qt::Key_1)},
        {QStringLiteral("heading2"), K(Qt::META | Qt::CTRL | Qt::Key_2)},
        {QStringLiteral("heading3"), K(Qt::META | Qt::CTRL | Qt::Key_3)},
        {QStringLiteral("bulletList"), K(Qt::META | Qt::CTRL | Qt::Key_U)},
        {QStringLiteral("numberedList"), K(Qt::META | Qt::CTRL | Qt::Key_O)},
        {QStringLiteral("task"), K(Qt::CTRL | Qt::Key_L)},
        {QStringLiteral("quote"), K(Qt::META | Qt::CTRL | Qt::Key_Apostrophe)},
        {QStringLiteral("codeBlock"), K(Qt::META | Qt::CTRL | Qt::Key_C)},
        {QStringLiteral("bold"), K(Qt::CTRL | Qt::Key_B)},
        {QStringLiteral("italic"), K(Qt::CTRL | Qt::Key_I)},
        {QStringLiteral("underline"), K(Qt::CTRL | Qt::Key_U)},
        {QStringLiteral("lineBreak"), K(Qt::SHIFT | Qt::Key_Return)},
        // Insert.
        {QStringLiteral("insertLink"), K(Qt::CTRL | Qt::Key_K)},
        {QStringLiteral("insertFootnote"), K(Qt::META | Qt::CTRL | Qt::Key_N)},
    };
    return table;
}

// Both commands of a pair carry the same keys in bindings(): Ctrl+Return for the first pair,
// Ctrl+Shift+E for the second. When one of them gets other keys there, its pair here no longer
// describes a shared shortcut. A new entry that reuses existing keys needs a pair of its own to
// keep the rule stated for Context.
const QList<std::pair<QString, QString>> &exclusivePairs()
{
    static const QList<std::pair<QString, QString>> pairs{
        {QStringLiteral("openLink"), QStringLiteral("insertRowBelow")},
        {QStringLiteral("exportAsPDF"), QStringLiteral("canvasAsPDF")},
    };
    return pairs;
}

// A command may appear several times, as zoomIn does, because allKeys() collects each match.
// keys() does not look here, so an entry in this list alone would work as a key but have no text
// to show.
const QList<Binding> &alternates()
{
    using K = QKeySequence;
    // Where the key's character needs Shift, Qt may report the shifted character instead of the
    // key ("+" for Shift and "=", "}" for Shift and "]"); both forms fire the command.
    static const QList<Binding> table{
        {QStringLiteral("zoomIn"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)},
        // On most keyboards "+" shares its key with "=": the unshifted key enlarges as well.
        {QStringLiteral("zoomIn"), K(Qt::CTRL | Qt::Key_Equal)},
        {QStringLiteral("unfoldAll"), K(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_BraceRight)},
    };
    return table;
}

// For zoomIn this gives three sequences: Ctrl and Plus from the main table, then Ctrl+Shift and
// Plus, then Ctrl and Equal. An unknown command gives an empty list. Nothing removes duplicates,
// so repeating a main binding among the alternates would return it twice.
QList<QKeySequence> allKeys(const QString &command)
{
    QList<QKeySequence> all;
    // The order of the two tables decides the order of the result. QAction::setShortcuts takes the
    // first sequence of a list as the primary one, so swapping them would put an alternate in
    // front for zoomIn and unfoldAll. The braces hold pointers because an initializer list cannot
    // hold references.
    for (const QList<Binding> *table : {&bindings(), &alternates()}) {
        for (const Binding &binding : *table) {
            if (binding.command == command)
                all.append(binding.keys);
        }
    }
    return all;
}

// The first entry with exactly this name wins, so a second binding for the same command in the
// main table would be ignored here though allKeys() would still return it. Further keys belong in
// alternates().
QKeySequence keys(const QString &command)
{
    for (const Binding &binding : bindings()) {
        if (binding.command == command)
            return binding.keys;
    }
    // An empty sequence stands for no shortcut, and its text is an empty string, so text() needs
    // no check of its own for unknown commands.
    return {};
}

// The parameter hides the keys() function inside this body. NativeText follows the platform's
// notation, so the result is meant for display; text that is stored and read back elsewhere would
// need PortableText.
QString text(const QKeySequence &keys)
{
    return keys.toString(QKeySequence::NativeText);
}

// A QString argument picks this overload as the exact match, although QKeySequence can also be
// built from a QString. So text("undo") with a QString looks up the command and renders Ctrl+Z,
// rather than parsing the word as keys.
QString text(const QString &command)
{
    return text(keys(command));
}

} // namespace ShortcutTable
