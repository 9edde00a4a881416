/*
 * Finds footnote references and definitions with two regular expressions and builds jump targets
 * and edits from what they match. Each call scans the text it is given afresh; only the compiled
 * patterns are kept between calls, so there is no index to keep in step with the note. The
 * Footnote command enters through insertOrNavigate, which asks target for a jump and falls back to
 * insert, while clickTarget, reference and words answer for one offset or label. The ranges
 * returned are offsets into the text passed in and no longer fit once that text changes.
 */
#include "TovelCore/Editing/FootnoteEditing.h"

#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextLines.h"

#include <QSet>
#include <limits>

namespace FootnoteEditing {

namespace {

// MultiLine lets the pattern match at the start of every line; an indented marker is no
// definition. The blanks after the colon exclude line breaks, so the text start of an empty
// definition stays on its own line.
const Regex &definitionPattern()
{
    static const Regex pattern = [] {
        Regex re(QStringLiteral("^\\[\\^([^\\]\\s]+)\\]:[ \\t]*"), Regex::MultiLine);
        if (!re.isValid())
            qFatal("footnote definition pattern: %s", qPrintable(re.errorString()));
        return re;
    }();
    return pattern;
}

// Matches the front of a definition marker too, so callers have to drop those matches. A label
// holds neither whitespace nor "]", so a reference cannot run across lines.
const Regex &referencePattern()
{
    static const Regex pattern = [] {
        Regex re(QStringLiteral("\\[\\^([^\\]\\s]+)\\]"));
        if (!re.isValid())
            qFatal("footnote reference pattern: %s", qPrintable(re.errorString()));
        return re;
    }();
    return pattern;
}

// The 2 added to the label's end takes in "]:". For "[^ab]: x" at offset 0 the label spans 2 to 4,
// the marker 0 to 6, and the text starts at 7, after the blank.
Definition definitionFrom(const Regex::Match &match, const QString &text)
{
    const TextRange label = *match.range(1);
    return {label.of(text), TextRange::fromBounds(match.range().location, label.end() + 2), match.range().end()};
}

// The label as a 64-bit integer: an optional sign and ASCII digits only ("01" is 1).
std::optional<qint64> integerValue(const QString &label)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < label.size() && (label.at(i) == u'+' || label.at(i) == u'-')) {
        negative = label.at(i) == u'-';
        ++i;
    }
    if (i == label.size())
        return std::nullopt;
    // The negative side reaches one further, so "-9223372036854775808" is read while the same
    // digits without the sign are refused.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    for (; i < label.size(); ++i) {
        const char16_t c = label.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = c - u'0';
        // Tested before multiplying, so that value cannot wrap: value * 10 + digit stays within
        // limit exactly when value is at most (limit - digit) / 10, rounded down.
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // The smallest qint64 has no positive counterpart, so it is returned directly instead of being
    // negated.
    if (negative)
        return value == quint64(std::numeric_limits<qint64>::max()) + 1 ? std::numeric_limits<qint64>::min() : -qint64(value);
    return qint64(value);
}

// One more than a non-negative decimal number written as digits.
QString incremented(QString digits)
{
    // Turns trailing nines into zeros and raises the digit before them: "199" becomes "200". When
    // every digit was a nine, a leading 1 is added: "99" becomes "100".
    qsizetype i = digits.size() - 1;
    while (i >= 0 && digits.at(i) == u'9')
        digits[i--] = u'0';
    if (i < 0)
        return QLatin1Char('1') + digits;
    digits[i] = QChar(digits.at(i).unicode() + 1);
    return digits;
}

// The line that holds `offset`, with its line break.
TextRange lineHolding(const QString &text, qsizetype offset)
{
    return TextLines::lineRange(text, offset);
}

std::optional<Reference> referenceTouching(const QString &text, qsizetype caret)
{
    for (const Reference &ref : references(text)) {
        if (ref.range.touches(caret))
            return ref;
    }
    return std::nullopt;
}

} // namespace

