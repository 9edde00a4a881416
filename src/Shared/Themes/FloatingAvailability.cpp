/*
 * Stores the flag as a plain global; setting it notifies nobody.
 */
#include "Shared/Themes/FloatingAvailability.h"

namespace {
bool g_floatingAvailable = false;
}

bool floatingAvailable()
{
    return g_floatingAvailable;
}

void setFloatingAvailable(bool available)
{
    g_floatingAvailable = available;
}
