#include "TovelEditorKit/EditorTypewriter.h"

#include "TovelText/TextView.h"

void EditorTypewriter::centre(TextView &, qreal, bool, bool) {}

void EditorTypewriter::reset(TextView &textView, qreal minimumInset)
{
    const QSizeF inset = textView.textContainerInset();
    if (inset.height() > minimumInset)
        textView.setTextContainerInset({inset.width(), minimumInset});
}
