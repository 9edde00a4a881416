// The floating selection bar of the editor's text view, the inline wrap it applies, the link
// sheet it opens, and the reports of the block format and the selection's counts.
#include "Tovel/Editor/TovelNSTextView.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/SystemSettings.h"
#include "Tovel/Editor/SelectionBarView.h"
#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "Tovel/Themes/SelectionBarSymbols.h"
#include "TovelCore/Editing/InlineWrapCommand.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelCore/Url/AppSignals.h"
#include "TovelEditorKit/LinkSheet.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"

#include <QCursor>
#include <QLineF>
#include <QVariantAnimation>

namespace {

constexpr qint64 restingStepMs = 100;
constexpr qreal restingStep = 0.1;
constexpr qreal restedEnough = 0.4;
constexpr qreal longestWait = 10;
constexpr qreal restingDistance = 2;
constexpr int barInset = 4;
constexpr int barGap = 10;

// The rest of the time samples: a sum of tenths compared with 0.4 must not fall short by a hair.
bool reached(qreal value, qreal limit)
{
    return value >= limit - 1e-9;
}

} // namespace

Scheduler &TovelNSTextView::mainQueue()
{
    if (m_mainQueue)
        return *m_mainQueue;
    if (!m_ownQueue)
        m_ownQueue = std::make_unique<TimerScheduler>();
    return *m_ownQueue;
}

QPointF TovelNSTextView::pointerScreenLocation() const
{
    return pointerLocation ? pointerLocation() : QPointF(QCursor::pos());
}

SelectionBarView *TovelNSTextView::selectionBarView() const
{
    return qobject_cast<SelectionBarView *>(selectionBar.data());
}

bool TovelNSTextView::wantsSelectionBar() const
{
    return !selectedRange().isEmpty() && showsFormatBar(defaults());
}

void TovelNSTextView::cancelSelectionBarWork()
{
    mainQueue().cancel(std::exchange(selectionBarWork, 0));
}

void TovelNSTextView::hideSelectionBar()
{
    if (m_barFade)
        m_barFade->stop();
    if (selectionBar)
        selectionBar->hide();
}

void TovelNSTextView::scheduleSelectionBar()
{
    cancelSelectionBarWork();
    hideSelectionBar();
    if (!wantsSelectionBar())
        return;
    waitForRestingPointer(0, 0, pointerScreenLocation(), selectedRanges());
}

void TovelNSTextView::waitForRestingPointer(qreal rested, qreal waited, QPointF last, QList<TextRange> selection)
{
    QPointer<TovelNSTextView> self = this;
    selectionBarWork = mainQueue().schedule(restingStepMs, [self, rested, waited, last, selection]() mutable {
        if (!self)
            return;
        self->selectionBarWork = 0;
        if (self->selectedRanges() != selection)
            return;
        const QPointF now = self->pointerScreenLocation();
        const QPointF inView = self->viewport()->mapFromGlobal(now);
        if (self->window() && QLineF(now, last).length() <= restingDistance && QRectF(self->viewport()->rect()).contains(inView)) {
            rested += restingStep;
            if (reached(rested, restedEnough)) {
                self->updateSelectionBar();
                return;
            }
        } else {
            rested = 0;
        }
        if (!reached(waited, longestWait))
            self->waitForRestingPointer(rested, waited + restingStep, now, selection);
    });
}

void TovelNSTextView::updateSelectionBar()
{
    cancelSelectionBarWork();
    LayoutManager *manager = layoutManager();
    if (!wantsSelectionBar() || !manager || !textContainer()) {
        hideSelectionBar();
        return;
    }
    const TextRange selection = selectedRange();
    const TextRange glyphs = manager->glyphRangeForCharacterRange(selection);
    const QRectF documentRect = manager->boundingRectForGlyphRange(glyphs, textContainer()).translated(textContainerOrigin());
    const QRectF selectionRect(viewportPoint(documentRect.topLeft()), documentRect.size());

    SelectionBarView *bar = selectionBarView();
    if (!bar) {
        bar = makeSelectionBar();
        selectionBar = bar;
    }
    if (bar->parentWidget() != viewport())
        bar->setParent(viewport());

    const InlineFormattingSelection formats = InlineFormattingSelection::read(string(), selection);
    const QList<SelectionBarSymbols::Action> &actions = SelectionBarSymbols::actions();
    for (HoverButton *button : bar->buttons()) {
        if (button->role() != HoverButton::Role::format || button->tag() < 0 || button->tag() >= actions.size())
            continue;
        const std::optional<InlineFormattingKind> kind = InlineFormattingKind::fromMark(actions[button->tag()].mark);
        if (!kind)
            continue;
        button->setAllowsMixedState(true);
        button->setPresence(formats[*kind]);
        button->setAccessibilityValue(formats[*kind].rawValue());
        button->refreshPresence();
    }

    const int width = viewport()->width();
    const qreal highest = std::max<qreal>(barInset, width - bar->width() - barInset);
    const qreal x = std::clamp<qreal>(selectionRect.center().x() - bar->width() / 2.0, barInset, highest);
    qreal y = selectionRect.top() - bar->height() - barGap;
    if (y < 0)
        y = selectionRect.bottom() + barGap;
    bar->move(qRound(x), qRound(y));
    bar->raise();

    if (bar->isHidden() && !SystemSettings::shared().reduceMotion()) {
        bar->setAlpha(0);
        bar->show();
        if (!m_barFade) {
            m_barFade = new QVariantAnimation(this);
            connect(m_barFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
                if (SelectionBarView *shown = selectionBarView())
                    shown->setAlpha(value.toReal());
            });
        }
        m_barFade->stop();
        m_barFade->setStartValue(0.0);
        m_barFade->setEndValue(1.0);
        m_barFade->setDuration(120);
        m_barFade->setEasingCurve(QEasingCurve::OutCubic);
        m_barFade->start();
    } else {
        if (m_barFade)
            m_barFade->stop();
        bar->setAlpha(1);
        bar->show();
    }
}

