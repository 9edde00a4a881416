/*
 * Routes the text through Qt's accessibility events on the board widget, using one stateless
 * instance that callers share.
 */
#include "Shared/CanvasBoardKit/CanvasAnnouncer.h"

#include <QAccessible>
#include <QWidget>

CanvasAnnouncer::~CanvasAnnouncer() = default;

namespace {

class AccessibilityAnnouncer final : public CanvasAnnouncer {
public:
    void announce(QWidget *board, const QString &text) override
    {
        // Set before either event goes out, because a reader may query the board for its
        // description as soon as it is notified.
        board->setAccessibleDescription(text);
        QAccessibleEvent changed(board, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
        QAccessibleEvent alert(board, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
};

} // namespace

std::shared_ptr<CanvasAnnouncer> CanvasAnnouncer::accessibility()
{
    static const auto shared = std::make_shared<AccessibilityAnnouncer>();
    return shared;
}
