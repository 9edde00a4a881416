/*
 * Carries edits of the text view out to the pane's binding and keeps the styling in step with the
 * text. After an edit, textDidChange hands out the Markdown and then calls applyHighlighting,
 * which settles for the smallest pass that will do: none, the changed lines or pieces, the visible
 * part first, or everything. Two trails watch the text storage, one marked at each hand-over and
 * one at each styling; with the length remembered beside it, each tells what has changed since.
 * Search washes and jumps to headings are applied once per request.
 */
#include "Tovel/Editor/TovelTextViewCoordinator.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/UIComponents/LineNumberGutter.h"
#include "Tovel/Editor/TovelSpacing.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "Tovel/TovelEditorFont.h"
#include "TovelCore/Markdown/IncrementalHighlightScope.h"
#include "TovelCore/Markdown/MarkdownOutline.h"
#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelCore/Markdown/TovelParser.h"
#include "TovelCore/Search/SearchOccurrences.h"
#include "TovelCore/Support/CustomFontPreference.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Regex.h"
#include "TovelEditorKit/BlockImages.h"
#include "TovelEditorKit/BlockTypography.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/EditorFolding.h"
#include "TovelEditorKit/EditorLayoutManager.h"
#include "TovelEditorKit/EditorTypeface.h"
#include "TovelEditorKit/TovelImageSources.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/SystemFonts.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

namespace {

// Cuts a range to the text: in a text of 10, {8, 5} becomes {8, 2} and {12, 5} becomes {10, 0}. A
// negative location moves to 0 without shortening the length.
TextRange clampedTo(TextRange range, qsizetype length)
{
    const qsizetype location = std::clamp<qsizetype>(range.location, 0, length);
    return {location, std::clamp<qsizetype>(range.length, 0, length - location)};
}

} // namespace

TovelTextViewCoordinator::TovelTextViewCoordinator(const TovelTextView &parent, Preferences &defaults)
    : parent(parent), m_defaults(defaults)
{
    suppressActivePopups = [this] { suppressPopups(); };
}

TovelTextViewCoordinator::~TovelTextViewCoordinator()
{
    // Styling may still be running in slices, which work on this object's members.
    stopSlicing();
}

qreal TovelTextViewCoordinator::paragraphLineSpacing() const
{
    return TovelSpacing::editorLineSpacing(TovelSpacing::density(m_defaults));
}

QString TovelTextViewCoordinator::currentMarkdown() const
{
    if (!textView || !textView->textStorage())
        return {};
    const TextStorage &storage = *textView->textStorage();
    // The view's own string will not do here: a picture is a single attachment character in it,
    // and its Markdown source has to be put back.
    return TovelImageSources::markdown(storage, {0, storage.length()});
}

// The order matters: the edit is worked out and handed over first, then the hand-over is marked,
// and only then is the text styled, which may itself replace image links with pictures.
void TovelTextViewCoordinator::textDidChange(TextView &)
{
    if (!textView)
        return;
    // The search wash belongs to the text as it was searched, so it is taken off the whole text at
    // the first edit.
    if (LayoutManager *manager = textView->layoutManager())
        manager->removeTemporaryAttribute(TextAttribute::backgroundColor, {0, textView->string().size()});
    TextStorage *storage = textView->textStorage();
    // A trail on another storage says nothing about this one. Forgetting the length makes this
    // hand-over go out without an edit, as a whole text.
    if (storage && m_handOverTrail.watched() != storage) {
        m_handOverTrail.watch(storage);
        m_handedOverLength.reset();
    }
    const QString markdown = currentMarkdown();
    if (parent.text.setAfterEdit)
        parent.text.setAfterEdit(markdown, storage ? editSinceHandedOver(*storage) : std::nullopt);
    else if (parent.text.set)
        parent.text.set(markdown);
    textHandedIn();
    applyHighlighting();
    if (gutter) {
        // The height is kept at 1 or more, even while the viewport has none.
        gutter->resize(gutter->width(), std::max(1, textView->viewport()->height()));
    }
    checkWikilinkTrigger();
    checkSlashTrigger();
}

