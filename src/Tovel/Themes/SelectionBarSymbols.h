#pragma once

#include "TovelCore/Editing/InlineMark.h"

#include <QList>
#include <QString>

// The inline formatting the editor's selection bar offers, in its order: the symbol each shows,
// its tooltip and the mark it applies.
namespace SelectionBarSymbols {

struct Action {
    QString symbol;
    QString help;
    InlineMark mark;
};

const QList<Action> &actions();

} // namespace SelectionBarSymbols
