#pragma once

#include "Tovel/ShortcutTable.h"

#include <QKeySequence>
#include <QStringList>

// Key texts of the canvas chrome, in the desktop's notation of the shortcut table.
namespace CanvasKeyText {

// "Group (Ctrl+G)": a help tag with its shortcut.
inline QString named(const QString &name, const QKeySequence &keys)
{
    return name + QStringLiteral(" (") + ShortcutTable::text(keys) + u')';
}

// "Ctrl+0 / Ctrl+1": alternatives side by side.
inline QString either(const QList<QKeySequence> &keys)
{
    QStringList texts;
    for (const QKeySequence &k : keys)
        texts.append(ShortcutTable::text(k));
    return texts.join(QStringLiteral(" / "));
}

} // namespace CanvasKeyText
