/*
 * Turns the style and the Markdown source into attributes on the text view's storage. A style
 * change repaints the surface, drops the record of the last pass and highlights the whole text;
 * otherwise a pass tries to limit itself to a scope around the edit. Within one editing block it
 * lays down body attributes, then Markdown, book paragraphs, block typography and rich objects,
 * each over the one before. The recorded length, the edit trail, the census and the footnote state
 * carry over between passes and must describe the same text.
 */
#include "TovelEditorKit/MarkdownWritingView.h"

#include "TovelCore/Markdown/IncrementalHighlightScope.h"
#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelEditorKit/BookParagraphs.h"
#include "TovelEditorKit/EditorLayoutManager.h"
#include "TovelEditorKit/WritingTextView.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

namespace {

// Counts the Unicode line and paragraph separators as line ends too, so an object between two of
// them still stands on its own line.
bool endsLine(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
}

// Whether the object's character stands alone on its line, white space aside.
bool standsAlone(const QString &text, qsizetype location)
{
    // Both scans stop at a line end or at the edge of the text. In "a\n X \nb", with X for the
    // object character at 3, start becomes 2 and end 5; the slice " X " trims to the object
    // character alone, so the answer is true.
    qsizetype start = location;
    while (start > 0 && !endsLine(text.at(start - 1)))
        --start;
    qsizetype end = location + 1;
    while (end < text.size() && !endsLine(text.at(end)))
        ++end;
    return QStringView(text).sliced(start, end - start).trimmed() == QStringView(&MarkdownRichProjection::objectCharacter, 1);
}

} // namespace

// -- The style ----------------------------------------------------------------------------------

void MarkdownWritingView::applySurfaceStyle()
{
    const QColor page = m_style.pageColor.resolved();
    QPalette surface = palette();
    surface.setColor(QPalette::Window, page);
    setPalette(surface);
    // The background and the insertion point take colours resolved now, while the layout manager
    // and the typing attributes keep the style's own colour value.
    m_textView->setBackgroundColor(page);
    m_layoutManager->setDefaultForegroundColor(m_style.textColor);
    m_layoutManager->setDefaultFont(m_style.bodyFont);
    m_textView->setInsertionPointColor(m_style.textColor.resolved());
    m_textView->setTypingAttributes({{TextAttribute::font, m_style.bodyFont},
                                     {TextAttribute::foregroundColor, m_style.textColor},
                                     {TextAttribute::paragraphStyle, m_style.bodyParagraphStyle()}});
}

void MarkdownWritingView::setStyle(const MarkdownWritingStyle &style)
{
    m_style = style;
    styleChanged();
}

void MarkdownWritingView::editStyle(const std::function<void(MarkdownWritingStyle &)> &change)
{
    // The caller changes the stored style in place, so everything derived from it is renewed only
    // after the callback returns.
    change(m_style);
    styleChanged();
}

void MarkdownWritingView::styleChanged()
{
    // The surface comes first because it sets plain body typing attributes; the highlight pass may
    // then replace them with an indented paragraph style for a caret at the end of the text.
    applySurfaceStyle();
    rehighlight();
    setNeedsLayout();
}

// -- Highlight passes ---------------------------------------------------------------------------

void MarkdownWritingView::rehighlight()
{
    // Without this, highlight() would return early: a new style changes neither the length nor the
    // edit trail.
    forgetHighlighted();
    highlight();
}

void MarkdownWritingView::forgetHighlighted()
{
    m_highlightedLength.reset();
}

