#pragma once

#include "Shared/MarkdownReading/MarkdownRenderer.h"

#include <vector>

class ReadingBlockBox;
class QWidget;
struct ReadingContext;

// The view of one reading block with the space it keeps around it. `quoted`: inside a quote
// (quiet colours, italic paragraphs); `atTop`: first of its container (a heading drops its top space).
ReadingBlockBox *readingBlockView(const MarkdownRenderer::Block &block, bool quoted, bool atTop,
                                  const ReadingContext &context);

// The children of a quote, details element or indented group, one under the other. With
// `takeBackLastGap`, the last child ends flush with the list, the container adding its own space.
QWidget *nestedBlockList(const std::vector<MarkdownRenderer::Block> &blocks, bool quoted, bool takeBackLastGap,
                         const ReadingContext &context);
