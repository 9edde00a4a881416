#pragma once

#include "TovelText/AttributedString.h"
#include "TovelText/Color.h"

class QWidget;
struct ReadingContext;

// Reading prose: the restyled text, drawn by the link text view when it holds a link or a math
// span, else as plain selectable text in `color`. `nsColor` is the link text view's text colour.
QWidget *readingProse(const AttributedString &text, const Color &color, const Color &nsColor, bool italic,
                      bool strikethrough, const ReadingContext &context);
// The prose of ordinary text: primary colours, upright, not struck.
QWidget *plainProse(const AttributedString &text, const ReadingContext &context);
