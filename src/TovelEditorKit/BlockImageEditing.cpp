#include "TovelEditorKit/BlockImageEditing.h"

#include "TovelEditorKit/BlockImages.h"
#include "TovelEditorKit/MathSheet.h"
#include "TovelText/TextView.h"

#include <QPointer>

namespace BlockImageEditing {

namespace {

bool liesWithin(TextRange range, const QString &text)
{
    return range.location >= 0 && range.length >= 0 && range.end() <= text.size();
}

// Writes the sheet's result over the source it started from, through the view's own edit bracket
// so that it is one undo step. The view may be gone, or its text may have changed underneath the
// sheet (an outside change reloaded the note): the range is only written when it still holds the
// source the sheet started with.
std::function<void(const QString &)> replacement(TextView &view, TextRange range, const QString &original)
{
    return [view = QPointer<TextView>(&view), range, original](const QString &edited) {
        if (!view || !liesWithin(range, view->string()) || range.of(view->string()) != original)
            return;
        if (!view->shouldChangeTextInRange(range, edited))
            return;
        view->replaceCharacters(range, edited);
        view->didChangeText();
    };
}

void presentSheet(TextView &view, TextRange range, MathSheet::Render render, const QString &title, const QString &info)
{
    const QString source = range.of(view.string());
    // A view on no shown window has nothing to hang a sheet on: the sheet is then application-modal.
    QWidget *window = view.isVisible() ? view.window() : nullptr;
    MathSheet::present(source, std::move(render), window, title, info, replacement(view, range, source));
}

} // namespace

bool click(QPointF point, TextView &view, const std::function<Picture(const QString &, bool)> &render,
           const std::function<Picture(const QString &)> &diagram, const std::function<void(const QString &)> &open)
{
    const std::shared_ptr<const BlockImageSource> source = BlockImages::hit(point, view);
    if (!source)
        return false;
    if (const auto *math = std::get_if<BlockImageSource::Math>(&source->kind())) {
        if (!liesWithin(math->latex, view.string()))
            return false;
        const bool display = math->display;
        presentSheet(view, math->latex, [render, display](const QString &latex) { return render ? render(latex, display) : nullptr; },
                     equationTitle, equationInfo);
        return true;
    }
    if (const auto *embed = std::get_if<BlockImageSource::Embed>(&source->kind())) {
        if (open)
            open(embed->target);
        return true;
    }
    const auto *body = std::get_if<BlockImageSource::Diagram>(&source->kind());
    if (!body || !diagram || !liesWithin(body->source, view.string()))
        return false;
    presentSheet(view, body->source, diagram, diagramTitle, diagramInfo);
    return true;
}

} // namespace BlockImageEditing
