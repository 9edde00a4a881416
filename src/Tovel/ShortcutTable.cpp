#include "Tovel/ShortcutTable.h"

namespace ShortcutTable {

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
        // View.
        {QStringLiteral("goBack"), K(Qt::CTRL | Qt::Key_BracketLeft)},
        {QStringLiteral("goForward"), K(Qt::CTRL | Qt::Key_BracketRight)},
        {QStringLiteral("toggleSidebar"), K(Qt::CTRL | Qt::Key_Backslash)},
        {QStringLiteral("writeMode"), K(Qt::CTRL | Qt::Key_1)},
        {QStringLiteral("readMode"), K(Qt::CTRL | Qt::Key_2)},
        {QStringLiteral("sourceMode"), K(Qt::CTRL | Qt::Key_3)},
        {QStringLiteral("toggleInspector"), K(Qt::CTRL | Qt::ALT | Qt::Key_I)},
        {QStringLiteral("toggleGraph"), K(Qt::CTRL | Qt::ALT | Qt::Key_G)},
        {QStringLiteral("toggleFocus"), K(Qt::CTRL | Qt::META | Qt::Key_F)},
    };
    return table;
}

const QList<std::pair<QString, QString>> &exclusivePairs()
{
    static const QList<std::pair<QString, QString>> pairs{
        {QStringLiteral("openLink"), QStringLiteral("insertRowBelow")},
        {QStringLiteral("exportAsPDF"), QStringLiteral("canvasAsPDF")},
    };
    return pairs;
}

QKeySequence keys(const QString &command)
{
    for (const Binding &binding : bindings()) {
        if (binding.command == command)
            return binding.keys;
    }
    return {};
}

QString text(const QKeySequence &keys)
{
    return keys.toString(QKeySequence::NativeText);
}

QString text(const QString &command)
{
    return text(keys(command));
}

} // namespace ShortcutTable