// Makes the present text the starting point for the next edit to be reported. It has to run after
// each hand-over, or the next edit would be measured from an older text.
void TovelTextViewCoordinator::textHandedIn()
{
    TextStorage *storage = textView ? textView->textStorage() : nullptr;
    if (storage && m_handOverTrail.watched() != storage)
        m_handOverTrail.watch(storage);
    m_handOverTrail.mark();
    // With pictures in the storage its positions are not those of the Markdown, so no length is
    // kept and the next hand-over carries no edit.
    m_handedOverLength = storage && storage->attachmentCount() == 0 ? std::optional(storage->length()) : std::nullopt;
}

// Gives the edit that leads from the last text handed over to this one, or nothing when there are
// pictures or the trail cannot tell.
std::optional<TextEdit> TovelTextViewCoordinator::editSinceHandedOver(const TextStorage &storage) const
{
    if (!m_handedOverLength || storage.attachmentCount() != 0)
        return std::nullopt;
    const std::optional<TextRange> edited = m_handOverTrail.since(*m_handedOverLength, storage.length());
    if (!edited)
        return std::nullopt;
    // The trail gives the range in the new text; the length it had before is that minus the
    // growth. If 10 characters became 12 and the edited range is {4, 3}, then 3 - 2 = 1 character
    // was replaced by 3.
    return TextEdit{edited->location, edited->length - (storage.length() - *m_handedOverLength), edited->length};
}

void TovelTextViewCoordinator::textViewDidChangeSelection(TextView &)
{
    // The view takes its typing attributes from the character before the caret; beside a picture
    // that is the attachment character, whose picture and source belong to it alone.
    if (textView) {
        TextAttributes typing = textView->typingAttributes();
        // Without this, text typed beside a picture would carry the picture's attachment and
        // source too.
        if (typing.remove(EditorAttribute::tovelImageSource) + typing.remove(TextAttribute::attachment) > 0)
            textView->setTypingAttributes(typing);
    }
    if (pendingSetextUnderline && textView) {
        const qsizetype caret = textView->selectedRange().location;
        // The styling of such an underline was put off while the caret was at it. Once the caret
        // has left, the remembered pass is dropped, as applyHighlighting would otherwise find the
        // text unchanged and return at once.
        if (!pendingSetextUnderline->touches(caret)) {
            pendingSetextUnderline.reset();
            forgetHighlighted();
            applyHighlighting();
        }
    }
    checkWikilinkTrigger();
    checkSlashTrigger();
    if (textView && parent.onSelectionChange)
        parent.onSelectionChange(textView->selectedRange());
}

