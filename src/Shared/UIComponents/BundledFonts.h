#pragma once

#include <QString>
#include <QStringList>

// Finds one of the application's resource bundles (a folder "<name>" holding "Fonts") where the
// application may be running from, and registers its TrueType files for this process, so that the
// editor faces can be found by PostScript name.
namespace BundledFonts {

// Where a bundle of that name is looked for, in order: the compiled-in resources (":/<name>"), the
// installed data folder ("../share/tovel/<name>" from the executable), and the executable's own
// folder, which in a test run is the test executable's, where the build places a copy.
QStringList candidateLocations(const QString &bundleName);

// Tries the candidates in order, and in each the folders "Fonts" and "Contents/Resources/Fonts":
// the first folder holding files whose extension is exactly "ttf" (case-sensitive) has them all
// registered, and the search stops there with true. Files registered before fail quietly. False
// when no folder held one. Never reports.
bool registerBundle(const QString &bundleName);
bool registerBundle(const QStringList &candidates);

} // namespace BundledFonts
