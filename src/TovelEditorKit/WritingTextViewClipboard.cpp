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
};

std::vector<RunStyle> runStyles(const WritingTextProjection &projection)
{
    LinkTexts links;
    std::vector<RunStyle> styles(size_t(projection.runs.size()));
    for (qsizetype r = 0; r < projection.runs.size(); ++r) {
        const TextAttributes &attributes = projection.runs[r].attributes;
        RunStyle &style = styles[size_t(r)];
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
    }
    return styles;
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

// The runs the Markdown conversion reads; each line is a run of its own, so that marks close
// before a line ending.
QList<RichTextRun> richTextRuns(const WritingTextProjection &projection, const std::vector<RunStyle> &styles)
{
    QList<RichTextRun> runs;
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
    // Grown once: a megabyte of lines makes tens of thousands of runs, and each growth moves them
    // all. Each line feed adds at most a piece and a line ending; they are counted by jumping
    // from one to the next, which is quicker than looking at every character.
    qsizetype lineFeeds = 0;
    for (qsizetype at = string.indexOf(u'\n'); at >= 0; at = string.indexOf(u'\n', at + 1))
        ++lineFeeds;
    runs.reserve(projection.runs.size() + 2 * lineFeeds);
    for (qsizetype r = 0; r < projection.runs.size(); ++r) {
        const qsizetype runEnd = projection.runEnd(r);
        const RunStyle &style = styles[size_t(r)];
        const QString link = borrowed(style.link);
        qsizetype start = projection.runs[r].start;
        while (start < runEnd) {
            const qsizetype stop = std::min(lineFeedFrom(start), runEnd);
            if (stop > start) {
                RichTextRun run;
                run.text = borrowed(string, start, stop - start);
                run.bold = style.bold;
                run.italic = style.italic;
                run.code = style.code;
                run.strikethrough = style.strikethrough;
                run.link = link;
                runs.append(std::move(run));
            }
            if (stop < runEnd) {
                RichTextRun lineEnd;
                lineEnd.text = QStringLiteral("\n");
                runs.append(std::move(lineEnd));
            }
            start = stop + 1;
        }
    }
    return runs;
}

QList<RtfRun> rtfRuns(const WritingTextProjection &projection, const std::vector<RunStyle> &styles)
{
    QList<RtfRun> runs;
    runs.reserve(projection.runs.size());
    for (qsizetype r = 0; r < projection.runs.size(); ++r) {
        const RunStyle &style = styles[size_t(r)];
        RtfRun run;
        run.text = borrowed(projection.string, projection.runs[r].start, projection.runEnd(r) - projection.runs[r].start);
        run.fontFamily = borrowed(style.fontFamily);
        run.pointSize = style.pointSize;
        run.bold = style.bold;
        run.italic = style.italic;
        run.colour = style.colour;
        run.underline = style.underline;
        run.strikethrough = style.strikethrough;
        run.link = borrowed(style.link);
        runs.append(std::move(run));
    }
    return runs;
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
    const WritingTextProjection projection = WritingTextProjection::of(
        *storage, range, richObjectAccessibilityLabels.isEmpty() ? Part::attributes : Part::attributes | Part::positions);
    const std::vector<RunStyle> styles = runStyles(projection);
    std::optional<QString> markdown = onCopySource ? onCopySource(range) : std::nullopt;
    if (!markdown)
        markdown = MarkdownRichText::markdown(richTextRuns(projection, styles));
    const QString plain = projection.plainText(richObjectAccessibilityLabels);
    const QByteArray rtf = RtfWriter::write(rtfRuns(projection, styles));

    // Written as the pasteboard's own write would, without taking the plain text through UTF-8
    // and back.
    auto *data = new QMimeData;
    if (!rtf.isEmpty())
        data->setData(Pasteboard::rtf, rtf);
    data->setText(plain);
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
