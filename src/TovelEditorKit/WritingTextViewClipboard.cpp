// Copy, Cut and Paste of the writing text view: what is copied is the text as shown, not the
// storage with its hidden marks, and the Markdown source travels with it under a type of our own.
#include "TovelEditorKit/WritingTextView.h"

#include "TovelCore/Html/RtfWriter.h"
#include "TovelEditorKit/EditorPasteboard.h"
#include "TovelEditorKit/MarkdownRichText.h"
#include "TovelEditorKit/WritingTextProjection.h"
#include "TovelText/Pasteboard.h"
#include "TovelText/SystemFonts.h"
#include "TovelText/TextStorage.h"

#include <QFontInfo>
#include <QMimeData>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// The link of a run as text. Each address is written out once per copy: a long selection repeats a
// few addresses on many runs, and encoding one is far dearer than finding it again. The last one
// is compared before the table is hashed, as neighbouring links mostly share theirs.
class LinkTexts {
public:
    QString of(const AttributeValue &link)
    {
        if (const QUrl *url = link.get<QUrl>()) {
            if (m_last && m_last->first == *url)
                return m_last->second;
            auto known = m_written.constFind(*url);
            if (known == m_written.cend())
                known = m_written.insert(*url, url->toString(QUrl::FullyEncoded));
            m_last = std::pair(*url, *known);
            return *known;
        }
        const QString *text = link.get<QString>();
        return text ? *text : QString();
    }

private:
    QHash<QUrl, QString> m_written;
    std::optional<std::pair<QUrl, QString>> m_last;
};

// Whether a line style (underline, strike-through) is set.
bool isLineStyleSet(const AttributeValue &value)
{
    return value.number().value_or(0) != 0;
}

// A monospaced family reads as code; the answer is remembered per family, as asking the font
// database is slow.
bool isMonospaced(const Font &font)
{
    static QHash<QString, bool> known;
    const QString family = font.family();
    if (const auto it = known.constFind(family); it != known.cend())
        return *it;
    const bool fixed = family == SystemFonts::family(FontDesign::monospaced) || QFontInfo(font.qfont()).fixedPitch();
    known.insert(family, fixed);
    return fixed;
}

// What both flavours read of one run's attributes, looked up once for the two of them.
struct RunStyle {
    bool bold = false;
    bool italic = false;
    bool code = false;
    bool underline = false;
    bool strikethrough = false;
    QString fontFamily;
    double pointSize = 0;
    std::optional<RtfRun::Colour> colour;
    QString link;
    friend bool operator==(const RunStyle &, const RunStyle &) = default;
};

// The styles of a projection's runs: each distinct style once, and for each run the index of its own.
class RunStyles {
public:
    const RunStyle &of(qsizetype run) const { return m_table[size_t(m_ofRun[size_t(run)])]; }
    void add(RunStyle style)
    {
        // A style mostly repeats one met shortly before: the table stays small, where a style per
        // run would fill megabytes.
        const qsizetype size = qsizetype(m_table.size());
        for (qsizetype k = size - 1; k >= 0 && k >= size - 4; --k) {
            if (m_table[size_t(k)] == style) {
                m_ofRun.push_back(k);
                return;
            }
        }
        m_ofRun.push_back(size);
        m_table.push_back(std::move(style));
    }

private:
    std::vector<RunStyle> m_table;
    std::vector<qsizetype> m_ofRun;
};

RunStyle styleOf(const TextAttributes &attributes, LinkTexts &links)
{
    RunStyle style;
    // One walk over the run's few keys: searching the map for each wanted key compares whole
    // strings at every step, and a megabyte of runs asks five times per run.
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        const QString &key = it.key();
        const AttributeValue &value = it.value();
        if (key == TextAttribute::font) {
            if (const Font *font = value.get<Font>()) {
                style.fontFamily = font->family();
                style.pointSize = font->pointSize();
                style.bold = font->isBold();
                style.italic = font->isItalic();
                style.code = isMonospaced(*font);
            }
        } else if (key == TextAttribute::foregroundColor) {
            if (const Color *colour = value.get<Color>()) {
                const QColor resolved = colour->light();
                style.colour = RtfRun::Colour{resolved.red(), resolved.green(), resolved.blue()};
            }
        } else if (key == TextAttribute::underlineStyle) {
            style.underline = isLineStyleSet(value);
        } else if (key == TextAttribute::strikethroughStyle) {
            style.strikethrough = isLineStyleSet(value);
        } else if (key == TextAttribute::link) {
            style.link = links.of(value);
        }
    }
    return style;
}

// A piece of a string without a copy, and without the shared count that a copy would raise and
// lower for every run: the runs are read while the projection and the styles live.
QString borrowed(const QString &string, qsizetype start, qsizetype length)
{
    return QString::fromRawData(string.constData() + start, length);
}

QString borrowed(const QString &string)
{
    return string.isEmpty() ? QString() : borrowed(string, 0, string.size());
}

