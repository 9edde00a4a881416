/*
 * Picks the line of a note to quote for a title by scanning its lines once. A link ends the scan
 * at once, while the first word mention and the first plain containment are only remembered as
 * fallbacks. Matching runs on lower-cased copies, but the quote is made from the line as written.
 * Board text first loses its bare self-links and then goes through the same scan.
 */
#include "TovelCore/Markdown/BacklinkQuote.h"

#include "TovelCore/Support/TextLines.h"
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <QStringList>

namespace {

// True when some occurrence of `title` in `line` satisfies `qualifies(start, end)`. After an
// occurrence that does not qualify the search goes on from its end.
template <typename Predicate>
bool anyOccurrence(const QString &line, const QString &title, Predicate qualifies)
{
    // An empty title would be found at `from` again and again without moving it, so the loop would
    // never end.
    if (title.isEmpty())
        return false;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = line.indexOf(title, from);
        if (at < 0)
            return false;
        if (qualifies(at, at + title.size()))
            return true;
        from = at + title.size();
    }
}

bool links(const QString &line, const QString &title)
{
    // The character after the title must end the target: for "plan", "[[plans]]" fails on the "s"
    // and the search goes on, while "[[plan|x]]" and "[[plan#a]]" count.
    const QString opening = QStringLiteral("[[") + title;
    return anyOccurrence(line, opening, [&](qsizetype, qsizetype end) {
        if (end >= line.size())
            return false;
        const QChar next = line[end];
        return next == u']' || next == u'|' || next == u'#' || next == u'^';
    });
}

// A letter or number at the code point that ends before `end` / starts at `start`.
bool letterOrNumberBefore(const QString &line, qsizetype end)
{
    if (end <= 0)
        return false;
    char32_t c = line[end - 1].unicode();
    // A character beyond the 16-bit range takes two units; they are joined first, since half a
    // pair is never a letter.
    if (line[end - 1].isLowSurrogate() && end >= 2 && line[end - 2].isHighSurrogate())
        c = QChar::surrogateToUcs4(line[end - 2], line[end - 1]);
    return QChar::isLetterOrNumber(c);
}

bool letterOrNumberAt(const QString &line, qsizetype start)
{
    if (start >= line.size())
        return false;
    char32_t c = line[start].unicode();
    if (line[start].isHighSurrogate() && start + 1 < line.size() && line[start + 1].isLowSurrogate())
        c = QChar::surrogateToUcs4(line[start], line[start + 1]);
    return QChar::isLetterOrNumber(c);
}

bool mentionsAsWord(const QString &line, const QString &title)
{
    // For "art", "party" fails on the "p" before it, but "party art" succeeds at the second
    // occurrence, where the line's end counts as a boundary.
    return anyOccurrence(line, title, [&](qsizetype start, qsizetype end) {
        return !letterOrNumberBefore(line, start) && !letterOrNumberAt(line, end);
    });
}

QString quoted(const QString &line)
{
    return QStringLiteral("\u201C") + FrontmatterCodec::trimmed(line) + QStringLiteral("\u201D");
}

} // namespace

std::optional<QString> BacklinkQuote::line(const QString &title, const QString &text)
{
    const QString lowerTitle = title.toLower();
    std::optional<QString> wordMention;
    std::optional<QString> plainMention;
    // Null outside a fence, else the character that opened it. Only a marker of the same character
    // closes it, so "~~~" within a backtick fence changes nothing.
    QChar openFence;
    for (const QString &line : TextLines::split(text)) {
        const QString trimmed = FrontmatterCodec::trimmed(line);
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith(QStringLiteral("```")) || trimmed.startsWith(QStringLiteral("~~~"))) {
            if (openFence.isNull())
                openFence = trimmed[0];
            else if (openFence == trimmed[0])
                openFence = QChar();
            continue;
        }
        if (!openFence.isNull())
            continue;
        const QString lower = line.toLower();
        if (links(lower, lowerTitle))
            return quoted(line);
        // Once a word mention is held, later lines may still fill `plainMention`, which does no
        // harm as the word mention is preferred below.
        if (!wordMention && mentionsAsWord(lower, lowerTitle))
            wordMention = line;
        else if (!plainMention && !lowerTitle.isEmpty() && lower.contains(lowerTitle))
            plainMention = line;
    }
    if (wordMention)
        return quoted(*wordMention);
    if (plainMention)
        return quoted(*plainMention);
    return std::nullopt;
}

std::optional<QString> BacklinkQuote::boardLine(const QString &title, const QString &text)
{
    const QString selfCard = (QStringLiteral("[[") + title + QStringLiteral("]]")).toLower();
    QStringList kept;
    for (const QString &line : TextLines::split(text)) {
        // The whole trimmed line must be the link: "[[Plan]]" is dropped for "Plan", but "see
        // [[Plan]]" and "[[Plan|x]]" stay quotable.
        if (FrontmatterCodec::trimmed(line).toLower() != selfCard)
            kept.append(line);
    }
    return line(title, kept.join(u'\n'));
}
