#pragma once

// One edge of a view. Leading and trailing follow the layout direction: leading is the left
// edge left to right and the right edge right to left.
enum class Edge { top, leading, bottom, trailing };
