// The editor's text view in its window: writing aids attached on arrival, colours, focus dimming
// and the typewriter inset kept in step with the preferences and the appearance, and vim mode.
#include "TovelEditorKit/VimController.h"
#include "Tovel/Editor/TovelNSTextView.h"

#include "Shared/MarkdownSyntax/MarkdownMathSyntax.h"
#include "Shared/Themes/SystemColors.h"
#include "Tovel/Theme/TovelCaret.h"
#include "Tovel/Theme/TovelSelection.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "TovelCore/Support/CheckedLineLength.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelText/LayoutManager.h"
#include "TovelCore/Url/AppSignals.h"

#include <QEvent>
#include <QTimer>

namespace {

constexpr qreal minimumInset = 8;
const QString typewriterModeKey = QStringLiteral("TovelTypewriterMode");
const QString focusModeKey = QStringLiteral("TovelFocusMode");

// A colour with no sRGB form falls back to its resolved value, so the caller gets a usable QColor
// either way.
QColor srgbOr(const Color &colour)
{
    return colour.toSrgb().value_or(colour.resolved());
}

// `from` moved `amount` of the way towards `to`.
QColor blended(const QColor &from, const QColor &to, qreal amount)
{
    // Alpha moves along with the three colour channels, and an amount of 0 gives `from`, 1 gives
    // `to`. With 0.4, a channel at 0.2 heading for 1.0 lands at 0.52.
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount, from.greenF() + (to.greenF() - from.greenF()) * amount,
                            from.blueF() + (to.blueF() - from.blueF()) * amount, from.alphaF() + (to.alphaF() - from.alphaF()) * amount);
}

// Every reporter that names no sender posts on the next turn, as the reports of the vim mode do.
// A report still waiting when its view goes away is stale: it would overwrite what the view now
// in front reports, so it goes with the view.
void postLater(QObject *view, void (AppSignals::*signal)(const QVariantMap &, QObject *), QVariantMap userInfo)
{
    // The view is the timer's context object, so Qt drops the call when the view is destroyed
    // first. The map is captured by value because the caller's copy is gone by then.
    QTimer::singleShot(0, view, [signal, userInfo] { (AppSignals::instance().*signal)(userInfo, nullptr); });
}

} // namespace

Color TovelNSTextView::pageColour() const
{
    // The window's palette counts only while the view is visible in a window; until then the
    // system's text background stands in for the page.
    return isVisible() && window() ? Color(window()->palette().color(QPalette::Window)) : SystemColors::textBackground();
}

Color TovelNSTextView::inkColour() const
{
    // The ink follows the colour that typing would get now, so it changes with the typing
    // attributes and falls back to the label colour when they hold none.
    const std::optional<Color> ink = typingAttributes().value(TextAttribute::foregroundColor).color();
    return ink.value_or(SystemColors::label());
}

// Runs each time the view is shown. The writing aids are attached again every time, while the
// connections are made once.
void TovelNSTextView::showEvent(QShowEvent *event)
{
    TextView::showEvent(event);
    attachWritingAids();
    // This one guard covers both connections. Without it each further showing would add another
    // pair, and a single preference change would run the handler several times over.
    if (!m_defaultsObserver) {
        QPointer<TovelNSTextView> self = this;
        m_defaultsObserver = connect(&defaults(), &Preferences::changed, this, [self] {
            if (self)
                self->defaultsDidChange();
        });
        // A new theme changes the page and the accents the writing aids paint with.
        connect(&TovelThemeManager::Events::shared(), &TovelThemeManager::Events::applied, this, [self] {
            if (self)
                self->updateWritingAidsPalette();
        });
    }
}

void TovelNSTextView::changeEvent(QEvent *event)
{
    TextView::changeEvent(event);
    // The page colour is read from the window's palette, so the writing aids would go on painting
    // with the old one after such a change.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        updateWritingAidsPalette();
}

// Gives the writing aids all they need and attaches them last, so that the exclusions, the
// document key, the defaults and the palette are in place when they take hold of the view.
void TovelNSTextView::attachWritingAids()
{
    // Formulas are not prose, so their ranges are left out of what the aids look at.
    writingAids.extraExclusions = [](const QString &text) {
        QList<TextRange> ranges;
        for (const MarkdownMathSyntax::Span &span : MarkdownMathSyntax::spans(text))
            ranges.append(span.range);
        return ranges;
    };
    // A note called Ideas gets the key "tovel-note:Ideas"; a note without a title gets no key at
    // all, not a bare prefix that untitled notes would share.
    writingAids.documentKey = noteTitle.isEmpty() ? std::nullopt : std::optional<QString>(QStringLiteral("tovel-note:") + noteTitle);
    writingAids.onReadability = [](const std::optional<QString> &summary) {
        QVariantMap userInfo;
        // With no summary the map goes out without the entry, which is how a receiver tells that
        // there is nothing to show.
        if (summary)
            userInfo.insert(QStringLiteral("summary"), *summary);
        emit AppSignals::instance().tovelWritingAidsReadability(userInfo, nullptr);
    };
    writingAids.setDefaults(&defaults());
    updateWritingAidsPalette();
    writingAids.attach(this);
}

