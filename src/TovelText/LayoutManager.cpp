#include "TovelText/LayoutManager.h"

#include "TovelCore/Support/TextLines.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr char16_t noBreakSpace = 0x00A0;
constexpr char16_t wordJoiner = 0x2060;
constexpr char16_t lineSeparator = 0x2028;
// How many times a paragraph is broken again after the delegate refused a break.
constexpr int maximumBreakRounds = 8;

// Prefix sums with logarithmic update and search; rebuilt in linear time when paragraphs are
// inserted or removed.
template<class T> class Fenwick {
public:
    void build(const std::vector<T> &values)
    {
        m_tree.assign(values.size() + 1, T());
        for (size_t i = 0; i < values.size(); ++i) {
            m_tree[i + 1] += values[i];
            const size_t parent = (i + 1) + ((i + 1) & -(i + 1));
            if (parent < m_tree.size())
                m_tree[parent] += m_tree[i + 1];
        }
    }
    qsizetype size() const { return qsizetype(m_tree.size()) - 1; }
    void add(qsizetype index, T delta)
    {
        for (size_t i = size_t(index) + 1; i < m_tree.size(); i += i & -i)
            m_tree[i] += delta;
    }
    // Sum of the first `count` values.
    T prefix(qsizetype count) const
    {
        T sum = T();
        for (size_t i = size_t(std::min(count, size())); i > 0; i -= i & -i)
            sum += m_tree[i];
        return sum;
    }
    T total() const { return prefix(size()); }
    // The first index whose prefix sum including itself exceeds `target`; size() when none does.
    qsizetype upperBound(T target) const
    {
        size_t position = 0;
        size_t step = 1;
        while (step * 2 < m_tree.size())
            step *= 2;
        for (; step > 0; step /= 2) {
            if (position + step < m_tree.size() && !(target < m_tree[position + step])) {
                position += step;
                target -= m_tree[position];
            }
        }
        return qsizetype(position);
    }

private:
    std::vector<T> m_tree;
};

struct Line {
    int qtLine = 0;
    int displayStart = 0;
    int displayLength = 0;
    qsizetype glyphStart = 0; // relative to the paragraph
    qsizetype glyphEnd = 0;
    QRectF rect; // y relative to the paragraph's top
    QRectF usedRect;
    qreal baselineOffset = 0;
    qreal qtAscent = 0;
};

struct Anchor {
    int displayPosition = 0;
    qsizetype character = 0; // relative
    qreal width = 0;
    qreal height = 0;
    bool attachment = false;
    QImage image;
};

} // namespace

struct ParagraphLayout {
    QTextLayout layout;
    QString display;
    qsizetype contentLength = 0;
    std::vector<int> toDisplay; // relative character → display position; empty for the identity
    std::vector<int> toStorage; // display position → relative character; empty for the identity
    QList<GlyphProperties> properties; // empty when no glyph has a property
    std::vector<Line> lines;
    std::vector<Anchor> anchors;
    bool collapsed = false;

    int displayPosition(qsizetype relative) const
    {
        const qsizetype r = std::clamp<qsizetype>(relative, 0, contentLength);
        return toDisplay.empty() ? int(r) : toDisplay[size_t(r)];
    }
    qsizetype storagePosition(int display) const
    {
        const int d = std::clamp(display, 0, int(this->display.size()));
        return toStorage.empty() ? qsizetype(d) : toStorage[size_t(d)];
    }
    // The first character shown at or after the display position.
    qsizetype firstCharacterAtOrAfter(int display) const
    {
        if (toDisplay.empty())
            return std::min<qsizetype>(display, contentLength);
        return qsizetype(std::lower_bound(toDisplay.begin(), toDisplay.end(), display) - toDisplay.begin());
    }
    size_t lineOf(qsizetype relative) const
    {
        auto it = std::upper_bound(lines.begin(), lines.end(), relative,
                                   [](qsizetype r, const Line &line) { return r < line.glyphStart; });
        return it == lines.begin() ? 0 : size_t(it - lines.begin()) - 1;
    }
    QTextLine qtLine(const Line &line) const { return layout.lineAt(line.qtLine); }
};

struct LayoutManager::Private {
    struct Paragraph {
        qsizetype length = 0; // with its separator
        bool valid = false;
        qreal height = 0;
        std::unique_ptr<ParagraphLayout> layout;
    };

    std::vector<Paragraph> paragraphs;
    Fenwick<qsizetype> lengths;
    Fenwick<qreal> heights;
    qsizetype invalidCount = 0;
    bool extraValid = false;
    QRectF extraRect;
    QRectF extraUsedRect;

    void rebuildSums()
    {
        std::vector<qsizetype> lengthValues;
        std::vector<qreal> heightValues;
        lengthValues.reserve(paragraphs.size());
        heightValues.reserve(paragraphs.size());
        for (const Paragraph &p : paragraphs) {
            lengthValues.push_back(p.length);
            heightValues.push_back(p.height);
        }
        lengths.build(lengthValues);
        heights.build(heightValues);
    }
    qsizetype count() const { return qsizetype(paragraphs.size()); }
    qsizetype start(qsizetype index) const { return lengths.prefix(index); }
    qreal top(qsizetype index) const { return heights.prefix(index); }
    // The paragraph holding the character; -1 for an empty text.
    qsizetype paragraphOf(qsizetype character) const
    {
        if (paragraphs.empty())
            return -1;
        return std::min(lengths.upperBound(std::max<qsizetype>(character, 0)), count() - 1);
    }
    void invalidate(qsizetype index)
    {
        Paragraph &p = paragraphs[size_t(index)];
        if (p.valid) {
            p.valid = false;
            ++invalidCount;
        }
        extraValid = false;
    }
};

namespace {

std::vector<qsizetype> splitParagraphs(const QString &text, qsizetype from, qsizetype to)
{
    std::vector<qsizetype> result;
    qsizetype start = from;
    for (qsizetype i = from; i < to;) {
        const qsizetype terminator = TextLines::terminatorLength(text, i);
        if (terminator > 0) {
            i = std::min(i + terminator, to);
            result.push_back(i - start);
            start = i;
        } else {
            ++i;
        }
    }
    if (start < to)
        result.push_back(to - start);
    return result;
}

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
    case TextAlignment::right:
        return Qt::AlignRight;
    case TextAlignment::center:
        return Qt::AlignHCenter;
    case TextAlignment::justified:
        return Qt::AlignJustify;
    case TextAlignment::natural:
    case TextAlignment::left:
        break;
    }
    return Qt::AlignLeft;
}

