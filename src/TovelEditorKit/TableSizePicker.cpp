/*
 * Shows a TableSizeGrid in a popover at the caret and hands the chosen size to the caller. Both
 * grid callbacks close the popover, but only the choosing one goes on to call then. caretRect
 * works in document coordinates, and present maps its result to the viewport before showing.
 */
#include "TovelEditorKit/TableSizePicker.h"
#include "TovelEditorKit/TableSizeGrid.h"

#include "Shared/Themes/SystemSettings.h"
#include "Shared/UIComponents/Popover.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QPointer>

namespace TableSizePicker {

QRectF caretRect(TextView &textView)
{
    LayoutManager *manager = textView.layoutManager();
    if (!manager || !textView.textContainer())
        return {0, 0, 1, 1};
    const QPointF origin = textView.textContainerOrigin();
    const qsizetype length = textView.string().size();
    const qsizetype c = std::min(length, textView.selectedRange().location);
    // A caret in front of a glyph takes that glyph's left edge. A caret past the last glyph uses
    // the extra line fragment or, when that is null, the left edge of the last glyph's line.
    if (length > 0 && c < manager->numberOfGlyphs()) {
        QRectF glyph = manager->boundingRectForGlyphRange({manager->glyphIndexForCharacter(c), 1}, textView.textContainer()).translated(origin);
        glyph.setWidth(1);
        return glyph;
    }
    QRectF line = manager->extraLineFragmentRect();
    if (line.isNull() && manager->numberOfGlyphs() > 0)
        line = manager->lineFragmentUsedRectForGlyph(manager->numberOfGlyphs() - 1);
    // The minimum height of 16 leaves the popover something to point at even when no line has been
    // laid out.
    return {origin.x() + line.left(), origin.y() + line.top(), 1, std::max<qreal>(16, line.height())};
}

void present(TextView &textView, Behavior behavior, std::function<void(int, int)> then)
{
    if (!textView.window() || !textView.window()->isVisible()) {
        then(defaultColumns, defaultRows);
        return;
    }
    auto *grid = new TableSizeGrid;
    auto *popover = new Popover(behavior == Behavior::transient ? Popover::Behavior::transient : Popover::Behavior::semitransient, grid);
    popover->setAnimated(!SystemSettings::shared().reduceMotion());
    // The callbacks hold a guarded pointer, which turns null if the popover is destroyed before
    // they run.
    const QPointer<Popover> held(popover);
    grid->choose = [held, then = std::move(then)](int columns, int rows) {
        if (held)
            held->close();
        then(columns, rows);
    };
    grid->cancel = [held] {
        if (held)
            held->close();
    };
    const QRectF caret = caretRect(textView);
    const QRectF inViewport(textView.viewportPoint(caret.topLeft()), caret.size());
    // toAlignedRect rounds outward, so the one-point width cannot shrink to nothing.
    popover->showRelativeTo(textView.viewport(), inViewport.toAlignedRect());
    grid->setFocus();
}

} // namespace TableSizePicker
