#pragma once

#include <functional>

// A value the toolbar controls read and write but do not own: the owner hands in how to read it
// and how to write it, and tells the control to refresh when it changes the value itself.
template <class T>
struct ToolbarBinding {
    std::function<T()> get;
    std::function<void(const T &)> set;

    // A binding straight to a variable that outlives the control.
    static ToolbarBinding to(T &value)
    {
        return {[&value] { return value; }, [&value](const T &newValue) { value = newValue; }};
    }
};