SelectionBarView *TovelNSTextView::makeSelectionBar()
{
    auto *bar = new SelectionBarView(viewport());
    bar->hide();
    const QList<SelectionBarSymbols::Action> &actions = SelectionBarSymbols::actions();
    int x = 5;
    for (int tag = 0; tag < actions.size(); ++tag) {
        auto *button = new HoverButton(actions[tag].symbol, actions[tag].help, HoverButton::Role::format, tag, bar);
        button->move(x, 4);
        connect(button, &QAbstractButton::clicked, this, [this, tag] { barFormat(tag); });
        x += 30;
    }
    auto *separator = new QWidget(bar);
    separator->setGeometry(x + 3, 8, 1, 18);
    separator->setAutoFillBackground(true);
    QPalette palette = separator->palette();
    palette.setColor(QPalette::Window, SystemColors::separator().resolved());
    separator->setPalette(palette);

    auto *link = new HoverButton(QStringLiteral("link"), tr("Link"), HoverButton::Role::link, 0, bar);
    link->move(x + 7, 4);
    connect(link, &QAbstractButton::clicked, this, [this] { barLink(); });
    auto *note = new HoverButton(QStringLiteral("doc.text"), tr("Link to a note"), HoverButton::Role::wikilink, 0, bar);
    note->move(x + 37, 4);
    connect(note, &QAbstractButton::clicked, this, [this] { barWikilink(); });
    bar->resize(x + 37 + 30 + 5, SelectionBarView::barHeight);
    return bar;
}

void TovelNSTextView::barFormat(int tag)
{
    const QList<SelectionBarSymbols::Action> &actions = SelectionBarSymbols::actions();
    if (tag >= 0 && tag < actions.size())
        wrapInline(actions[tag].mark);
    cancelSelectionBarWork();
    hideSelectionBar();
}

void TovelNSTextView::wrapInline(const InlineMark &mark)
{
    const QString text = string();
    const TextRange selection = selectedRange().clamped(text.size());
    const std::optional<TextRange> word = selection.length > 0 ? std::nullopt : TypingMarks::wordRange(selection.location, text);
    if (selection.length == 0 && !word) {
        typingMarks.toggle(mark, selection.location);
        return;
    }
    if (!isEditable())
        return;
    const TextRange target = word.value_or(selection);
    const InlineWrapCommand::Result result = InlineWrapCommand::toggle(mark, text, target);
    setSelectedRange(result.editedRange);
    replaceSelection(result.replacement);
    if (!word) {
        setSelectedRange(result.selection.clamped(string().size()));
        return;
    }
    // The caret keeps its place in the word.
    const qsizetype caret = std::min(result.selection.location + (selection.location - word->location), string().size());
    setSelectedRange({caret, 0});
}

void TovelNSTextView::presentLinkSheet()
{
    QPointer<TovelNSTextView> self = this;
    const LinkSheetAnswer answer = [self](TextRange range, const QString &markdown) {
        if (self)
            self->insertLink(range, markdown);
    };
    if (linkSheetPresenter) {
        linkSheetPresenter(window(), string(), selectedRange(), answer);
        return;
    }
    LinkSheet::present(string(), selectedRange(), isVisible() ? window() : nullptr, pasteboard(), answer);
}

void TovelNSTextView::insertExternalLink()
{
    presentLinkSheet();
}

void TovelNSTextView::barLink()
{
    presentLinkSheet();
    cancelSelectionBarWork();
    hideSelectionBar();
}

void TovelNSTextView::barWikilink()
{
    replaceSelection(QStringLiteral("[["));
    cancelSelectionBarWork();
    hideSelectionBar();
}

