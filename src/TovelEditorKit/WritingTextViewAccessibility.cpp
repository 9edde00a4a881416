// What assistive technology reads of the writing text view: the shown text, and each rich object
// as an image element named by its host.
#include "TovelEditorKit/WritingTextView.h"

#include "TovelEditorKit/WritingTextProjection.h"
#include "TovelText/TextStorage.h"

#include <QAccessible>
#include <QAccessibleObject>

namespace {

// One labelled object character, as an image inside the text view.
class ObjectElement : public QObject {
public:
    ObjectElement(WritingTextView *view, const WritingTextView::AccessibilityElement &element)
        : QObject(view), view(view), element(element)
    {
    }
    // The guarded pointer reads null once the view is destroyed, so parent() and rect() test it
    // before use.
    QPointer<WritingTextView> view;
    // A snapshot of position, label and help. accessibilityChildren() compares it whole, so a
    // moved or renamed object gets a new ObjectElement rather than an update in place.
    WritingTextView::AccessibilityElement element;
};

class ObjectElementAccessible : public QAccessibleObject {
public:
    explicit ObjectElementAccessible(ObjectElement *object) : QAccessibleObject(object) {}
    // The cast holds because the constructor accepts nothing but an ObjectElement.
    ObjectElement *element() const { return static_cast<ObjectElement *>(object()); }

    QAccessibleInterface *parent() const override
    {
        return element()->view ? QAccessible::queryAccessibleInterface(element()->view.data()) : nullptr;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override { return {}; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return element()->element.label;
        if (t == QAccessible::Description || t == QAccessible::Help)
            return element()->element.help;
        return {};
    }
    // The stored position covers one character of the storage. Its rectangle is taken to viewport
    // coordinates first and then to the screen; only the corner is mapped, the size is just
    // rounded.
    QRect rect() const override
    {
        WritingTextView *view = element()->view;
        if (!view)
            return {};
        const QRectF rect = view->firstRectForCharacterRange({element()->element.position, 1});
        const QRectF local(view->viewportPoint(rect.topLeft()), rect.size());
        return QRect(view->viewport()->mapToGlobal(local.topLeft().toPoint()), local.size().toSize());
    }
};

// ObjectElement has no Q_OBJECT, so its class name in the first argument is that of a plain
// QObject and tells nothing; only the dynamic_cast can recognise it. Null for other objects lets
// Qt go on to its other factories.
QAccessibleInterface *objectElementFactory(const QString &, QObject *object)
{
    if (auto *element = dynamic_cast<ObjectElement *>(object))
        return new ObjectElementAccessible(element);
    return nullptr;
}

} // namespace

// A range that doesn't fit the storage is left to the base class instead of being projected.
QString WritingTextView::accessibilityString(TextRange range) const
{
    const TextStorage *storage = textStorage();
    if (!storage || range.location < 0 || range.length < 0 || range.end() > storage->length())
        return TextView::accessibilityString(range);
    return WritingTextProjection::of(*storage, range, {}).string;
}

std::optional<std::pair<QString, std::vector<int>>> WritingTextView::accessibilityTextAndOffsets() const
{
    const TextStorage *storage = textStorage();
    if (!storage)
        return std::nullopt;
    const WritingTextProjection projection = WritingTextProjection::of(*storage, {0, storage->length()}, WritingTextProjection::Part::offsets);
    // One entry per storage position plus one for the end: a storage of 5 characters gives 6
    // entries, 0 to 5. Entries the projection doesn't fill stay 0.
    std::vector<int> offsets(size_t(storage->length()) + 1, 0);
    for (size_t i = 0; i < projection.offsets.size(); ++i)
        offsets[i] = int(projection.offsets[i]);
    return std::pair{projection.string, std::move(offsets)};
}

QList<WritingTextView::AccessibilityElement> WritingTextView::accessibilityElements(TextRange range) const
{
    QList<AccessibilityElement> elements;
    const TextStorage *storage = textStorage();
    if (!storage || richObjectAccessibilityLabels.isEmpty() || range.location < 0 || range.length <= 0
        || range.end() > storage->length())
        return elements;
    const WritingTextProjection projection = WritingTextProjection::of(*storage, range, WritingTextProjection::Part::positions);
    for (auto it = richObjectAccessibilityLabels.cbegin(); it != richObjectAccessibilityLabels.cend(); ++it) {
        if (!range.contains(it.key()))
            continue;
        // Labels are keyed by storage position, but the check needs the place in the shown text.
        // An object with no such place, or one that falls at the end of the string, has no
        // character to stand for and is left out.
        const std::optional<qsizetype> q = projection.position(it.key());
        if (q && *q < projection.string.size())
            elements.append({it.key(), it.value(), accessibilityHelp});
    }
    // Sorted by storage position, so the result doesn't depend on the order of the label map.
    std::sort(elements.begin(), elements.end(), [](const auto &a, const auto &b) { return a.position < b.position; });
    return elements;
}

// The element objects are kept between calls, so that assistive technology holds the same object
// for the same element while the text stays as it is.
QList<QObject *> WritingTextView::accessibilityChildren() const
{
    // Runs once per process, before the first ObjectElement is made below, so Qt can find an
    // interface for each of them.
    static const bool installed = [] {
        QAccessible::installFactory(objectElementFactory);
        return true;
    }();
    Q_UNUSED(installed);
    const TextStorage *storage = textStorage();
    const QList<AccessibilityElement> wanted =
        storage ? accessibilityElements({0, storage->length()}) : QList<AccessibilityElement>();
    auto *self = const_cast<WritingTextView *>(this);
    QList<QPointer<QObject>> kept;
    QList<QObject *> children = TextView::accessibilityChildren();
    for (const AccessibilityElement &element : wanted) {
        ObjectElement *object = nullptr;
        for (const QPointer<QObject> &existing : std::as_const(m_accessibleElements)) {
            auto *candidate = static_cast<ObjectElement *>(existing.data());
            // The kept test stops one object from serving two wanted elements. The static_cast
            // relies on the list holding nothing but ObjectElements.
            if (candidate && candidate->element == element && !kept.contains(existing))
                object = candidate;
        }
        if (!object)
            object = new ObjectElement(self, element);
        kept.append(object);
        children.append(object);
    }
    // Objects that matched nothing are deleted before the list is replaced; otherwise they would
    // live on as children of the view until it is destroyed.
    for (const QPointer<QObject> &existing : std::as_const(m_accessibleElements)) {
        if (existing && !kept.contains(existing))
            delete existing.data();
    }
    m_accessibleElements = kept;
    return children;
}
