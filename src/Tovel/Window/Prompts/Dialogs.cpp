/*
 * Finds an alert's cancel button; with several, the first one wins.
 */
#include "Tovel/Window/Prompts/Dialogs.h"

int AlertRequest::cancelIndex() const
{
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i).role == DialogButton::Role::cancel)
            return i;
    }
    return -1;
}
