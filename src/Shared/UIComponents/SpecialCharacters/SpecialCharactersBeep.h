#pragma once

#include <functional>

// The palette's failure sound: the application's beep, or a hook put in its place (tests count).
namespace SpecialCharactersBeep {

void beep();
// An empty function restores the application's beep.
void setHook(std::function<void()> hook);

} // namespace SpecialCharactersBeep
