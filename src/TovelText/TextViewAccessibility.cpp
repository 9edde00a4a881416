// What assistive technology reads of a text view.
#include "TovelText/TextView.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextViewDelegate.h"
#include "TovelText/TextViewPrivate.h"
#include "TovelCore/Support/TextLines.h"

#include <QAccessible>
#include <QAccessibleWidget>

// -- Accessibility ----------------------------------------------------------------------------

namespace {

class TextViewAccessible : public QAccessibleWidget {
public:
    explicit TextViewAccessible(TextView *view) : QAccessibleWidget(view, QAccessible::EditableText) {}
    TextView *view() const { return static_cast<TextView *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return view()->accessibilityString({0, view()->string().size()});
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return int(view()->accessibilityChildren().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QObject *> children = view()->accessibilityChildren();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(view()->accessibilityChildren().indexOf(child->object())) : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = view()->isEditable();
        s.readOnly = !view()->isEditable();
        s.multiLine = true;
        return s;
    }
};

QAccessibleInterface *textViewAccessibleFactory(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<TextView *>(object))
        return new TextViewAccessible(view);
    return nullptr;
}

} // namespace

void installTextViewAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(textViewAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// -- Accessibility ----------------------------------------------------------------------------

QString TextView::accessibilityString(TextRange range) const
{
    return range.clamped(string().size()).of(string());
}

QList<QObject *> TextView::accessibilityChildren() const
{
    return {};
}
