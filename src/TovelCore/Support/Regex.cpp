/*
 * Wraps ICU regular expressions for QString, whose UTF-16 units ICU reads directly, so offsets
 * need no conversion. The constructor compiles the pattern once and copies of a Regex share it.
 * Every search runs through forEachMatch, which sets up a matcher on a clone and passes matches to
 * a visitor; the other search methods and replace differ only in what their visitor does.
 * Replacement templates are expanded here too, not by ICU, together with the escaping that keeps
 * literal text literal.
 */
#include "TovelCore/Support/Regex.h"

#include <unicode/uregex.h>
#include <unicode/utypes.h>

// Owned jointly by the copies of a Regex through a shared_ptr, so the ICU pattern is closed once,
// when the last copy goes. A null pattern means that compiling failed, and error then says why.
struct Regex::Compiled {
    URegularExpression *pattern = nullptr;
    QString error;
    int groupCount = 0;

    ~Compiled()
    {
        if (pattern)
            uregex_close(pattern);
    }
};

namespace {

// A private matcher for one search: ICU matchers hold their text and position, so each search
// clones the shared compiled pattern.
class Matcher {
public:
    Matcher(URegularExpression *shared, const QString &text, TextRange range, Regex::MatchingOptions options, int timeLimit,
            const std::function<bool()> *interrupt)
    {
        // One status runs through all the calls below: an ICU function does nothing when handed a
        // failed status, so the single check at the end catches a failure in any of them.
        UErrorCode status = U_ZERO_ERROR;
        m_regex = uregex_clone(shared, &status);
        if (U_FAILURE(status)) {
            m_regex = nullptr;
            return;
        }
        // ICU keeps a pointer to the text rather than a copy, so the string must outlive the
        // matcher and stay unchanged. The same lifetime holds for the interrupt function passed
        // below.
        uregex_setText(m_regex, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &status);
        // Must follow setText, which resets the region to the whole text.
        uregex_setRegion64(m_regex, range.location, range.end(), &status);
        uregex_useTransparentBounds(m_regex, options.testFlag(Regex::WithTransparentBounds), &status);
        // With anchoring bounds, ^ and $ match at the ends of the region as if the text ended
        // there. This is ICU's default, hence the negated option.
        uregex_useAnchoringBounds(m_regex, !options.testFlag(Regex::WithoutAnchoringBounds), &status);
        if (timeLimit > 0)
            uregex_setTimeLimit(m_regex, timeLimit, &status);
        if (interrupt && *interrupt)
            uregex_setMatchCallback(m_regex, &Matcher::keepGoing, interrupt, &status);
        m_anchored = options.testFlag(Regex::Anchored);
        if (U_FAILURE(status)) {
            uregex_close(m_regex);
            m_regex = nullptr;
        }
    }
    ~Matcher()
    {
        if (m_regex)
            uregex_close(m_regex);
    }
    Matcher(const Matcher &) = delete;
    Matcher &operator=(const Matcher &) = delete;

    bool failed() const { return m_failed; }

    std::optional<Regex::Match> next()
    {
        if (!m_regex || m_failed)
            return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        UBool found;
        if (m_anchored) {
            // An anchored search matches once, at the start of the range.
            if (m_done)
                return std::nullopt;
            // Without this flag lookingAt would find the same match on each call, and the loop in
            // forEachMatch would not end.
            m_done = true;
            // -1 keeps the region and its bounds (a start index would reset them).
            found = uregex_lookingAt64(m_regex, -1, &status);
        } else {
            // ICU goes on from the end of the previous match and steps past an empty one itself,
            // so a pattern such as x* still reaches the end.
            found = uregex_findNext(m_regex, &status);
        }
        // A search stopped by the time limit or by the callback arrives here as an error status.
        // The flag makes further calls give nothing and lets forEachMatch report the stop.
        if (U_FAILURE(status)) {
            m_failed = true;
            return std::nullopt;
        }
        if (!found)
            return std::nullopt;
        Regex::Match match;
        const int32_t groups = uregex_groupCount(m_regex, &status);
        match.groups.reserve(groups + 1);
        for (int32_t g = 0; g <= groups; ++g) {
            const int64_t start = uregex_start64(m_regex, g, &status);
            const int64_t end = uregex_end64(m_regex, g, &status);
            // A group that took no part has start -1. It still gets an entry, so that the index
            // equals the group number: (a)|(b) on "b" gives nothing for group 1 and 0 to 1 for
            // group 2.
            if (U_FAILURE(status) || start < 0)
                match.groups.append(std::nullopt);
            else
                match.groups.append(TextRange::fromBounds(start, end));
        }
        return match;
    }

private:
    // ICU calls this every few thousand engine steps; false stops the match.
    static UBool U_CALLCONV keepGoing(const void *context, int32_t /*steps*/)
    {
        const auto *shouldStop = static_cast<const std::function<bool()> *>(context);
        // The two sides mean opposite things: the caller's function returns true to stop, ICU's
        // callback returns true to go on.
        return (*shouldStop)() ? false : true;
    }

