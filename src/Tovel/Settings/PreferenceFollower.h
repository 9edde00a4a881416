#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class Preferences;

// Runs `refresh` whenever one of `keys` changes in `defaults`, for as long as `context` lives, so
// that a control shows a change made in a menu or another window at once.
void followPreferences(QObject *context, Preferences &defaults, const QStringList &keys, std::function<void()> refresh);