namespace {

// Stretches parsed one after another stay apart: a paragraph line after a blank line closes
// whatever the stretch before left open.
const QString stretchSeparator = QStringLiteral("\n\nx\n\n");

// The text around the caret with the definitions beside it in the note's order, and where the
// text around the caret starts in it. A caret at its end stands at the note's end, since every
// definition outside it then stands before it.
struct Beside {
    QString input;
    qsizetype nearStart = 0;
};

Beside withDefinitions(const QString &text, TextRange around, const QList<TextRange> &definitions)
{
    Beside beside;
    const auto add = [&](TextRange range) {
        if (!beside.input.isEmpty())
            beside.input += stretchSeparator;
        const qsizetype at = beside.input.size();
        beside.input += QStringView(text).mid(range.location, range.length);
        return at;
    };
    qsizetype next = 0;
    while (next < definitions.size() && definitions[next].location < around.location)
        add(definitions[next++]);
    beside.nearStart = add(around);
    while (next < definitions.size())
        add(definitions[next++]);
    return beside;
}

} // namespace

void TovelNSTextView::reportBlockFormat()
{
    const QString text = string();
    const TextRange selection = selectedRange();
    const TovelTextViewCoordinator *styling = coordinator();
    // Mid-edit the caret moves before the text is styled, and a note being opened places its caret
    // before its first styling pass: the edit's end, and the open's, report again.
    if (styling && !styling->highlightedIsCurrent())
        return;
    std::optional<BlockFormat> block;
    // The caret's block from the few parts around it: a parse of the whole note per key cost
    // more than all the rest of the keystroke. Each part parses alone as it does in the note, and
    // definitions and footnotes elsewhere change only how links and references inside resolve,
    // never which block the caret is in; for the inline formats the definitions of the labels the
    // parts bracket are parsed beside them, so that references resolve as in the whole note.
    // A note shown plain for its many links has no parts to go by: the caret's own lines stand in
    // for them, since a parse of that whole note per key held the window for a second.
    const bool linesOnly = styling && styling->parent.plainForManyLinks;
    const std::optional<TextRange> around = linesOnly ? std::optional(TextLines::paragraphRange(text, selection))
        : styling                                     ? styling->blockContext(selection)
                                                      : std::nullopt;
    const std::optional<QList<TextRange>> definitions = !around ? std::nullopt
        : linesOnly                                             ? std::optional(QList<TextRange>())
                                                                : styling->definitionsFor(*around);
    const bool local = around && definitions;
    const TextRange nearSelection = local ? selection.shifted(-around->location) : selection;
    if (local)
        block = BlockFormatCommand::currentFormat(text.mid(around->location, around->length), nearSelection);
    else
        block = BlockFormatCommand::currentFormat(text, selection);
    if (formattingState) {
        if (local) {
            const Beside beside = withDefinitions(text, *around, *definitions);
            formattingState->report(block, InlineFormattingSelection::read(beside.input, nearSelection.shifted(beside.nearStart)));
        } else {
            formattingState->report(block, InlineFormattingSelection::read(text, selection));
        }
    }
    QVariantMap userInfo;
    if (block)
        userInfo.insert(QStringLiteral("format"), block->rawValue());
    emit AppSignals::instance().tovelBlockFormatChanged(userInfo, this);
    publishSelectionCount();
}

void TovelNSTextView::publishSelectionCount()
{
    TextRange counted = selectedRange();
    if (vimController && vimController->mode() == VimMode::normal)
        counted.length = 0;
    const std::optional<SelectionCount> count = SelectionCount::of(string(), counted);
    if (formattingState)
        formattingState->reportSelection(count);
    if (lastPublishedSelection && *lastPublishedSelection == count)
        return;
    lastPublishedSelection = count;
    QVariantMap userInfo;
    if (count) {
        userInfo.insert(QStringLiteral("words"), count->words);
        userInfo.insert(QStringLiteral("characters"), count->characters);
    }
    emit AppSignals::instance().tovelSelectionCountChanged(userInfo, this);
}

std::optional<TextView::SelectionContext> TovelNSTextView::selectionContext() const
{
    const TovelTextViewCoordinator *styling = coordinator();
    if (!styling)
        return std::nullopt;
    const QString text = string();
    const TextRange selection = selectedRange();
    // A note shown plain for its many links has no parts: the selection's own lines stand in.
    if (styling->parent.plainForManyLinks) {
        const TextRange lines = TextLines::paragraphRange(text, selection);
        return SelectionContext{text.mid(lines.location, lines.length), selection.shifted(-lines.location)};
    }
    const std::optional<TextRange> around = styling->blockContext(selection);
    const std::optional<QList<TextRange>> definitions = around ? styling->definitionsFor(*around) : std::nullopt;
    if (!around || !definitions)
        return std::nullopt;
    const Beside beside = withDefinitions(text, *around, *definitions);
    return SelectionContext{beside.input, selection.shifted(beside.nearStart - around->location)};
}
