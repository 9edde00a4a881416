// Laying out one paragraph: display string, line breaking and line fragments.
#include "TovelText/LayoutManagerPrivate.h"

#include "TovelCore/Support/TextLines.h"
#include "TovelText/EmojiRuns.h"
#include "TovelText/Hyphenator.h"
#include "TovelText/SystemFonts.h"
#include "TovelText/TextAttachment.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QFontDatabase>
#include <QFontMetricsF>

using namespace LayoutDetail;

namespace {

qsizetype contentLengthOf(const QString &text, qsizetype start, qsizetype length)
{
    if (length >= 2 && text.at(start + length - 2) == u'\r' && text.at(start + length - 1) == u'\n')
        return length - 2;
    if (length >= 1 && TextLines::isParagraphSeparator(text.at(start + length - 1)))
        return length - 1;
    return length;
}

Qt::Alignment qtAlignment(TextAlignment alignment)
{
    switch (alignment) {
    // Left and right are absolute; natural is the leading side of the paragraph's direction.
    case TextAlignment::right:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case TextAlignment::left:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    case TextAlignment::center:
        return Qt::AlignHCenter;
    case TextAlignment::justified:
        return Qt::AlignJustify;
    case TextAlignment::natural:
        break;
    }
    return Qt::AlignLeading;
}

bool isRightToLeftCharacter(QChar::Direction direction)
{
    switch (direction) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
    case QChar::DirAN:
        return true;
    default:
        return false;
    }
}

// Gives hyphenation points to the word that opens each line after a line left emptier than the
// factor allows (its natural width below `factor` of its width, the word moved whole to the next
// line). Answers whether any word got points, so that the paragraph is broken again with them.
bool addHyphenationPoints(const ParagraphLayout &pl, const QString &text, qsizetype start, qreal factor,
                          std::vector<qsizetype> &hyphenatedWords, std::vector<qsizetype> &hyphenBefore)
{
    const QTextLayout &tl = pl.layout;
    bool added = false;
    for (int k = 0; k + 1 < tl.lineCount(); ++k) {
        const QTextLine line = tl.lineAt(k);
        if (line.width() <= 0 || line.naturalTextWidth() >= factor * line.width())
            continue;
        const int next = tl.lineAt(k + 1).textStart();
        if (next <= 0 || !pl.display.at(next - 1).isSpace())
            continue;
        qsizetype word = pl.firstCharacterAtOrAfter(next);
        // Opening punctuation (a quote, a bracket, emphasis marks) stays with the word.
        while (word < pl.contentLength && !text.at(start + word).isLetter() && !text.at(start + word).isSpace())
            ++word;
        qsizetype end = word;
        while (end < pl.contentLength && text.at(start + end).isLetter())
            ++end;
        if (end == word || std::binary_search(hyphenatedWords.begin(), hyphenatedWords.end(), word))
            continue;
        hyphenatedWords.insert(std::upper_bound(hyphenatedWords.begin(), hyphenatedWords.end(), word), word);
        for (int point : Hyphenator::points(QStringView(text).mid(start + word, end - word))) {
            const qsizetype at = word + point;
            hyphenBefore.insert(std::upper_bound(hyphenBefore.begin(), hyphenBefore.end(), at), at);
            added = true;
        }
    }
    return added;
}

// Emoji take the colour emoji face over whatever their run's format says, as a format laid over
// it: the layout merges later formats over earlier ones. The shaped-run cache may go on keying
// their runs by the face beneath, since which characters are emoji follows from the text alone.
void addEmojiFormats(const QString &display, QList<QTextLayout::FormatRange> &formats)
{
    const std::vector<EmojiRuns::Run> runs = EmojiRuns::find(display);
    if (runs.empty())
        return;
    const QString family = SystemFonts::faces().emoji;
    thread_local QString knownFamily;
    thread_local bool installed = false;
    if (family != knownFamily) {
        knownFamily = family;
        installed = QFontDatabase::hasFamily(family);
    }
    if (!installed)
        return;
    // Both family properties, so that neither of the run's own is left to name its face.
    QTextCharFormat emoji;
    emoji.setFontFamily(family);
    emoji.setFontFamilies(QStringList{family});
    for (const EmojiRuns::Run &run : runs)
        formats.append({run.start, run.end - run.start, emoji});
}

} // namespace