QTextCharFormat formatFor(const TextAttributes &attributes, const Font &defaultFont)
{
    QTextCharFormat format;
    const std::optional<Font> font = attributes.value(TextAttribute::font).font();
    format.setFont(font ? font->qfont() : defaultFont.qfont());
    if (const std::optional<double> kern = attributes.value(TextAttribute::kern).number(); kern && *kern != 0) {
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(*kern);
    }
    return format;
}

} // namespace

// ---------------------------------------------------------------------------------------------

LayoutManager::LayoutManager(QObject *parent)
    : QObject(parent), m_defaultFont(Font::systemFont(12)), m_defaultForegroundColor(QColor(Qt::black), QColor(Qt::white)),
      d(std::make_unique<Private>())
{
}

LayoutManager::~LayoutManager()
{
    if (m_textStorage)
        m_textStorage->m_layoutManagers.removeOne(this);
    if (m_textContainer)
        m_textContainer->m_layoutManager = nullptr;
}

void LayoutManager::addTextContainer(TextContainer *container)
{
    if (!container || container == m_textContainer)
        return;
    if (container->m_layoutManager)
        container->m_layoutManager->removeTextContainer(container);
    if (m_textContainer)
        m_textContainer->m_layoutManager = nullptr;
    m_textContainer = container;
    container->m_layoutManager = this;
    textContainerChangedGeometry(container);
}

void LayoutManager::removeTextContainer(TextContainer *container)
{
    if (!container || container != m_textContainer)
        return;
    container->m_layoutManager = nullptr;
    m_textContainer = nullptr;
    textContainerChangedGeometry(nullptr);
}

QList<TextContainer *> LayoutManager::textContainers() const
{
    return m_textContainer ? QList<TextContainer *>{m_textContainer} : QList<TextContainer *>{};
}

void LayoutManager::setDefaultFont(const Font &font)
{
    m_defaultFont = font;
    invalidateLayoutForCharacterRange({0, numberOfGlyphs()});
}

void LayoutManager::setDarkAppearance(bool dark)
{
    if (dark == m_darkAppearance)
        return;
    m_darkAppearance = dark;
    emit displayInvalidated({0, numberOfGlyphs()});
}

void LayoutManager::textStorageChanged()
{
    d->paragraphs.clear();
    d->invalidCount = 0;
    d->extraValid = false;
    const QString text = m_textStorage ? m_textStorage->string() : QString();
    for (qsizetype length : splitParagraphs(text, 0, text.size())) {
        d->paragraphs.push_back({length, false, 0, nullptr});
        ++d->invalidCount;
    }
    d->rebuildSums();
    m_temporary = AttributedString(QString(text.size(), QChar(u' ')));
    emit layoutInvalidated({0, text.size()});
}

void LayoutManager::textContainerChangedGeometry(TextContainer *)
{
    for (qsizetype i = 0; i < d->count(); ++i)
        d->invalidate(i);
    d->extraValid = false;
    emit layoutInvalidated({0, numberOfGlyphs()});
}

void LayoutManager::processEditing(TextStorage *storage, int mask, TextRange range, qsizetype delta)
{
    if (storage != m_textStorage)
        return;
    const QString &text = storage->string();
    if (!(mask & TextStorage::editedCharacters)) {
        invalidateLayoutForCharacterRange(range);
        return;
    }
    const TextRange old{range.location, range.length - delta};
    m_temporary.replaceCharacters(old, QString(range.length, QChar(u' ')), TextAttributes());

    // The paragraphs the change touched, from the start of the first to the end of the last
    // (in the old text), are split again from the new text.
    const qsizetype oldTotal = d->lengths.total();
    qsizetype first = 0;
    qsizetype last = -1;
    qsizetype regionStart = 0;
    qsizetype regionOldEnd = 0;
    if (!d->paragraphs.empty()) {
        first = d->paragraphOf(std::min(old.location, oldTotal - 1));
        last = d->paragraphOf(std::min(old.end(), oldTotal - 1));
        regionStart = d->start(first);
        regionOldEnd = d->start(last) + d->paragraphs[size_t(last)].length;
    }
    qsizetype regionNewEnd = regionOldEnd + delta;
    // A CR and an LF that the change brought together end one paragraph.
    while (first > 0 && regionStart < text.size() && text.at(regionStart) == u'\n' && text.at(regionStart - 1) == u'\r') {
        --first;
        regionStart -= d->paragraphs[size_t(first)].length;
    }
    while (last + 1 < d->count() && regionNewEnd > 0 && regionNewEnd < text.size() && text.at(regionNewEnd) == u'\n'
           && text.at(regionNewEnd - 1) == u'\r') {
        ++last;
        regionOldEnd += d->paragraphs[size_t(last)].length;
        regionNewEnd += d->paragraphs[size_t(last)].length;
    }

    const std::vector<qsizetype> lengths = splitParagraphs(text, regionStart, regionNewEnd);
    const qsizetype removed = last - first + 1;
    const bool sameCount = qsizetype(lengths.size()) == removed;
    for (qsizetype i = first; i <= last; ++i) {
        if (!d->paragraphs[size_t(i)].valid)
            --d->invalidCount;
    }
    if (sameCount) {
        for (size_t k = 0; k < lengths.size(); ++k) {
            Private::Paragraph &p = d->paragraphs[size_t(first) + k];
            d->lengths.add(first + qsizetype(k), lengths[k] - p.length);
            p.length = lengths[k];
            p.valid = false;
            ++d->invalidCount;
        }
    } else {
        std::vector<Private::Paragraph> replacement;
        replacement.reserve(lengths.size());
        for (qsizetype length : lengths)
            replacement.push_back({length, false, 0, nullptr});
        // Keep the old heights as estimates until the new paragraphs are laid out.
        for (size_t k = 0; k < replacement.size() && k < size_t(removed); ++k)
            replacement[k].height = d->paragraphs[size_t(first) + k].height;
        d->invalidCount += qsizetype(lengths.size());
        d->paragraphs.erase(d->paragraphs.begin() + first, d->paragraphs.begin() + first + removed);
        d->paragraphs.insert(d->paragraphs.begin() + first, std::make_move_iterator(replacement.begin()),
                             std::make_move_iterator(replacement.end()));
        d->rebuildSums();
    }
    d->extraValid = false;
    emit layoutInvalidated(TextRange::fromBounds(regionStart, regionNewEnd));
}

