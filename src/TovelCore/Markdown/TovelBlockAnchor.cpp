/*
 * Finds, checks and creates the " ^name" markers that end a block of text, and builds links to
 * them. One regular expression recognises the markers, and reading, stripping and the duplicate
 * check all go through it. To make a link, the block around the caret is located first, then a
 * marker already in it is reused or a new name is chosen and validated. The result only describes
 * the edit as a range and a replacement, so the caller has to apply it to the same text.
 */
#include "TovelCore/Markdown/TovelBlockAnchor.h"

#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace {

const Regex &anchorRegex()
{
    // Built on first use and shared by all later calls. Multi-line mode lets the closing "$" match
    // at each line end, not just at the end of the text.
    static const Regex regex(TovelBlockAnchor::pattern(), Regex::MultiLine);
    return regex;
}

bool isBlankLine(const QString &line)
{
    return FrontmatterCodec::isBlankLine(line);
}

// The lines first...last joined with line feeds, anchors removed, white space trimmed.
QString cleanBlock(const QStringList &lines, qsizetype first, qsizetype last)
{
    // Anchors go before the trimming: the pattern needs a blank before "^", so a block holding
    // only an anchor would keep it if its leading blank were trimmed first.
    return TovelBlockAnchor::stripAnchor(lines.mid(first, last - first + 1).join(u'\n')).trimmed();
}

// At most `count` user-perceived characters from the start of `text`.
QString leadingCharacters(const QString &text, int count)
{
    // Counting graphemes keeps a cut from splitting a surrogate pair or parting a letter from its
    // combining marks.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count && finder.toNextBoundary() >= 0)
        ++seen;
    return seen < count ? text : text.left(finder.position());
}

} // namespace

QString TovelBlockAnchor::pattern()
{
    // At least one blank must precede the "^", so "x^2" at the end of a line is not an anchor.
    return QStringLiteral("[ \\t]+\\^([\\p{L}0-9_-]+)[ \\t]*$");
}

QString TovelBlockAnchor::Refusal::description() const
{
    switch (kind) {
    case alreadyUsed:
        return QStringLiteral("This note already has a ^reference by that name, on line %1.").arg(onLine + 1);
    case empty:
        return QStringLiteral("A block reference needs a name.");
    case badCharacters:
        return QStringLiteral("Use letters, numbers, hyphens and underscores. No spaces.");
    case looksMachineMade:
        return QStringLiteral("That reads like a generated id. Give it a name you will recognise in a year, like "
                              "^decision or ^the-cost.");
    }
    return {};
}

QList<TovelBlockAnchor::Anchor> TovelBlockAnchor::anchors(const QString &text)
{
    QList<qsizetype> lineStarts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (TextLines::isLineSeparator(text[i])) {
            // A terminator can take more than one code unit. The index moves to its last unit, and
            // the loop's own step then passes it, so the terminator is counted once.
            i += TextLines::terminatorLength(text, i, true) - 1;
            lineStarts.append(i + 1);
        }
    }
    QList<Anchor> result;
    for (const Regex::Match &match : anchorRegex().matches(text)) {
        const TextRange range = match.range();
        // The first line start beyond the match, less one, is the line holding it. In "ab\ncd ^x"
        // the starts are 0 and 3 and the match begins at 5, so the index found is 2 and the line
        // is 1.
        const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), range.location);
        result.append({match.captured(text, 1), qsizetype(after - lineStarts.begin()) - 1, range});
    }
    return result;
}

std::optional<TovelBlockAnchor::Refusal> TovelBlockAnchor::validate(const QString &name, const QString &text)
{
    static const Regex allowed(QStringLiteral("^[\\p{L}0-9_-]+$"));
    static const Regex hexadecimal(QStringLiteral("^[0-9a-fA-F]{6}$"));
    const QString trimmed = FrontmatterCodec::trimmed(name);
    if (trimmed.isEmpty())
        return Refusal{Refusal::empty};
    if (!allowed.matchesIn(trimmed))
        return Refusal{Refusal::badCharacters};
    // Exactly six hexadecimal digits are refused, which also catches ordinary words such as
    // "facade".
    if (hexadecimal.matchesIn(trimmed))
        return Refusal{Refusal::looksMachineMade};
    for (const Anchor &anchor : anchors(text)) {
        // Names differing only in case count as duplicates here, although blockText looks a name
        // up with case respected.
        if (anchor.name.compare(trimmed, Qt::CaseInsensitive) == 0)
            return Refusal::alreadyUsedOnLine(anchor.line);
    }
    return std::nullopt;
}

QString TovelBlockAnchor::suggestedName(const QString &block, const QString &text)
{
    const QString words = stripAnchor(block).toLower();
    QStringList pieces;
    QString piece;
    for (qsizetype i = 0; i < words.size();) {
        const char32_t c = words.at(i).isHighSurrogate() && i + 1 < words.size()
            ? QChar::surrogateToUcs4(words.at(i), words.at(i + 1))
            : char32_t(words.at(i).unicode());
        const qsizetype width = QChar::requiresSurrogates(c) ? 2 : 1;
        // Marks count as part of a word, so a letter written with a combining accent does not
        // break it in two.
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c)) {
            piece += words.mid(i, width);
        } else if (!piece.isEmpty()) {
            pieces.append(piece);
            piece.clear();
        }
        i += width;
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    // At most three words are used: "Don't panic now" splits into "don", "t", "panic" and "now"
    // and gives "don-t-panic". A block without letters or digits falls back to "note".
    QString base = pieces.isEmpty() ? QStringLiteral("note") : QStringList(pieces.mid(0, 3)).join(u'-');
    base = leadingCharacters(base, 40);
    if (!validate(base, text))
        return base;
    QString tried;
    // The suffix resolves a taken name, "decision" becoming "decision-2", and also a
    // hexadecimal-looking one, since "facade-2" no longer matches that check.
    for (int counter = 2; counter <= 100; ++counter) {
        tried = base + u'-' + QString::number(counter);
        if (!validate(tried, text))
            break;
    }
    return tried;
}

