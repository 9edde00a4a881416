#pragma once

#include "MarkdownRenderer.h"

#include "TovelCore/Markdown/MarkdownNode.h"

namespace MarkdownRenderer {

// The styled text of a run of inline nodes.
AttributedString inlineText(const QList<MarkdownNode> &nodes, bool allowsRelativeLinks);
// The anchor of an HTML tag that makes up the whole text: an opening "<a id=...>" tag, or with
// `emptyElement` a complete empty "<a id=...></a>" element.
std::optional<AnchorTarget> openingAnchorTarget(const QString &html, bool emptyElement);
// The text without leading and trailing spaces and tabs (line breaks kept).
QString trimmedBlanks(const QString &text);
// True for a closing "</a>" tag, blanks around it allowed.
bool isClosingAnchor(const QString &html);
// The text of block nodes run together, one line per block and list item, for callout bodies.
AttributedString blockText(const QList<MarkdownNode> &nodes, bool allowsRelativeLinks);

} // namespace MarkdownRenderer
