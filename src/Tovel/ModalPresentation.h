#pragma once

#include <functional>

// Every modal panel (open, new vault, export, print) is presented on a later turn of the main
// event loop, never inside the action that asked for it.
namespace ModalPresentation {

void scheduler(std::function<void()> work);

} // namespace ModalPresentation
