/*
 * Turns pointer positions over a text view into footnote popovers. pointerMoved() resolves the
 * point through reference(), stores the label it finds in m_label and schedules show(), which
 * looks up the footnote's words and opens the popover. hide() undoes all of that: it cancels the
 * pending task, clears the label and words and closes the popover. m_label stays set from the
 * pointer's arrival until hide(), so it stands for both the waiting and the open state. Changes of
 * the view's text or selection also lead to hide().
 */
#include "TovelEditorKit/EditorFootnoteHover.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/SystemSettings.h"
#include "Shared/UIComponents/Popover.h"
#include "TovelCore/Editing/FootnoteEditing.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/SystemFonts.h"
#include "TovelText/TextView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QMouseEvent>

#include <cmath>

namespace {

// The popover's words. A footnote is the user's text, never markup: a label left to guess would
// render an HTML tag and could load what it names.
class FootnoteLabel : public QLabel {
public:
    explicit FootnoteLabel(const QString &text, QWidget *parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setTextInteractionFlags(Qt::NoTextInteraction);
        setText(text);
    }
};

// Assistive technology reads the label's name ("Footnote 1") and the footnote's words as its value.
class FootnoteLabelAccessible : public QAccessibleWidget {
public:
    explicit FootnoteLabelAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}
    QString text(QAccessible::Text kind) const override
    {
        // Other kinds go to the base class, which is how the name set in show() still reaches
        // assistive technology.
        if (kind == QAccessible::Value)
            return static_cast<const QLabel *>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

// FootnoteLabel has no meta-object of its own, so the class name Qt passes can't tell it from a
// plain QLabel; the cast can. Null leaves the object to Qt's other factories.
QAccessibleInterface *footnoteLabelAccessible(const QString &, QObject *object)
{
    if (auto *label = dynamic_cast<FootnoteLabel *>(object))
        return new FootnoteLabelAccessible(label);
    return nullptr;
}

void installAccessibleFactory()
{
    // The static initialiser runs once, so calling this for every popover still installs a single
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(footnoteLabelAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

EditorFootnoteHover::EditorFootnoteHover(TextView *textView, Scheduler *scheduler) : m_textView(textView), m_scheduler(scheduler)
{
    if (!m_scheduler) {
        m_ownScheduler = std::make_unique<TimerScheduler>();
        m_scheduler = m_ownScheduler.get();
    }
    if (textView) {
        connect(textView, &TextView::textChanged, this, &EditorFootnoteHover::hide);
        connect(textView, &TextView::selectionChanged, this, &EditorFootnoteHover::hide);
    }
}

EditorFootnoteHover::~EditorFootnoteHover()
{
    // The scheduled work holds a bare `this`, so it must be cancelled before the object goes. An
    // own scheduler is still alive here, because members are destroyed after this body.
    m_scheduler->cancel(m_work);
    if (m_popover)
        m_popover->close();
}

void EditorFootnoteHover::updateTrackingAreas()
{
    // Without tracking, Qt sends move events only while a button is held down.
    if (m_textView)
        m_textView->viewport()->setMouseTracking(true);
}

void EditorFootnoteHover::mouseMoved(const QMouseEvent &event)
{
    if (m_textView)
        pointerMoved(m_textView->documentPoint(event.position()));
}

void EditorFootnoteHover::mouseExited() { hide(); }

// Goes from point to glyph to character, then asks FootnoteEditing whether that character belongs
// to a reference. The layout works in container coordinates, so the origin is subtracted on the
// way in and added on the way out: with an origin of (10, 20), the point (50, 60) is looked up at
// (40, 40).
std::optional<EditorFootnoteHover::Found> EditorFootnoteHover::reference(QPointF point) const
{
    if (!m_textView)
        return std::nullopt;
    LayoutManager *manager = m_textView->layoutManager();
    TextContainer *container = m_textView->textContainer();
    if (!manager || !container || manager->numberOfGlyphs() == 0)
        return std::nullopt;
    const QPointF origin = m_textView->textContainerOrigin();
    const QPointF inContainer = point - origin;
    const qsizetype glyph = manager->glyphIndexForPoint(inContainer, container);
    if (glyph < 0 || glyph >= manager->numberOfGlyphs())
        return std::nullopt;
    // Having a glyph index is not enough: the glyph's own box must contain the point, or empty
    // space beside the text could count as a reference.
    if (!manager->boundingRectForGlyphRange({glyph, 1}, container).contains(inContainer))
        return std::nullopt;
    const QString text = m_textView->string();
    const std::optional<FootnoteEditing::Reference> found = FootnoteEditing::reference(manager->characterIndexForGlyph(glyph), text);
    if (!found)
        return std::nullopt;
    const QRectF rect = manager->boundingRectForGlyphRange(manager->glyphRangeForCharacterRange(found->range), container);
    return Found{found->label, rect.translated(origin)};
}

void EditorFootnoteHover::pointerMoved(QPointF point)
{
    const std::optional<Found> found = reference(point);
    if (!found) {
        hide();
        return;
    }
    // Moving within the same reference leaves the timer and the popover alone, so the rest is
    // counted from the arrival on the reference, not from the last movement.
    if (m_label == found->label)
        return;
    // hide() clears m_label, so it has to run before the new label is stored; show() does nothing
    // unless the label still matches.
    hide();
    m_label = found->label;
    const Found target = *found;
    auto work = [this, target] {
        // The task is no longer pending once it runs, so its id is dropped before anything can try
        // to cancel it.
        m_work = 0;
        show(target.label, target.rect);
    };
    // The delay is in seconds and the scheduler gets milliseconds: 0.5 becomes 500.
    if (restDelay <= 0)
        work();
    else
        m_work = m_scheduler->schedule(qint64(std::llround(restDelay * 1000)), work);
}

void EditorFootnoteHover::show(const QString &label, const QRectF &rect)
{
    // The view may have been destroyed or hidden during the wait.
    if (!m_textView || !m_textView->isVisible() || m_label != label)
        return;
    const std::optional<QString> words = FootnoteEditing::words(label, m_textView->string());
    const bool hasWords = words && !words->isEmpty();
    // Null words mean that no footnote was found, empty ones that it says nothing. For the label
    // "1" without a footnote the popover reads "No note for [^1] yet".
    const QString shown = hasWords ? *words : words ? QStringLiteral("Empty note") : QStringLiteral("No note for [^") + label + QStringLiteral("] yet");
    m_shownWords = shown;

    installAccessibleFactory();
    auto *content = new QWidget;
    auto *text = new FootnoteLabel(shown, content);
    text->setFont(SystemFonts::font(13).qfont());
    const Color colour = hasWords ? SystemColors::label() : SystemColors::secondaryLabel();
    QPalette palette = text->palette();
    const QColor resolved = m_textView->layoutManager() ? m_textView->layoutManager()->resolvedColor(colour) : colour.resolved();
    palette.setColor(QPalette::WindowText, resolved);
    text->setPalette(palette);
    text->setAccessibleName(QStringLiteral("Footnote ") + label);
    // Wraps at 300 units with a height that is practically unlimited. Rounding up keeps the last
    // pixel column and row: 120.3 by 31.2 gives a label of 121 by 32, and content of 145 by 52
    // with margins of 12 at the sides and 10 above and below.
    const QRectF fitting = QFontMetricsF(text->font()).boundingRect(QRectF(0, 0, 300, 1e6), Qt::TextWordWrap, shown);
    const QSize size(int(std::ceil(fitting.width())), int(std::ceil(fitting.height())));
    text->setGeometry(12, 10, size.width(), size.height());
    content->setFixedSize(size.width() + 24, size.height() + 20);

    if (m_popover)
        m_popover->close();
    auto *popover = new Popover(Popover::Behavior::semitransient, content);
    popover->setAnimated(!SystemSettings::shared().reduceMotion());
    m_popover = popover;
    // The rectangle is in document coordinates, while the popover is placed relative to the
    // viewport; toAlignedRect() then widens it to whole pixels.
    const QRectF inViewport(m_textView->viewportPoint(rect.topLeft()), rect.size());
    popover->showRelativeTo(m_textView->viewport(), inViewport.toAlignedRect());
}

void EditorFootnoteHover::hide()
{
    m_scheduler->cancel(std::exchange(m_work, 0));
    m_label.reset();
    m_shownWords.reset();
    if (Popover *popover = m_popover) {
        // The pointer is cleared before closing, so a call to hide() that arrives during close()
        // finds nothing left to close.
        m_popover = nullptr;
        popover->close();
    }
}