MarkdownHighlighter::Options MarkdownWritingView::highlighterOptions() const
{
    MarkdownHighlighter::Options options;
    options.renderMarkdown = true;
    options.linkAttributesAreSafe = true;
    options.accent = m_style.accentColor;
    options.linkInk.reset();
    options.tiers = {m_style.secondaryColor, m_style.tertiaryColor, m_style.quaternaryColor};
    options.heading = MarkdownHighlighter::HeadingStyle::standard();
    options.bodyFont = m_style.bodyFont;
    options.followsBodyFamily = m_style.followsBodyFamily;
    // A link text that does not parse strictly, or is empty, yields no URL.
    options.link = [](const QString &text) -> std::optional<QUrl> {
        const QUrl url(text, QUrl::StrictMode);
        return url.isValid() && !url.isEmpty() ? std::optional<QUrl>(url) : std::nullopt;
    };
    options.wikiIsResolved = wikiIsResolved;
    options.wikiLinkMarks = m_style.wikiLinkMarks;
    options.solidLinkMarks = m_style.solidLinkMarks;
    options.namedHighlight = m_style.namedHighlight;
    options.namedTextStyle = m_style.namedTextStyle;
    // The caret is read when the options are built, so the result belongs to one pass and is not
    // kept.
    options.caret = m_textView->selectedRange().location;
    options.typesetInBodyFace = false;
    return options;
}

void MarkdownWritingView::highlight()
{
    TextStorage *storage = m_textView->textStorage();
    if (!storage)
        return;
    // Positions recorded for another storage mean nothing here: the trail starts over and the
    // missing length forces a full pass.
    if (m_editTrail.watched() != storage) {
        m_editTrail.watch(storage);
        m_highlightedLength.reset();
    }
    const QString text = storage->string();
    // Both tests are needed, since an edit can replace text with as many characters and leave the
    // length as it was.
    if (m_highlightedLength && *m_highlightedLength == text.size() && m_editTrail.isUnchanged())
        return;

    // The edit since the last pass and what it replaced, from the storage's own edits.
    const std::optional<TextRange> changed = m_highlightedLength ? m_editTrail.since(*m_highlightedLength, text.size()) : std::nullopt;
    // The replaced text is asked for only when the changed range is known; without either one the
    // pass covers the whole text.
    const std::optional<QString> replaced = changed ? m_editTrail.replacedSince(*m_highlightedLength, text.size()) : std::nullopt;
    const TextRange whole{0, text.size()};
    TextRange scope = whole;
    if (changed && replaced) {
        // When no limited range can be given for the edit, the scope falls back to the whole text,
        // though the footnote state still takes the edit.
        scope = IncrementalHighlightScope::rangeAfterEdit(m_census, text, *changed, *replaced).value_or(whole);
        m_footnotes.edited(text, *changed, *replaced);
    } else {
        // With no usable edit, the census is counted afresh and the footnote state dropped, so the
        // next incremental pass starts from this text.
        m_census = IncrementalHighlightScope::Census::of(text);
        m_footnotes.forget();
    }
    if (m_style.typesetsBlocks) {
        // Every reference and definition holds "[^": a note without one has no numbering, and the
        // search for it is far cheaper than the footnote patterns over a long note.
        BlockTypography::Numbering numbering =
            text.contains(QLatin1String("[^")) ? BlockTypography::footnoteNumbering(text) : BlockTypography::Numbering();
        // A renumbered note changes the raised numbers everywhere, not only near the edit.
        if (numbering != m_lastFootnoteNumbering)
            scope = whole;
        m_lastFootnoteNumbering = std::move(numbering);
    } else {
        // Clearing it means that turning block typesetting on again compares against an empty
        // numbering, not one from an older text.
        m_lastFootnoteNumbering.clear();
    }

    // All attribute changes up to endEditing() form one edit of the storage. The body attributes
    // go in first, as the base that the later steps write over.
    storage->beginEditing();
    storage->setAttributes({{TextAttribute::font, m_style.bodyFont},
                            {TextAttribute::foregroundColor, m_style.textColor},
                            {TextAttribute::paragraphStyle, m_style.bodyParagraphStyle()}},
                           scope);
    if (m_style.rendersMarkdown && !text.isEmpty()) {
        // A partial scope is parsed as a text of its own, so its nodes count from 0 and must be
        // shifted back. With scope {120, 40}, a heading found at 0 moves to 120 before the
        // highlighter applies it to the full text.
        const MarkdownNode tree = scope.length == text.size()
            ? TovelMarkdown::parse(text)
            : TovelMarkdown::parse(text.mid(scope.location, scope.length)).shifted(scope.location);
        MarkdownHighlighter::apply(tree, *storage, text, highlighterOptions());
        if (m_style.bookParagraphs) {
            // The pitch is the distance from one body line to the next: a line height of 18 with a
            // spacing of 6 gives 24.
            const qreal pitch = m_layoutManager->defaultLineHeightForFont(m_style.bodyFont) + m_style.lineSpacing;
            BookParagraphs::apply(*storage, text, scope, m_style.bodyFont, m_style.indentsFirstParagraph, pitch);
        }
        if (m_style.typesetsBlocks)
            BlockTypography::apply(*storage, text, scope, m_style.bodyFont, m_style.tertiaryColor, m_style.accentColor,
                                   m_style.secondaryColor, m_style.textColor, m_style.foldsNotes, BlockTypography::Profile::manuscript,
                                   &m_footnotes);
    }
    // Objects come last, so their paragraph style wins over the one the earlier steps gave the
    // same characters.
    attachRichObjects(text, *storage, scope);
    storage->endEditing();
    if (m_style.rendersMarkdown && m_style.bookParagraphs)
        alignTypingIndent(text);

    m_layoutManager->invalidateGlyphsForCharacterRange(scope, 0);
    m_layoutManager->invalidateLayoutForCharacterRange(scope);
    // The length and the mark are set together, after the pass's own changes, because the next
    // pass measures its edit from both.
    m_highlightedLength = text.size();
    m_editTrail.mark();
}

