#pragma once

#include <QString>

class Preferences;

// The window and panel trace, written only while the preference "TovelWindowTrace" is on: lines
// in the system log, and entries in the trace file "tovel-window-trace.log" directly in the user's
// data folder (not the application's own folder there),
// each beginning with the seconds since 1970 and a space.
namespace TovelTrace {

bool isOn(const Preferences &preferences);
// One line in the system log.
void log(const QString &text, const Preferences &preferences);
// Appends one entry to the trace file.
void line(const QString &text, const Preferences &preferences);
// "[Tovel open] " and the text, to the system log and the trace file.
void open(const QString &text, const Preferences &preferences);
QString filePath();

} // namespace TovelTrace