// Works out what has changed since the last pass and restyles as little as it can. A pass over
// pieces needs the edit, the text it replaced and a parse known for the previous length; if one is
// lacking, everything is styled. Each path ends by remembering the styled text, so a second call
// without an edit does nothing.
void TovelTextViewCoordinator::applyHighlighting()
{
    if (!textView || !textView->textStorage())
        return;
    TextStorage &storage = *textView->textStorage();
    if (m_editTrail.watched() != &storage)
        m_editTrail.watch(&storage);
    const QString text = textView->string();
    // Switching between rendered and unrendered Markdown changes how unedited text looks too, so
    // nothing from the last pass is reused then.
    const bool sameMode = lastHighlightedRendered && *lastHighlightedRendered == renderMarkdown;
    if (sameMode && highlightedIsCurrent())
        return;
    // Without the edit since the last pass, and what it replaced, the whole text is styled.
    const std::optional<qsizetype> previousLength = sameMode ? m_highlightedLength : std::nullopt;
    const std::optional<EditSinceStyled> edit = previousLength ? editSinceHighlighted(*previousLength, text.size()) : std::nullopt;
    // The footnotes are kept up through the same edit, or forgotten and found anew when it is not
    // known.
    if (edit)
        m_footnotes.edited(text, edit->range, edit->replaced);
    else
        m_footnotes.forget();
    // The whole parse under way, or taken, is of a text that is no more.
    m_wholeParse.clear();
    m_wholeBlocks.reset();
    if (plainSource) {
        // Source is styled alike throughout: the changed lines are all there is to restyle.
        stopSlicing();
        m_restyle.forget();
        m_pairedSourcesKnown = false;
        TextRange scope{0, text.size()};
        // Restyling the changed lines needs only where they are, not what they held.
        if (const std::optional<TextRange> edited = previousLength ? m_editTrail.since(*previousLength, text.size()) : std::nullopt) {
            const TextRange changed = *edited;
            // The scope grows to whole lines. In "ab\ncd\nef" an edit at {4, 1} finds the break at
            // 2 and starts at 3, then finds the break at 5 and ends at 6. Position 0 is handled
            // apart, because a search from -1 would begin at the last character.
            const qsizetype start = changed.location == 0 ? 0 : text.lastIndexOf(QLatin1Char('\n'), changed.location - 1) + 1;
            const qsizetype feed = text.indexOf(QLatin1Char('\n'), changed.end());
            scope = TextRange::fromBounds(start, feed >= 0 ? feed + 1 : text.size());
        }
        styleSource(storage, scope);
    } else {
        std::optional<QList<IncrementalRestyle::Piece>> pieces;
        // The edit's range, found once: the plan and the pictures' check below both need it.
        std::optional<TextRange> changed;
        if (edit && m_restyle.knows(*previousLength)) {
            changed = edit->range;
            pieces = m_restyle.plan(text, edit->range, edit->replaced);
        }
        QList<TextRange> restyled;
        if (pieces) {
            for (const IncrementalRestyle::Piece &piece : *pieces)
                restyled.append(piece.range);
        }
        // Formulas and diagrams pair their delimiters through the whole text: an edit that moved
        // one outside the pieces styles the whole text.
        if (!(pieces && !pieces->isEmpty() && renderMarkdown))
            changed.reset();
        std::optional<QList<TextRange>> carried;
        if (changed && m_pairedSourcesKnown) {
            const qsizetype delta = text.size() - *previousLength;
            // Moving the known formulas and diagrams across the edit saves a search of the whole
            // text; when that cannot be done, the search is made after all.
            carried = BlockImages::pairedSourcesAcross(m_pairedSources, text, *changed, delta, edit->replaced);
        }
        QList<TextRange> sources = !renderMarkdown ? QList<TextRange>() : carried ? *std::move(carried) : BlockImages::pairedSources(text);
        if (pieces && !pieces->isEmpty() && renderMarkdown && changed) {
            // A piece ending inside a formula or diagram would style half of it, so the pieces are
            // widened and their trees made again for the wider ranges.
            if (const QList<TextRange> wider = wholePartsOverSources(sources, restyled); wider != restyled) {
                restyled = wider;
                pieces = m_restyle.piecesFor(text, restyled);
            }
        }
        if (pieces && !pieces->isEmpty() && renderMarkdown) {
            // The old and the new sources are compared here. If pictures outside the pieces would
            // no longer be right, the pieces are given up and the pass goes on to the whole text.
            if (!changed
                || !BlockImages::restyleKeepsPictures(m_pairedSources, sources, *changed, text.size() - *previousLength, restyled))
                pieces.reset();
        }
        // Replaced only now, as the check above still needs the old list, and before any styling,
        // as styleLive hands the new list to the highlighter.
        m_pairedSources = std::move(sources);
        m_pairedSourcesKnown = renderMarkdown;
        // Cleared ahead of the pass, which reports the underline again if it still has to wait.
        pendingSetextUnderline.reset();
        if (pieces) {
            if (!m_backlog.isEmpty()) {
                // What waits for a slice moves with the edit; what this pass styles waits no more.
                const TextRange range = edit->range;
                // The growth of the text turns the edited range back into its old length, which
                // the backlog needs to shift what lies behind the edit.
                const qsizetype delta = text.size() - *previousLength;
                m_backlog.edited(range.location, range.length - delta, range.length);
                m_imageStretches.edited(range.location, range.length - delta, range.length);
                for (const TextRange &range : std::as_const(restyled))
                    m_backlog.remove(range);
            }
            for (const IncrementalRestyle::Piece &piece : *pieces)
                styleLive(storage, text, piece.range, piece.tree);
        } else if (styleVisibleFirst(storage, text)) {
            // Pictures take the place of image links once the last slice is styled, as after a
            // pass over the whole text: until then the text stays as the slices know it.
            restyled.clear();
        } else {
            // Slices of an earlier pass must not go on beside a pass over everything, as they
            // would style from an older parse.
            stopSlicing();
            const MarkdownNode tree = TovelMarkdown::parse(text);
            styleLive(storage, text, TextRange{0, text.size()}, tree);
            // From here on the parse is known, so the next edit can be styled in pieces.
            m_restyle.learn(text, tree);
            restyled = {TextRange{0, text.size()}};
            // Only a pass over the whole text asks for every picture in it; after a pass over
            // pieces, pictures still on show elsewhere would look unused.
            forgetUnaskedPictures(m_picturePass);
        }
        if (TovelImageSources::mayHoldImageLink(text, restyled))
            substituteImages(restyled);
        // Comes after the pictures are put in, since they change the text and its length.
        // Remembered earlier, the substitution would look like an edit by the user.
        rememberHighlighted();
    }
    lastHighlightedRendered = renderMarkdown;
}

