#pragma once

#include <QtGlobal>
#include <functional>

class QKeyEvent;

// The vim key mode as the editor's text view and its reports see it.
enum class VimMode { normal, insert, visual, visualLine };

// What the editor's text view needs of a vim controller: it makes one when vim keys come on,
// resets a new one, hears of mode changes and hands it every key first.
class VimControlling {
public:
    virtual ~VimControlling() = default;
    // Back to normal mode with nothing pending.
    virtual void reset() = 0;
    // True when the key was consumed.
    virtual bool handle(const QKeyEvent &event) = 0;
    virtual VimMode mode() const = 0;
    std::function<void(VimMode mode)> onModeChange;
};
