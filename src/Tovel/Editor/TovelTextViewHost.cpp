/*
 * Builds the editor's text view with its coordinator and later carries changed inputs over to
 * both. makeNSView runs once and sets everything up in order: view settings, text, gutter,
 * coordinator, selection, then the first styling. updateNSView does nothing before that;
 * afterwards it compares most inputs with what the view or coordinator holds and restyles where a
 * difference calls for it. A text that differs from the coordinator's replaces the view's whole
 * text, with the selection and a scroll position at the end carried over. Work queued for later
 * holds the view or its find session weakly, as either may be gone by then.
 */
#include "Tovel/Editor/TovelTextView.h"

#include "Shared/UIComponents/LineNumberGutter.h"
#include "Tovel/Editor/TovelSpacing.h"
#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "Tovel/Theme/TovelCaret.h"
#include "Tovel/Theme/TovelSelection.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelEditorKit/EditorLayoutManager.h"
#include "TovelEditorKit/FindReplaceSession.h"
#include "TovelEditorKit/MarkdownSmartPunctuation.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/SystemFonts.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QScrollBar>
#include <cmath>

namespace {

const QString typewriterModeKey = QStringLiteral("TovelTypewriterMode");
constexpr qreal minimumVerticalInset = 8;

// Fits a range to a text of the given length. For length 10, {8, 5} becomes {8, 2} and {12, 5}
// becomes {10, 0}. The location is clamped first, so the room left for the length is never
// negative.
TextRange clampedTo(TextRange range, qsizetype length)
{
    const qsizetype location = std::clamp<qsizetype>(range.location, 0, length);
    return {location, std::clamp<qsizetype>(range.length, 0, length - location)};
}

} // namespace

TovelTextViewHost::TovelTextViewHost(Scheduler &mainQueue, Preferences &defaults) : m_mainQueue(mainQueue), m_defaults(defaults) {}

TovelTextViewHost::~TovelTextViewHost()
{
    // The view may outlive its host in its window; it must not call a coordinator that is gone.
    if (m_textView) {
        // The layout manager's delegate is cleared only while it is this coordinator's marker
        // layout; one set by others stays.
        m_textView->setDelegate(nullptr);
        if (m_textView->layoutManager() && m_coordinator && m_textView->layoutManager()->delegate() == &m_coordinator->markerLayout)
            m_textView->layoutManager()->setDelegate(nullptr);
    }
}

// Width kept free left of the text in source mode: four digits and the gap. Digits 6.6 wide with a
// gap of 8, for example, would give 34.4, rounded up to 35. It is measured on the first call and
// kept for all later ones.
qreal TovelTextViewHost::sourceGutterReserve()
{
    static const qreal reserve = [] {
        // Tabular figures cannot be asked for, so room for four of the widest digit of the
        // gutter's own face stands in for "0000" set with them.
        const QFontMetricsF metrics(SystemFonts::font(11, QFont::Normal, FontDesign::monospaced).qfont());
        qreal widest = 0;
        for (char digit = '0'; digit <= '9'; ++digit)
            widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
        return std::ceil(4 * widest + LineNumberGutter::gap);
    }();
    return reserve;
}

// Needs a view. A selection remembered from a longer text may reach past the end of the present
// one, so it is cut to fit first.
void TovelTextViewHost::selectClamped(TextRange range, bool scroll)
{
    const TextRange clamped = clampedTo(range, m_textView->string().size());
    m_textView->setSelectedRange(clamped);
    if (scroll)
        m_textView->scrollRangeToVisible(clamped);
}

// Inputs that are simply overwritten, with no comparison and no restyling, both when the view is
// made and on each update.
void TovelTextViewHost::copyCommonInputs(const TovelTextView &parent)
{
    m_textView->noteTitle = parent.noteTitle;
    m_textView->tags = parent.tags;
    m_textView->onFileDrop = parent.onFileDrop;
    m_textView->autocompleteKey = parent.onAutocompleteKey;
}

