// Styling a long text whose blocks are not known yet: the parts around the caret at once, so that
// the first screen shows styled, and the rest in slices on the main queue between the window's
// other work. An edit meanwhile restyles what it changed as usual and the slices go round it.
#include "Tovel/Editor/TovelTextViewCoordinator.h"

#include "Tovel/Editor/TovelNSTextView.h"
#include "TovelCore/Support/Executor.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"

#include <QElapsedTimer>


TextRange TovelTextViewCoordinator::wholePartsWithPictures(TextRange range) const
{
    TextRange widened = m_restyle.wholeParts(range);
    for (bool grew = true; grew;) {
        grew = false;
        for (const TextRange &source : m_pairedSources) {
            if (source.location >= widened.end())
                break;
            if (source.end() > widened.location && !widened.contains(source)) {
                widened = m_restyle.wholeParts(widened.united(source));
                grew = true;
            }
        }
    }
    return widened;
}

bool TovelTextViewCoordinator::styleVisibleFirst(TextStorage &storage, const QString &text)
{
    if (!mainQueue || text.size() < visibleFirstFrom)
        return false;
    stopSlicing();
    const qsizetype caret = std::clamp<qsizetype>(textView->selectedRange().location, 0, text.size());
    m_restyle.learnStart(text, caret + slices.afterCaret);
    TextRange window;
    for (;;) {
        const qsizetype rest = m_restyle.unparsedStart();
        if (rest > caret || !m_restyle.hasUnparsed()) {
            window = wholePartsWithPictures(
                TextRange::fromBounds(std::max<qsizetype>(0, caret - slices.beforeCaret), std::max(std::min(rest, caret + slices.afterCaret), caret)));
            if (window.end() <= m_restyle.unparsedStart() || !m_restyle.hasUnparsed())
                break;
        }
        m_restyle.refine(text, slices.afterCaret);
    }
    m_firstSlicedPicturePass = m_picturePass + 1;
    for (const IncrementalRestyle::Piece &piece : m_restyle.piecesFor(text, {window}))
        styleLive(storage, text, piece.range, piece.tree);
    m_backlog.add(TextRange{0, text.size()});
    m_backlog.remove(window);
    m_imageStretches.clear();
    if (QStringView(text).mid(window.location, window.length).contains(QLatin1String("![")))
        m_imageStretches.add(window);
    m_stepCharacters = slices.styledPerStep;
    m_sliceFrom = window.end();
    m_restyledBesideDefinitions = false;
    m_slicingSince = mainQueue->clock().monotonicMs();
    if (backgroundWork)
        m_wholeParse.start(*backgroundWork, text);
    scheduleSlice(m_wholeParse.isAsked() ? slices.parseLookMs : 1);
    return true;
}

bool TovelTextViewCoordinator::adoptWholeParse(const QString &text)
{
    std::optional<BackgroundParse::Parsed> parsed = m_wholeParse.take(text);
    if (!parsed)
        return false;
    // The whole parse cuts the rest into parts at once: what the slices would have cut piece by
    // piece is known, and every part's links resolve as in the whole note.
    m_restyle = std::move(parsed->parts);
    m_wholeBlocks = std::move(parsed->blocks);
    return true;
}

MarkdownNode TovelTextViewCoordinator::wholeParseWithin(TextRange range) const
{
    const QList<MarkdownNode> &blocks = *m_wholeBlocks;
    auto first = std::lower_bound(blocks.cbegin(), blocks.cend(), range.location,
                                  [](const MarkdownNode &block, qsizetype position) { return block.range.location < position; });
    QList<MarkdownNode> inside;
    for (auto block = first; block != blocks.cend() && block->range.location < range.end(); ++block)
        inside.append(*block);
    return MarkdownNode(MarkdownNode::Type::document, QString(), range, std::move(inside));
}

void TovelTextViewCoordinator::scheduleSlice(qint64 delayMs)
{
    if (m_sliceTask || !mainQueue || m_backlog.isEmpty())
        return;
    if (LayoutManager *manager = textView ? textView->layoutManager() : nullptr)
        manager->setBackgroundLayoutHeld(true);
    m_sliceTask = mainQueue->schedule(delayMs, [this] {
        m_sliceTask = 0;
        styleSlice();
    });
}

void TovelTextViewCoordinator::stopSlicing()
{
    if (m_sliceTask && mainQueue)
        mainQueue->cancel(m_sliceTask);
    m_sliceTask = 0;
    m_backlog.clear();
    m_imageStretches.clear();
    m_wholeParse.clear();
    m_wholeBlocks.reset();
    if (LayoutManager *manager = textView ? textView->layoutManager() : nullptr)
        manager->setBackgroundLayoutHeld(false);
}

