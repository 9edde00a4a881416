/*
 * Builds the toolbar action whose widgets are the visible size of ToolbarComposition's centre
 * spacer. The action hands the composition to each ComposedSpacerView it creates; the view takes
 * the current width once and then follows centreSpacerChanged. The composition in turn measures
 * the laid-out strip in its next pass, so the drawn width must match what it expects from the
 * published one.
 */
#include "Shared/UIComponents/ToolbarComposerSpacer.h"

#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/UIComponents/ToolbarComposition.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <cmath>

namespace ToolbarComposerSpacer {

namespace {

// The spacer is layout only: assistive technologies see nothing there.
class HiddenSpacerAccessible final : public QAccessibleWidget {
public:
    explicit HiddenSpacerAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
};

QAccessibleInterface *spacerAccessibleFactory(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<ComposedSpacerView *>(object))
        return new HiddenSpacerAccessible(view);
    // Null means "not mine", so Qt goes on to ask the other installed factories about this object.
    return nullptr;
}

} // namespace

double drawnWidth(std::optional<double> width)
{
    // No width and widths below the minimum both draw at 32, while 100 stays 100.
    // ToolbarComposition::compose() applies the same minimum when it checks the layout.
    return width ? std::max(*width, ToolbarComposition::itemMinimumWidth) : ToolbarComposition::itemMinimumWidth;
}

ComposedSpacerView::ComposedSpacerView(ToolbarComposition *composition, QWidget *parent)
    : QWidget(parent), m_composition(composition)
{
    // A function-local static, so the process-wide factory is installed once, however many views
    // are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(spacerAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // The signal reports only later changes, so a view created after a width was published has to
    // fetch that width here.
    follow(composition ? composition->centreSpacer() : std::nullopt);
    if (composition)
        connect(composition, &ToolbarComposition::centreSpacerChanged, this, &ComposedSpacerView::follow);
}

QSize ComposedSpacerView::sizeHint() const
{
    return size();
}

void ComposedSpacerView::follow(std::optional<double> width)
{
    setFixedSize(int(std::lround(drawnWidth(width))), 1);
}

CentreSpacerAction::CentreSpacerAction(ToolbarComposition *composition, QObject *parent)
    : QWidgetAction(parent), m_composition(composition)
{
    setObjectName(centreIdentifier);
}

QWidget *CentreSpacerAction::createWidget(QWidget *parent)
{
    return new ComposedSpacerView(m_composition, parent);
}

CentreSpacerAction *centre(ToolbarComposition *composition, QObject *parent)
{
    if (!floatingAvailable())
        return nullptr;
    return new CentreSpacerAction(composition, parent);
}

} // namespace ToolbarComposerSpacer
