#include "TovelCore/Canvas/CanvasCardMarkdown.h"
#include "TovelCore/Support/LetterMarkOrNumber.h"

#include "TovelCore/Markdown/MarkdownParser.h"
#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextRules.h"
#include "TovelCore/Url/UrlText.h"

#include <QTextBoundaryFinder>
#include <functional>

namespace CanvasCardMarkdown {
namespace {

// Card text is anyone's: a pattern that runs away stops after about this many engine steps.
constexpr int patternTimeLimit = 200;
// How many characters of a note's body a preview reads at most.
constexpr qsizetype previewCharacterLimit = 2400;
// Bracketing a line with this space keeps every block rule away from it (no block starts with
// it) while the line's ends still count as white space for emphasis.
constexpr QChar guard = QChar(0x2000);

Regex limited(const QString &pattern, Regex::Options options = Regex::NoOptions)
{
    Regex regex(pattern, options);
    regex.setTimeLimit(patternTimeLimit);
    return regex;
}

// Every match of `regex` replaced by what `replacement` makes of its captures (entry 0 the whole
// match, a group that did not take part empty). A bad pattern, or one that runs out of time,
// leaves the text unchanged.
QString replacing(const Regex &regex, const QString &text, const std::function<QString(const QStringList &)> &replacement)
{
    if (!regex.isValid())
        return text;
    QString result;
    qsizetype previousEnd = 0;
    const bool finished = regex.forEachMatch(text, std::nullopt, Regex::NoMatchingOptions, [&](const Regex::Match &match) {
        QStringList captures;
        for (int group = 0; group <= match.groupCount(); ++group)
            captures.append(match.captured(text, group));
        result += QStringView(text).mid(previousEnd, match.range().location - previousEnd);
        result += replacement(captures);
        previousEnd = match.range().end();
        return true;
    });
    if (!finished)
        return text;
    result += QStringView(text).mid(previousEnd);
    return result;
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Letters, marks and digits of any script stay as they are; everything else becomes UTF-8 %XX.
QString percentEncodedName(const QString &name)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QString result;
    for (char32_t codePoint : name.toUcs4()) {
        if (isLetterMarkOrNumber(codePoint)) {
            result += QString::fromUcs4(&codePoint, 1);
            continue;
        }
        for (const char byte : QString::fromUcs4(&codePoint, 1).toUtf8()) {
            result += u'%';
            result += QLatin1Char(hex[(uchar(byte) >> 4) & 0xF]);
            result += QLatin1Char(hex[uchar(byte) & 0xF]);
        }
    }
    return result;
}

// A wikilink as a Markdown link to the note: the label is the alias, else the note's name
// without any heading or block part.
QString wikilinkReplacement(const QStringList &captures)
{
    const QString target = TextRules::trimmedSpacesAndTabs(captures.value(1));
    // The first non-empty piece between "#" and "^" marks: a heading or block part is dropped.
    QString name = target;
    qsizetype pieceStart = 0;
    for (qsizetype index = 0; index <= target.size(); ++index) {
        if (index < target.size() && target[index] != u'#' && target[index] != u'^')
            continue;
        if (index > pieceStart) {
            name = target.mid(pieceStart, index - pieceStart);
            break;
        }
        pieceStart = index + 1;
    }
    const QString alias = captures.value(2);
    QString label = alias.isEmpty() ? name : alias;
    label.replace(u'\\', QStringLiteral("\\\\")).replace(u'[', QStringLiteral("\\[")).replace(u']', QStringLiteral("\\]"));
    return u'[' + label + QStringLiteral("](") + noteScheme + percentEncodedName(name) + u')';
}

// Embeds and images shrink to their text, wikilinks become note links, highlights lose their marks.
QString prepare(const QString &line)
{
    static const Regex embed = limited(QStringLiteral("!\\[\\[([^\\]]+)\\]\\]"));
    static const Regex image = limited(QStringLiteral("!\\[([^\\]]*)\\]\\([^)]*\\)"));
    static const Regex wikilink = limited(QStringLiteral("\\[\\[([^\\]|]+)(?:\\|([^\\]]+))?\\]\\]"));
    static const Regex highlight = limited(QStringLiteral("==([^=]+)=="));
    const auto firstCapture = [](const QStringList &captures) { return captures.value(1); };
    QString text = replacing(embed, line, firstCapture);
    text = replacing(image, text, firstCapture);
    text = replacing(wikilink, text, wikilinkReplacement);
    return replacing(highlight, text, firstCapture);
}

// Adds a stretch of text, joining it to the previous run when styles and link agree.
void appendRun(QList<Run> &runs, const QString &text, int intents, const std::optional<QString> &link)
{
    if (text.isEmpty())
        return;
    if (!runs.isEmpty() && runs.last().intents == intents && runs.last().link == link) {
        runs.last().text += text;
        return;
    }
    runs.append(Run{text, intents, link});
}

void collectRuns(const MarkdownNode &node, int intents, const std::optional<QString> &link, QList<Run> &runs)
{
    using Type = MarkdownNode::Type;
    switch (node.type()) {
    case Type::text:
    case Type::htmlInline: // raw HTML shows as written
        appendRun(runs, node.literal, intents, link);
        return;
    case Type::code:
        appendRun(runs, node.literal, intents | code, link);
        return;
    case Type::softBreak:
    case Type::lineBreak:
        appendRun(runs, QStringLiteral(" "), intents, link);
        return;
    case Type::emphasis:
        intents |= emphasized;
        break;
    case Type::strong:
        intents |= stronglyEmphasized;
        break;
    case Type::strikethrough:
        intents |= Intent::strikethrough;
        break;
    case Type::link:
        if (const auto *target = node.kind.as<MarkdownNode::Link>()) {
            for (const MarkdownNode &child : node.children)
                collectRuns(child, intents, target->url, runs);
            return;
        }
        break;
    default:
        if (node.children.isEmpty()) {
            appendRun(runs, node.literal, intents, link);
            return;
        }
    }
    for (const MarkdownNode &child : node.children)
        collectRuns(child, intents, link, runs);
}

// One piece of a line without line ends, read as inline Markdown only.
QList<Run> parseInline(const QString &piece)
{
    const QString guarded = guard + piece + guard;
    const MarkdownNode document = MarkdownParser::parse(guarded, {QStringLiteral("strikethrough")}, false);
    if (document.children.size() != 1 || !document.children.first().is(MarkdownNode::Type::paragraph))
        return {Run{piece, 0, std::nullopt}};
    QList<Run> runs;
    for (const MarkdownNode &child : document.children.first().children)
        collectRuns(child, 0, std::nullopt, runs);
    if (!runs.isEmpty() && runs.first().text.startsWith(guard))
        runs.first().text.remove(0, 1);
    if (!runs.isEmpty() && runs.last().text.endsWith(guard))
        runs.last().text.chop(1);
    runs.removeIf([](const Run &run) { return run.text.isEmpty(); });
    return runs;
}

// The line's inline marks read into runs. A carriage return would end a Markdown line and let
// block rules in, so each piece between them is read on its own and the return kept as text.
QList<Run> inlineRuns(const QString &line)
{
    const QString prepared = prepare(line);
    QList<Run> runs;
    const QStringList pieces = prepared.split(u'\r');
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        if (index > 0)
            appendRun(runs, QStringLiteral("\r"), 0, std::nullopt);
        for (const Run &run : parseInline(pieces[index]))
            appendRun(runs, run.text, run.intents, run.link);
    }
    return runs;
}

QString joinedText(const QList<Run> &runs)
{
    QString text;
    for (const Run &run : runs)
        text += run.text;
    return text;
}

// The end of a bare web address that starts at `start` and runs to `end`: sentence punctuation
// after it is not part of it, nor is a closing bracket that closes nothing inside it.
qsizetype addressEnd(const QString &text, qsizetype start, qsizetype end)
{
    static const QString trailing = QStringLiteral(".,;:!?'\"*");
    while (end > start) {
        const QChar last = text[end - 1];
        if (trailing.contains(last)) {
            --end;
            continue;
        }
        const auto closes = [&](QChar open, QChar close) {
            if (last != close)
                return false;
            const QStringView address = QStringView(text).mid(start, end - start);
            return address.count(close) > address.count(open);
        };
        if (closes(u'(', u')') || closes(u'[', u']')) {
            --end;
            continue;
        }
        break;
    }
    return end;
}

// Links every bare http or https address that is not already inside a link.
void linkifyBareAddresses(QList<Run> &runs)
{
    const QString text = joinedText(runs);
    if (text.isEmpty())
        return;
    static const Regex address = limited(QStringLiteral("(?<![\\w@.+-])https?://[^\\s<>\"]+"), Regex::CaseInsensitive);
    struct Found {
        qsizetype start;
        qsizetype end;
    };
    QList<Found> found;
    address.forEachMatch(text, std::nullopt, Regex::NoMatchingOptions, [&](const Regex::Match &match) {
        const qsizetype end = addressEnd(text, match.range().location, match.range().end());
        // An address needs a host after its "://".
        if (text.indexOf(QStringLiteral("://"), match.range().location) + 3 < end)
            found.append({match.range().location, end});
        return true;
    });
    for (const Found &match : found) {
        const QString url = text.mid(match.start, match.end - match.start);
        QList<Run> relinked;
        qsizetype position = 0;
        bool alreadyLinked = false;
        for (const Run &run : runs) {
            const qsizetype runEnd = position + run.text.size();
            if (match.start >= position && match.start < runEnd && run.link)
                alreadyLinked = true;
            position = runEnd;
        }
        if (alreadyLinked)
            continue;
        position = 0;
        for (const Run &run : runs) {
            const qsizetype runEnd = position + run.text.size();
            const qsizetype from = std::clamp(match.start, position, runEnd) - position;
            const qsizetype to = std::clamp(match.end, position, runEnd) - position;
            appendRun(relinked, run.text.left(from), run.intents, run.link);
            appendRun(relinked, run.text.mid(from, to - from), run.intents, url);
            appendRun(relinked, run.text.mid(to), run.intents, run.link);
            position = runEnd;
        }
        runs = relinked;
    }
}

// The line's kind: its text with heading marks, task and bullet prefixes and quote marks
// replaced, and whether it is a heading.
std::pair<QString, bool> block(const QString &line)
{
    qsizetype indentLength = 0;
    while (indentLength < line.size() && isSpaceOrTab(line[indentLength]))
        ++indentLength;
    const QString indent = line.left(indentLength);
    const QString rest = line.mid(indentLength);

    if (rest.startsWith(u'#')) {
        qsizetype marks = 0;
        while (marks < rest.size() && rest[marks] == u'#')
            ++marks;
        if (marks <= 6 && (marks == rest.size() || rest[marks] == u' '))
            return {TextRules::trimmedSpacesAndTabs(QStringView(rest).mid(marks)), true};
    }

    static const QList<std::pair<QString, QString>> taskPrefixes = {
        {QStringLiteral("- [ ] "), QStringLiteral("\u2610 ")}, {QStringLiteral("- [x] "), QStringLiteral("\u2611 ")},
        {QStringLiteral("- [X] "), QStringLiteral("\u2611 ")}, {QStringLiteral("* [ ] "), QStringLiteral("\u2610 ")},
        {QStringLiteral("* [x] "), QStringLiteral("\u2611 ")},
    };
    for (const auto &[prefix, replacement] : taskPrefixes) {
        if (rest.startsWith(prefix))
            return {indent + replacement + rest.mid(prefix.size()), false};
    }
    if (rest.startsWith(QStringLiteral("- ")) || rest.startsWith(QStringLiteral("* ")) || rest.startsWith(QStringLiteral("+ ")))
        return {indent + QStringLiteral("\u2022 ") + rest.mid(2), false};
    if (rest.startsWith(QStringLiteral("> ")))
        return {indent + rest.mid(2), false};
    return {line, false};
}

bool isNewline(QChar c)
{
    const char16_t unit = c.unicode();
    return (unit >= 0x000A && unit <= 0x000D) || unit == 0x0085 || unit == 0x2028 || unit == 0x2029;
}

// The first `limit` characters (grapheme clusters) of `text`, found without scanning the rest of
// a long text: the window doubles until it holds enough whole characters.
QStringView leadingCharacters(const QString &text, qsizetype limit)
{
    qsizetype window = std::min<qsizetype>(text.size(), limit * 2);
    while (true) {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.constData(), window);
        qsizetype count = 0;
        qsizetype boundary = 0;
        while (count < limit && (boundary = graphemes.toNextBoundary()) > 0)
            ++count;
        // The last cluster of a window that cuts the text may be cut too: only an earlier
        // boundary, or the text's own end, is certain.
        if (count == limit && (boundary < window || window == text.size()))
            return QStringView(text).left(boundary);
        if (window == text.size())
            return QStringView(text);
        window = std::min<qsizetype>(text.size(), window * 2);
    }
}