    URegularExpression *m_regex = nullptr;
    bool m_anchored = false;
    bool m_done = false;
    bool m_failed = false;
};

uint32_t icuFlags(Regex::Options options)
{
    uint32_t flags = 0;
    if (options.testFlag(Regex::CaseInsensitive))
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options.testFlag(Regex::MultiLine))
        flags |= UREGEX_MULTILINE;
    if (options.testFlag(Regex::DotMatchesLineSeparators))
        flags |= UREGEX_DOTALL;
    if (options.testFlag(Regex::AllowCommentsAndWhitespace))
        flags |= UREGEX_COMMENTS;
    if (options.testFlag(Regex::IgnoreMetacharacters))
        flags |= UREGEX_LITERAL;
    if (options.testFlag(Regex::UseUnixLineSeparators))
        flags |= UREGEX_UNIX_LINES;
    if (options.testFlag(Regex::UseUnicodeWordBoundaries))
        flags |= UREGEX_UWORD;
    return flags;
}

} // namespace

// The text must be the one that was searched, as a match holds only offsets into it.
QString Regex::Match::captured(const QString &text, int group) const
{
    const auto r = range(group);
    return r ? text.mid(r->location, r->length) : QString();
}

Regex::Regex(const QString &pattern, Options options)
    : m_pattern(pattern), m_options(options), m_compiled(std::make_shared<Compiled>())
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    // ICU reports a malformed pattern through the status, not by throwing, so a Regex can exist
    // without a usable pattern; the methods test isValid first.
    m_compiled->pattern = uregex_open(reinterpret_cast<const UChar *>(pattern.utf16()), int32_t(pattern.size()),
                                      icuFlags(options), &parseError, &status);
    if (U_FAILURE(status)) {
        if (m_compiled->pattern)
            uregex_close(m_compiled->pattern);
        m_compiled->pattern = nullptr;
        m_compiled->error = QStringLiteral("%1 at offset %2").arg(QString::fromLatin1(u_errorName(status))).arg(parseError.offset);
        return;
    }
    m_compiled->groupCount = uregex_groupCount(m_compiled->pattern, &status);
}

Regex::~Regex() = default;
Regex::Regex(const Regex &) = default;
Regex &Regex::operator=(const Regex &) = default;
Regex::Regex(Regex &&) noexcept = default;
Regex &Regex::operator=(Regex &&) noexcept = default;

bool Regex::isValid() const
{
    // The pointer itself is null in a Regex that was moved from, so it is tested before the
    // pattern.
    return m_compiled && m_compiled->pattern;
}

QString Regex::errorString() const
{
    if (!m_compiled)
        return QStringLiteral("empty pattern");
    return m_compiled->error;
}

int Regex::captureGroupCount() const
{
    return isValid() ? m_compiled->groupCount : 0;
}

// Gives -1 for an invalid pattern as well as for a name the pattern does not have. The lookup runs
// on a clone and leaves the shared pattern alone.
int Regex::groupNumber(const QString &name) const
{
    if (!isValid())
        return -1;
    UErrorCode status = U_ZERO_ERROR;
    URegularExpression *clone = uregex_clone(m_compiled->pattern, &status);
    if (U_FAILURE(status))
        return -1;
    const int32_t number = uregex_groupNumberFromName(clone, reinterpret_cast<const UChar *>(name.utf16()),
                                                      int32_t(name.size()), &status);
    uregex_close(clone);
    return U_FAILURE(status) ? -1 : number;
}

// False means that the search broke off with an error; matches found before that were already
// visited. An invalid pattern, a search without matches and a visitor that asks to stop all return
// true.
bool Regex::forEachMatch(const QString &text, std::optional<TextRange> range, MatchingOptions options,
                         const std::function<bool(const Match &)> &visit) const
{
    if (!isValid())
        return true;
    // Clamping keeps the region within the text, as ICU refuses bounds that lie outside it.
    const TextRange region = range.value_or(TextRange(0, text.size())).clamped(text.size());
    Matcher matcher(m_compiled->pattern, text, region, options, m_timeLimit, &m_interrupt);
    while (auto match = matcher.next()) {
        if (!visit(*match))
            return true;
    }
    return !matcher.failed();
}

