/*
 * Picks a sample by testing the first line of the Markdown against a chain of prefixes, where the
 * first test that fits decides. Headings, numbered items and callouts need more than a prefix, so
 * their helpers return nullopt when the line is something else and the chain goes on. The order
 * therefore carries meaning: a longer mark has to be tested before a shorter one that begins it. A
 * line that fits no test is shown as it stands.
 */
#include "TovelEditorKit/SlashResultPreview.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelCore/Support/TextRules.h"
#include "TovelText/Font.h"

namespace {

AttributedString plain(const QString &text)
{
    return AttributedString(text);
}

AttributedString styled(const QString &text, const QString &key, const AttributeValue &value)
{
    return AttributedString(text, {{key, value}});
}

AttributedString withFont(const QString &text, const Font &font)
{
    return styled(text, TextAttribute::font, font);
}

AttributedString inAccent(const QString &text)
{
    return styled(text, TextAttribute::foregroundColor, SystemColors::controlAccent());
}

// Whole code points, so that a digit outside the Basic Multilingual Plane counts as one.
bool allNumbers(QStringView text)
{
    const QList<uint> points = text.toUcs4();
    for (const uint point : points) {
        if (!QChar::isNumber(char32_t(point)))
            return false;
    }
    // Empty text is no number, which keeps a line such as ". text" from passing as a numbered
    // item.
    return !points.isEmpty();
}

QString firstUpper(const QString &word)
{
    if (word.isEmpty())
        return word;
    const char32_t first = word.at(0).isHighSurrogate() && word.size() > 1
                               ? QChar::surrogateToUcs4(word.at(0), word.at(1))
                               : char32_t(word.at(0).unicode());
    // A character outside the Basic Multilingual Plane takes two UTF-16 units, so both are skipped
    // before the rest of the word is appended.
    const qsizetype units = QChar::requiresSurrogates(first) ? 2 : 1;
    return QString::fromUcs4(&first, 1).toUpper() + word.mid(units);
}

std::optional<AttributedString> heading(const QString &line, qreal size)
{
    qsizetype n = 0;
    while (n < line.size() && line.at(n) == u'#')
        ++n;
    // The marks must be followed by a space or end the line: "#" alone is a heading, while "#tag"
    // and seven marks are refused here and reach the tag test at the end of make.
    if (n < 1 || n > 6 || (n < line.size() && line.at(n) != u' '))
        return std::nullopt;
    // Levels 1 to 4 shrink by a point each and the rest stay at the base size: with size 11 they
    // are 14, 13, 12, 11, 11 and 11.
    const qreal points = n <= 4 ? size + qreal(4 - n) : size;
    return withFont(QStringLiteral("Heading %1").arg(n), Font::systemFont(points, QFont::Bold));
}

std::optional<AttributedString> numbered(const QString &line)
{
    if (line.isEmpty())
        return std::nullopt;
    // Only the first "." or ")" counts, and everything before it must be numeric. "2) Milk" gives
    // "2.  List item", while "Mr. 5." is refused because of "Mr".
    qsizetype delimiter = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == u'.' || line.at(i) == u')') {
            delimiter = i;
            break;
        }
    }
    if (delimiter < 0)
        return std::nullopt;
    const QStringView number = QStringView(line).left(delimiter);
    if (!allNumbers(number))
        return std::nullopt;
    return plain(number.toString() + QStringLiteral(".  List item"));
}

std::optional<AttributedString> callout(const QString &line, qreal size)
{
    static const QString opener = QStringLiteral("> [!");
    if (!line.startsWith(opener))
        return std::nullopt;
    // Without the closing bracket the line is no callout and falls to the quotation test. For ">
    // [!note]" the bracket is at 8, so the four characters from 4 become "Note".
    const qsizetype close = line.indexOf(u']', opener.size());
    if (close < 0)
        return std::nullopt;
    const QString kind = firstUpper(line.mid(opener.size(), close - opener.size()));
    return withFont(QStringLiteral("\u258E ") + kind + QStringLiteral(" callout"), Font::systemFont(size, QFont::DemiBold));
}

} // namespace

