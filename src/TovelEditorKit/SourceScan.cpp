#include "TovelEditorKit/SourceScan.h"

#include "TovelCore/Markdown/TovelBlockAnchor.h"

#include <algorithm>

void SourceScan::forEachMatch(const QString &text, const std::function<bool(const Regex::Match &)> &visit) const
{
    forEachMatch(text, TextRange{0, text.size()}, visit);
}

void SourceScan::forEachMatch(const QString &text, TextRange within, const std::function<bool(const Regex::Match &)> &visit) const
{
    if (!regex.isValid() || literal.isEmpty())
        return;
    const qsizetype first = std::clamp<qsizetype>(within.location, 0, text.size());
    const qsizetype last = std::clamp<qsizetype>(within.end(), first, text.size());
    // Transparent bounds and no anchoring bounds: "^" and "$" judge the real text, not the range.
    const Regex::MatchingOptions tryAt = Regex::Anchored | Regex::WithTransparentBounds | Regex::WithoutAnchoringBounds;
    // The literal is looked for up to the range's end only: a small range costs a small search.
    const QStringView searched = QStringView(text).left(std::min(text.size(), last + literal.size() - 1));
    qsizetype from = first; // where the previous match ended: no match starts before it
    qsizetype found = searched.indexOf(literal, from);
    while (found >= 0) {
        qsizetype start = found;
        while (start > from && lead.contains(text.at(start - 1)))
            --start;
        // A match cannot start inside the lead: every position there either repeats the attempt at
        // its start or, for a pattern that starts at a line, is no line start.
        const std::optional<Regex::Match> match =
            regex.firstMatch(text, TextRange::fromBounds(start, text.size()), tryAt);
        if (match) {
            if (!visit(*match))
                return;
            from = std::max(match->range().end(), found + 1);
            found = searched.indexOf(literal, from);
        } else {
            found = searched.indexOf(literal, found + 1);
        }
    }
}

const SourceScan &SourceScan::blockAnchors()
{
    static const Regex regex(TovelBlockAnchor::pattern(), Regex::MultiLine);
    static const SourceScan scan{regex, QStringLiteral("^"), QStringLiteral(" \t")};
    return scan;
}

const SourceScan &SourceScan::diagrams()
{
    static const Regex regex(QStringLiteral("(?ms)^[ \\t]*```[ \\t]*mermaid[^\\n]*\\n(.*?)\\n[ \\t]*```[ \\t]*$"));
    static const SourceScan scan{regex, QStringLiteral("mermaid"), QStringLiteral(" \t`")};
    return scan;
}

const SourceScan &SourceScan::embeds()
{
    static const Regex regex(QStringLiteral("(?m)^[ \\t]*!\\[\\[([^\\]\\n]+)\\]\\][ \\t]*$"));
    static const SourceScan scan{regex, QStringLiteral("![["), QStringLiteral(" \t")};
    return scan;
}
