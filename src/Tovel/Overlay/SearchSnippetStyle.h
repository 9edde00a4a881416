#pragma once

#include "Tovel/Overlay/SearchPalette.h"
#include "TovelCore/Search/SnippetMarkup.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <optional>

// Colours a search snippet or occurrence line: matched terms (the strong runs) stand out in the
// palette's primary colour on its wash, or in the on-highlight colour on a highlighted row; the
// rest is quiet text.
namespace SearchSnippetStyle {

struct StyledRun {
    QString text;
    QColor color;
    std::optional<QColor> background;
    QFont::Weight weight = QFont::Normal;
    double size = 0;
    friend bool operator==(const StyledRun &, const StyledRun &) = default;
};

QList<StyledRun> styled(const QList<SnippetMarkup::Run> &runs, double size, const SearchPalette &palette, bool selected);

// The runs' text joined, and their formats over it, for a QTextLayout on the system font.
QString text(const QList<StyledRun> &runs);
QList<QTextLayout::FormatRange> formats(const QList<StyledRun> &runs);

} // namespace SearchSnippetStyle