AttributedString SlashResultPreview::make(const QString &text, qreal size)
{
    const qsizetype lineEnd = text.indexOf(u'\n');
    const QString line = TextRules::trimmedHorizontally(lineEnd < 0 ? QStringView(text) : QStringView(text).left(lineEnd));
    const bool multiline = lineEnd >= 0;
    const auto starts = [&line](const char *prefix) { return line.startsWith(QLatin1String(prefix)); };
    const Font italic = Font::systemFont(size).withItalic(true);
    const Font mono = Font::monospacedFont(size);

    // An empty first line with more text below goes on, because the definition test further down
    // reads the whole text.
    if (text.isEmpty() || (line.isEmpty() && !multiline))
        return plain(QStringLiteral("Body text"));
    if (line == QLatin1String("\\"))
        return plain(QStringLiteral("A line break"));
    if (std::optional<AttributedString> sample = heading(line, size))
        return *sample;
    // Tasks begin like list items, so they are tested before the plain "- " and "* " prefixes.
    if (starts("- [ ]") || starts("* [ ]"))
        return plain(QStringLiteral("\u2610  Task"));
    if (starts("- [x]"))
        return plain(QStringLiteral("\u2611  Done"));
    if (starts("- ") || starts("* ") || line == QLatin1String("-"))
        return plain(QStringLiteral("\u2022  List item"));
    if (std::optional<AttributedString> sample = numbered(line))
        return *sample;
    // Must precede the ">" test, which would take each callout for a quotation.
    if (std::optional<AttributedString> sample = callout(line, size))
        return *sample;
    if (starts(">"))
        return withFont(QStringLiteral("\u258E Quotation"), italic);
    // The two named fences come before the bare one, which matches them as well.
    if (starts("```mermaid"))
        return plain(QStringLiteral("A diagram, drawn"));
    if (starts("```tovel"))
        return plain(QStringLiteral("A live list of notes"));
    if (starts("```") || starts("~~~"))
        return withFont(QStringLiteral("Code block"), mono);
    if (starts("$$"))
        return withFont(QStringLiteral("An equation, typeset"), italic);
    if (starts("|"))
        return plain(QStringLiteral("A table"));
    // Compared whole, and ahead of the "**" test, which would show "***" as bold.
    if (line == QLatin1String("---") || line == QLatin1String("***"))
        return plain(QStringLiteral("A dividing line"));
    // The colon usually stands on the second line, as in "Term\n: Meaning", so the whole text is
    // searched and not just the first line.
    if (text.contains(QLatin1String("\n: ")) || starts(": "))
        return plain(QStringLiteral("A term and its definition"));
    // From here the longer bracket marks go first: "![[" before "![", then "[[" and "[^" before
    // "[".
    if (starts("![["))
        return plain(QStringLiteral("Another note, shown here"));
    if (starts("!["))
        return plain(QStringLiteral("A picture"));
    if (starts("[["))
        return inAccent(QStringLiteral("A link to a note"));
    if (starts("[^"))
        return plain(QStringLiteral("A numbered footnote"));
    if (starts("["))
        return inAccent(QStringLiteral("A link"));
    // Bold is tested before italic, since "**" also starts with "*".
    if (starts("**"))
        return withFont(QStringLiteral("Bold"), Font::systemFont(size, QFont::Bold));
    if (starts("*") || starts("_"))
        return withFont(QStringLiteral("Italic"), italic);
    if (starts("<u>"))
        return styled(QStringLiteral("Underline"), TextAttribute::underlineStyle, UnderlineStyle::single);
    // "~~~" has already been taken as a code fence above, so only a strike-through mark gets here.
    if (starts("~~"))
        return styled(QStringLiteral("Strikethrough"), TextAttribute::strikethroughStyle, UnderlineStyle::single);
    if (starts("=="))
        return styled(QStringLiteral("Highlight"), TextAttribute::backgroundColor, SystemColors::controlAccent().withAlpha(0.25));
    if (starts("`"))
        return withFont(QStringLiteral("code"), mono);
    // Only what heading refused is left, such as "#tag".
    if (starts("#"))
        return inAccent(QStringLiteral("#tag"));
    return plain(line);
}
