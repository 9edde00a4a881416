#pragma once

#include <QString>
#include <memory>

class QWidget;

// Speaks a short text for a board through assistive technology.
class CanvasAnnouncer {
public:
    virtual ~CanvasAnnouncer();
    virtual void announce(QWidget *board, const QString &text) = 0;

    // The accessibility layer's way: without an announcement request, the text becomes the board's
    // description and an alert is posted on it.
    static std::shared_ptr<CanvasAnnouncer> accessibility();
};
