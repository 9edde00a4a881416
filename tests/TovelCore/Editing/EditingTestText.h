#pragma once

#include "TovelCore/Editing/EditorEdit.h"
#include "common/QtPrinters.h"

#include <QString>
#include <optional>

// Texts with their selection written inline, for readable tables of editing cases: "‸" is a caret,
// "«" and "»" enclose a selection.
struct MarkedText {
    QString text;
    TextRange selection;

    static MarkedText parse(const QString &marked)
    {
        MarkedText result;
        QString text = marked;
        const qsizetype caret = text.indexOf(QChar(0x2038));
        if (caret >= 0) {
            text.remove(caret, 1);
            result.selection = {caret, 0};
        } else {
            const qsizetype open = text.indexOf(QChar(0x00ab));
            const qsizetype close = text.indexOf(QChar(0x00bb));
            if (open >= 0 && close > open) {
                text.remove(close, 1);
                text.remove(open, 1);
                result.selection = {open, close - open - 1};
            }
        }
        result.text = text;
        return result;
    }

    static QString mark(QString text, TextRange selection)
    {
        if (selection.isEmpty())
            return text.insert(selection.location, QChar(0x2038));
        text.insert(selection.end(), QChar(0x00bb));
        return text.insert(selection.location, QChar(0x00ab));
    }

    // The text after `edit`, with its selection marked.
    static QString applied(const QString &text, const EditorEdit &edit)
    {
        QString after = text;
        after.replace(edit.range.location, edit.range.length, edit.replacement);
        return mark(after, edit.selection);
    }
    // The same, or "nil" when the command did not apply.
    static QString applied(const QString &text, const std::optional<EditorEdit> &edit)
    {
        return edit ? applied(text, *edit) : QStringLiteral("nil");
    }
};