// -- One paragraph ----------------------------------------------------------------------------

void LayoutManager::layoutParagraph(qsizetype index)
{
    Private::Paragraph &paragraph = d->paragraphs[size_t(index)];
    const QString &text = m_textStorage->string();
    const qsizetype start = d->start(index);
    const qsizetype length = paragraph.length;
    const qsizetype contentLength = contentLengthOf(text, start, length);
    // A piece of a long line: the line's first piece takes its indent and the space before it,
    // its last the space after it.
    const bool continuesLine = start > 0 && !TextLines::isParagraphSeparator(text.at(start - 1));
    const bool lineGoesOn = contentLength == length && start + length < text.size();

    // The paragraph's style and its own font come from its first run, and each run's font and
    // letter spacing from the same walk: one pass over the run dictionaries, each read once.
    // Character formats go per run of equal font and letter spacing. Styled text splits into many
    // runs that differ only in colours or marks the line layout never sees; each format range is
    // a script item that Qt shapes and resolves a font for, so neighbours that lay out alike are
    // joined.
    struct RunFormat {
        TextRange range;
        QTextCharFormat format;
        int face;
        QFont font;
        qreal kern;
        bool inLayoutFont;
    };
    std::vector<RunFormat> runFormats;
    ParagraphStyle style;
    QFont baseFont = m_defaultFont.qfont();
    bool firstRun = true;
    QFont lastFont;
    qreal lastKern = 0;
    m_textStorage->forEachRun({start, length}, [&](const TextAttributes &attributes, TextRange range) {
        const AttributeValue *fontValue = nullptr;
        const AttributeValue *kernValue = nullptr;
        const AttributeValue *styleValue = nullptr;
        for (auto it = attributes.cbegin(), end = attributes.cend(); it != end; ++it) {
            const QString &key = it.key();
            if (isAttributeKey(key, TextAttribute::font))
                fontValue = &it.value();
            else if (isAttributeKey(key, TextAttribute::kern))
                kernValue = &it.value();
            else if (firstRun && isAttributeKey(key, TextAttribute::paragraphStyle))
                styleValue = &it.value();
        }
        const Font *font = fontValue ? fontValue->get<Font>() : nullptr;
        const QFont &qfont = font ? font->qfont() : m_defaultFont.qfont();
        if (firstRun) {
            if (const ParagraphStyle *runStyle = styleValue ? styleValue->get<ParagraphStyle>() : nullptr)
                style = *runStyle;
            baseFont = qfont;
            firstRun = false;
        }
        if (range.location >= start + contentLength)
            return false;
        const TextRange relative = TextRange::fromBounds(range.location, std::min(range.end(), start + contentLength)).shifted(-start);
        const double *kernNumber = kernValue ? kernValue->get<double>() : nullptr;
        const qreal kern = kernNumber ? *kernNumber : 0;
        if (!runFormats.empty() && kern == lastKern && qfont == lastFont && runFormats.back().range.end() == relative.location) {
            runFormats.back().range.length += relative.length;
            return true;
        }
        const Private::CharFormat &format = d->charFormat(qfont, kern);
        runFormats.push_back({relative, format.format, format.face, qfont, kern, false});
        lastFont = qfont;
        lastKern = kern;
        return true;
    });
    const qreal containerWidth = m_textContainer ? m_textContainer->width() : TextContainer().width();
    const qreal padding = m_textContainer ? m_textContainer->lineFragmentPadding() : 0;

    auto layout = std::make_unique<ParagraphLayout>();
    ParagraphLayout &pl = *layout;
    pl.contentLength = contentLength;

    // Glyph properties: separators and tabs are control glyphs; the delegate may rewrite any.
    bool hasProperties = false;
    if (m_delegate) {
        QList<GlyphProperties> properties(length);
        GlyphProperties *proposed = properties.data();
        const QChar *characters = text.constData() + start;
        for (qsizetype i = 0; i < length; ++i) {
            const char16_t c = characters[i].unicode();
            if (i >= contentLength || c == u'\t' || c == lineSeparator)
                proposed[i] = GlyphProperty::controlCharacter;
        }
        m_delegate->shouldGenerateGlyphs(*this, properties, {start, length});
        if (properties.size() == length) {
            for (GlyphProperties p : std::as_const(properties)) {
                if (p) {
                    hasProperties = true;
                    break;
                }
            }
            if (hasProperties)
                pl.properties = properties;
        }
    }
    // Read through a const list: a mutable one would check for sharing on every character.
    const QList<GlyphProperties> &glyphProperties = pl.properties;
    auto propertiesOf = [&](qsizetype relative) {
        return glyphProperties.isEmpty() ? GlyphProperties() : glyphProperties[relative];
    };

    // Anchor boxes and attachments are asked once, not on every round of line breaking.
    struct Box {
        qsizetype character;
        qreal width;
        qreal height;
        bool attachment;
        QImage image;
    };
    // An anchor is carried by one character padded to its width with letter spacing. A no-break
    // space is a justification point and would stretch in a justified line, so there a word
    // joiner carries it: it takes no part in justification and allows no break either.
    const char16_t anchorCarrier = style.alignment == TextAlignment::justified ? wordJoiner : noBreakSpace;
    std::vector<Box> boxes;
    std::vector<bool> hidden(size_t(contentLength), false);
    std::vector<char16_t> replacement(size_t(contentLength), 0);
    for (qsizetype i = 0; i < contentLength; ++i) {
        const char16_t c = text.at(start + i).unicode();
        const GlyphProperties p = propertiesOf(i);
        if (p.testFlag(GlyphProperty::null)) {
            hidden[size_t(i)] = true;
        } else if (p.testFlag(GlyphProperty::controlCharacter)) {
            const ControlCharacterAction proposed = c == u'\t' ? ControlCharacterAction::horizontalTab
                : c == lineSeparator                          ? ControlCharacterAction::lineBreak
                                                              : ControlCharacterAction::zeroAdvancement;
            const ControlCharacterAction action = m_delegate ? m_delegate->shouldUseAction(*this, proposed, start + i) : proposed;
            switch (action) {
            case ControlCharacterAction::horizontalTab:
                replacement[size_t(i)] = u'\t';
                break;
            case ControlCharacterAction::lineBreak:
            case ControlCharacterAction::paragraphBreak:
            case ControlCharacterAction::containerBreak:
                replacement[size_t(i)] = lineSeparator;
                break;
            case ControlCharacterAction::whitespace: {
                const QRectF box = m_delegate->boundingBoxForControlGlyph(*this, start + i, m_textContainer,
                                                                         QRectF(0, d->top(index), containerWidth, 0),
                                                                         QPointF(0, d->top(index)), start + i);
                boxes.push_back({i, std::max<qreal>(0, box.width()), std::max<qreal>(0, box.height()), false, {}});
                replacement[size_t(i)] = anchorCarrier;
                break;
            }
            case ControlCharacterAction::zeroAdvancement:
                boxes.push_back({i, 0, 0, false, {}});
                replacement[size_t(i)] = anchorCarrier;
                break;
            }
        } else if (c == attachmentCharacter) {
            const AttributeValue value = m_textStorage->attribute(TextAttribute::attachment, start + i);
            if (const auto image = value.image()) {
                const QSizeF size = image->deviceIndependentSize();
                boxes.push_back({i, size.width(), size.height(), true, *image});
                replacement[size_t(i)] = anchorCarrier;
            } else if (const auto attachment = value.object<TextAttachment>()) {
                const QRectF fragment(0, d->top(index), containerWidth, 0);
                const QRectF bounds = attachment->attachmentBounds(m_textContainer, fragment, fragment.topLeft(), start + i);
                boxes.push_back({i, std::max<qreal>(0, bounds.width()), std::max<qreal>(0, bounds.height()), true,
                                 attachment->image()});
                replacement[size_t(i)] = anchorCarrier;
            }
        }
    }
    // A surrogate pair is shown or hidden as a whole, by its first unit.
    for (qsizetype i = 1; i < contentLength; ++i) {
        if (text.at(start + i).isLowSurrogate() && text.at(start + i - 1).isHighSurrogate())
            hidden[size_t(i)] = hidden[size_t(i - 1)];
    }
    bool anyHidden = false;
    for (bool h : hidden)
        anyHidden = anyHidden || h;
    pl.collapsed = contentLength > 0 && boxes.empty() && std::all_of(hidden.begin(), hidden.end(), [](bool h) { return h; });

    const int baseFace = d->charFormat(baseFont, 0).face;
    // Text in the layout's own font needs no format: each format range costs Qt a format lookup
    // and a font resolved afresh for every script item it covers.
    for (RunFormat &run : runFormats)
        run.inLayoutFont = run.kern == 0 && run.font == baseFont;

    std::vector<qsizetype> noBreakBefore; // relative characters before which no line may break
    // Relative characters before which a long word may break with a drawn hyphen: a soft hyphen
    // goes there in the display string only, so the stored text stays as it was.
    std::vector<qsizetype> hyphenBefore;
    std::vector<qsizetype> hyphenatedWords; // the first letters of words already given their points
    const bool hyphenates = style.hyphenationFactor > 0;
    // The base direction is that of the first strong character, as the natural writing direction
    // means; a paragraph without one reads left to right.
    const QStringView content = QStringView(text).mid(start, contentLength);
    pl.rightToLeft = content.isRightToLeft();
    pl.mixedDirections = pl.rightToLeft;
    for (qsizetype i = 0; i < contentLength && !pl.mixedDirections; ++i) {
        const QChar c = content[i];
        if (c.unicode() >= 0x0590)
            pl.mixedDirections = isRightToLeftCharacter(c.direction());
    }
    // Our line layout aligns in absolute terms: natural is the leading side, right for a
    // right-to-left paragraph.
    Qt::Alignment alignment = qtAlignment(style.alignment);
    if (alignment == Qt::AlignLeading)
        alignment = pl.rightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    QTextOption option(alignment);
    option.setTextDirection(pl.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(style.defaultTabInterval > 0 ? style.defaultTabInterval : 28);

    for (int round = 0;; ++round) {
        // The display string and the maps between it and the storage.
        pl.display.clear();
        pl.toDisplay.clear();
        pl.toStorage.clear();
        pl.anchors.clear();
        const bool identity = !anyHidden && boxes.empty() && noBreakBefore.empty() && hyphenBefore.empty();
        if (identity) {
            pl.display = text.mid(start, contentLength);
        } else {
            // Written in place into room for every character and joiner, then cut to what is shown.
            const size_t room = size_t(contentLength) + noBreakBefore.size() + hyphenBefore.size();
            pl.toDisplay.resize(size_t(contentLength) + 1);
            pl.toStorage.resize(room + 1);
            pl.display.resize(qsizetype(room));
            QChar *shown = pl.display.data();
            const QChar *source = text.constData() + start;
            int count = 0;
            size_t box = 0;
            size_t joiner = 0;
            size_t hyphen = 0;
            for (qsizetype i = 0; i < contentLength; ++i) {
                while (hyphen < hyphenBefore.size() && hyphenBefore[hyphen] < i)
                    ++hyphen;
                if (hyphen < hyphenBefore.size() && hyphenBefore[hyphen] == i && !hidden[size_t(i)]
                    && !std::binary_search(noBreakBefore.begin(), noBreakBefore.end(), i)) {
                    pl.toStorage[size_t(count)] = int(i);
                    shown[count++] = QChar(softHyphen);
                }
                if (joiner < noBreakBefore.size() && noBreakBefore[joiner] == i) {
                    // The line breaker still breaks after a space followed by a word joiner, so a
                    // space there becomes a no-break space of the same width.
                    if (count > 0 && shown[count - 1] == u' ') {
                        shown[count - 1] = QChar(noBreakSpace);
                    } else {
                        pl.toStorage[size_t(count)] = int(i);
                        shown[count++] = QChar(wordJoiner);
                    }
                    ++joiner;
                }
                pl.toDisplay[size_t(i)] = count;
                if (hidden[size_t(i)])
                    continue;
                pl.toStorage[size_t(count)] = int(i);
                while (box < boxes.size() && boxes[box].character < i)
                    ++box;
                if (box < boxes.size() && boxes[box].character == i) {
                    const Box &b = boxes[box];
                    pl.anchors.push_back({count, i, b.width, b.height, b.attachment, b.image});
                }
                shown[count++] = replacement[size_t(i)] ? QChar(replacement[size_t(i)]) : source[i];
            }
            pl.display.truncate(count);
            pl.toDisplay[size_t(contentLength)] = count;
            pl.toStorage[size_t(count)] = int(contentLength);
            pl.toStorage.resize(size_t(count) + 1);
        }

        QList<QTextLayout::FormatRange> formats;
        std::vector<ShapedRunCache::FaceRange> faces;
        formats.reserve(qsizetype(runFormats.size() + pl.anchors.size() * 2));
        faces.reserve(size_t(formats.capacity()));
        auto addFormat = [&](int from, int count, const QTextCharFormat &format, int face) {
            formats.append({from, count, format});
            faces.push_back({from, from + count, face});
        };
        size_t anchor = 0;
        for (const RunFormat &run : runFormats) {
            const QTextCharFormat &format = run.format;
            int from = pl.displayPosition(run.range.location);
            const int to = pl.displayPosition(run.range.end());
            // Anchors get the run's format with the letter spacing that pads them to their width.
            while (anchor < pl.anchors.size() && pl.anchors[anchor].displayPosition < to) {
                const Anchor &a = pl.anchors[anchor];
                if (a.displayPosition > from && !run.inLayoutFont)
                    addFormat(from, a.displayPosition - from, format, run.face);
                const Private::PaddedFormat &padded = d->paddedFormat(format, run.font, run.kern, anchorCarrier, a.width);
                addFormat(a.displayPosition, 1, padded.format, padded.face);
                from = a.displayPosition + 1;
                ++anchor;
            }
            if (to > from && !run.inLayoutFont)
                addFormat(from, to - from, format, run.face);
        }

        addEmojiFormats(pl.display, formats);

        QTextLayout &tl = pl.layout;
        tl.clearLayout();
        tl.setText(pl.display);
        tl.setFont(baseFont);
        tl.setFormats(formats);
        tl.setTextOption(option);
        tl.setCacheEnabled(true);
        tl.beginLayout();
        d->shapedRuns.shapeItems(tl, baseFace, faces);
        const qreal area = containerWidth - 2 * padding;
        for (;;) {
            QTextLine line = tl.createLine();
            if (!line.isValid())
                break;
            const qreal indent = line.lineNumber() == 0 && !continuesLine ? style.firstLineHeadIndent : style.headIndent;
            const qreal right = style.tailIndent > 0 ? style.tailIndent : area + style.tailIndent;
            line.setLineWidth(std::max<qreal>(right - indent, 1));
            line.setPosition(QPointF(padding + indent, 0));
        }
        tl.endLayout();

        if (tl.lineCount() < 2 || round >= maximumBreakRounds)
            break;
        bool refused = false;
        for (int k = 1; m_delegate && k < tl.lineCount(); ++k) {
            const qsizetype relative = pl.firstCharacterAtOrAfter(tl.lineAt(k).textStart());
            if (relative >= contentLength || std::binary_search(noBreakBefore.begin(), noBreakBefore.end(), relative))
                continue;
            if (!m_delegate->shouldBreakLineByWordBeforeCharacter(*this, start + relative)) {
                noBreakBefore.insert(std::upper_bound(noBreakBefore.begin(), noBreakBefore.end(), relative), relative);
                refused = true;
            }
        }
        const bool hyphenated = hyphenates && addHyphenationPoints(pl, text, start, style.hyphenationFactor, hyphenatedWords, hyphenBefore);
        if (!refused && !hyphenated)
            break;
    }

    // Line fragments.
    QTextLayout &tl = pl.layout;
    const qreal paragraphTop = d->top(index);
    const bool firstGlyphHidden = contentLength > 0 && hidden[0];
    const qreal before = start > 0 && !firstGlyphHidden && !continuesLine ? style.paragraphSpacingBefore : 0;
    qreal y = 0;
    pl.lines.resize(size_t(tl.lineCount()));
    for (int k = 0; k < tl.lineCount(); ++k) {
        Line &line = pl.lines[size_t(k)];
        const QTextLine ql = tl.lineAt(k);
        line.qtLine = k;
        line.displayStart = ql.textStart();
        line.displayLength = ql.textLength();
        line.glyphStart = k == 0 ? 0 : pl.firstCharacterAtOrAfter(line.displayStart);
        if (k > 0)
            pl.lines[size_t(k) - 1].glyphEnd = line.glyphStart;
        line.glyphEnd = length;
        line.qtAscent = ql.ascent();
    }
    for (int k = 0; k < tl.lineCount(); ++k) {
        Line &line = pl.lines[size_t(k)];
        const QTextLine ql = tl.lineAt(k);
        qreal ascent = ql.ascent();
        qreal descent = ql.descent();
        qreal leading = std::max<qreal>(0, ql.leading());
        for (const Anchor &a : pl.anchors) {
            if (a.displayPosition < line.displayStart || a.displayPosition >= line.displayStart + std::max(line.displayLength, 1))
                continue;
            if (a.attachment)
                ascent = std::max(ascent, a.height);
            else if (a.height > ascent + descent)
                ascent += a.height - (ascent + descent);
        }
        qreal lineHeight = ascent + descent + leading;
        qreal baseline = ascent;
        qreal spacingBefore = k == 0 ? before : 0;
        qreal spacingAfter = k + 1 == tl.lineCount() && !lineGoesOn ? style.paragraphSpacing : 0;
        qreal lineSpacing = style.lineSpacing;
        if (pl.collapsed) {
            lineHeight = baseline = spacingBefore = spacingAfter = lineSpacing = 0;
        } else {
            // The extra height of a multiple goes above the glyphs, as the minimum's does.
            if (style.lineHeightMultiple > 0) {
                const qreal multiplied = lineHeight * style.lineHeightMultiple;
                baseline += multiplied - lineHeight;
                lineHeight = multiplied;
            }
            if (style.minimumLineHeight > 0 && lineHeight < style.minimumLineHeight) {
                baseline += style.minimumLineHeight - lineHeight;
                lineHeight = style.minimumLineHeight;
            }
            if (style.maximumLineHeight > 0 && lineHeight > style.maximumLineHeight) {
                baseline -= lineHeight - style.maximumLineHeight;
                lineHeight = style.maximumLineHeight;
            }
        }
        QRectF rect(0, paragraphTop + y, containerWidth, spacingBefore + lineHeight + lineSpacing + spacingAfter);
        const QRectF natural = ql.naturalTextRect();
        QRectF used(natural.x() - padding, rect.y() + spacingBefore, pl.collapsed ? 0 : natural.width() + 2 * padding, lineHeight);
        qreal baselineOffset = spacingBefore + baseline;
        if (m_delegate) {
            const TextRange glyphs = TextRange::fromBounds(start + line.glyphStart, start + line.glyphEnd);
            m_delegate->shouldSetLineFragmentRect(*this, rect, used, baselineOffset, m_textContainer, glyphs);
        }
        line.rect = rect.translated(0, -paragraphTop);
        line.usedRect = used.translated(0, -paragraphTop);
        line.baselineOffset = baselineOffset;
        y = line.rect.bottom();
    }

    qreal usedRight = 0;
    for (const Line &line : pl.lines)
        usedRight = std::max(usedRight, line.usedRect.right());
    // Not yet in use: a query that wants it stamps it; until then it is the first to go.
    paragraph.lastUse = 0;
    paragraph.layout = std::move(layout);
    ++d->layoutsSinceTrim;
    if (!paragraph.valid) {
        paragraph.valid = true;
        --d->invalidCount;
    }
    paragraph.measured = true;
    d->setHeight(index, y);
    d->setUsedRight(index, usedRight);
}