// Must be called once only for a host. The coordinator is the view's delegate from early on but
// gets its own textView pointer only after the text is in; until then triggerContext finds no view
// and gives nothing.
TovelNSTextView *TovelTextViewHost::makeNSView(const TovelTextView &parent)
{
    Q_ASSERT(!m_textView);
    m_coordinator = std::make_unique<TovelTextViewCoordinator>(parent, m_defaults);
    TovelTextViewCoordinator &coordinator = *m_coordinator;
    TovelNSTextView *view = TovelNSTextView::withTovelLayoutManager();
    m_textView = view;
    view->setDefaults(&m_defaults);
    view->setMainQueue(&m_mainQueue);
    view->layoutManager()->setScheduler(&m_mainQueue);
    view->textContainer()->setWidthTracksTextView(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    if (parent.onFindSession) {
        view->findBarHostedByEditor = true;
        // The session is reported from the queue instead of from within this call. The guarded
        // pointer drops the report if the view and its session are gone by then.
        m_mainQueue.schedule(0, [session = QPointer<FindReplaceSession>(&view->findSession()), report = parent.onFindSession] {
            if (session)
                report(session);
        });
    }
    view->setDelegate(&coordinator);
    view->setAllowsUndo(true);
    // The formatting controls hear of the caret from the first text on, as the status bar does;
    // otherwise they would read a plain paragraph until the caret next moves.
    view->formattingState = parent.formattingState;
    if (parent.formattingState)
        installParagraphStyleCallback(parent.formattingState);

    ParagraphStyle paragraph;
    paragraph.lineSpacing = coordinator.paragraphLineSpacing();
    TextAttributes typing = view->typingAttributes();
    // Set as typing attributes so that newly typed characters get the line spacing too.
    typing.insert(TextAttribute::paragraphStyle, paragraph);
    view->setTypingAttributes(typing);

    MarkdownSmartPunctuation::apply(parent.smartPunctuationEnabled, *view);
    view->setContinuousSpellCheckingEnabled(parent.spellCheckEnabled && !parent.plainSource);

    view->setBackgroundColor(Qt::transparent);
    view->setInsertionPointColor(TovelCaret::colour().resolved());
    view->setSelectedTextBackgroundColor(TovelSelection::background().resolved());
    view->setLinkTextAttributes({{TextAttribute::foregroundColor, TovelThemeManager::linkNSColor()},
                                 {TextAttribute::cursor, int(Qt::PointingHandCursor)}});

    const qreal reserve = sourceGutterReserve();
    // In source mode the text starts to the right of the line numbers; otherwise it has no side
    // inset.
    view->setTextContainerInset({parent.plainSource ? reserve : 0, minimumVerticalInset});
    view->setString(parent.text.value());
    view->noticeUncheckedLines({0, view->string().size()}, true);

    if (parent.plainSource) {
        auto *gutter = new LineNumberGutter;
        gutter->setTextView(view);
        gutter->numberColor = TovelThemeManager::tertiaryNSColor();
        gutter->setLineOffset(parent.sourceLineOffset);
        // The gutter is narrower than the reserve by the gap, which stays empty between numbers
        // and text. The height is at least 1, since the viewport may not have one yet.
        gutter->setGeometry(0, 0, int(reserve - LineNumberGutter::gap), std::max(1, view->viewport()->height()));
        // The text was set before the connection below exists, so the first count is asked for
        // here.
        gutter->textDidChange(view->string());
        // The numbers follow each edit of the text where it happens, replaced wholesale or typed.
        if (TextStorage *storage = view->textStorage()) {
            // With the gutter as context the connection ends when the gutter is destroyed. Passes
            // that change only attributes, as styling does, are ignored because they move no
            // lines.
            QObject::connect(storage, &TextStorage::didProcessEditing, gutter, [gutter, storage] {
                if (storage->editedMask() & TextStorage::editedCharacters)
                    gutter->textDidEdit(storage->string(), storage->editedRange(), storage->changeInLength());
            });
        }
        coordinator.gutter = gutter;
    }

    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    copyCommonInputs(parent);
    view->autoPairsDelimiters = parent.autoPairDelimiters;

    coordinator.textView = view;
    coordinator.textHandedIn();
    // Set before the first styling: styleVisibleFirst declines without the queue, and the whole
    // text is parsed in the background only when backgroundWork is there.
    coordinator.mainQueue = &m_mainQueue;
    coordinator.backgroundWork = &m_backgroundWork;
    coordinator.plainSource = parent.plainSource;
    coordinator.renderMarkdown = parent.renderMarkdown && !parent.plainSource;
    coordinator.markerLayout.setHidesMarkers(coordinator.renderMarkdown);
    coordinator.wikilinkResolves = parent.wikilinkResolves;
    coordinator.embedBody = parent.embedBody;
    coordinator.wikilinkRevision = parent.wikilinkRevision;

    // The selection comes before applyHighlighting because styleVisibleFirst starts with the parts
    // around the caret; restored later, it could land in text not styled yet.
    if (parent.restoreSelection)
        selectClamped(*parent.restoreSelection, true);
    coordinator.applySearchWash(parent.highlightQuery, parent.highlightOccurrence);

    view->layoutManager()->setDelegate(&coordinator.markerLayout);
    coordinator.applyHighlighting();
    if (view->publishBlockFormat)
        view->publishBlockFormat();
    return view;
}

// The state may outlive the view, so the callback holds the view weakly and does nothing once it
// is gone or while it is not editable. The state itself must not be null; both callers test it.
void TovelTextViewHost::installParagraphStyleCallback(EditorFormattingState *state)
{
    QPointer<TovelNSTextView> view = m_textView;
    state->applyParagraphStyle = [view](BlockFormat format) {
        if (!view || !view->isEditable())
            return;
        view->applyBlockResult(BlockFormatCommand::apply(format, view->string(), view->selectedRange(), BlockFormatCommand::Mode::set));
    };
}

void TovelTextViewHost::updateNSView(const TovelTextView &parent)
{
    if (!m_textView || !m_coordinator)
        return;
    TovelNSTextView &view = *m_textView;
    TovelTextViewCoordinator &coordinator = *m_coordinator;

    // Compared before the assignment below, which would make the two equal.
    const bool newState = view.formattingState != parent.formattingState;
    view.formattingState = parent.formattingState;
    if (parent.formattingState)
        installParagraphStyleCallback(parent.formattingState);
    // A state handed over later starts from where the caret stands now.
    if (newState && parent.formattingState && view.publishBlockFormat)
        view.publishBlockFormat();
    copyCommonInputs(parent);

    const bool spelling = parent.spellCheckEnabled && !parent.plainSource;
    if (view.isContinuousSpellCheckingEnabled() != spelling)
        view.setContinuousSpellCheckingEnabled(spelling);

    if (coordinator.gutter)
        coordinator.gutter->setLineOffset(parent.sourceLineOffset);

    view.autoPairsDelimiters = parent.autoPairDelimiters;
    // Focus is applied again only when one of its two flags changed, not on every update.
    if (view.focusViewDimsSentence != parent.focusViewDimsSentence || view.focusViewTypewriter != parent.focusViewTypewriter) {
        view.focusViewDimsSentence = parent.focusViewDimsSentence;
        view.focusViewTypewriter = parent.focusViewTypewriter;
        view.applyFocus(false);
        // Typewriter scrolling is on by the stored preference or by the focus view. Leaving the
        // focus view with the preference on therefore keeps the caret centred; only with both off
        // is the inset reset.
        const bool typewriter = m_defaults.boolValue(typewriterModeKey).value_or(false) || view.focusViewTypewriter;
        if (!typewriter)
            EditorTypewriter::reset(view, minimumVerticalInset);
        else
            view.typewriter.centre(view, minimumVerticalInset, false);
    }
    MarkdownSmartPunctuation::apply(parent.smartPunctuationEnabled, view);
    view.setVimKeys(parent.vimKeys);
    view.setVim(parent.vimKeys);

    if (parent.renderMarkdown != coordinator.renderMarkdown) {
        coordinator.renderMarkdown = parent.renderMarkdown;
        coordinator.markerLayout.setHidesMarkers(parent.renderMarkdown);
        coordinator.applyHighlighting();
    }
    // The revision stands for both callbacks: new ones are taken over only when it changes. The
    // text may be the same as before, so the remembered styling is forgotten first to have the
    // links styled anew.
    if (parent.wikilinkRevision != coordinator.wikilinkRevision) {
        coordinator.wikilinkRevision = parent.wikilinkRevision;
        coordinator.wikilinkResolves = parent.wikilinkResolves;
        coordinator.embedBody = parent.embedBody;
        coordinator.forgetHighlighted();
        coordinator.applyHighlighting();
    }
    coordinator.applySearchWash(parent.highlightQuery, parent.highlightOccurrence);
    coordinator.scrollToHeading(parent.outlineTarget);

    // Taken out and cleared in one step, even if the text turns out unchanged, so that a pending
    // selection cannot be applied to some later text.
    const std::optional<TextRange> pending = std::exchange(coordinator.pendingSelection, std::nullopt);
    const QString wanted = parent.text.value();
    // An equal text is left alone, since putting it in again would disturb the selection and
    // styling for nothing.
    if (coordinator.currentMarkdown() != wanted) {
        const TextRange restore = pending.value_or(view.selectedRange());
        bool atBottom = false;
        if (!pending) {
            const qreal visibleHeight = view.viewport()->height();
            // The laid out text plus the inset above and below it, to compare with the viewport's
            // height.
            const qreal documentHeight = view.layoutManager()->usedRectForTextContainer(view.textContainer()).height() +
                                         2 * view.textContainerInset().height();
            // Measured before the text is replaced. It holds only if the document is taller than
            // the viewport and its end is in view within bottomSlack: at 2000 high in a viewport
            // of 600, that is a scroll position near 1400. The typewriter preference places the
            // caret itself, so it rules this out.
            atBottom = visibleHeight < documentHeight && view.visibleDocumentRect().bottom() >= documentHeight - bottomSlack &&
                       !m_defaults.boolValue(typewriterModeKey).value_or(false);
        }
        view.setString(wanted);
        coordinator.textHandedIn();
        view.writingAids.textDidChange();
        view.noticeUncheckedLines({0, view.string().size()}, true);
        coordinator.forgetHighlighted();
        // The old selection is cut to the new text and set before styling, which begins around the
        // caret. It does not scroll, so the reader's place is not pulled to the caret.
        selectClamped(restore, false);
        coordinator.applyHighlighting();
        if (atBottom) {
            // Brings the end of the text into view, then moves the bar to its maximum to include
            // the space below the last line.
            const auto scrollToEnd = [](TovelNSTextView &target) {
                target.scrollRangeToVisible({target.string().size(), 0});
                target.verticalScrollBar()->setValue(target.verticalScrollBar()->maximum());
            };
            scrollToEnd(view);
            QPointer<TovelNSTextView> weak = m_textView;
            // Scrolls once more from the queue, since the document's height may have changed after
            // the first time.
            m_mainQueue.schedule(0, [weak, scrollToEnd] {
                if (weak)
                    scrollToEnd(*weak);
            });
        }
    }
    // Publishing the block format at the caret comes with the editor's reports.
}
