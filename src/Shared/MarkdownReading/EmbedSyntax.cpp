/*
 * Reads two small notations inside Markdown text: a size or label after the last bar of an embed,
 * and the callout header that opens a quote. splitEmbed() asks splitSize() first and takes the bar
 * as a label separator only when no size is there. Nothing reports an error: text that does not
 * fit comes back whole, with no size or no header.
 */
#include "MarkdownRenderer.h"
#include "ReadingInline.h"

#include "TovelCore/Support/Regex.h"

namespace MarkdownRenderer {

namespace {
// A whole decimal number with an optional sign; absent for anything else.
std::optional<qlonglong> wholeNumber(const QString &piece)
{
    if (piece.isEmpty())
        return std::nullopt;
    qsizetype i = (piece[0] == u'+' || piece[0] == u'-') ? 1 : 0;
    if (i == piece.size())
        return std::nullopt;
    for (qsizetype j = i; j < piece.size(); ++j) {
        if (piece[j] < u'0' || piece[j] > u'9')
            return std::nullopt;
    }
    // Digits alone can still exceed 64 bits; the conversion then fails and the piece counts as no
    // number.
    bool ok = false;
    const qlonglong value = piece.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}
} // namespace

std::pair<QString, EmbedSize> splitSize(const QString &text)
{
    // "a|300" gives "a" and a width of 300, "a|300x200" both measures. "a|0" and "a|300x" come
    // back whole: zero is too small, and an empty piece is no number.
    const qsizetype bar = text.lastIndexOf(u'|');
    if (bar < 0)
        return {text, EmbedSize::none()};
    const QStringList pieces = trimmedBlanks(text.mid(bar + 1)).toLower().split(u'x');
    QList<qlonglong> values;
    for (const QString &piece : pieces) {
        const auto value = wholeNumber(trimmedBlanks(piece));
        if (!value)
            return {text, EmbedSize::none()};
        values.append(*value);
    }
    if (values.size() == 1 && values[0] >= 1)
        return {text.left(bar), EmbedSize{qreal(values[0]), std::nullopt}};
    if (values.size() == 2 && values[0] >= 1 && values[1] >= 1)
        return {text.left(bar), EmbedSize{qreal(values[0]), qreal(values[1])}};
    return {text, EmbedSize::none()};
}

std::tuple<QString, QString, EmbedSize> splitEmbed(const QString &text)
{
    // "p|120" gives "p" twice with the size, "p|Sea" gives "p" and "Sea". In "a|b|40" the size
    // goes first and "a|b" is not split again.
    const auto [rest, size] = splitSize(text);
    if (!size.isEmpty())
        return {rest, rest, size};
    const qsizetype bar = text.lastIndexOf(u'|');
    if (bar >= 0)
        return {text.left(bar), text.mid(bar + 1), EmbedSize::none()};
    return {text, text, EmbedSize::none()};
}

QuoteRun quoteRun(const QStringList &lines)
{
    QStringList stripped;
    for (const QString &line : lines) {
        qsizetype i = 0;
        // Takes adjacent markers only, then one space: ">> a" becomes "a", while "> > a" keeps ">
        // a".
        while (i < line.size() && line[i] == u'>')
            ++i;
        if (i < line.size() && line[i] == u' ')
            ++i;
        stripped.append(line.mid(i));
    }
    if (stripped.isEmpty())
        return {};
    static const Regex header(QStringLiteral("^\\[!([A-Za-z]+)\\]([+-]?)"));
    const auto match = header.firstMatch(stripped.first());
    if (!match)
        return {std::nullopt, stripped};
    const QString &first = stripped.first();
    const QString word = match->captured(first, 1);
    const CalloutKind kind = CalloutKind::named(word).value_or(CalloutKind::note);
    QString title = trimmedBlanks(first.mid(match->range().end()));
    // A header without a title is named after its word, "WARNING" giving "Warning", even when the
    // kind fell back to note.
    if (title.isEmpty())
        title = word.left(1).toUpper() + word.mid(1).toLower();
    std::optional<bool> open;
    const QString mark = match->captured(first, 2);
    if (mark == u"+")
        open = true;
    else if (mark == u"-")
        open = false;
    return {QuoteRun::Header{kind, title, open}, stripped.mid(1)};
}

} // namespace MarkdownRenderer