std::optional<QString> TovelBlockAnchor::blockText(const QString &name, const QString &text)
{
    const QList<Anchor> all = anchors(text);
    const auto found = std::find_if(all.begin(), all.end(), [&](const Anchor &a) { return a.name == name; });
    if (found == all.end())
        return std::nullopt;
    const QStringList lines = TextLines::split(text);
    // The line number comes from the count in anchors, not from this split, so it is checked
    // before it is used as an index.
    if (found->line >= lines.size())
        return std::nullopt;
    qsizetype start = found->line;
    // Only lines above are gathered, because the anchor marks the end of its block; text below it
    // is left out.
    while (start > 0 && !isBlankLine(lines[start - 1]))
        --start;
    return cleanBlock(lines, start, found->line);
}

std::optional<QString> TovelBlockAnchor::nameFromAnchor(const QString &fragment)
{
    const QString trimmed = FrontmatterCodec::trimmed(fragment);
    // A lone "^" gives no name, though isBlockReference accepts it, so resolve finds nothing for
    // it.
    if (trimmed.size() < 2 || !trimmed.startsWith(u'^'))
        return std::nullopt;
    return trimmed.mid(1);
}

bool TovelBlockAnchor::isBlockReference(const QString &fragment)
{
    return FrontmatterCodec::trimmed(fragment).startsWith(u'^');
}

std::optional<QString> TovelBlockAnchor::resolve(const QString &fragment, const QString &text)
{
    const std::optional<QString> name = nameFromAnchor(fragment);
    return name ? blockText(*name, text) : std::nullopt;
}

QString TovelBlockAnchor::stripAnchor(const QString &text)
{
    return anchorRegex().replace(text, QString());
}

std::optional<BlockReferenceCommand::LineSpan> BlockReferenceCommand::blockLines(const QString &text, TextRange selection)
{
    const QStringList lines = TextLines::split(text);
    const qsizetype position = std::clamp<qsizetype>(selection.location, 0, text.size());
    qsizetype caretLine = lines.size() - 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (start + lines[i].size() >= position) {
            caretLine = i;
            break;
        }
        start += lines[i].size() + 1;
    }
    if (isBlankLine(lines[caretLine]))
        return std::nullopt;
    qsizetype first = caretLine;
    while (first > 0 && !isBlankLine(lines[first - 1]))
        --first;
    qsizetype last = caretLine;
    while (last + 1 < lines.size() && !isBlankLine(lines[last + 1]))
        ++last;
    return LineSpan{first, last};
}

std::optional<QString> BlockReferenceCommand::blockText(const QString &text, TextRange selection)
{
    const std::optional<LineSpan> span = blockLines(text, selection);
    if (!span)
        return std::nullopt;
    return cleanBlock(TextLines::split(text), span->first, span->last);
}

std::optional<BlockReferenceCommand::Result> BlockReferenceCommand::anchor(const QString &text, TextRange selection,
                                                                           const std::optional<QString> &name)
{
    const std::optional<LineSpan> span = blockLines(text, selection);
    if (!span)
        return std::nullopt;
    for (const TovelBlockAnchor::Anchor &existing : TovelBlockAnchor::anchors(text)) {
        // An anchor on any line of the block is reused, even when a name was asked for. The empty
        // replacement tells the caller that there is nothing to edit.
        if (existing.line >= span->first && existing.line <= span->last)
            return Result{existing.name, TextRange(0, 0), QString(), true};
    }
    const QStringList lines = TextLines::split(text);
    const QString chosen = name
        ? FrontmatterCodec::trimmed(*name)
        : TovelBlockAnchor::suggestedName(
              TovelBlockAnchor::stripAnchor(lines.mid(span->first, span->last - span->first + 1).join(u'\n')), text);
    // Suggested names are checked too, since suggestedName can run out of numbers and return one
    // that is still taken.
    if (TovelBlockAnchor::validate(chosen, text))
        return std::nullopt;

    qsizetype lastStart = 0;
    for (qsizetype i = 0; i < span->last; ++i)
        lastStart += lines[i].size() + 1;
    const QString &lastLine = lines[span->last];
    // Trailing blanks fall inside the edited range and are replaced. For a last line "cost" with
    // two blanks after it, kept is 4 and the range covers both, giving "cost ^name" with the
    // single blank the pattern needs.
    qsizetype kept = lastLine.size();
    while (kept > 0 && (lastLine[kept - 1] == u' ' || lastLine[kept - 1] == u'\t'))
        --kept;
    return Result{chosen, TextRange(lastStart + kept, lastLine.size() - kept), QStringLiteral(" ^") + chosen, false};
}

QString BlockReferenceCommand::link(const QString &noteTitle, const QString &anchor, bool embed)
{
    return (embed ? QStringLiteral("![[") : QStringLiteral("[[")) + noteTitle + QStringLiteral("#^") + anchor
        + QStringLiteral("]]");
}