QList<TextRange> TovelTextViewCoordinator::wholePartsOverSources(const QList<TextRange> &sources, QList<TextRange> ranges) const
{
    // Widening can reach further formulas cut at the new edges, so it goes on until none is cut.
    // What lies in a rest not parsed yet is styled by its own slices.
    const qsizetype parsedEnd = m_restyle.unparsedStart();
    for (QList<TextRange> cut = BlockImages::sourcesCutBy(sources, ranges); !cut.isEmpty();
         cut = BlockImages::sourcesCutBy(sources, ranges)) {
        const QList<TextRange> previous = ranges;
        for (const TextRange &source : std::as_const(cut)) {
            // A source running on into the part not parsed yet is taken only up to where the parse
            // ends.
            const TextRange parsed = TextRange::fromBounds(source.location, std::min(source.end(), parsedEnd));
            if (!parsed.isEmpty())
                ranges.append(m_restyle.wholeParts(parsed));
        }
        std::sort(ranges.begin(), ranges.end(), [](TextRange a, TextRange b) { return a.location < b.location; });
        QList<TextRange> merged;
        for (const TextRange &range : std::as_const(ranges)) {
            // Ranges that merely touch are joined as well: {0, 5} and {5, 4} become {0, 9}. The
            // sort above is what makes comparing with the last one enough.
            if (!merged.isEmpty() && merged.last().end() >= range.location)
                merged.last() = TextRange::fromBounds(merged.last().location, std::max(merged.last().end(), range.end()));
            else
                merged.append(range);
        }
        ranges = merged;
        // A source cut by the end of the parse stays cut however often the ranges are widened, so
        // without this the loop would not end.
        if (ranges == previous)
            break; // cut only where the parsed text ends
    }
    return ranges;
}

// Gives the whole parts of the text around a selection, for callers that parse only there. There
// is no answer unless the last pass fits the present text exactly, because the restart points are
// positions in that text.
std::optional<TextRange> TovelTextViewCoordinator::blockContext(TextRange selection) const
{
    if (!textView || plainSource || !highlightedIsCurrent() || !m_restyle.knows(textView->string().size()))
        return std::nullopt;
    const qsizetype length = textView->string().size();
    // One part more on each side: a block that ends where the next part starts still touches a
    // caret standing there. The points are looked up one at a time: a list of them all per key
    // would cost in proportion to the note.
    const qsizetype count = m_restyle.restartPointCount();
    // With points at 0, 10, 20, 30 and 40 and a first point after the caret of index 3, the start
    // is index 1, at 10, and the end moves on from index 3 to 4, at 40.
    const qsizetype startIndex = std::max<qsizetype>(0, m_restyle.firstRestartPointAfter(selection.location) - 2);
    qsizetype beyond = m_restyle.firstRestartPointAfter(selection.end());
    if (beyond != count)
        ++beyond;
    const qsizetype start = count == 0 ? 0 : m_restyle.restartPoint(startIndex);
    // Past the last restart point the context runs to the end of the text.
    const qsizetype end = beyond == count ? length : m_restyle.restartPoint(beyond);
    return TextRange::fromBounds(start, std::max(start, end));
}

