#include "Tovel/Reading/ReadingRichText.h"

#include <QLabel>

namespace ReadingRichText {

namespace {

QString colorCss(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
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
    return QStringLiteral("font-family:'%1'; font-size:%2px; font-weight:%3; font-style:%4;")
        .arg(q.family().toHtmlEscaped().replace(QLatin1Char('\''), QString()))
        .arg(QString::number(font.pointSize(), 'f', 2))
        .arg(int(q.weight()))
        .arg(q.italic() ? QStringLiteral("italic") : QStringLiteral("normal"));
}

QString html(const AttributedString &text, const Style &style)
{
    QString body;
    for (qsizetype i = 0; i < text.runs().size(); ++i) {
        const AttributedString::Run &run = text.runs().at(i);
        const qsizetype end = i + 1 < text.runs().size() ? text.runs().at(i + 1).start : text.length();
        const QString piece = text.string().mid(run.start, end - run.start);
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

        QString span = QStringLiteral("<span style=\"%1\">%2</span>").arg(css, escaped(piece));
        if (link)
            span = QStringLiteral("<a href=\"%1\" style=\"text-decoration:none;\">%2</a>")
                       .arg(link->toString(QUrl::FullyEncoded).toHtmlEscaped(), span);
        body += span;
    }
    QString block = QStringLiteral("color:%1;").arg(colorCss(style.color)) + fontCss(style.font);
    if (style.lineSpacing > 0)
        block += QStringLiteral("-qt-line-height-type:line-distance; line-height:%1px;").arg(QString::number(style.lineSpacing, 'f', 1));
    return QStringLiteral("<div style=\"%1\">%2</div>").arg(block, body);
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
    label->setText(html(text, style));
}

} // namespace ReadingRichText

ReadingRichLabel::Measured ReadingRichLabel::current() const
{
    return {text(), font(), contentsMargins(), margin(), indent()};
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
    const int height = QLabel::heightForWidth(width);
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
