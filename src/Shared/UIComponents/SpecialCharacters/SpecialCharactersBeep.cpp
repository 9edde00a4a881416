/*
 * Routes the failure sound through one process-wide function slot: an installed function runs in
 * place of the application's beep, never along with it.
 */
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersBeep.h"

#include <QApplication>

namespace SpecialCharactersBeep {
namespace {

std::function<void()> &hook()
{
    static std::function<void()> installed;
    return installed;
}

} // namespace

void beep()
{
    if (hook())
        hook()();
    else
        QApplication::beep();
}

void setHook(std::function<void()> replacement)
{
    hook() = std::move(replacement);
}

} // namespace SpecialCharactersBeep
