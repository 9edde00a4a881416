#pragma once

#include "TovelCore/Editing/InlineWrapCommand.h"
#include "TovelCore/Support/TextRange.h"

#include <QString>
#include <optional>

// Takes the Markdown formatting off the selected text: the marks of bold, italic, strikethrough
// and highlight runs, the backticks of code spans, underline tags, and the block prefix of every
// line whose whole content is selected. Links, wikilinks, tags, images and other syntax stay.
namespace ClearFormatCommand {

// The change to apply, or nothing when there is nothing to clear. With `renderedSelection` the
// selection was made on text whose marks are hidden, so it first widens to the marks of every run
// whose content it covers.
std::optional<InlineWrapCommand::Result> apply(const QString &text, TextRange selection, bool renderedSelection = false);

} // namespace ClearFormatCommand
