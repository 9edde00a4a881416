#pragma once

#include "TovelEditorKit/BlockTypography.h"
#include "TovelEditorKit/MarkdownHighlighter.h"

#include <functional>
#include <optional>

class TextStorage;

// A small stand-in for the editor's coordinator: restyles a scope of a storage the way the editor
// does after each edit, inside one editing batch. Reset the scope (body font, label colour, a
// paragraph style holding only the density's line spacing), parse it with its tree at absolute
// positions, build the options, apply the highlighter and, in live preview, block typography
// (the editor's profile and colours).
struct TestHighlightHost {
    bool livePreview = true;
    Font bodyFont = Font::systemFont(15);
    qreal densityLineSpacing = 0;
    std::optional<qsizetype> caret;
    // Changes the options after the host has built them (looks, closures, switches).
    std::function<void(MarkdownHighlighter::Options &)> adjust;
    bool blockTypography = true;
    BlockTypography::Profile profile = BlockTypography::Profile::markdownEditor;
    bool foldsNotes = false;

    MarkdownHighlighter::Options options() const;
    // The whole note when no scope is given; a scope is widened to whole paragraphs.
    void restyle(TextStorage &storage, std::optional<TextRange> scope = std::nullopt) const;
};
