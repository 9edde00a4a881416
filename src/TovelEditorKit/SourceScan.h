#pragma once

#include "TovelCore/Support/Regex.h"

#include <QString>
#include <functional>

// A whole-text scan of the highlighter whose pattern can only match around a literal: the block
// anchor's caret, a diagram fence's language name, an embed's opening brackets. Between the start of
// a match and its literal stand only `lead` characters. The scan jumps from one occurrence of the
// literal to the next and tries the pattern once, at the earliest start the lead allows, instead of
// letting the engine try every position of a long note on every keystroke. It finds the same
// matches, in the same order, as the pattern's own search over the whole text.
struct SourceScan {
    const Regex &regex;
    QString literal;
    QString lead;

    // Calls `visit` for each match in order until it returns false.
    void forEachMatch(const QString &text, const std::function<bool(const Regex::Match &)> &visit) const;
    // The same for the matches whose literal starts in `within` and that start in it: for a
    // pattern that stays on one line and a range of whole lines, exactly the matches inside it.
    void forEachMatch(const QString &text, TextRange within, const std::function<bool(const Regex::Match &)> &visit) const;

    // The highlighter's three scans.
    static const SourceScan &blockAnchors();
    static const SourceScan &diagrams();
    static const SourceScan &embeds();
};