void MarkdownWritingView::attachRichObjects(const QString &text, TextStorage &storage, TextRange scope)
{
    // The labels are built anew in each pass, so objects outside the scope must be visited too.
    // Without a projection or an attachment maker the map stays empty and clears the old labels.
    QHash<qsizetype, QString> labels;
    if (m_richProjection && m_richObjectAttachment) {
        const bool whole = scope.length == storage.length();
        for (const Object &object : m_richProjection->objects()) {
            // An object that reaches past the end of the storage is skipped, as its range cannot
            // be read or written there.
            if (object.displayRange.end() > storage.length())
                continue;
            std::shared_ptr<const TextAttachment> attachment;
            // Outside the scope the last pass's attachment still stands: writing it again would
            // mark the whole text edited and lay all of it out again after every keystroke.
            const qsizetype at = object.displayRange.location;
            // The scope's end is exclusive: for scope {4, 6} an object at 10 is outside and keeps
            // its attachment.
            if (!whole && (at < scope.location || at >= scope.end())) {
                attachment = storage.attribute(TextAttribute::attachment, object.displayRange.location).object<TextAttachment>();
            } else if (std::shared_ptr<TextAttachment> made = m_richObjectAttachment(object)) {
                storage.addAttribute(TextAttribute::attachment, made, object.displayRange);
                // This starts from a default paragraph style, not the body's, so a first-line
                // indent is not carried onto the object.
                ParagraphStyle paragraph;
                paragraph.lineSpacing = m_style.lineSpacing;
                // A display equation or diagram on a line of its own reads as a figure; a table is
                // as wide as the column and starts at its edge.
                const bool figure = object.kind == MarkdownRichContent::Kind::equation || object.kind == MarkdownRichContent::Kind::mermaidDiagram;
                if (figure && standsAlone(text, object.displayRange.location))
                    paragraph.alignment = TextAlignment::center;
                storage.addAttribute(TextAttribute::paragraphStyle, paragraph, object.displayRange);
                attachment = std::move(made);
            }
            if (!attachment)
                continue;
            if (const QString label = attachment->image().text(QStringLiteral("Description")); !label.isEmpty())
                labels.insert(object.displayRange.location, label);
        }
    }
    m_textView->richObjectAccessibilityLabels = std::move(labels);
}