qsizetype LayoutManager::numberOfGlyphs() const
{
    return m_textStorage ? m_textStorage->length() : 0;
}

qsizetype LayoutManager::glyphIndexForCharacter(qsizetype characterIndex) const
{
    return std::clamp<qsizetype>(characterIndex, 0, numberOfGlyphs());
}

qsizetype LayoutManager::characterIndexForGlyph(qsizetype glyphIndex) const
{
    return std::clamp<qsizetype>(glyphIndex, 0, numberOfGlyphs());
}

TextRange LayoutManager::characterRangeForGlyphRange(TextRange glyphRange, TextRange *actualGlyphRange) const
{
    const TextRange r = glyphRange.clamped(numberOfGlyphs());
    if (actualGlyphRange)
        *actualGlyphRange = r;
    return r;
}

TextRange LayoutManager::glyphRangeForCharacterRange(TextRange characterRange, TextRange *actualCharacterRange) const
{
    const TextRange r = characterRange.clamped(numberOfGlyphs());
    if (actualCharacterRange)
        *actualCharacterRange = r;
    return r;
}

Font LayoutManager::fontAt(qsizetype characterIndex) const
{
    if (m_textStorage) {
        if (const std::optional<Font> font = m_textStorage->attribute(TextAttribute::font, characterIndex).font())
            return *font;
    }
    return m_defaultFont;
}

ParagraphStyle LayoutManager::paragraphStyleAt(qsizetype characterIndex) const
{
    if (m_textStorage) {
        if (const auto style = m_textStorage->attribute(TextAttribute::paragraphStyle, characterIndex).paragraphStyle())
            return *style;
    }
    return {};
}

// -- Invalidation and layout ------------------------------------------------------------------

void LayoutManager::invalidateGlyphsForCharacterRange(TextRange characterRange, qsizetype, TextRange *actualCharacterRange)
{
    invalidateLayoutForCharacterRange(characterRange, actualCharacterRange);
}

void LayoutManager::invalidateLayoutForCharacterRange(TextRange characterRange, TextRange *actualCharacterRange)
{
    const TextRange r = characterRange.clamped(numberOfGlyphs());
    if (d->paragraphs.empty()) {
        if (actualCharacterRange)
            *actualCharacterRange = {0, 0};
        d->extraValid = false;
        emit layoutInvalidated(r);
        return;
    }
    const qsizetype first = d->paragraphOf(r.location);
    const qsizetype last = d->paragraphOf(r.isEmpty() ? r.location : r.end() - 1);
    for (qsizetype i = first; i <= last; ++i)
        d->invalidate(i);
    const TextRange actual = TextRange::fromBounds(d->start(first), d->start(last) + d->paragraphs[size_t(last)].length);
    if (actualCharacterRange)
        *actualCharacterRange = actual;
    emit layoutInvalidated(actual);
}

void LayoutManager::invalidateDisplayForCharacterRange(TextRange characterRange)
{
    emit displayInvalidated(characterRange.clamped(numberOfGlyphs()));
}

bool LayoutManager::hasLaidOutAll() const
{
    return d->invalidCount == 0 && d->extraValid;
}

void LayoutManager::ensureLayoutForTextContainer(TextContainer *)
{
    if (d->invalidCount > 0) {
        for (qsizetype i = 0; i < d->count() && d->invalidCount > 0; ++i) {
            if (!d->paragraphs[size_t(i)].valid)
                layoutParagraph(i);
        }
    }
    if (!d->extraValid)
        layoutExtraLineFragment();
}

void LayoutManager::ensureLayoutForCharacterRange(TextRange)
{
    // Positions below a paragraph depend on every paragraph above it, so layout stays contiguous.
    ensureLayoutForTextContainer(m_textContainer);
}

void LayoutManager::ensureParagraphGlyphs(qsizetype index)
{
    if (!d->paragraphs[size_t(index)].valid)
        layoutParagraph(index);
}

void LayoutManager::layoutExtraLineFragment()
{
    d->extraValid = true;
    d->extraRect = {};
    d->extraUsedRect = {};
    const qsizetype length = numberOfGlyphs();
    const QString text = m_textStorage ? m_textStorage->string() : QString();
    if (length > 0 && !TextLines::isParagraphSeparator(text.at(length - 1)))
        return;
    const Font font = length > 0 ? fontAt(length - 1) : m_defaultFont;
    const ParagraphStyle style = length > 0 ? paragraphStyleAt(length - 1) : ParagraphStyle();
    qreal lineHeight = font.defaultLineHeight();
    if (style.minimumLineHeight > 0)
        lineHeight = std::max(lineHeight, style.minimumLineHeight);
    if (style.maximumLineHeight > 0)
        lineHeight = std::min(lineHeight, style.maximumLineHeight);
    const qreal width = m_textContainer ? m_textContainer->width() : 0;
    const qreal padding = m_textContainer ? m_textContainer->lineFragmentPadding() : 0;
    const qreal y = d->heights.total();
    d->extraRect = QRectF(0, y, width, lineHeight + style.lineSpacing);
    d->extraUsedRect = QRectF(style.firstLineHeadIndent, y, 2 * padding, lineHeight);
}

// -- One paragraph ----------------------------------------------------------------------------

