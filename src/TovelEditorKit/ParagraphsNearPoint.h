#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QPointF>

class TextView;

// The paragraph drawn under `documentPoint` with one paragraph on each side: where something drawn
// in a paragraph's line (a task's box, a picture) can be hit from a click there, slop included.
// Hit tests look only here, so that a click never asks where everything of a long note is drawn,
// which would lay out the whole note. Empty when the view shows no text.
TextRange paragraphsNearPoint(const TextView &view, QPointF documentPoint);
