#pragma once

#include <QString>

#include <functional>

class Preferences;
class QLineEdit;
class QWidget;
class SettingsStepperRow;
class SettingsSwitch;

// Controls bound straight to one preference each: they show the stored value (the default while
// none is stored), write every change at once and follow changes made elsewhere while they live.

// Stores exactly what is typed, the empty text included, so an emptied field does not fall back
// to its default.
QLineEdit *boundTextField(Preferences &defaults, const QString &key, const QString &fallback);
SettingsSwitch *boundSwitch(Preferences &defaults, const QString &key, bool fallback, const QString &label);
SettingsStepperRow *boundStepper(Preferences &defaults, const QString &key, int fallback,
                                 std::function<QString(int)> label, int minimum, int maximum, int step);

// A caption in its own row. A wrapped caption narrower than its section is measured at its own
// width there, so its last line is not cut off.
QWidget *captionBlock(const QString &text);
