#include "Tovel/Reading/ReadingRichText.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <cmath>

namespace ReadingRichText {

namespace {

QString colorCss(const QColor &color)
{
    // A page's spans use a handful of colours: each one's CSS is formatted once. The text follows
    // from the colour's 16-bit components, which make the key.
    static QHash<quint64, QString> formatted;
    const quint64 key = quint64(color.rgba64());
    if (const auto found = formatted.constFind(key); found != formatted.cend())
        return *found;
    if (formatted.size() > 256)
        formatted.clear();
    return *formatted.insert(key, QStringLiteral("rgba(%1,%2,%3,%4)")
                                      .arg(color.red())
                                      .arg(color.green())
                                      .arg(color.blue())
                                      .arg(QString::number(color.alphaF(), 'f', 3)));
}

QString escaped(const QString &text)
{
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    out.replace(QChar(QChar::LineSeparator), QStringLiteral("<br>"));
    // Runs of spaces keep their width, as the text system draws them.
    out.replace(QStringLiteral("  "), QStringLiteral("&nbsp; "));
    return out;
}

} // namespace

QString fontCss(const Font &font)
{
    const QFont &q = font.qfont();
    // As with colours, a page's spans use a handful of fonts: the last few are kept formatted.
    struct Formatted {
        QString family;
        qreal size;
        int weight;
        bool italic;
        QString css;
    };
    static QList<Formatted> recent;
    const QString family = q.family();
    const qreal size = font.pointSize();
    const int weight = int(q.weight());
    const bool italic = q.italic();
    for (const Formatted &f : std::as_const(recent))
        if (f.size == size && f.weight == weight && f.italic == italic && f.family == family)
            return f.css;
    QString css = QStringLiteral("font-family:'%1'; font-size:%2px; font-weight:%3; font-style:%4;")
                      .arg(QString(family).toHtmlEscaped().replace(QLatin1Char('\''), QString()))
                      .arg(QString::number(size, 'f', 2))
                      .arg(weight)
                      .arg(italic ? QStringLiteral("italic") : QStringLiteral("normal"));
    if (recent.size() >= 16)
        recent.removeLast();
    recent.prepend({family, size, weight, italic, css});
    return css;
}

Markup markup(const AttributedString &text, const Style &style)
{
    Markup out;
    out.spans.reserve(text.runCount());
    for (qsizetype i = 0; i < text.runCount(); ++i) {
        const AttributedString::Run run{text.runStart(i), text.runAttributes(i)};
        const qsizetype end = text.runEnd(i);
        const TextAttributes &a = run.attributes;

        QString css;
        if (const auto font = a.value(TextAttribute::font).font())
            css += fontCss(*font);
        std::optional<QUrl> link = style.links ? a.value(TextAttribute::link).url() : std::nullopt;
        if (link && !link->isValid())
            link.reset();
        if (const auto color = a.value(TextAttribute::foregroundColor).color())
            css += QStringLiteral("color:%1;").arg(colorCss(color->resolved()));
        else if (link)
            css += QStringLiteral("color:%1;").arg(colorCss(style.linkColor));
        if (const auto background = a.value(TextAttribute::backgroundColor).color())
            css += QStringLiteral("background-color:%1;").arg(colorCss(background->resolved()));
        QStringList decorations;
        if (a.value(TextAttribute::underlineStyle).number().value_or(0) != 0)
            decorations << QStringLiteral("underline");
        if (style.strikethrough || a.value(TextAttribute::strikethroughStyle).number().value_or(0) != 0)
            decorations << QStringLiteral("line-through");
        css += QStringLiteral("text-decoration:%1;").arg(decorations.isEmpty() ? QStringLiteral("none") : decorations.join(u' '));

        out.spans.append({text.string().mid(run.start, end - run.start), css, link.has_value(),
                          link ? link->toString(QUrl::FullyEncoded).toHtmlEscaped() : QString()});
    }
    out.blockCss = QStringLiteral("color:%1;").arg(colorCss(style.color)) + fontCss(style.font);
    if (style.lineSpacing > 0)
        out.blockCss += QStringLiteral("-qt-line-height-type:line-distance; line-height:%1px;").arg(QString::number(style.lineSpacing, 'f', 1));
    return out;
}

QString html(const Markup &markup)
{
    QString body;
    for (const Markup::Span &span : markup.spans) {
        QString piece = QStringLiteral("<span style=\"%1\">%2</span>").arg(span.css, escaped(span.text));
        if (span.anchor)
            piece = QStringLiteral("<a href=\"%1\" style=\"text-decoration:none;\">%2</a>").arg(span.href, piece);
        body += piece;
    }
    return QStringLiteral("<div style=\"%1\">%2</div>").arg(markup.blockCss, body);
}

QString html(const AttributedString &text, const Style &style)
{
    return html(markup(text, style));
}

void show(QLabel *label, const AttributedString &text, const Style &style, bool selectable)
{
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(false);
    label->setWordWrap(true);
    label->setFont(style.font.qfont());
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Qt::TextInteractionFlags flags = Qt::NoTextInteraction;
    if (selectable)
        flags |= Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    if (style.links)
        flags |= Qt::LinksAccessibleByMouse;
    label->setTextInteractionFlags(flags);
    if (auto *rich = dynamic_cast<ReadingRichLabel *>(label))
        rich->setMarkup(markup(text, style));
    else
        label->setText(html(text, style));
}

} // namespace ReadingRichText

