#pragma once

#include "Shared/MarkdownReading/MarkdownRenderer.h"
#include "TovelEditorKit/EditorTypeface.h"
#include "TovelText/AttributedString.h"
#include "TovelText/Font.h"

#include <QString>
#include <optional>

class Preferences;

// The text rules all reading prose shares, read from the preferences each time they are asked.
namespace ReadingTypography {

// The reading typeface at the stored size.
Font readingFont(const Preferences &defaults);
// Extra space between lines by the spacing density: 3, 5 or 7 points.
qreal readingLineSpacing(const Preferences &defaults);

// The face and family the column and the headings are set in: the reader face when it names a
// face (and then no family), else the editor face with the stored custom family.
struct PageFace {
    QString face;
    std::optional<QString> family;
};
PageFace pageFace(const Preferences &defaults);
qreal editorSize(const Preferences &defaults);

// Runs in code take the monospaced font two points smaller; strong and emphasised runs take the
// bold and italic reading font; other runs lose a font of their own.
AttributedString restyled(const AttributedString &text, const Font &readingFont);
// The prose rule: text with a link or a math span is drawn by the link text view.
bool needsLinkTextView(const AttributedString &restyled);

Font headingFont(int level, const Preferences &defaults);

// The code coloured by its language's tokens; unknown languages stay uncoloured.
AttributedString highlighted(const QString &code, const QString &language);

// The space a block kind leaves below itself, which containers take back from their last child.
qreal bottomGap(const MarkdownRenderer::Block &block);

} // namespace ReadingTypography
