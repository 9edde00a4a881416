#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <utility>

// The one table of the application's keyboard shortcuts. Command is Ctrl, Option is Alt, Control
// is Meta; Command-Delete is Ctrl+Delete. Every shortcut text shown to users is rendered from here
// in the desktop's notation ("Ctrl+Shift+D").
namespace ShortcutTable {

// Where a binding acts; within one context no two bindings share keys, except the declared pairs.
enum class Context { application, editor, overlay };

struct Binding {
    QString command; // the action's name, also its object name
    QKeySequence keys;
    Context context = Context::application;
};

const QList<Binding> &bindings();
// Empty when the command has no shortcut.
QKeySequence keys(const QString &command);
// Further keys of a command, never shown: the forms a keyboard may report for the same keys.
const QList<Binding> &alternates();
// The shown keys first, then the alternates.
QList<QKeySequence> allKeys(const QString &command);
// "Ctrl+Shift+D"; empty without a shortcut.
QString text(const QString &command);
QString text(const QKeySequence &keys);

// Pairs of commands that share their keys and are kept apart: never enabled together (the link
// under the caret and the table row), or never present together (the two Export submenus).
const QList<std::pair<QString, QString>> &exclusivePairs();

} // namespace ShortcutTable
