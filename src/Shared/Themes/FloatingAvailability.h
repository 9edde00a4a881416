#pragma once

// Whether the newer presentations are on: floating panels and cards and their glass, in place of
// flush rails with dividers. One process-wide flag, false in the application; tests switch it to
// reach both branches. Main thread only.
bool floatingAvailable();
void setFloatingAvailable(bool available);
