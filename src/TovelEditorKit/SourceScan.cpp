#include "TovelEditorKit/SourceScan.h"

#include "TovelCore/Markdown/TovelBlockAnchor.h"

void SourceScan::forEachMatch(const QString &text, const std::function<bool(const Regex::Match &)> &visit) const
{
    if (!regex.isValid() || literal.isEmpty())
        return;
    // Transparent bounds and no anchoring bounds: "^" and "$" judge the real text, not the range.
    const Regex::MatchingOptions tryAt = Regex::Anchored | Regex::WithTransparentBounds | Regex::WithoutAnchoringBounds;
    qsizetype from = 0;  // where the previous match ended: no match starts before it
    qsizetype found = text.indexOf(literal, from);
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
            found = text.indexOf(literal, from);
        } else {
            found = text.indexOf(literal, found + 1);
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