namespace {

// The formats the HTML reader gives a run of one span style in a block of one style.
struct SpanFormats {
    QTextBlockFormat block;
    QTextCharFormat blockChar;
    QTextCharFormat run;
};

// Read once per style from a one-character sample: the pages of a vault use a handful of styles.
const SpanFormats &spanFormats(const QString &fontKey, const QString &blockCss, const QString &spanCss, const QFont &font)
{
    static QHash<QString, SpanFormats> cache;
    const QString key = fontKey + QChar(0x1f) + blockCss + QChar(0x1f) + spanCss;
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    if (cache.size() > 1000)
        cache.clear();
    QTextDocument sample;
    sample.setUndoRedoEnabled(false);
    sample.setDefaultFont(font);
    sample.setHtml(QStringLiteral("<div style=\"%1\"><span style=\"%2\">x</span></div>").arg(blockCss, spanCss));
    const QTextBlock first = sample.begin();
    QTextCursor afterX(&sample);
    afterX.setPosition(first.position() + 1);
    return *cache.insert(key, {first.blockFormat(), first.charFormat(), afterX.charFormat()});
}

// Whether the HTML reader takes the runs' characters as they are: no line breaks, tabs, control
// characters or other spaces it folds or turns, no run of spaces, none at either end, and no anchors.
bool readsUnchanged(const ReadingRichText::Markup &markup)
{
    QChar previous = u' ';
    bool any = false;
    for (const ReadingRichText::Markup::Span &span : markup.spans) {
        if (span.anchor)
            return false;
        for (const QChar c : span.text) {
            if (c.category() == QChar::Other_Control || (c == u' ' && previous == u' ') || (c != u' ' && c.isSpace()))
                return false;
            previous = c;
            any = true;
        }
    }
    return any && previous != u' ';
}

} // namespace

void ReadingRichLabel::setMarkup(ReadingRichText::Markup markup)
{
    const bool unchanged = readsUnchanged(markup);
    m_source = std::make_shared<const ReadingRichText::Markup>(std::move(markup));
    m_markup = unchanged ? m_source : nullptr;
    m_markupHtml.clear();
    m_htmlMade = false;
    m_textHeld = m_holdsText;
    if (!m_textHeld)
        setText(markupHtml());
}

const QString &ReadingRichLabel::markupHtml() const
{
    // A held label's HTML is made when something first needs it, which for a row out of view is
    // after the first frame.
    if (!m_htmlMade && m_source) {
        m_markupHtml = ReadingRichText::html(*m_source);
        m_htmlMade = true;
    }
    return m_markupHtml;
}

void ReadingRichLabel::releaseText()
{
    if (!m_textHeld)
        return;
    m_textHeld = false;
    m_holdsText = false;
    setText(markupHtml());
}

bool ReadingRichLabel::event(QEvent *event)
{
    if (m_textHeld && (event->type() == QEvent::Show || event->type() == QEvent::Paint))
        releaseText();
    const bool handled = QLabel::event(event);
    // A click or key handed to QLabel's own document may have laid it out anew.
    if (event->type() != QEvent::Paint && breakWideWordsInOwnLayout())
        update();
    return handled;
}

ReadingRichLabel::OwnLayout ReadingRichLabel::ownLayout() const
{
    return {current(), int(alignment()), wordWrap(), layoutDirection()};
}

bool ReadingRichLabel::breakWideWordsInOwnLayout() const
{
    QTextDocument *own = m_textHeld ? nullptr : findChild<QTextDocument *>();
    if (!own || !wordWrap())
        return false;
    QTextOption option = own->defaultTextOption();
    if (option.wrapMode() != QTextOption::WordWrap)
        return false;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    own->setDefaultTextOption(option);
    m_ownLayoutBreaks = ownLayout();
    return true;
}

void ReadingRichLabel::settleOwnLayout() const
{
    if (!wordWrap() || m_ownLayoutBreaks == ownLayout())
        return;
    // QLabel lays out what changed when it is first asked a size.
    QLabel::heightForWidth(width());
    breakWideWordsInOwnLayout();
    m_ownLayoutBreaks = ownLayout();
}

int ReadingRichLabel::plainHeightForWidth(int width) const
{
    const int height = QLabel::heightForWidth(width);
    return breakWideWordsInOwnLayout() ? QLabel::heightForWidth(width) : height;
}

bool ReadingRichLabel::measuresFromMarkup() const
{
    // A label with a frame or an indent, or one given other text since, measures itself.
    return m_markup && indent() <= 0 && frameWidth() == 0
           && (m_textHeld || (text() == markupHtml() && findChild<QTextDocument *>()));
}