qsizetype TovelTextViewCoordinator::freshBlockStart(qsizetype position) const
{
    const std::optional<TextRange> around = blockContext({position, 0});
    // When the context is not known, 0 is given: reading from the start of the text is right in
    // any case, only slower.
    return around ? around->location : 0;
}

std::optional<QList<TextRange>> TovelTextViewCoordinator::definitionsFor(TextRange context) const
{
    // The same conditions as for blockContext: the parse answers only for the text it was made
    // from.
    if (!textView || plainSource || !highlightedIsCurrent() || !m_restyle.knows(textView->string().size()))
        return std::nullopt;
    return m_restyle.definitionsFor(textView->string(), context);
}

// Gives the scope one monospaced look without any Markdown styling. The scope may be a few lines,
// so nothing set here may depend on the text around it.
void TovelTextViewCoordinator::styleSource(TextStorage &storage, TextRange scope)
{
    ParagraphStyle paragraph;
    paragraph.lineSpacing = paragraphLineSpacing();
    const TextAttributes attributes{
        {TextAttribute::font, SystemFonts::font(TovelEditorFont::storedSize(m_defaults), QFont::Normal, FontDesign::monospaced)},
        {TextAttribute::foregroundColor, SystemColors::label()},
        {TextAttribute::paragraphStyle, paragraph}};
    storage.beginEditing();
    storage.setAttributes(attributes, clampedTo(scope, storage.length()));
    storage.endEditing();
    // What is typed next takes the same look, even in an empty text that has no characters to
    // carry it.
    textView->setTypingAttributes(attributes);
    if (LayoutManager *manager = textView->layoutManager()) {
        manager->invalidateGlyphsForCharacterRange(clampedTo(scope, storage.length()), 0);
        manager->invalidateLayoutForCharacterRange(clampedTo(scope, storage.length()));
    }
    rememberHighlighted();
}

// The length and the mark belong together: the trail is asked what changed since the mark, and
// needs the length the text had there.
void TovelTextViewCoordinator::rememberHighlighted()
{
    m_highlightedLength = textView->string().size();
    m_editTrail.mark();
}

void TovelTextViewCoordinator::forgetHighlighted()
{
    // Dropping the length is enough: the text no longer counts as styled, and the next pass finds
    // no edit to build on and takes in everything.
    m_highlightedLength.reset();
}

bool TovelTextViewCoordinator::highlightedIsCurrent() const
{
    // The length alone would miss an edit that replaces text with as much other text, so the trail
    // must be unchanged too, and must watch the very storage now in the view.
    return textView && textView->textStorage() && m_editTrail.watched() == textView->textStorage() && m_highlightedLength
           && *m_highlightedLength == textView->string().size() && m_editTrail.isUnchanged();
}

std::optional<TovelTextViewCoordinator::EditSinceStyled> TovelTextViewCoordinator::editSinceHighlighted(qsizetype previousLength,
                                                                                                         qsizetype length) const
{
    const std::optional<TextRange> range = m_editTrail.since(previousLength, length);
    std::optional<QString> replaced = m_editTrail.replacedSince(previousLength, length);
    // Pieces are planned from both the place of the edit and the text it replaced; one without the
    // other is of no use.
    if (!range || !replaced)
        return std::nullopt;
    return EditSinceStyled{*range, *std::move(replaced)};
}

