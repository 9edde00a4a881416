#include "TovelCore/Editing/MinimalEdit.h"

namespace MinimalEdit {

Change change(const QString &oldText, const QString &newText)
{
    const qsizetype oldLength = oldText.size();
    const qsizetype newLength = newText.size();
    const qsizetype shorter = std::min(oldLength, newLength);
    const QChar *oldUnits = oldText.constData();
    const QChar *newUnits = newText.constData();

    qsizetype prefix = 0;
    while (prefix < shorter && oldUnits[prefix] == newUnits[prefix])
        ++prefix;

    qsizetype suffix = 0;
    while (suffix < shorter - prefix
           && oldUnits[oldLength - 1 - suffix] == newUnits[newLength - 1 - suffix])
        ++suffix;

    // A change that would begin on a low surrogate begins before its high surrogate instead.
    if (prefix > 0 && prefix < oldLength && oldUnits[prefix].isLowSurrogate())
        --prefix;
    // A common suffix that would begin on a low surrogate leaves that unit to the change.
    const qsizetype suffixStart = oldLength - suffix;
    if (suffix > 0 && suffixStart > 0 && suffixStart < oldLength && oldUnits[suffixStart].isLowSurrogate())
        --suffix;

    const qsizetype oldChanged = std::max<qsizetype>(0, oldLength - prefix - suffix);
    const qsizetype newChanged = std::max<qsizetype>(0, newLength - prefix - suffix);
    return {TextRange(prefix, oldChanged), newText.mid(prefix, newChanged)};
}

} // namespace MinimalEdit
