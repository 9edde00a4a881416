#pragma once

class QLabel;
class QString;

namespace SteadyCountLabel {

// Sets a count's text on a status label whose size holds while only its figures change: the size
// is that of the text with every digit drawn as the widest one, and the label keeps it fixed. A new
// count then repaints the label alone; a free size would lay the whole window out again on every
// keystroke (and shift the items after it by a pixel or two as the digits' widths vary).
void setText(QLabel &label, const QString &text);

} // namespace SteadyCountLabel