// The Markdown of the runs, each line a run of its own so that marks close before a line ending.
// The runs go to the writer one at a time rather than through a list of tens of thousands.
QString markdownOf(const WritingTextProjection &projection, const RunStyles &styles)
{
    const QString &string = projection.string;
    // The next line feed is found once and passed on from run to run, rather than searched for
    // from each run's start.
    qsizetype lineFeed = -1;
    const auto lineFeedFrom = [&](qsizetype start) {
        if (lineFeed < start) {
            lineFeed = string.indexOf(u'\n', start);
            if (lineFeed < 0)
                lineFeed = string.size();
        }
        return lineFeed;
    };
    MarkdownRichText::RunWriter writer;
    // The text with a few marks per run: a link's address is added when it comes.
    writer.reserve(string.size() + 8 * projection.runs.size());
    RichTextRun piece;
    RichTextRun lineEnd;
    lineEnd.text = QStringLiteral("\n");
    for (qsizetype r = 0; r < projection.runs.size(); ++r) {
        const qsizetype runEnd = projection.runEnd(r);
        const RunStyle &style = styles.of(r);
        piece.bold = style.bold;
        piece.italic = style.italic;
        piece.code = style.code;
        piece.strikethrough = style.strikethrough;
        piece.link = borrowed(style.link);
        qsizetype start = projection.runs[r].start;
        while (start < runEnd) {
            const qsizetype stop = std::min(lineFeedFrom(start), runEnd);
            if (stop > start) {
                piece.text = borrowed(string, start, stop - start);
                writer.add(piece);
            }
            if (stop < runEnd)
                writer.add(lineEnd);
            start = stop + 1;
        }
    }
    return writer.finish();
}

QByteArray rtfOf(const WritingTextProjection &projection, const RunStyles &styles)
{
    RtfWriter::Document document;
    document.reserve(projection.string.size(), projection.runs.size());
    RtfRun run;
    for (qsizetype r = 0; r < projection.runs.size(); ++r) {
        const RunStyle &style = styles.of(r);
        run.text = borrowed(projection.string, projection.runs[r].start, projection.runEnd(r) - projection.runs[r].start);
        run.fontFamily = borrowed(style.fontFamily);
        run.pointSize = style.pointSize;
        run.bold = style.bold;
        run.italic = style.italic;
        run.colour = style.colour;
        run.underline = style.underline;
        run.strikethrough = style.strikethrough;
        run.link = borrowed(style.link);
        document.add(run);
    }
    return document.finish();
}

// Whether the text holds any surrogate, looked for four units at a time: a megabyte is read once
// per copy, and nearly always holds none.
bool hasSurrogates(QStringView text)
{
    const char16_t *units = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    constexpr quint64 high = 0xF800F800F800F800;
    constexpr quint64 surrogate = 0xD800D800D800D800;
    constexpr quint64 ones = 0x0001000100010001;
    constexpr quint64 tops = 0x8000800080008000;
    for (; i + 4 <= n; i += 4) {
        quint64 four;
        std::memcpy(&four, units + i, sizeof four);
        // A unit is a surrogate when its top five bits read 11011: that lane becomes zero here.
        const quint64 lanes = (four & high) ^ surrogate;
        if (((lanes - ones) & ~lanes & tops) != 0)
            return true;
    }
    for (; i < n; ++i) {
        if ((units[i] & 0xF800) == 0xD800)
            return true;
    }
    return false;
}

// Data under our own type that is not UTF-8 did not come from us.
std::optional<QString> strictUtf8(const QByteArray &data)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

void WritingTextView::copy()
{
    const TextStorage *storage = textStorage();
    const TextRange range = selectedRange();
    if (!storage || range.isEmpty() || range.location < 0 || range.end() > storage->length())
        return;
    using Part = WritingTextProjection::Part;
    RunStyles styles;
    LinkTexts links;
    const WritingTextProjection projection = WritingTextProjection::of(
        *storage, range, richObjectAccessibilityLabels.isEmpty() ? Part::attributes : Part::attributes | Part::positions,
        [&](const TextAttributes &attributes) { styles.add(styleOf(attributes, links)); });
    std::optional<QString> markdown = onCopySource ? onCopySource(range) : std::nullopt;
    if (!markdown)
        markdown = markdownOf(projection, styles);
    const QString plain = projection.plainText(richObjectAccessibilityLabels);
    const QByteArray rtf = rtfOf(projection, styles);

    // Written as the pasteboard's own write would, without taking the plain text through UTF-8
    // and back; only a lone surrogate, which that trip would replace, makes it worth taking, and
    // text without surrogates has none.
    auto *data = new QMimeData;
    if (!rtf.isEmpty())
        data->setData(Pasteboard::rtf, rtf);
    data->setText(hasSurrogates(plain) ? QString::fromUtf8(plain.toUtf8()) : plain);
    data->setData(EditorPasteboard::renderedSourcePasteboardType, markdown->toUtf8());
    EditorPasteboard::current().setMimeData(data);
}

void WritingTextView::cut()
{
    const TextRange range = selectedRange();
    if (!isEditable() || range.isEmpty())
        return;
    copy();
    if (onCopySource && onCopySource(range) && onCutRichSelection && onCutRichSelection(range))
        return;
    insertText(QString(), range);
}

void WritingTextView::paste()
{
    const Pasteboard &source = EditorPasteboard::current();
    if (source.hasType(EditorPasteboard::renderedSourcePasteboardType)) {
        if (const std::optional<QString> markdown = strictUtf8(source.data(EditorPasteboard::renderedSourcePasteboardType))) {
            if (!(onPastePlainText && onPastePlainText(*markdown))) {
                insertText(*markdown);
                setUndoActionName(QStringLiteral("Paste"));
            }
            return;
        }
    }
    if (source.hasType(Pasteboard::plainText) && onPastePlainText && onPastePlainText(source.string()))
        return;
    if (pastesParagraphs && EditorEditing::pasteParagraphs(*this, &source))
        return;
    if (isEditable())
        readSelectionFromPasteboard(source);
}