// Tells the user about overlong lines at most once per text. Setting a new text clears the memory,
// while edits to the same text leave it as it is.
void TovelNSTextView::noticeUncheckedLines(TextRange range, bool textSet)
{
    if (textSet)
        m_toldOfUncheckedLines = false;
    if (m_toldOfUncheckedLines)
        return;
    const QString &text = string();
    // The range is widened to whole paragraphs, because an edit of one character can sit in a line
    // that is long only as a whole. It is clamped first, as it may reach past the end of the text.
    if (!CheckedLineLength::holdsLongLine(text, TextLines::paragraphRange(text, range.clamped(text.size()))))
        return;
    // Set before the signal goes out, so that a receiver causing another edit does not bring the
    // notice up a second time.
    m_toldOfUncheckedLines = true;
    emit AppSignals::instance().tovelEditorNotice({{QStringLiteral("text"), CheckedLineLength::notice()}}, this);
}

void TovelNSTextView::updateWritingAidsPalette()
{
    // A view without a layout manager counts as light.
    const bool dark = layoutManager() && layoutManager()->darkAppearance();
    writingAids.setPalette(WritingAidsPalette::make(pageColour(), inkColour(), TovelThemeManager::accentNSColor(),
                                                   TovelThemeManager::secondaryNSColor(), dark));
}

// Takes the painter's colours afresh from the theme on each call, then switches the dimming on or
// off.
void TovelNSTextView::applyFocus(bool animated)
{
    if (!focusPainter.textView)
        focusPainter.textView = this;
    const std::optional<QColor> tertiary = TovelThemeManager::tertiaryNSColor().toSrgb();
    const std::optional<QColor> page = pageColour().toSrgb();
    // The dimmed ink lies 40 per cent of the way from the tertiary colour to the page. Blending
    // needs both in sRGB; if either has no such form, the tertiary colour is used as it is.
    focusPainter.dim = tertiary && page ? Color(blended(*tertiary, *page, 0.4)) : TovelThemeManager::tertiaryNSColor();
    focusPainter.strongDim = Color(srgbOr(TovelThemeManager::secondaryNSColor()));
    focusPainter.ink = inkColour();
    // Either the stored preference or the focus view's own flag is enough, and a preference that
    // was never stored counts as off.
    const bool enabled = defaults().boolValue(focusModeKey).value_or(false) || focusViewDimsSentence;
    focusPainter.apply(enabled, animated);
}

// Brings everything drawn from the preferences up to date in one go, without animation, whichever
// preference changed.
void TovelNSTextView::defaultsDidChange()
{
    applyFocus(false);
    const bool typewriterOn = defaults().boolValue(typewriterModeKey).value_or(false) || focusViewTypewriter;
    // Switching off has to put the inset back to the minimum, as the one left by centring would
    // otherwise stay.
    if (!typewriterOn)
        EditorTypewriter::reset(*this, minimumInset);
    else if (verticalScrollBar())
        typewriter.centre(*this, minimumInset, false, true);
    setInsertionPointColor(TovelCaret::colour().resolved());
    setSelectedTextBackgroundColor(TovelSelection::background().resolved());
    const Color link = TovelThemeManager::linkNSColor();
    const std::optional<Color> current = linkTextAttributes().value(TextAttribute::foregroundColor).color();
    // The link attributes are set only when the colour really differs, so an unrelated preference
    // change leaves them alone.
    if (current != std::optional<Color>(link))
        setLinkTextAttributes({{TextAttribute::foregroundColor, link}, {TextAttribute::cursor, int(Qt::PointingHandCursor)}});
    updateWritingAidsPalette();
    viewport()->update();
}

// Switching on while vim mode is already on keeps the controller and its state and only renews the
// callbacks. Without a factory, or when the factory gives nothing, the view stays as it was.
void TovelNSTextView::setVim(bool enabled)
{
    if (enabled) {
        const bool created = !vimController;
        if (created) {
            if (!makeVimController)
                return;
            vimController = makeVimController();
            if (!vimController)
                return;
        }
        vimController->onModeChange = [this](VimMode mode) {
            postLater(this, &AppSignals::tovelVimModeChanged, {{QStringLiteral("label"), vimModeLabel(mode)}});
        };
        // Only a new controller is reset, and only once the mode callback is in place, so that a
        // mode reported during the reset is passed on.
        if (created)
            vimController->reset();
        // The controller is looked up at each key, so the handler refuses keys instead of using a
        // controller that has gone.
        vim = [this](const QKeyEvent &event) { return vimController && vimController->handle(event); };
        return;
    }
    if (!vimController)
        return;
    vimController.reset();
    vim = nullptr;
    // An empty map carries no label, which marks the end of vim mode.
    postLater(this, &AppSignals::tovelVimModeChanged, {});
}

QString TovelNSTextView::vimModeLabel(VimMode mode)
{
    return VimController::label(mode);
}