void LayoutManager::layoutParagraph(qsizetype index)
{
    Private::Paragraph &paragraph = d->paragraphs[size_t(index)];
    const QString &text = m_textStorage->string();
    const qsizetype start = d->start(index);
    const qsizetype length = paragraph.length;
    const qsizetype contentLength = contentLengthOf(text, start, length);
    const ParagraphStyle style = paragraphStyleAt(start);
    const qreal containerWidth = m_textContainer ? m_textContainer->width() : TextContainer().width();
    const qreal padding = m_textContainer ? m_textContainer->lineFragmentPadding() : 0;

    auto layout = std::make_unique<ParagraphLayout>();
    ParagraphLayout &pl = *layout;
    pl.contentLength = contentLength;

    // Glyph properties: separators and tabs are control glyphs; the delegate may rewrite any.
    bool hasProperties = false;
    if (m_delegate) {
        QList<GlyphProperties> properties(length);
        for (qsizetype i = 0; i < length; ++i) {
            const char16_t c = text.at(start + i).unicode();
            if (i >= contentLength || c == u'\t' || c == lineSeparator)
                properties[i] = GlyphProperty::controlCharacter;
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
    auto propertiesOf = [&](qsizetype relative) {
        return pl.properties.isEmpty() ? GlyphProperties() : pl.properties[relative];
    };

    // Anchor boxes and attachments are asked once, not on every round of line breaking.
    struct Box {
        qsizetype character;
        qreal width;
        qreal height;
        bool attachment;
        QImage image;
    };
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
                replacement[size_t(i)] = noBreakSpace;
                break;
            }
            case ControlCharacterAction::zeroAdvancement:
                boxes.push_back({i, 0, 0, false, {}});
                replacement[size_t(i)] = noBreakSpace;
                break;
            }
        } else if (c == attachmentCharacter) {
            if (const auto image = m_textStorage->attribute(TextAttribute::attachment, start + i).image()) {
                const QSizeF size = image->deviceIndependentSize();
                boxes.push_back({i, size.width(), size.height(), true, *image});
                replacement[size_t(i)] = noBreakSpace;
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

    // Character formats per run of attributes.
    std::vector<std::pair<TextRange, QTextCharFormat>> runFormats;
    m_textStorage->enumerateAttributes({start, contentLength}, [&](const TextAttributes &attributes, TextRange range, bool &) {
        runFormats.push_back({range.shifted(-start), formatFor(attributes, m_defaultFont)});
    });
    const Font baseFont = fontAt(start);

    std::vector<qsizetype> noBreakBefore; // relative characters before which no line may break
    QTextOption option(qtAlignment(style.alignment));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(style.defaultTabInterval > 0 ? style.defaultTabInterval : 28);

    for (int round = 0;; ++round) {
        // The display string and the maps between it and the storage.
        pl.display.clear();
        pl.display.reserve(contentLength + qsizetype(noBreakBefore.size()));
        pl.toDisplay.clear();
        pl.toStorage.clear();
        pl.anchors.clear();
        const bool identity = !anyHidden && boxes.empty() && noBreakBefore.empty();
        if (identity) {
            pl.display = text.mid(start, contentLength);
        } else {
            pl.toDisplay.resize(size_t(contentLength) + 1);
            size_t box = 0;
            size_t joiner = 0;
            for (qsizetype i = 0; i < contentLength; ++i) {
                if (joiner < noBreakBefore.size() && noBreakBefore[joiner] == i) {
                    // The line breaker still breaks after a space followed by a word joiner, so a
                    // space there becomes a no-break space of the same width.
                    if (!pl.display.isEmpty() && pl.display.back() == u' ') {
                        pl.display.back() = QChar(noBreakSpace);
                    } else {
                        pl.toStorage.push_back(int(i));
                        pl.display.append(QChar(wordJoiner));
                    }
                    ++joiner;
                }
                pl.toDisplay[size_t(i)] = int(pl.display.size());
                if (hidden[size_t(i)])
                    continue;
                pl.toStorage.push_back(int(i));
                while (box < boxes.size() && boxes[box].character < i)
                    ++box;
                if (box < boxes.size() && boxes[box].character == i) {
                    const Box &b = boxes[box];
                    pl.anchors.push_back({int(pl.display.size()), i, b.width, b.height, b.attachment, b.image});
                }
                pl.display.append(replacement[size_t(i)] ? QChar(replacement[size_t(i)]) : text.at(start + i));
            }
            pl.toDisplay[size_t(contentLength)] = int(pl.display.size());
            pl.toStorage.push_back(int(contentLength));
        }

        QList<QTextLayout::FormatRange> formats;
        formats.reserve(qsizetype(runFormats.size() + pl.anchors.size() * 2));
        size_t anchor = 0;
        for (const auto &[range, format] : runFormats) {
            int from = pl.displayPosition(range.location);
            const int to = pl.displayPosition(range.end());
            // Anchors get the run's format with the letter spacing that pads them to their width.
            while (anchor < pl.anchors.size() && pl.anchors[anchor].displayPosition < to) {
                const Anchor &a = pl.anchors[anchor];
                if (a.displayPosition > from)
                    formats.append({from, a.displayPosition - from, format});
                QTextCharFormat padded = format;
                const qreal natural = QFontMetricsF(format.font()).horizontalAdvance(QChar(noBreakSpace));
                padded.setFontLetterSpacingType(QFont::AbsoluteSpacing);
                padded.setFontLetterSpacing(a.width - natural);
                formats.append({a.displayPosition, 1, padded});
                from = a.displayPosition + 1;
                ++anchor;
            }
            if (to > from)
                formats.append({from, to - from, format});
        }

        QTextLayout &tl = pl.layout;
        tl.clearLayout();
        tl.setText(pl.display);
        tl.setFont(baseFont.qfont());
        tl.setFormats(formats);
        tl.setTextOption(option);
        tl.setCacheEnabled(true);
        tl.beginLayout();
        const qreal area = containerWidth - 2 * padding;
        for (;;) {
            QTextLine line = tl.createLine();
            if (!line.isValid())
                break;
            const qreal indent = line.lineNumber() == 0 ? style.firstLineHeadIndent : style.headIndent;
            const qreal right = style.tailIndent > 0 ? style.tailIndent : area + style.tailIndent;
            line.setLineWidth(std::max<qreal>(right - indent, 1));
            line.setPosition(QPointF(padding + indent, 0));
        }
        tl.endLayout();

        if (!m_delegate || tl.lineCount() < 2 || round >= maximumBreakRounds)
            break;
        bool refused = false;
        for (int k = 1; k < tl.lineCount(); ++k) {
            const qsizetype relative = pl.firstCharacterAtOrAfter(tl.lineAt(k).textStart());
            if (relative >= contentLength || std::binary_search(noBreakBefore.begin(), noBreakBefore.end(), relative))
                continue;
            if (!m_delegate->shouldBreakLineByWordBeforeCharacter(*this, start + relative)) {
                noBreakBefore.insert(std::upper_bound(noBreakBefore.begin(), noBreakBefore.end(), relative), relative);
                refused = true;
            }
        }
        if (!refused)
            break;
    }

    // Line fragments.
    QTextLayout &tl = pl.layout;
    const qreal paragraphTop = d->top(index);
    const bool firstGlyphHidden = contentLength > 0 && hidden[0];
    const qreal before = start > 0 && !firstGlyphHidden ? style.paragraphSpacingBefore : 0;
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
        qreal spacingAfter = k + 1 == tl.lineCount() ? style.paragraphSpacing : 0;
        qreal lineSpacing = style.lineSpacing;
        if (pl.collapsed) {
            lineHeight = baseline = spacingBefore = spacingAfter = lineSpacing = 0;
        } else {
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

    const qreal oldHeight = paragraph.height;
    paragraph.height = y;
    paragraph.layout = std::move(layout);
    if (!paragraph.valid) {
        paragraph.valid = true;
        --d->invalidCount;
    }
    if (y != oldHeight) {
        d->heights.add(index, y - oldHeight);
        d->extraValid = false;
    }
}

// -- Queries ----------------------------------------------------------------------------------

bool LayoutManager::locate(qsizetype glyphIndex, qsizetype &paragraph, size_t &line)
{
    if (!m_textStorage || d->paragraphs.empty())
        return false;
    ensureLayoutForTextContainer(m_textContainer);
    paragraph = d->paragraphOf(std::clamp<qsizetype>(glyphIndex, 0, numberOfGlyphs() - 1));
    const ParagraphLayout &pl = *d->paragraphs[size_t(paragraph)].layout;
    line = pl.lineOf(std::clamp<qsizetype>(glyphIndex, 0, numberOfGlyphs() - 1) - d->start(paragraph));
    return true;
}

GlyphProperties LayoutManager::propertyForGlyph(qsizetype glyphIndex)
{
    if (!m_textStorage || glyphIndex < 0 || glyphIndex >= numberOfGlyphs())
        return {};
    const qsizetype paragraph = d->paragraphOf(glyphIndex);
    ensureParagraphGlyphs(paragraph);
    const ParagraphLayout &pl = *d->paragraphs[size_t(paragraph)].layout;
    const qsizetype relative = glyphIndex - d->start(paragraph);
    if (pl.properties.isEmpty())
        return {};
    return pl.properties[relative];
}

QRectF LayoutManager::lineRectForGlyph(qsizetype glyphIndex, TextRange *effectiveGlyphRange, bool usedPart)
{
    qsizetype paragraph;
    size_t line;
    if (!locate(glyphIndex, paragraph, line)) {
        if (effectiveGlyphRange)
            *effectiveGlyphRange = {0, 0};
        return {};
    }
    const Line &l = d->paragraphs[size_t(paragraph)].layout->lines[line];
    const qsizetype start = d->start(paragraph);
    if (effectiveGlyphRange)
        *effectiveGlyphRange = TextRange::fromBounds(start + l.glyphStart, start + l.glyphEnd);
    return (usedPart ? l.usedRect : l.rect).translated(0, d->top(paragraph));
}

QRectF LayoutManager::lineFragmentRectForGlyph(qsizetype glyphIndex, TextRange *effectiveGlyphRange)
{
    return lineRectForGlyph(glyphIndex, effectiveGlyphRange, false);
}

QRectF LayoutManager::lineFragmentUsedRectForGlyph(qsizetype glyphIndex, TextRange *effectiveGlyphRange)
{
    return lineRectForGlyph(glyphIndex, effectiveGlyphRange, true);
}

qreal LayoutManager::baselineOffsetForGlyph(qsizetype glyphIndex)
{
    qsizetype paragraph;
    size_t line;
    if (!locate(glyphIndex, paragraph, line))
        return defaultBaselineOffsetForFont(m_defaultFont);
    return d->paragraphs[size_t(paragraph)].layout->lines[line].baselineOffset;
}

TextContainer *LayoutManager::textContainerForGlyph(qsizetype glyphIndex, TextRange *effectiveGlyphRange)
{
    if (effectiveGlyphRange)
        *effectiveGlyphRange = {0, numberOfGlyphs()};
    return glyphIndex >= 0 && glyphIndex < numberOfGlyphs() ? m_textContainer : nullptr;
}

void LayoutManager::enumerateLineFragmentsForGlyphRange(TextRange glyphRange, const LineFragmentVisitor &body)
{
    if (!m_textStorage || d->paragraphs.empty())
        return;
    ensureLayoutForTextContainer(m_textContainer);
    const TextRange r = glyphRange.clamped(numberOfGlyphs());
    const qsizetype last = r.isEmpty() ? r.location : r.end() - 1;
    qsizetype paragraph = d->paragraphOf(r.location);
    const qsizetype lastParagraph = d->paragraphOf(last);
    qsizetype start = d->start(paragraph);
    qreal top = d->top(paragraph);
    for (; paragraph <= lastParagraph; ++paragraph) {
        const Private::Paragraph &p = d->paragraphs[size_t(paragraph)];
        const ParagraphLayout &pl = *p.layout;
        const size_t firstLine = paragraph == d->paragraphOf(r.location) ? pl.lineOf(r.location - start) : 0;
        for (size_t k = firstLine; k < pl.lines.size(); ++k) {
            const Line &l = pl.lines[k];
            if (start + l.glyphStart > last)
                break;
            bool stop = false;
            body(l.rect.translated(0, top), l.usedRect.translated(0, top), m_textContainer,
                 TextRange::fromBounds(start + l.glyphStart, start + l.glyphEnd), stop);
            if (stop)
                return;
        }
        start += p.length;
        top += p.height;
    }
}

QRectF LayoutManager::extraLineFragmentRect()
{
    ensureLayoutForTextContainer(m_textContainer);
    return d->extraRect;
}

QRectF LayoutManager::extraLineFragmentUsedRect()
{
    ensureLayoutForTextContainer(m_textContainer);
    return d->extraUsedRect;
}

TextContainer *LayoutManager::extraLineFragmentTextContainer()
{
    ensureLayoutForTextContainer(m_textContainer);
    return d->extraRect.isNull() ? nullptr : m_textContainer;
}

QPointF LayoutManager::locationForGlyph(qsizetype glyphIndex)
{
    qsizetype paragraph;
    size_t line;
    if (!locate(glyphIndex, paragraph, line))
        return {m_textContainer ? m_textContainer->lineFragmentPadding() : 0, defaultBaselineOffsetForFont(m_defaultFont)};
    const ParagraphLayout &pl = *d->paragraphs[size_t(paragraph)].layout;
    const Line &l = pl.lines[line];
    const qsizetype relative = std::clamp<qsizetype>(glyphIndex, 0, numberOfGlyphs()) - d->start(paragraph);
    int position = std::clamp(pl.displayPosition(relative), l.displayStart, l.displayStart + l.displayLength);
    return {pl.qtLine(l).cursorToX(&position) - l.rect.x(), l.baselineOffset};
}

QRectF LayoutManager::boundingRectForGlyphRange(TextRange glyphRange, TextContainer *)
{
    QRectF result;
    const TextRange r = glyphRange.clamped(numberOfGlyphs());
    enumerateLineFragmentsForGlyphRange(r, [&](QRectF rect, QRectF, TextContainer *, TextRange lineGlyphs, bool &) {
        const qsizetype from = std::max(r.location, lineGlyphs.location);
        const qsizetype to = std::min(r.end(), lineGlyphs.end());
        const qreal x1 = locationForGlyph(from).x();
        qreal x2 = x1;
        if (to > from) {
            // The trailing edge of the last glyph: where the next glyph would start on this line.
            qsizetype paragraph;
            size_t line;
            locate(from, paragraph, line);
            const ParagraphLayout &pl = *d->paragraphs[size_t(paragraph)].layout;
            const Line &l = pl.lines[line];
            const qsizetype relativeEnd = to - d->start(paragraph);
            int position = std::clamp(pl.displayPosition(relativeEnd), l.displayStart, l.displayStart + l.displayLength);
            if (relativeEnd >= l.glyphEnd && relativeEnd <= pl.contentLength)
                position = l.displayStart + l.displayLength;
            x2 = pl.qtLine(l).cursorToX(&position) - l.rect.x();
        }
        const QRectF piece(rect.x() + std::min(x1, x2), rect.y(), std::abs(x2 - x1), rect.height());
        result = result.isNull() ? piece : result.united(piece);
    });
    return result;
}

TextRange LayoutManager::glyphRangeForBoundingRect(QRectF rect, TextContainer *)
{
    if (!m_textStorage || d->paragraphs.empty())
        return {0, 0};
    ensureLayoutForTextContainer(m_textContainer);
    auto glyphAt = [&](qreal y, bool end) -> qsizetype {
        qsizetype paragraph = std::min(d->heights.upperBound(std::max<qreal>(y, 0)), d->count() - 1);
        const ParagraphLayout &pl = *d->paragraphs[size_t(paragraph)].layout;
        const qreal top = d->top(paragraph);
        size_t line = 0;
        while (line + 1 < pl.lines.size() && pl.lines[line + 1].rect.y() + top <= y)
            ++line;
        const qsizetype start = d->start(paragraph);
        return start + (end ? pl.lines[line].glyphEnd : pl.lines[line].glyphStart);
    };
    return TextRange::fromBounds(glyphAt(rect.top(), false), std::max(glyphAt(rect.top(), false), glyphAt(rect.bottom(), true)));
}

TextRange LayoutManager::glyphRangeForTextContainer(TextContainer *container)
{
    ensureLayoutForTextContainer(container);
    return {0, numberOfGlyphs()};
}

qsizetype LayoutManager::glyphIndexForPoint(QPointF point, TextContainer *container, qreal *fraction)
{
    if (fraction)
        *fraction = 0;
    if (!m_textStorage || d->paragraphs.empty())
        return 0;
    ensureLayoutForTextContainer(container);
    const qsizetype paragraph = std::min(d->heights.upperBound(std::max<qreal>(point.y(), 0)), d->count() - 1);
    const ParagraphLayout &pl = *d->paragraphs[size_t(paragraph)].layout;
    const qreal y = point.y() - d->top(paragraph);
    size_t line = 0;
    while (line + 1 < pl.lines.size() && pl.lines[line + 1].rect.y() <= y)
        ++line;
    const Line &l = pl.lines[line];
    const QTextLine ql = pl.qtLine(l);
    const qsizetype start = d->start(paragraph);
    if (l.displayLength == 0)
        return start + l.glyphStart;
    int position = std::clamp(ql.xToCursor(point.x() - l.rect.x(), QTextLine::CursorOnCharacter), l.displayStart,
                              l.displayStart + l.displayLength - 1);
    if (fraction) {
        int from = position;
        int to = position + 1;
        const qreal x1 = ql.cursorToX(&from);
        const qreal x2 = ql.cursorToX(&to);
        *fraction = x2 != x1 ? std::clamp((point.x() - l.rect.x() - x1) / (x2 - x1), 0.0, 1.0) : 0;
    }
    return start + pl.storagePosition(position);
}

qsizetype LayoutManager::characterIndexForPoint(QPointF point, TextContainer *container, qreal *fraction)
{
    return glyphIndexForPoint(point, container, fraction);
}

qsizetype LayoutManager::insertionIndexForPoint(QPointF point, TextContainer *container)
{
    if (!m_textStorage || d->paragraphs.empty())
        return 0;
    ensureLayoutForTextContainer(container);
    if (!d->extraRect.isNull() && point.y() >= d->extraRect.top())
        return numberOfGlyphs();
    const qsizetype paragraph = std::min(d->heights.upperBound(std::max<qreal>(point.y(), 0)), d->count() - 1);
    const ParagraphLayout &pl = *d->paragraphs[size_t(paragraph)].layout;
    const qreal y = point.y() - d->top(paragraph);
    size_t line = 0;
    while (line + 1 < pl.lines.size() && pl.lines[line + 1].rect.y() <= y)
        ++line;
    const Line &l = pl.lines[line];
    const qsizetype start = d->start(paragraph);
    const int position = std::clamp(pl.qtLine(l).xToCursor(point.x() - l.rect.x(), QTextLine::CursorBetweenCharacters),
                                    l.displayStart, l.displayStart + l.displayLength);
    const qsizetype lineEnd = line + 1 < pl.lines.size() ? l.glyphEnd : pl.contentLength;
    return start + std::clamp(pl.firstCharacterAtOrAfter(position), l.glyphStart, lineEnd);
}

QRectF LayoutManager::insertionPointRect(qsizetype characterIndex, bool upstream)
{
    const qsizetype length = numberOfGlyphs();
    const qsizetype index = std::clamp<qsizetype>(characterIndex, 0, length);
    ensureLayoutForTextContainer(m_textContainer);
    if (index == length && !d->extraRect.isNull()) {
        const qreal padding = m_textContainer ? m_textContainer->lineFragmentPadding() : 0;
        return QRectF(d->extraUsedRect.x() + padding, d->extraUsedRect.y(), 1, d->extraUsedRect.height());
    }
    qsizetype paragraph;
    size_t line;
    if (!locate(index, paragraph, line))
        return {};
    const ParagraphLayout &pl = *d->paragraphs[size_t(paragraph)].layout;
    const qsizetype relative = index - d->start(paragraph);
    // The end of the text without a final separator lies on the last line, after its glyphs.
    if (index == length)
        line = pl.lines.size() - 1;
    else if (upstream && line > 0 && relative == pl.lines[line].glyphStart)
        --line;
    const Line &l = pl.lines[line];
    int position = std::clamp(pl.displayPosition(relative), l.displayStart, l.displayStart + l.displayLength);
    if (relative >= l.glyphEnd && line + 1 < pl.lines.size())
        position = l.displayStart + l.displayLength;
    const qreal x = pl.qtLine(l).cursorToX(&position);
    const qreal top = d->top(paragraph);
    return QRectF(x, l.usedRect.y() + top, 1, l.usedRect.height());
}

QRectF LayoutManager::usedRectForTextContainer(TextContainer *container)
{
    ensureLayoutForTextContainer(container);
    qreal width = 0;
    for (const Private::Paragraph &p : d->paragraphs) {
        for (const Line &l : p.layout->lines)
            width = std::max(width, l.usedRect.right());
    }
    qreal height = d->heights.total();
    if (!d->extraRect.isNull()) {
        width = std::max(width, d->extraUsedRect.right());
        height = d->extraRect.bottom();
    }
    return QRectF(0, 0, width, height);
}

qreal LayoutManager::defaultLineHeightForFont(const Font &font) const
{
    return font.defaultLineHeight();
}

qreal LayoutManager::defaultBaselineOffsetForFont(const Font &font) const
{
    return font.ascender();
}

// -- Temporary attributes ---------------------------------------------------------------------

void LayoutManager::setTemporaryAttributes(const TextAttributes &attributes, TextRange characterRange)
{
    m_temporary.setAttributes(attributes, characterRange);
    invalidateDisplayForCharacterRange(characterRange);
}

void LayoutManager::addTemporaryAttribute(const QString &key, const AttributeValue &value, TextRange characterRange)
{
    m_temporary.addAttribute(key, value, characterRange);
    invalidateDisplayForCharacterRange(characterRange);
}

void LayoutManager::addTemporaryAttributes(const TextAttributes &attributes, TextRange characterRange)
{
    m_temporary.addAttributes(attributes, characterRange);
    invalidateDisplayForCharacterRange(characterRange);
}

void LayoutManager::removeTemporaryAttribute(const QString &key, TextRange characterRange)
{
    m_temporary.removeAttribute(key, characterRange);
    invalidateDisplayForCharacterRange(characterRange);
}

AttributeValue LayoutManager::temporaryAttribute(const QString &key, qsizetype characterIndex, TextRange *effectiveRange) const
{
    return m_temporary.attribute(key, characterIndex, effectiveRange);
}

TextAttributes LayoutManager::temporaryAttributes(qsizetype characterIndex, TextRange *effectiveRange) const
{
    return m_temporary.attributes(characterIndex, effectiveRange);
}

// -- Drawing ----------------------------------------------------------------------------------

namespace {

// The value of a drawing attribute: the temporary attribute wins over the storage's.
AttributeValue drawingAttribute(const TextStorage &storage, const AttributedString &temporary, const QString &key, qsizetype index)
{
    const AttributeValue value = temporary.attribute(key, index);
    return value.isValid() ? value : storage.attribute(key, index);
}

// Calls `body` for each piece of `range` over which neither the storage's nor the temporary value
// of `key` changes.
void enumerateDrawingAttribute(const TextStorage &storage, const AttributedString &temporary, const QString &key, TextRange range,
                               const std::function<void(const AttributeValue &, TextRange)> &body)
{
    storage.enumerateAttribute(key, range, [&](const AttributeValue &stored, TextRange piece, bool &) {
        temporary.enumerateAttribute(key, piece, [&](const AttributeValue &transient, TextRange part, bool &) {
            body(transient.isValid() ? transient : stored, part);
        });
    });
}

} // namespace

void LayoutManager::drawBackgroundForGlyphRange(QPainter &painter, TextRange glyphRange, QPointF origin)
{
    if (!m_textStorage)
        return;
    // Colours resolved while drawing (dynamic ones included) follow this manager's appearance.
    const Color::DrawingAppearance appearance(m_darkAppearance);
    const TextRange range = glyphRange.clamped(numberOfGlyphs());
    enumerateLineFragmentsForGlyphRange(range, [&](QRectF, QRectF usedRect, TextContainer *, TextRange lineGlyphs, bool &) {
        const TextRange visible = lineGlyphs.intersection(range).value_or(TextRange{});
        enumerateDrawingAttribute(*m_textStorage, m_temporary, TextAttribute::backgroundColor, visible,
                                  [&](const AttributeValue &value, TextRange piece) {
                                      const Color *color = value.get<Color>();
                                      if (!color)
                                          return;
                                      QRectF box = boundingRectForGlyphRange(piece, m_textContainer);
                                      if (box.width() <= 0)
                                          return;
                                      box.setTop(usedRect.top());
                                      box.setHeight(usedRect.height());
                                      fillBackgroundRectArray(painter, {box.translated(origin)}, piece, resolvedColor(*color));
                                  });
    });
}

void LayoutManager::fillBackgroundRectArray(QPainter &painter, const QList<QRectF> &rects, TextRange, const QColor &color)
{
    for (const QRectF &rect : rects)
        painter.fillRect(rect, color);
}

void LayoutManager::drawGlyphsForGlyphRange(QPainter &painter, TextRange glyphRange, QPointF origin)
{
    if (!m_textStorage || d->paragraphs.empty())
        return;
    const Color::DrawingAppearance appearance(m_darkAppearance);
    ensureLayoutForTextContainer(m_textContainer);
    const TextRange range = glyphRange.clamped(numberOfGlyphs());
    const qsizetype last = range.isEmpty() ? range.location : range.end() - 1;
    const qsizetype firstParagraph = d->paragraphOf(range.location);
    const qsizetype lastParagraph = d->paragraphOf(last);
    qsizetype start = d->start(firstParagraph);
    qreal top = d->top(firstParagraph);
    for (qsizetype paragraph = firstParagraph; paragraph <= lastParagraph; ++paragraph) {
        const Private::Paragraph &p = d->paragraphs[size_t(paragraph)];
        const ParagraphLayout &pl = *p.layout;
        for (const Line &l : pl.lines) {
            const TextRange lineGlyphs = TextRange::fromBounds(start + l.glyphStart, start + l.glyphEnd);
            const auto visible = lineGlyphs.intersection(range);
            if (!visible || visible->isEmpty() || pl.collapsed)
                continue;
            const QTextLine ql = pl.qtLine(l);
            const QPointF lineOrigin = origin + QPointF(0, top + l.rect.y() + l.baselineOffset - l.qtAscent);
            enumerateDrawingAttribute(*m_textStorage, m_temporary, TextAttribute::foregroundColor, *visible,
                                      [&](const AttributeValue &value, TextRange piece) {
                                          const int from = pl.displayPosition(piece.location - start);
                                          const int to = pl.displayPosition(piece.end() - start);
                                          if (to <= from)
                                              return;
                                          const Color *color = value.get<Color>();
                                          painter.setPen(resolvedColor(color ? *color : m_defaultForegroundColor));
                                          for (const QGlyphRun &run : ql.glyphRuns(from, to - from))
                                              painter.drawGlyphRun(lineOrigin, run);
                                      });
            for (const Anchor &a : pl.anchors) {
                if (!a.attachment || !visible->contains(start + a.character))
                    continue;
                int position = a.displayPosition;
                const qreal x = ql.cursorToX(&position);
                const QRectF target(origin.x() + x, origin.y() + top + l.rect.y() + l.baselineOffset - a.height, a.width, a.height);
                painter.drawImage(target, a.image);
            }
            const QRectF lineRect = l.rect.translated(0, top);
            const qreal baseline = l.baselineOffset;
            for (const QString &key : {TextAttribute::underlineStyle, TextAttribute::strikethroughStyle}) {
                enumerateDrawingAttribute(*m_textStorage, m_temporary, key, *visible, [&](const AttributeValue &value, TextRange piece) {
                    const double *style = value.get<double>();
                    if (!style || int(*style) == UnderlineStyle::none)
                        return;
                    if (key == TextAttribute::underlineStyle)
                        drawUnderlineForGlyphRange(painter, piece, int(*style), baseline, lineRect, lineGlyphs, origin);
                    else
                        drawStrikethroughForGlyphRange(painter, piece, int(*style), baseline, lineRect, lineGlyphs, origin);
                });
            }
        }
        start += p.length;
        top += p.height;
    }
}

// Line separators carry no underline or strikethrough.
TextRange LayoutManager::withoutTrailingLineSeparators(TextRange range) const
{
    while (range.length > 0 && TextLines::isLineSeparator(m_textStorage->string().at(range.end() - 1)))
        --range.length;
    return range;
}

void LayoutManager::drawUnderlineForGlyphRange(QPainter &painter, TextRange glyphRange, int underlineType, qreal baselineOffset,
                                               QRectF lineFragmentRect, TextRange, QPointF containerOrigin)
{
    const TextRange range = withoutTrailingLineSeparators(glyphRange);
    const QRectF box = boundingRectForGlyphRange(range, m_textContainer);
    if (box.width() <= 0)
        return;
    const Font font = fontAt(range.location);
    const QFontMetricsF metrics = font.metrics();
    const AttributeValue colorValue = drawingAttribute(*m_textStorage, m_temporary, TextAttribute::underlineColor, range.location);
    const AttributeValue foreground = drawingAttribute(*m_textStorage, m_temporary, TextAttribute::foregroundColor, range.location);
    const Color *color = colorValue.get<Color>() ? colorValue.get<Color>() : foreground.get<Color>();
    const qreal y = containerOrigin.y() + lineFragmentRect.y() + baselineOffset + metrics.underlinePos();
    drawDecorationLine(painter, underlineType, containerOrigin.x() + box.left(), containerOrigin.x() + box.right(), y,
                       metrics.lineWidth(), resolvedColor(color ? *color : m_defaultForegroundColor));
}

void LayoutManager::drawStrikethroughForGlyphRange(QPainter &painter, TextRange glyphRange, int strikethroughType, qreal baselineOffset,
                                                   QRectF lineFragmentRect, TextRange, QPointF containerOrigin)
{
    const TextRange range = withoutTrailingLineSeparators(glyphRange);
    const QRectF box = boundingRectForGlyphRange(range, m_textContainer);
    if (box.width() <= 0)
        return;
    const QFontMetricsF metrics = fontAt(range.location).metrics();
    const AttributeValue colorValue = drawingAttribute(*m_textStorage, m_temporary, TextAttribute::strikethroughColor, range.location);
    const AttributeValue foreground = drawingAttribute(*m_textStorage, m_temporary, TextAttribute::foregroundColor, range.location);
    const Color *color = colorValue.get<Color>() ? colorValue.get<Color>() : foreground.get<Color>();
    const qreal y = containerOrigin.y() + lineFragmentRect.y() + baselineOffset - metrics.strikeOutPos();
    drawDecorationLine(painter, strikethroughType, containerOrigin.x() + box.left(), containerOrigin.x() + box.right(), y,
                       metrics.lineWidth(), resolvedColor(color ? *color : m_defaultForegroundColor));
}

void LayoutManager::drawDecorationLine(QPainter &painter, int style, qreal x1, qreal x2, qreal y, qreal thickness, const QColor &color)
{
    if (x2 <= x1)
        return;
    const qreal width = (style & 0xFF) == UnderlineStyle::thick ? 2 * thickness : thickness;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap);
    if (style & UnderlineStyle::patternWave) {
        // A zig-zag of half-periods as wide as 2.5 line widths, centred on the line.
        const qreal step = std::max<qreal>(2, 2.5 * thickness);
        const qreal amplitude = std::max<qreal>(1, thickness);
        QPainterPath path(QPointF(x1, y));
        bool up = true;
        for (qreal x = x1 + step; x < x2 + step; x += step, up = !up)
            path.lineTo(std::min(x, x2), y + (up ? -amplitude : amplitude));
        pen.setWidthF(thickness);
        painter.setPen(pen);
        painter.drawPath(path);
        painter.restore();
        return;
    }
    if (style & UnderlineStyle::patternDot)
        pen.setStyle(Qt::DotLine);
    else if (style & UnderlineStyle::patternDash)
        pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.drawLine(QPointF(x1, y), QPointF(x2, y));
    if ((style & 0xFF) == UnderlineStyle::doubleLine)
        painter.drawLine(QPointF(x1, y + 2 * width), QPointF(x2, y + 2 * width));
    painter.restore();
}