// Case folded, combining marks dropped after canonical decomposition: no locale.
QString folded(const QString &text)
{
    const QString decomposed = text.trimmed().normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (const char32_t codePoint : decomposed.toUcs4()) {
        const auto category = QChar::category(codePoint);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        result += QString::fromUcs4(&codePoint, 1);
    }
    return result.toCaseFolded();
}

} // namespace

QString Line::text() const
{
    return joinedText(runs);
}

QList<Line> lines(const QString &text)
{
    QList<Line> result;
    for (const QString &source : text.split(u'\n')) {
        const auto [shown, heading] = block(source);
        Line line{inlineRuns(shown), heading};
        linkifyBareAddresses(line.runs);
        result.append(line);
    }
    return result;
}

QString plain(const QString &text)
{
    QStringList shown;
    for (const Line &line : lines(text))
        shown.append(line.text());
    return shown.join(u'\n');
}

QList<Run> attributed(const QString &text)
{
    QList<Run> result;
    bool first = true;
    for (const Line &line : lines(text)) {
        if (!first)
            appendRun(result, QStringLiteral("\n"), 0, std::nullopt);
        first = false;
        for (const Run &run : line.runs)
            appendRun(result, run.text, line.heading ? run.intents | stronglyEmphasized : run.intents, run.link);
    }
    return result;
}

