/*
 * Turns marked-up snippet runs into coloured runs, and those into what a QTextLayout needs.
 * styled() picks colour and weight for each run; text() and formats() then split the result into
 * one string and the ranges over it. Both must be given the same list, since the ranges are
 * positions in the joined string.
 */
#include "Tovel/Overlay/SearchSnippetStyle.h"

#include "TovelText/Font.h"

#include <QTextCharFormat>

namespace SearchSnippetStyle {

QList<StyledRun> styled(const QList<SnippetMarkup::Run> &runs, double size, const SearchPalette &palette, bool selected)
{
    const QColor base = (selected ? palette.onHighlightSecondary : palette.secondary).color();
    QList<StyledRun> result;
    result.reserve(runs.size());
    for (const SnippetMarkup::Run &run : runs) {
        StyledRun styledRun{run.text, base, std::nullopt, QFont::Normal, size};
        if (run.strong) {
            styledRun.weight = QFont::DemiBold;
            // A selected row gets no wash: its strong runs stand out by weight and by the
            // on-highlight colour.
            if (selected) {
                styledRun.color = palette.onHighlight.color();
            } else {
                styledRun.color = palette.primary.color();
                styledRun.background = palette.wash.color();
            }
        }
        result.append(styledRun);
    }
    return result;
}

QString text(const QList<StyledRun> &runs)
{
    QString joined;
    for (const StyledRun &run : runs)
        joined += run.text;
    return joined;
}

QList<QTextLayout::FormatRange> formats(const QList<StyledRun> &runs)
{
    QList<QTextLayout::FormatRange> ranges;
    // Runs of 4 and 3 UTF-16 units give ranges starting at 0 and 4, matching the order in which
    // text() joins them.
    int start = 0;
    for (const StyledRun &run : runs) {
        QTextCharFormat format;
        format.setForeground(run.color);
        if (run.background)
            format.setBackground(*run.background);
        format.setFont(Font::systemFont(run.size, run.weight).qfont());
        ranges.append({start, int(run.text.size()), format});
        start += int(run.text.size());
    }
    return ranges;
}

} // namespace SearchSnippetStyle
