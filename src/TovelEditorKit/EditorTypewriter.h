#pragma once

#include <QtGlobal>

class TextView;

// Typewriter scrolling: the caret line stays in the middle of the view. In this plain form
// centring is inactive; ending it still brings a raised vertical inset back to the minimum.
class EditorTypewriter {
public:
    EditorTypewriter() = default;

    // Keeps the caret line centred; inactive here.
    void centre(TextView &textView, qreal minimumInset, bool animated, bool raisesTopInset = true);
    // Sets the view's vertical text-container inset back to `minimumInset` when it is larger.
    static void reset(TextView &textView, qreal minimumInset);
};
