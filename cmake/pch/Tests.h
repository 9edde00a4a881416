// Precompiled for the test executables.
#include "Core.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
