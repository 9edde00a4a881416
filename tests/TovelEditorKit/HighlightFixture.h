/*
 * Restyles a note through the test host on construction and reads back the attributes left on each
 * character. The typed readers turn a missing attribute into a default value, so a test that must
 * tell the two apart needs has() or value().
 */
#pragma once

#include "TestHighlightHost.h"

#include "TovelEditorKit/EditorAttributes.h"
#include "TovelText/TextStorage.h"

#include <memory>

// A note restyled by the test host, with readers for what the highlighter left on it.
struct Highlighted {
    // Made and restyled in the constructor, so the readers see a finished note.
    std::unique_ptr<TextStorage> storage;

    explicit Highlighted(const QString &text, const TestHighlightHost &host = {})
        : storage(std::make_unique<TextStorage>(text))
    {
        host.restyle(*storage);
    }

    const QString &text() const { return storage->string(); }
    // Gives -1 when the needle is missing; the attribute readers do not check for that.
    qsizetype at(const QString &needle, qsizetype from = 0) const { return text().indexOf(needle, from); }
    AttributeValue value(const QString &key, qsizetype index) const { return storage->attribute(key, index); }
    bool has(const QString &key, qsizetype index) const { return value(key, index).isValid(); }
    // The marker's presence alone hides a character; its value is not read.
    bool hidden(qsizetype index) const { return has(EditorAttribute::tovelHiddenMarker, index); }
    Color foreground(qsizetype index) const { return value(TextAttribute::foregroundColor, index).color().value_or(Color()); }
    Font font(qsizetype index) const { return value(TextAttribute::font, index).font().value_or(Font()); }
    ParagraphStyle paragraph(qsizetype index) const { return value(TextAttribute::paragraphStyle, index).paragraphStyle().value_or(ParagraphStyle()); }
    // 0 stands for no underline attribute.
    int underline(qsizetype index) const { return int(value(TextAttribute::underlineStyle, index).number().value_or(0)); }

    // The text as live preview shows it: every hidden character left out.
    QString visible() const
    {
        // Line breaks stay unless they are hidden themselves, so a hidden line shows as an empty
        // one.
        QString shown;
        for (qsizetype i = 0; i < text().size(); ++i) {
            if (!hidden(i))
                shown += text().at(i);
        }
        return shown;
    }
    bool anyHidden() const { return visible() != text(); }
};
