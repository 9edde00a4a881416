/*
 * Decides from the characters around the caret what a typed delimiter or a Backspace should do,
 * and returns that as an edit or a caret move. Typing runs through its cases in a fixed order:
 * wrap, double, step over, refuse, insert a pair. The order matters because one key can fit
 * several of them. A neighbour that is half of a surrogate pair is treated as absent.
 */
#include "TovelCore/Editing/DelimiterPairing.h"

#include "TovelCore/Support/TextLines.h"

namespace DelimiterPairing {

namespace {

bool isLetterOrNumber(QChar c)
{
    return c.isLetter() || c.isNumber();
}

// The quote and the Markdown marks count as openers although they also close, so stepping over
// them has to be tested separately from isCloser.
bool isOpener(QChar c)
{
    return isMarkdownMark(c) || bracketPartner(c).has_value();
}

QChar partnerOf(QChar c)
{
    return bracketPartner(c).value_or(c);
}

} // namespace

bool isMarkdownMark(QChar c)
{
    switch (c.unicode()) {
    case u'*':
    case u'_':
    case u'`':
    case u'~':
    case u'=':
        return true;
    default:
        return false;
    }
}

std::optional<QChar> bracketPartner(QChar c)
{
    switch (c.unicode()) {
    case u'(':
        return QChar(u')');
    case u'[':
        return QChar(u']');
    case u'{':
        return QChar(u'}');
    case u'"':
        return QChar(u'"');
    default:
        return std::nullopt;
    }
}

bool isCloser(QChar c)
{
    return c == u')' || c == u']' || c == u'}';
}

std::optional<QChar> character(const QString &text, qsizetype offset)
{
    if (offset < 0 || offset >= text.size())
        return std::nullopt;
    const QChar c = text.at(offset);
    if (c.isSurrogate())
        return std::nullopt;
    return c;
}

bool runBeforeCaretOpens(const QString &text, qsizetype caret, QChar c)
{
    qsizetype i = std::min(caret, text.size());
    // Skips the whole run to judge what stands before it. With the caret at 3, "a**" goes back to
    // the "a" and answers false, while "(**" answers true.
    while (i > 0 && text.at(i - 1) == c)
        --i;
    if (i <= 0)
        return true;
    const QChar before = text.at(i - 1);
    if (before.isSurrogate())
        return true;
    return !isLetterOrNumber(before);
}

bool onlyWhitespaceBeforeCaretOnLine(const QString &text, qsizetype caret)
{
    for (qsizetype i = std::min(caret, text.size()) - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (TextLines::isLineSeparator(c))
            return true;
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

std::optional<Outcome> typed(const QString &typedText, const QString &text, TextRange selection)
{
    // Input of several units, such as pasted text, is left to plain insertion. The bounds checked
    // here protect the reads of `text` below.
    if (typedText.size() != 1 || selection.location < 0 || selection.length < 0 || selection.end() > text.size())
        return std::nullopt;
    const QChar c = typedText.at(0);
    if (c.isSurrogate() || !(isOpener(c) || isCloser(c)))
        return std::nullopt;
    const QChar partner = partnerOf(c);

    // A closing bracket typed over a selection simply replaces it. For an opener the selection
    // moves right by one, past the inserted character: location 4 becomes 5 with the same length.
    if (!selection.isEmpty()) {
        if (!isOpener(c))
            return std::nullopt;
        // Wrap, keeping the same text selected inside the pair.
        return Outcome::makeEdit({selection, c + selection.of(text) + partner, {selection.location + 1, selection.length}});
    }

    const qsizetype p = selection.location;
    // The caret stands inside a surrogate pair, and inserting here would split the character.
    if ((p > 0 && text.at(p - 1).isHighSurrogate()) || (p < text.size() && text.at(p).isLowSurrogate()))
        return std::nullopt;
    const std::optional<QChar> prev = p > 0 ? character(text, p - 1) : std::nullopt;
    const std::optional<QChar> next = character(text, p);

    // An empty pair of the same kind doubles: "[[]]" for a wiki link, "****" for strong emphasis.
    if (prev && next && (isMarkdownMark(c) || c == u'[') && *prev == c && *next == partner
        && runBeforeCaretOpens(text, p, c)) {
        // The closer after the caret is replaced rather than kept. In "[]" with the caret at 1,
        // "]" becomes "[]]", which gives "[[]]" with the caret at 2.
        return Outcome::makeEdit({{p, 1}, QString(c) + partner + partner, {p + 1, 0}});
    }
    // Has to follow the doubling case, which an empty mark pair would also satisfy. In "a**" with
    // the caret at 2 the run follows a letter, so the key steps over to 3 instead of doubling.
    if (next && *next == c && (isMarkdownMark(c) || isCloser(c) || c == u'"'))
        return Outcome::makeMoveCaret(p + 1);
    if (isCloser(c))
        return std::nullopt;
    // No pair opens directly before a word, inside a word (underscores), as a list bullet, or as
    // the closing quote after a word.
    if (next && isLetterOrNumber(*next))
        return std::nullopt;
    if (c == u'_' && prev && isLetterOrNumber(*prev))
        return std::nullopt;
    if (c == u'*' && onlyWhitespaceBeforeCaretOnLine(text, p))
        return std::nullopt;
    // A quote opens a pair only at the start of the text, after whitespace or after an opening
    // bracket.
    if (c == u'"' && prev && !(prev->isSpace() || *prev == u'(' || *prev == u'[' || *prev == u'{'))
        return std::nullopt;
    return Outcome::makeEdit({{p, 0}, QString(c) + partner, {p + 1, 0}});
}

std::optional<EditorEdit> backspace(const QString &text, TextRange selection)
{
    // At either end of the text there cannot be a character on both sides.
    if (!selection.isEmpty() || selection.location <= 0 || selection.location >= text.size())
        return std::nullopt;
    const qsizetype p = selection.location;
    const auto prev = character(text, p - 1);
    const auto next = character(text, p);
    if (!prev || !next)
        return std::nullopt;
    const bool emptyMarkPair = isMarkdownMark(*prev) && *next == *prev;
    // `next` is present here, so a `prev` without a partner gives an absent value and compares
    // unequal.
    const bool emptyBracketPair = bracketPartner(*prev) == next;
    if (!emptyMarkPair && !emptyBracketPair)
        return std::nullopt;
    return EditorEdit{{p - 1, 2}, QString(), {p - 1, 0}};
}

} // namespace DelimiterPairing
