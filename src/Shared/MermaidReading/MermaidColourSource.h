#pragma once

#include <QColor>

#include <functional>

// The screen colours of a diagram for one appearance.
struct MermaidColours {
    QColor ink;
    QColor secondary;
    QColor page;
    QColor accent;

    friend bool operator==(const MermaidColours &, const MermaidColours &) = default;
};

// Where the screen pictures take their colours: the theme manager installs a source that answers for
// the light or the dark appearance of the current theme. Until one is installed the print style's
// colours stand for both. Safe from any thread.
namespace MermaidColourSource {

using Source = std::function<MermaidColours(bool dark)>;

// Replaces the source; an empty one brings back the print colours.
void install(Source source);

MermaidColours colours(bool dark);

} // namespace MermaidColourSource