std::unique_ptr<QTextDocument> ReadingRichLabel::markupDocument() const
{
    // A label holding its text has no document yet: its document will start from the default options.
    const QTextDocument *own = m_textHeld ? nullptr : findChild<QTextDocument *>();
    const QFont labelFont = font();
    const QString fontKey = labelFont.key();
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(labelFont);
    QTextOption option = own ? own->defaultTextOption() : QTextOption();
    option.setAlignment(alignment());
    // A word wider than the column breaks rather than being cut, as in the label's own layout.
    option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
    document->setDefaultTextOption(option);
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setMargin(0);
    document->rootFrame()->setFrameFormat(frame);

    QTextCursor cursor(document.get());
    bool first = true;
    for (const ReadingRichText::Markup::Span &span : m_markup->spans) {
        if (span.text.isEmpty())
            continue;
        const SpanFormats &formats = spanFormats(fontKey, m_markup->blockCss, span.css, labelFont);
        if (first) {
            cursor.setBlockFormat(formats.block);
            cursor.setBlockCharFormat(formats.blockChar);
            first = false;
        }
        cursor.insertText(span.text, formats.run);
    }
    // The document is drawn again with every frame the label is in view: its lines keep their
    // shaped glyphs instead of shaping the text anew for each drawing.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
    return document;
}

QTextDocument *ReadingRichLabel::laidOutMarkup(int textWidth) const
{
    const int layoutWidth = wordWrap() ? textWidth : -1;
    if (!m_document || !(m_documentFor == current())) {
        m_document = markupDocument();
        m_documentFor = current();
        m_document->setTextWidth(layoutWidth);
    } else if (m_document->textWidth() != layoutWidth) {
        m_document->setTextWidth(layoutWidth);
    }
    return m_document.get();
}

std::optional<int> ReadingRichLabel::markupHeightForWidth(int width) const
{
    if (!measuresFromMarkup())
        return std::nullopt;
    // As QLabel measures: the width less margins, the document's height rounded up, plus margins.
    if (minimumWidth() > 0)
        width = std::max(width, minimumWidth());
    const QMargins margins = contentsMargins();
    const int textWidth = std::max(width - 2 * margin() - margins.left() - margins.right(), 0);
    const int height = int(std::ceil(laidOutMarkup(textWidth)->size().height()));
    return std::max(height + 2 * margin() + margins.top() + margins.bottom(), minimumHeight());
}

void ReadingRichLabel::paintEvent(QPaintEvent *event)
{
    // QLabel would read the HTML into its own document and lay it out again, three times over, when
    // the same text is already laid out from its runs for the label's height. That layout is drawn
    // as QLabel draws its document, unless the label shows a selection or a cursor, or is placed
    // in a way QLabel measures itself.
    if (m_textHeld || !measuresFromMarkup() || !wordWrap() || !(alignment() & Qt::AlignTop) || hasFocus() || hasSelectedText()) {
        settleOwnLayout();
        QLabel::paintEvent(event);
        return;
    }
    QRect area = contentsRect();
    area.adjust(margin(), margin(), -margin(), -margin());
    QTextDocument *document = laidOutMarkup(area.width());

    QStyleOption option;
    option.initFrom(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = option.palette;
    if (foregroundRole() != QPalette::Text && isEnabled())
        context.palette.setColor(QPalette::Text, context.palette.color(foregroundRole()));
    QPainter painter(this);
    painter.translate(area.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), area.size()));
    document->documentLayout()->draw(&painter, context);
}

ReadingRichLabel::Measured ReadingRichLabel::current() const
{
    return {shownText(), font(), contentsMargins(), margin(), indent()};
}

int ReadingRichLabel::heightForWidth(int width) const
{
    Measured now = current();
    if (!(now == m_measured)) {
        m_measured = std::move(now);
        m_heights.clear();
    }
    for (qsizetype i = 0; i < m_heights.size(); ++i) {
        if (m_heights.at(i).first == width) {
            const int height = m_heights.at(i).second;
            m_heights.move(i, 0);
            return height;
        }
    }
    std::optional<int> fromMarkup = markupHeightForWidth(width);
    if (!fromMarkup && m_textHeld) {
        // Only QLabel can measure this text, and it needs it.
        const_cast<ReadingRichLabel *>(this)->releaseText();
        fromMarkup = markupHeightForWidth(width);
    }
    const int height = fromMarkup ? *fromMarkup : plainHeightForWidth(width);
    m_heights.prepend({width, height});
    if (m_heights.size() > 4)
        m_heights.removeLast();
    return height;
}

QSize ReadingRichLabel::sizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    const int across = margins.left() + margins.right() + 2 * margin();
    const int down = margins.top() + margins.bottom() + 2 * margin();
    // QLabel's own first guess for wrapped text: 80 average characters.
    const int width = std::min(metrics.averageCharWidth() * 80 + across, maximumWidth());
    // The height for the width last laid out, else one line.
    if (!m_heights.isEmpty() && m_measured == current())
        return {width, m_heights.first().second};
    return {width, metrics.lineSpacing() + down};
}

QSize ReadingRichLabel::minimumSizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    return {metrics.averageCharWidth() * 2 + margins.left() + margins.right() + 2 * margin(),
            metrics.lineSpacing() + margins.top() + margins.bottom() + 2 * margin()};
}
