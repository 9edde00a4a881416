/*
 * Supplies the fixed list of formatting actions, pairing each symbol name and translated tooltip
 * with an inline mark.
 */
#include "Tovel/Themes/SelectionBarSymbols.h"

#include <QCoreApplication>

namespace SelectionBarSymbols {

const QList<Action> &actions()
{
    // Built on the first call, so the tooltips keep the language in force at that moment; a
    // translator installed later does not change them.
    static const QList<Action> list = [] {
        const auto tr = [](const char *text) { return QCoreApplication::translate("SelectionBarSymbols", text); };
        return QList<Action>{
            {QStringLiteral("bold"), tr("Bold"), InlineMark::bold},
            {QStringLiteral("italic"), tr("Italic"), InlineMark::italic},
            {QStringLiteral("underline"), tr("Underline"), InlineMark::underline},
            {QStringLiteral("strikethrough"), tr("Strikethrough"), InlineMark::strikethrough},
            {QStringLiteral("highlighter"), tr("Highlight"), InlineMark::highlight},
            {QStringLiteral("chevron.left.forwardslash.chevron.right"), tr("Code"), InlineMark::code},
        };
    }();
    return list;
}

} // namespace SelectionBarSymbols