std::pair<QString, QString> split(const QString &text)
{
    const QStringList pieces = text.split(u'\n');
    QString title = pieces.first();
    qsizetype marks = 0;
    while (marks < title.size() && title[marks] == u'#')
        ++marks;
    title = plain(TextRules::trimmedSpacesAndTabs(QStringView(title).mid(marks)));
    const QString rest = pieces.mid(1).join(u'\n').trimmed();
    return {title, rest};
}

QString preview(const QString &title, const QString &body, int maxLines)
{
    const QStringView start = leadingCharacters(body, previewCharacterLimit);
    QStringList shown;
    bool comparedWithTitle = false;
    qsizetype lineStart = 0;
    for (qsizetype index = 0; index <= start.size(); ++index) {
        if (index < start.size() && !isNewline(start[index]))
            continue;
        const QString trimmed = TextRules::trimmedSpacesAndTabs(start.mid(lineStart, index - lineStart));
        lineStart = index + 1;
        if (trimmed.isEmpty())
            continue;
        const QString line = TextRules::trimmedSpacesAndTabs(plain(trimmed));
        if (line.isEmpty())
            continue;
        if (!comparedWithTitle) {
            comparedWithTitle = true;
            if (folded(line) == folded(title))
                continue;
        }
        shown.append(line);
        if (shown.size() == maxLines)
            break;
    }
    return shown.join(u'\n');
}

std::optional<Link> link(const QUrl &from)
{
    const QString text = from.toString(QUrl::FullyEncoded);
    if (text.startsWith(noteScheme))
        return Link::note(UrlText::percentDecodedOrSame(text.mid(noteScheme.size())));
    const QString scheme = from.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        return Link::web(from);
    return std::nullopt;
}

} // namespace CanvasCardMarkdown
