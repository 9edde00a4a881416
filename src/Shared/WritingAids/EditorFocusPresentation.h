#pragma once

// Which pieces of a note's page show while focus mode is on.
namespace EditorFocusPresentation {

// A piece shows when its own flag allows it and focus mode is off.
inline bool shows(bool flag, bool inFocusMode)
{
    return flag && !inFocusMode;
}
inline bool shows(bool inFocusMode)
{
    return shows(true, inFocusMode);
}

} // namespace EditorFocusPresentation