void TovelTextViewCoordinator::styleSlice()
{
    if (!textView || !textView->textStorage() || m_backlog.isEmpty())
        return;
    const QString text = textView->string();
    if (plainSource || !highlightedIsCurrent() || !m_restyle.knows(text.size())) {
        // The text changed under the slices without a pass that knew its blocks (pictures put in
        // for image links typed meanwhile, a text replaced): styling starts over.
        stopSlicing();
        forgetHighlighted();
        applyHighlighting();
        return;
    }
    // An edit let go of the whole parse: while much is left, the text is parsed whole again once
    // the last parse is done.
    if (backgroundWork && !m_wholeBlocks && !m_wholeParse.isAsked() && !m_wholeParse.isBusy()) {
        qsizetype left = 0;
        for (const TextRange &range : m_backlog.ranges())
            left += range.length;
        if (left >= text.size() / 4)
            m_wholeParse.start(*backgroundWork, text);
    }
    // Cutting and parsing here what the background parses anyway would cost the window as much
    // again: the slices wait for it, unless it is long in coming.
    if (m_wholeParse.isAsked() && !m_wholeParse.isDoneFor(text)
        && mainQueue->clock().monotonicMs() - m_slicingSince < slices.parseWaitMs) {
        scheduleSlice(slices.parseLookMs);
        return;
    }
    TextStorage &storage = *textView->textStorage();
    QElapsedTimer spent;
    spent.start();
    qint64 longestStep = 0;
    do {
        const qint64 stepStart = spent.nsecsElapsed();
        if (m_wholeParse.isAsked() && adoptWholeParse(text)) {
            // This step took the whole parse; the parts are styled from it from now on.
        } else if (m_restyle.hasUnparsed()) {
            m_restyle.refine(text, slices.parsedPerStep);
        } else if (!m_restyledBesideDefinitions) {
            // What was styled before the whole text was cut into parts was parsed without the
            // definitions and footnotes of the rest: what uses one is styled again.
            m_restyledBesideDefinitions = true;
            for (const TextRange &styled : m_backlog.complement(text.size())) {
                if (!m_restyle.contextFor(text, m_restyle.wholeParts(styled)).isEmpty())
                    m_backlog.add(m_restyle.wholeParts(styled));
            }
        } else {
            const TextRange next = *m_backlog.next(m_sliceFrom);
            const TextRange range = wholePartsWithPictures(
                TextRange::fromBounds(next.location, std::min(next.end(), next.location + m_stepCharacters)));
            if (m_wholeBlocks) {
                styleLive(storage, text, range, wholeParseWithin(range));
            } else {
                for (const IncrementalRestyle::Piece &piece : m_restyle.piecesFor(text, {range}))
                    styleLive(storage, text, piece.range, piece.tree);
            }
            m_backlog.remove(range);
            m_sliceFrom = range.end();
            if (QStringView(text).mid(range.location, range.length).contains(QLatin1String("![")))
                m_imageStretches.add(range);
            // A step's cost grows with the definitions its parts are parsed beside, not only with
            // its length: the next one is sized by what this one cost.
            const qint64 stepMs = (spent.nsecsElapsed() - stepStart) / 1000000;
            if (stepMs > slices.milliseconds / 2)
                m_stepCharacters = std::max<qsizetype>(slices.styledPerStep / 16, m_stepCharacters / 2);
            else if (stepMs < slices.milliseconds / 4)
                m_stepCharacters = std::min(slices.styledPerStep, m_stepCharacters * 2);
        }
        longestStep = std::max(longestStep, spent.nsecsElapsed() - stepStart);
    } while (!m_backlog.isEmpty() && spent.nsecsElapsed() + longestStep < slices.milliseconds * 1000000);
    if (!m_backlog.isEmpty()) {
        scheduleSlice();
        return;
    }
    if (LayoutManager *manager = textView->layoutManager())
        manager->setBackgroundLayoutHeld(false);
    // The whole parse served the slices alone: a note's tree is not kept beside its styling.
    m_wholeBlocks.reset();
    forgetUnaskedPictures(m_firstSlicedPicturePass);
    // As after a pass over the whole text, pictures take the place of their image links last.
    const QList<TextRange> images = m_imageStretches.ranges();
    m_imageStretches.clear();
    if (!images.isEmpty())
        substituteImages(images);
    rememberHighlighted();
}
