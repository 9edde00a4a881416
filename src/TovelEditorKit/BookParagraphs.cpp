#include "TovelEditorKit/BookParagraphs.h"

#include "TovelCore/Editing/ParagraphEditing.h"

namespace BookParagraphs {

bool isBlank(const QString &text) { return ParagraphEditing::isBlank(text); }

bool isSceneBreak(const QString &text)
{
    QString rest = text;
    rest.remove(u' ');
    rest.remove(u'\t');
    if (rest.size() <= 2)
        return false;
    const QChar first = rest.front();
    if (first != u'*' && first != u'_' && first != u'#')
        return false;
    return std::all_of(rest.begin(), rest.end(), [first](QChar c) { return c == first; });
}

} // namespace BookParagraphs