// Styles one range from its tree in layers: the plain body first, then the highlighter, the tags
// and the block typography. The later layers add to or override the earlier ones, so their order
// shows in the result.
void TovelTextViewCoordinator::styleLive(TextStorage &storage, const QString &text, TextRange scope, const MarkdownNode &tree)
{
    const Font body = TovelEditorFont::body(m_defaults);
    ParagraphStyle paragraph;
    paragraph.lineSpacing = paragraphLineSpacing();
    const TextRange inStorage = clampedTo(scope, storage.length());
    // Setting the attributes below replaces all there are in the range, the pictures and their
    // sources among them, so these are taken out first and put back right after.
    const QList<CarriedImage> images = TovelImageSources::collect(storage, inStorage);

    // All layers go into one editing group, so the storage is not processed between them with half
    // the styling in place.
    storage.beginEditing();
    storage.setAttributes({{TextAttribute::font, body},
                           {TextAttribute::foregroundColor, SystemColors::label()},
                           {TextAttribute::paragraphStyle, paragraph}},
                          inStorage);
    TovelImageSources::reattach(storage, images, inStorage);

    const Color accent = TovelThemeManager::accentNSColor();
    MarkdownHighlighter::Options options;
    options.renderMarkdown = renderMarkdown;
    options.linkAttributesAreSafe = true;
    options.accent = accent;
    options.tiers = MarkdownHighlighter::Tiers::system();
    options.heading = TovelSpacing::headingStyle(body.pointSize(), TovelSpacing::density(m_defaults));
    options.bodyFont = body;
    options.followsBodyFamily = false;
    options.link = &TovelTextViewCoordinator::linkURL;
    Preferences *defaults = &m_defaults;
    // Each call gets a new number, by which pictures asked for in this pass can be told from those
    // left over from earlier ones.
    ++m_picturePass;
    options.mathImage = [this, defaults](const QString &latex, bool display) {
        // Inline and display forms of a formula are separate pictures: x^2 is kept as
        // "math|inline|x^2" or "math|display|x^2". The drawing is passed as a function, so it need
        // not run when the picture is already there.
        return keptPicture((display ? QStringLiteral("math|display|") : QStringLiteral("math|inline|")) + latex,
                           [&] { return mathImage(latex, display, *defaults); });
    };
    options.diagramImage = [this, defaults, view = QPointer<TovelNSTextView>(textView)](const QString &source) {
        // The picture is drawn for the theme and appearance of the moment; another one is another picture.
        const bool dark = view && view->layoutManager() && view->layoutManager()->darkAppearance();
        const QString key = QStringLiteral("diagram|") + defaults->stringValue(QStringLiteral("TovelTheme")).value_or(QString())
                            + (dark ? QStringLiteral("|dark|") : QStringLiteral("|light|")) + source;
        return keptPicture(key, [&] { return diagramImage(source, view.data(), *defaults); });
    };
    options.embedImage = embedCardProvider(body);
    options.caret = textView->selectedRange().location;
    QPointer<TovelNSTextView> view = textView;
    options.onSetextDeferral = [this, view](TextRange underline) {
        // Remembered for textViewDidChangeSelection, which styles the text again when the caret
        // leaves the underline.
        if (view)
            pendingSetextUnderline = underline;
    };
    const EditorTypeface typeface(EditorFace::stored(m_defaults.stringValue(QStringLiteral("TovelEditorFace"))),
                                  CustomFontPreference::stored(m_defaults.stringValue(CustomFontPreference::familyKey)));
    options.typesetInBodyFace = typeface.typesetsHeadingsInFace();
    options.wikilinkResolves = wikilinkResolves;
    options.linkInk = TovelThemeManager::linkNSColor();
    if (const TextContainer *container = textView->textContainer())
        options.tableWidthLimit = container->width() - 2 * container->lineFragmentPadding();
    options.scope = scope;
    // The formulas and diagrams were found (or carried over the edit) for this very text just
    // before, so the picture passes need not search it again, whether for a part or the whole.
    if (m_pairedSourcesKnown && renderMarkdown)
        options.knownSources = &m_pairedSources;
    MarkdownHighlighter::apply(tree, storage, text, options);

    static const Regex tagPattern(TovelParser::tagPatternSource, Regex::MultiLine);
    const TextRange tagScope = clampedTo(scope, storage.length());
    // The bounds are transparent and do not anchor, so the pattern sees the characters outside the
    // scope and does not take its edge for the start of a line. A tag is thus judged alike in a
    // piece and in a whole pass.
    tagPattern.forEachMatch(storage.string(), tagScope, Regex::WithTransparentBounds | Regex::WithoutAnchoringBounds,
                            [&](const Regex::Match &match) {
                                // Runs after the highlighter, so the accent wins over the colour
                                // it gave the text of the tag.
                                storage.addAttribute(TextAttribute::foregroundColor, accent, match.range());
                                storage.addAttribute(EditorAttribute::tovelInlineBackground, accent.withAlpha(tagPillAlpha),
                                                     match.range());
                                return true;
                            });

    if (renderMarkdown)
        BlockTypography::apply(storage, text, scope, body, TovelThemeManager::tertiaryNSColor(), accent,
                               TovelThemeManager::secondaryNSColor(), SystemColors::label(), false,
                               BlockTypography::Profile::markdownEditor, &m_footnotes);
    storage.endEditing();

    // The pass replaced every attribute of the scope, the folded bodies' marks with them.
    textView->folding().reapply();
    if (LayoutManager *manager = textView->layoutManager()) {
        manager->invalidateGlyphsForCharacterRange(inStorage, 0);
        manager->invalidateLayoutForCharacterRange(inStorage);
    }
}