QList<Definition> definitions(const QString &text)
{
    QList<Definition> found;
    definitionPattern().forEachMatch(text, std::nullopt, Regex::NoMatchingOptions, [&](const Regex::Match &match) {
        found.append(definitionFrom(match, text));
        return true;
    });
    return found;
}

QList<Reference> references(const QString &text)
{
    // A reference match that begins where a definition's marker begins is that marker. References
    // later on the same line still count, so "[^1]: see [^2]" yields only the label 2.
    QSet<qsizetype> definitionStarts;
    for (const Definition &definition : definitions(text))
        definitionStarts.insert(definition.markerRange.location);
    QList<Reference> found;
    referencePattern().forEachMatch(text, std::nullopt, Regex::NoMatchingOptions, [&](const Regex::Match &match) {
        if (!definitionStarts.contains(match.range().location))
            found.append({match.captured(text, 1), match.range()});
        return true;
    });
    return found;
}

QString nextLabel(const QString &text)
{
    // References and definitions both count, so a number used by a reference without a definition
    // is not handed out again. The set also keeps labels that do not read as integers, for the
    // search past the 64-bit range.
    QSet<QString> labels;
    std::optional<qint64> largest;
    const auto consider = [&](const QString &label) {
        labels.insert(label);
        if (const auto value = integerValue(label); value && (!largest || *value > *largest))
            largest = value;
    };
    for (const Reference &ref : references(text))
        consider(ref.label);
    for (const Definition &definition : definitions(text))
        consider(definition.label);
    if (!largest)
        return QStringLiteral("1");
    if (*largest < std::numeric_limits<qint64>::max())
        return QString::number(*largest + 1);
    // Past the 64-bit range: count on in decimal, to a label that no footnote uses yet.
    QString label = incremented(QString::number(*largest));
    while (labels.contains(label))
        label = incremented(label);
    return label;
}

bool lastLineIsDefinition(const QString &text)
{
    // Trimming makes blank lines at the end irrelevant. A marker without text still matches after
    // it has lost its trailing blank. If the last line is an indented continuation of a
    // definition, the answer is false.
    const QString trimmed = text.trimmed();
    const qsizetype lastBreak = std::max(trimmed.lastIndexOf(u'\n'), trimmed.lastIndexOf(u'\r'));
    const QString lastLine = lastBreak < 0 ? trimmed : trimmed.mid(lastBreak + 1);
    return definitionPattern().matchesIn(lastLine);
}

// Builds one edit that replaces everything from the insertion point to the end of the text, so
// reference and definition arrive together. Selected text is kept, as the reference goes in after
// it. For "Hi" with the caret at 2 the replacement is "[^1]", two line breaks and "[^1]: ", 12
// characters, and the caret lands at 14.
EditorEdit insert(const QString &text, TextRange selection)
{
    const QString label = nextLabel(text);
    const QString lineBreak = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const qsizetype length = text.size();
    const qsizetype p = std::clamp<qsizetype>(selection.end(), 0, length);
    const QString reference = QStringLiteral("[^") + label + QLatin1Char(']');
    const QString withReference = text.left(p) + reference + text.mid(p);

    QString separator;
    // Judged on the text with the new reference already in it, because that reference may itself
    // become the end of the text.
    if (lastLineIsDefinition(withReference)) {
        // Join the block of definitions.
        separator = withReference.endsWith(lineBreak) ? QString() : lineBreak;
    } else if (withReference.endsWith(lineBreak + lineBreak)) {
        separator = QString();
    } else {
        // One blank line between the text and the definitions.
        separator = withReference.endsWith(lineBreak) ? lineBreak : lineBreak + lineBreak;
    }
    const QString replacement = reference + text.mid(p) + separator + QStringLiteral("[^") + label + QStringLiteral("]: ");
    return {{p, length - p}, replacement, {p + replacement.size(), 0}};
}

// Labels are compared as text, so "01" does not lead to "1". With duplicate definitions the first
// one wins.
std::optional<TextRange> definitionTarget(const QString &label, const QString &text)
{
    for (const Definition &definition : definitions(text)) {
        if (definition.label == label)
            return TextRange(definition.textStart, 0);
    }
    return std::nullopt;
}

