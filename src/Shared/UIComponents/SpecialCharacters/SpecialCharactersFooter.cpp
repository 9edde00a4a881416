/*
 * Gives the footer an accessibility interface that reports itself invisible and childless, through
 * a factory that the first footer constructed installs for the whole process.
 */
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersFooter.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// Invisible to assistive technology and without children, so its labels are never reached.
class FooterAccessible : public QAccessibleWidget {
public:
    explicit FooterAccessible(QWidget *footer) : QAccessibleWidget(footer, QAccessible::NoRole) {}

    QAccessible::State state() const override
    {
        QAccessible::State hidden = QAccessibleWidget::state();
        // Added to the widget's ordinary state, so the other flags stay as Qt reports them.
        hidden.invisible = true;
        return hidden;
    }
    // The four child queries have to agree: a count of zero alone would leave the labels reachable
    // by position through childAt.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
};

QAccessibleInterface *footerAccessibleFactory(const QString &className, QObject *object)
{
    // Null for other classes lets Qt go on to the next factory.
    if (className == QLatin1String("SpecialCharactersFooter") && object && object->isWidgetType())
        return new FooterAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

SpecialCharactersFooter::SpecialCharactersFooter(QWidget *parent)
    : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(footerAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