// Marks all matches of a query and selects one of them. It can be called on every update of the
// pane: the same query and occurrence are applied once, so the user's selection is not pulled
// back.
void TovelTextViewCoordinator::applySearchWash(const std::optional<QString> &query, const std::optional<int> &occurrence)
{
    if (!query) {
        // Forgetting the key lets the same query be applied again later; the wash itself is not
        // removed here.
        appliedHighlightKey.reset();
        return;
    }
    // The key for the query cat is "cat#2" with occurrence 2 and "cat#-" without one.
    const QString key = *query + QLatin1Char('#') + (occurrence ? QString::number(*occurrence) : QStringLiteral("-"));
    if (appliedHighlightKey == key)
        return;
    if (!textView || !textView->layoutManager())
        return;
    LayoutManager &manager = *textView->layoutManager();
    // Recorded only once there is a view with a layout manager, so a request that comes too early
    // is tried again.
    appliedHighlightKey = key;
    const QString text = textView->string();
    manager.removeTemporaryAttribute(TextAttribute::backgroundColor, {0, text.size()});
    const QList<TextRange> matches = SearchOccurrences::matchRanges(*query, text);
    const Color wash = TovelThemeManager::accentNSColor().withAlpha(searchWashAlpha);
    for (const TextRange &match : matches)
        manager.addTemporaryAttribute(TextAttribute::backgroundColor, wash, match);
    if (matches.isEmpty())
        return;
    // Occurrences count from 0. One outside the matches, such as 2 when there are two, falls back
    // to the first.
    const TextRange target = occurrence && *occurrence >= 0 && *occurrence < matches.size() ? matches.at(*occurrence) : matches.first();
    textView->setSelectedRange(target);
    textView->scrollRangeToVisible(target);
    // The find session takes the selected match as its query.
    textView->respondToCommand(CommandRouter::textFinderCommand, int(CommandRouter::useSelectionForFind));
}

// Moves the caret to a heading asked for from the outline, once per request, so that later updates
// with the same target do not scroll the reader back.
void TovelTextViewCoordinator::scrollToHeading(const std::optional<VaultStore::OutlineTarget> &target)
{
    if (!target || appliedOutlineRequest == target->request || !textView)
        return;
    const QList<MarkdownOutlineItem> items = MarkdownOutline::items(textView->string());
    // Both titles are brought to the composed form, as an accented letter can be stored as one
    // character or as two and would otherwise not compare equal.
    const QString heading = target->heading.normalized(QString::NormalizationForm_C);
    const MarkdownOutlineItem *found = nullptr;
    for (const MarkdownOutlineItem &item : items) {
        if (item.title.normalized(QString::NormalizationForm_C) != heading)
            continue;
        // The index tells headings with the same title apart; without it the first one wins.
        if (target->headingIndex && item.id != *target->headingIndex)
            continue;
        found = &item;
        break;
    }
    // The request is not marked as applied when its heading is not found, so it is tried again on
    // the next call, when the text may hold it.
    if (!found)
        return;
    appliedOutlineRequest = target->request;
    textView->setSelectedRange({found->range.location, 0});
    textView->scrollRangeToVisible(found->range);
}