std::optional<TextRange> referenceTarget(const QString &label, const QString &text)
{
    for (const Reference &ref : references(text)) {
        if (ref.label == label)
            return TextRange(ref.range.end(), 0);
    }
    return std::nullopt;
}

// A reference at the caret takes precedence over the definition line it may stand in. If that
// reference has no definition the answer is empty, and insertOrNavigate then inserts a new
// footnote.
std::optional<TextRange> target(const QString &text, qsizetype caret)
{
    if (caret < 0 || caret > text.size())
        return std::nullopt;
    if (const auto ref = referenceTouching(text, caret))
        return definitionTarget(ref->label, text);
    if (text.isEmpty())
        return std::nullopt;
    // At the end of the text there is no character under the caret, so the one before it picks the
    // line; the check for empty text above keeps that offset from going below zero.
    const TextRange line = lineHolding(text, caret == text.size() ? caret - 1 : caret);
    for (const Definition &definition : definitions(text)) {
        if (line.contains(definition.markerRange.location))
            return referenceTarget(definition.label, text);
    }
    return std::nullopt;
}

// Stricter than target: on a definition line only the marker leads anywhere, not the words after
// it.
std::optional<TextRange> clickTarget(const QString &text, qsizetype offset)
{
    if (offset < 0 || offset > text.size())
        return std::nullopt;
    for (const Reference &ref : references(text)) {
        if (ref.range.contains(offset))
            return definitionTarget(ref.label, text);
    }
    for (const Definition &definition : definitions(text)) {
        if (definition.markerRange.contains(offset))
            return referenceTarget(definition.label, text);
    }
    return std::nullopt;
}

Action insertOrNavigate(const QString &text, TextRange selection)
{
    // Only a bare caret can navigate; with text selected the command inserts.
    if (selection.isEmpty()) {
        if (const auto destination = target(text, selection.location))
            return Action::makeMove(*destination);
    }
    return Action::makeEdit(insert(text, selection));
}

std::optional<Reference> reference(qsizetype offset, const QString &text)
{
    if (offset < 0 || offset >= text.size())
        return std::nullopt;
    const TextRange line = lineHolding(text, offset);
    // The line alone is enough to tell a marker from a reference, so the rest of the note is not
    // scanned.
    const auto definition = definitionPattern().firstMatch(text, line);
    std::optional<Reference> found;
    referencePattern().forEachMatch(text, line, Regex::NoMatchingOptions, [&](const Regex::Match &match) {
        if (!match.range().contains(offset))
            return true;
        if (!definition || definition->range().location != match.range().location)
            found = Reference{match.captured(text, 1), match.range()};
        return false;
    });
    return found;
}

// Gives nothing when the label has no definition, but an empty string when the definition has no
// text.
std::optional<QString> words(const QString &label, const QString &text)
{
    std::optional<Definition> definition;
    for (const Definition &candidate : definitions(text)) {
        if (candidate.label == label) {
            definition = candidate;
            break;
        }
    }
    if (!definition)
        return std::nullopt;
    QStringList pieces;
    qsizetype lineEnd = TextLines::paragraphContentsEnd(text, definition->textStart);
    pieces.append(text.mid(definition->textStart, lineEnd - definition->textStart));
    qsizetype next = lineEnd + TextLines::terminatorLength(text, lineEnd);
    // Without a terminator next equals lineEnd, which ends the loop on the last line. Continuation
    // lines start with four spaces or a tab, so "[^1]: a", "    b" and "c" on three lines give "a
    // b".
    while (next > lineEnd && next < text.size()) {
        const qsizetype end = TextLines::paragraphContentsEnd(text, next);
        const QStringView line = QStringView(text).mid(next, end - next);
        if (!line.startsWith(QLatin1String("    ")) && !line.startsWith(u'\t'))
            break;
        pieces.append(line.toString());
        lineEnd = end;
        next = end + TextLines::terminatorLength(text, end);
    }
    QStringList kept;
    for (const QString &piece : pieces) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    return kept.join(QLatin1Char(' '));
}

} // namespace FootnoteEditing
