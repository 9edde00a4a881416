#include "TovelEditorKit/TableTyping.h"
#include "TovelEditorKit/EditorAttributes.h"

#include "TovelCore/Support/TextLines.h"
#include "TovelText/TextStorage.h"

namespace TableTyping {

std::optional<QString> replacement(const QString &text, qsizetype location, const TextStorage &storage)
{
    const QString &string = storage.string();
    if (text != u"|" || string.isEmpty())
        return std::nullopt;
    // The caret on a new line after a table at the end of the note is outside it.
    if (location >= string.size() && string.back() == u'\n')
        return std::nullopt;
    const qsizetype lineStart = TextLines::lineRange(string, std::clamp<qsizetype>(location, 0, string.size() - 1)).location;
    if (!storage.attribute(EditorAttribute::tovelTableRow, lineStart).isValid())
        return std::nullopt;
    // Typing the escape by hand.
    if (location > 0 && location <= string.size() && string.at(location - 1) == u'\\')
        return std::nullopt;
    return QStringLiteral("\\|");
}

} // namespace TableTyping
