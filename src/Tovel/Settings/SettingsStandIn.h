#pragma once

#include <QString>

class QWidget;

// What a pane that is not built yet shows in its place: its name and a quiet line.
QWidget *settingsStandIn(const QString &title, QWidget *parent = nullptr);
