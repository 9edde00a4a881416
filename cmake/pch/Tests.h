// Precompiled for the test executables.
#include "Core.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
// In every test file: gtest instantiates a printer once per program, so a printer that only some
// files saw would be dropped at link time for all of them.
#include "../../tests/common/QtPrinters.h"
