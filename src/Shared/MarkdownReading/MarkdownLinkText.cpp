/*
 * Shows styled text in a read-only text view that takes its height from its width. updateView()
 * turns a Content into a display string, swaps it into the text storage when it differs, and drops
 * the cached height. Heights come either from a throwaway text stack, through height(), or from
 * the view's own layout, through layOutAt(); both fill the same one-entry cache. Clicks reach the
 * open action by two paths: the delegate for URL links, and mousePressEvent() for links stored as
 * strings. ReadingTextView maps its fields onto a Content and adds the baseline.
 */
#include "MarkdownLinkText.h"

#include "MarkdownRenderer.h"

#include "Shared/Themes/AppearanceFollower.h"
#include "Shared/Themes/SystemColors.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextViewDelegate.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

// The text view's delegate: hands link clicks to the newest open action.
class MarkdownLinkText::Coordinator : public TextViewDelegate {
public:
    OpenAction onOpen;

    bool clickedOnLink(TextView &, const QUrl &link, qsizetype) override
    {
        if (onOpen)
            onOpen(link);
        // Handled either way: the view never opens a link by itself.
        return true;
    }
};

MarkdownLinkText::MarkdownLinkText(QWidget *parent) : TextView(parent), m_coordinator(std::make_unique<Coordinator>())
{
    setEditable(false);
    setDrawsBackground(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAllowsUndo(false);
    // The coordinator lives as long as the view, and updateView() swaps the action inside it, so
    // the delegate is set once.
    setDelegate(m_coordinator.get());
    followApplicationAppearance(*layoutManager(), viewport());
    setTextContainerInset({0, 0});
    textContainer()->setLineFragmentPadding(0);
    // layOutAt() lays out the live container only while this is on; otherwise it measures in a
    // separate stack.
    textContainer()->setWidthTracksTextView(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag on the policy, a Qt layout would not ask heightForWidth() and would go by
    // the size hint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

MarkdownLinkText::MarkdownLinkText(const Content &content, QWidget *parent) : MarkdownLinkText(parent)
{
    updateView(content);
}

MarkdownLinkText::~MarkdownLinkText()
{
    // m_coordinator is destroyed before the TextView base, so the base must let go of the delegate
    // first.
    setDelegate(nullptr);
}

// Fills in what the text lacks without overriding its own fonts and colours, then sets one
// paragraph style over the whole string. Math is substituted last, so the substitute function
// receives text that already carries its font, colour and spacing.
AttributedString MarkdownLinkText::displayString(const Content &content)
{
    ParagraphStyle paragraph;
    paragraph.lineSpacing = content.lineSpacing;
    paragraph.alignment = content.alignment;

    AttributedString string = content.text;
    const TextRange whole{0, string.length()};
    // Collect first: adding attributes while walking the runs would split the runs walked.
    QList<std::pair<TextRange, TextAttributes>> additions;
    string.enumerateAttributes(whole, [&](const TextAttributes &attributes, TextRange range, bool &) {
        TextAttributes missing;
        // Judged run by run: a bold run with its own font but no colour gets the colour alone.
        if (!attributes.value(TextAttribute::font).font())
            missing.insert(TextAttribute::font, content.font);
        if (!attributes.value(TextAttribute::foregroundColor).color())
            missing.insert(TextAttribute::foregroundColor, content.textColor);
        if (!missing.isEmpty())
            additions.append({range, missing});
    });
    for (const auto &[range, attributes] : std::as_const(additions))
        string.addAttributes(attributes, range);
    string.addAttribute(TextAttribute::paragraphStyle, paragraph, whole);
    if (content.math && content.math->substitute)
        string = content.math->substitute(string);
    return string;
}

// The action, link colours and default font are set before the comparison below, because that may
// return early: the same text with a new onOpen must still use the new one.
void MarkdownLinkText::updateView(const Content &content)
{
    m_coordinator->onOpen = content.onOpen;
    setLinkTextAttributes({{TextAttribute::foregroundColor, content.linkColor},
                           {TextAttribute::cursor, int(Qt::PointingHandCursor)},
                           {TextAttribute::underlineStyle, UnderlineStyle::none}});
    if (LayoutManager *manager = layoutManager())
        manager->setDefaultFont(content.font);

    const AttributedString string = displayString(content);
    TextStorage *storage = textStorage();
    if (!storage)
        return;
    if (static_cast<const AttributedString &>(*storage) == string)
        return;
    // Both the comparison and the selection must be read before the storage is replaced. The old
    // ranges fit the new string only when its characters are the same, so otherwise they are not
    // put back.
    const bool sameCharacters = storage->string() == string.string();
    const QList<TextRange> selection = selectedRanges();
    const SelectionAffinity affinity = selectionAffinity();
    storage->beginEditing();
    storage->setAttributedString(string);
    storage->endEditing();
    if (sameCharacters)
        setSelectedRanges(selection, affinity, false);
    // The cached height belongs to the old text. It has to go before the parent layout is told to
    // ask again.
    m_heightForWidth.reset();
    QWidget::updateGeometry();
}

// Measures in a separate text stack, so asking for a size does not disturb the live layout. The
// returned width is the one measured at, which may be the fallback rather than the proposal.
std::optional<QSizeF> MarkdownLinkText::sizeThatFits(std::optional<qreal> proposedWidth) const
{
    const TextStorage *storage = textStorage();
    if (!storage)
        return std::nullopt;
    const qreal width = measuringWidth(proposedWidth, this->width());
    return QSizeF(width, height(*storage, width));
}

bool MarkdownLinkText::containsLink(const AttributedString &text)
{
    return MarkdownRenderer::containsLink(text);
}

qreal MarkdownLinkText::measuringWidth(std::optional<qreal> proposedWidth, qreal currentWidth)
{
    if (proposedWidth && *proposedWidth > 0 && std::isfinite(*proposedWidth))
        return *proposedWidth;
    if (currentWidth > 0)
        return currentWidth;
    return 400;
}

qreal MarkdownLinkText::height(const AttributedString &string, qreal width)
{
    TextStorage storage;
    LayoutManager manager;
    // At least 1 wide, so a zero or negative width still gives a usable container, and unbounded
    // in height, so no line is cut off.
    TextContainer container(QSizeF(std::max<qreal>(1, width), TextContainer::unboundedHeight));
    container.setLineFragmentPadding(0);
    container.setWidthTracksTextView(false);
    manager.addTextContainer(&container);
    storage.addLayoutManager(&manager);
    storage.setAttributedString(string);
    manager.ensureLayoutForTextContainer(&container);
    const qreal used = manager.usedRectForTextContainer(&container).height();
    // The locals are destroyed in reverse order, the manager before the storage, so the storage
    // must drop its pointer to the manager first.
    storage.removeLayoutManager(&manager);
    return std::ceil(used);
}

// Layouts may ask for the same width repeatedly, so the last answer is kept, one width at a time.
// Without text storage the height is 0.
int MarkdownLinkText::heightForWidth(int width) const
{
    if (m_heightForWidth && m_heightForWidth->first == width)
        return m_heightForWidth->second;
    const std::optional<QSizeF> size = sizeThatFits(width);
    const int result = size ? int(std::ceil(size->height())) : 0;
    m_heightForWidth = {width, result};
    return result;
}

int MarkdownLinkText::layOutAt(int width)
{
    TextContainer *container = textContainer();
    LayoutManager *manager = layoutManager();
    if (!container || !manager || !textStorage() || !container->widthTracksTextView() || width <= 0)
        return heightForWidth(width);
    // A cached height is not enough here. heightForWidth() may have filled the cache from its
    // separate stack, leaving the live container at another width, so the container's width must
    // match too.
    if (m_heightForWidth && m_heightForWidth->first == width && container->width() == width)
        return m_heightForWidth->second;
    // The width the view's resize will give its container, given now.
    container->setSize({qreal(width), container->size().height()});
    manager->ensureLayoutForTextContainer(container);
    const int result = int(std::ceil(manager->usedRectForTextContainer(container).height()));
    m_heightForWidth = {width, result};
    return result;
}

QSize MarkdownLinkText::sizeHint() const
{
    const std::optional<QSizeF> size = sizeThatFits(std::nullopt);
    return size ? QSize(int(std::ceil(size->width())), int(std::ceil(size->height()))) : TextView::sizeHint();
}

// Lets a layout make the view narrower than its size hint; the text then wraps.
QSize MarkdownLinkText::minimumSizeHint() const
{
    return {0, 0};
}

// Finds a link whose attribute value is a string. A link held as a URL gives no string here, so
// its click goes on to the base class and the delegate.
std::optional<QUrl> MarkdownLinkText::stringLinkAt(QPointF viewportPoint) const
{
    LayoutManager *manager = layoutManager();
    const TextStorage *storage = textStorage();
    if (!manager || !storage || storage->length() == 0)
        return std::nullopt;
    // Three coordinate systems meet here: viewport to document, then minus the container origin
    // for the layout query. The box is moved back by the same origin, so that it compares with the
    // document point.
    const QPointF point = documentPoint(viewportPoint);
    const qsizetype character = manager->characterIndexForPoint(point - textContainerOrigin(), textContainer());
    if (character < 0 || character >= storage->length())
        return std::nullopt;
    const std::optional<QString> written = storage->attribute(TextAttribute::link, character).string();
    if (!written)
        return std::nullopt;
    const QRectF box = manager->boundingRectForGlyphRange({character, 1}, textContainer()).translated(textContainerOrigin());
    // A character index alone does not show that the point is on the character, so a point outside
    // its box, such as in blank space beside a line, is turned away.
    if (!box.contains(point))
        return std::nullopt;
    const QUrl url(*written, QUrl::StrictMode);
    if (written->isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}

void MarkdownLinkText::mousePressEvent(QMouseEvent *event)
{
    // The text view hands only URL values to its delegate; a link kept as a string is made a URL
    // here, and one that is no valid URL is plain text to the click.
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier) {
        if (const std::optional<QUrl> url = stringLinkAt(event->position())) {
            if (m_coordinator->onOpen)
                m_coordinator->onOpen(*url);
            // The base class does not see this press, so the delegate cannot open the same link a
            // second time.
            event->accept();
            return;
        }
    }
    TextView::mousePressEvent(event);
}

void MarkdownLinkText::wheelEvent(QWheelEvent *event)
{
    // An ignored wheel event travels on to the parent widget, which lets the page scroll with the
    // pointer over the text.
    event->ignore();
}

// -- ReadingTextView ------------------------------------------------------------------------------

ReadingTextView::ReadingTextView(QWidget *parent) : MarkdownLinkText(parent) {}

ReadingTextView::ReadingTextView(const Fields &fields, QWidget *parent) : MarkdownLinkText(parent)
{
    setFields(fields);
}

MarkdownLinkText::Content ReadingTextView::content(const Fields &fields)
{
    // Filled by position, so the order must follow the fields of Content. The alignment is fixed
    // to left.
    return {fields.text,
            fields.font,
            fields.lineSpacing,
            TextAlignment::left,
            fields.linkColor.value_or(SystemColors::link()),
            fields.textColor,
            fields.math,
            fields.onOpen};
}

void ReadingTextView::setFields(const Fields &fields)
{
    // Taken from the base font, not from the fonts of the text's own runs.
    m_firstBaseline = firstBaseline(fields.font);
    updateView(content(fields));
}

qreal ReadingTextView::firstBaseline(const Font &font)
{
    const LayoutManager fresh;
    return fresh.defaultBaselineOffsetForFont(font);
}