std::optional<Regex::Match> Regex::firstMatch(const QString &text, std::optional<TextRange> range,
                                              MatchingOptions options) const
{
    std::optional<Match> first;
    forEachMatch(text, range, options, [&](const Match &m) {
        first = m;
        return false;
    });
    return first;
}

// The result of forEachMatch is not passed on, so a search that was cut short gives the matches
// found until then.
QList<Regex::Match> Regex::matches(const QString &text, std::optional<TextRange> range, MatchingOptions options) const
{
    QList<Match> all;
    forEachMatch(text, range, options, [&](const Match &m) {
        all.append(m);
        return true;
    });
    return all;
}

qsizetype Regex::numberOfMatches(const QString &text, std::optional<TextRange> range) const
{
    qsizetype count = 0;
    forEachMatch(text, range, NoMatchingOptions, [&](const Match &) {
        ++count;
        return true;
    });
    return count;
}

bool Regex::matchesEntirely(const QString &text) const
{
    const auto m = firstMatch(text, std::nullopt, Anchored);
    return m && m->range() == TextRange(0, text.size());
}

QString Regex::expandTemplate(const Match &match, const QString &text, const QString &replacementTemplate) const
{
    QString out;
    out.reserve(replacementTemplate.size());
    // The list starts with the whole match as group 0, so the highest group number is one less
    // than its size.
    const int groups = int(match.groups.size()) - 1;
    for (qsizetype i = 0; i < replacementTemplate.size(); ++i) {
        const QChar c = replacementTemplate.at(i);
        if (c == QLatin1Char('\\') && i + 1 < replacementTemplate.size()) {
            // The character after a backslash is copied as it is, which makes \$1 the plain text
            // $1. A backslash at the very end has nothing to escape and is copied itself.
            out.append(replacementTemplate.at(++i));
            continue;
        }
        // isDigit also accepts digits of other scripts; the ASCII test keeps them out, because
        // subtracting '0' below works only for 0 to 9.
        if (c == QLatin1Char('$') && i + 1 < replacementTemplate.size() && replacementTemplate.at(i + 1).isDigit()
            && replacementTemplate.at(i + 1).unicode() < 128) {
            // Take as many digits as still name an existing group ("$12" is group 1 then "2" when
            // there are fewer than twelve groups).
            qsizetype j = i + 1;
            int number = replacementTemplate.at(j).unicode() - '0';
            ++j;
            while (j < replacementTemplate.size() && replacementTemplate.at(j).unicode() >= '0'
                   && replacementTemplate.at(j).unicode() <= '9') {
                const int longer = number * 10 + (replacementTemplate.at(j).unicode() - '0');
                if (longer > groups)
                    break;
                number = longer;
                ++j;
            }
            // A first digit beyond the last group is consumed but writes nothing: with three
            // groups, $7 vanishes from the output.
            if (number <= groups)
                out.append(match.captured(text, number));
            // j stands on the first unused character, and the loop's own increment moves i there.
            i = j - 1;
            continue;
        }
        out.append(c);
    }
    return out;
}

QString Regex::replace(const QString &text, const QString &replacementTemplate, std::optional<TextRange> range,
                       MatchingOptions options) const
{
    QString out;
    // End of the part of the text already dealt with. For "a1b2" with each digit replaced by #,
    // the visitor adds "a", "#", "b" and "#", and this ends at 4.
    qsizetype copied = 0;
    forEachMatch(text, range, options, [&](const Match &m) {
        const TextRange r = m.range();
        out.append(QStringView(text).mid(copied, r.location - copied));
        out.append(expandTemplate(m, text, replacementTemplate));
        copied = r.end();
        return true;
    });
    // The tail also covers whatever lies after the range, so text outside the range is kept.
    // Without a match this copies the whole text.
    out.append(QStringView(text).mid(copied));
    return out;
}

QString Regex::escapedPattern(const QString &literal)
{
    // Besides the operators, it holds the space, tab, newline and # that matter when comments and
    // whitespace are allowed, and the - and & that matter inside a set. Letters and digits must
    // stay out, since a backslash gives many of them a meaning, as in \d.
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}-/#& \t\n");
    QString out;
    out.reserve(literal.size() * 2);
    for (QChar c : literal) {
        if (special.contains(c))
            out.append(QLatin1Char('\\'));
        out.append(c);
    }
    return out;
}

// Escapes just the two characters that expandTemplate treats specially: "$5" becomes "\$5", which
// expands to "$5" again.
QString Regex::escapedTemplate(const QString &literal)
{
    QString out;
    out.reserve(literal.size());
    for (QChar c : literal) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('$'))
            out.append(QLatin1Char('\\'));
        out.append(c);
    }
    return out;
}
