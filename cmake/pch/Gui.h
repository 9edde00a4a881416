// Precompiled for the libraries that draw: Core plus the Gui and Widgets headers they share.
#include "Core.h"
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>
