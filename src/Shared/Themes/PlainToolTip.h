#pragma once

#include <QString>

// Tooltips guess rich text from their content, so caller text (a note title holding "<b>") would
// render as markup. This gives a tooltip that shows the text exactly as written.
QString plainToolTip(const QString &text);
