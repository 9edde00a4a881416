#pragma once

#include "HighlightFixture.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelEditorKit/BlockTypography.h"

// Block typography at a body size of 14 (S = 14), after the highlighter as the editor runs it,
// or alone over text the highlighter never saw (no block marks at all).
inline TestHighlightHost typographyHost(BlockTypography::Profile profile = BlockTypography::Profile::markdownEditor, bool foldsNotes = false)
{
    TestHighlightHost host;
    host.bodyFont = Font::systemFont(14);
    host.profile = profile;
    host.foldsNotes = foldsNotes;
    return host;
}

inline Highlighted typeset(const QString &text, BlockTypography::Profile profile = BlockTypography::Profile::markdownEditor,
                           bool foldsNotes = false)
{
    return Highlighted(text, typographyHost(profile, foldsNotes));
}

// Without the highlighter: only the text decides.
// `mark` stands in for the highlighter's marks.
inline Highlighted typesetBare(const QString &text, BlockTypography::Profile profile, std::optional<TextRange> scope = std::nullopt,
                               const std::function<void(TextStorage &)> &mark = {})
{
    TestHighlightHost host = typographyHost(profile);
    host.blockTypography = false;
    host.livePreview = false;
    Highlighted note(QString(), host);
    note.storage->replaceCharacters({0, 0}, text,
                                    {{TextAttribute::font, host.bodyFont}, {TextAttribute::foregroundColor, SystemColors::label()}});
    if (mark)
        mark(*note.storage);
    BlockTypography::apply(*note.storage, note.text(), scope.value_or(TextRange{0, note.text().size()}), host.bodyFont,
                           SystemColors::tertiaryLabel(), SystemColors::controlAccent(), SystemColors::secondaryLabel(),
                           SystemColors::label(), false, profile);
    return note;
}

// The quiet colour the host passes.
inline Color quietColor() { return SystemColors::secondaryLabel(); }
