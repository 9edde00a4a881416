/*
 * Builds a folded copy of a text segment by segment and records, for each unit of the copy, where
 * its segment starts in the original. Pure ASCII needs no such table. Searches run on the copy,
 * reject hits that cut through a segment, and originalRange takes an accepted hit back to the
 * original. A needle has to be folded with the same marks setting as the text, or equal words may
 * not match.
 */
#include "TovelCore/Support/FoldedText.h"

#include <QVarLengthArray>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

namespace {

using Buffer = QVarLengthArray<UChar, 32>;

// Null when ICU can't supply the normaliser; normalise then copies its input, and segmentEnd ends
// each segment after one character.
const UNormalizer2 *composition()
{
    static const UNormalizer2 *nfc = [] {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2 *instance = unorm2_getNFCInstance(&status);
        return U_SUCCESS(status) ? instance : nullptr;
    }();
    return nfc;
}

const UNormalizer2 *decomposition()
{
    static const UNormalizer2 *nfd = [] {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2 *instance = unorm2_getNFDInstance(&status);
        return U_SUCCESS(status) ? instance : nullptr;
    }();
    return nfd;
}

// Runs one ICU string transformation into `out`, growing the buffer once when it is too small.
// On failure the input comes back unchanged, so a text is never lost from the copy.
template<typename Transform>
void transformed(const Buffer &in, Buffer &out, Transform transform)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = transform(in.constData(), int32_t(in.size()), out.data(), int32_t(out.size()), &status);
        // A result that fills the buffer exactly, with no room for a closing zero, is only a
        // warning in ICU and counts as success here.
        if (U_SUCCESS(status)) {
            out.resize(length);
            return;
        }
        if (status != U_BUFFER_OVERFLOW_ERROR)
            break;
        // On overflow ICU reports the full length it needs, so the second attempt has enough room.
        out.resize(length);
    }
    out = in;
}

void normalise(const UNormalizer2 *normalizer, const Buffer &in, Buffer &out)
{
    if (!normalizer) {
        out = in;
        return;
    }
    out.resize(in.size() * 3 + 4);
    transformed(in, out, [normalizer](const UChar *src, int32_t length, UChar *dest, int32_t capacity, UErrorCode *status) {
        return unorm2_normalize(normalizer, src, length, dest, capacity, status);
    });
}

void foldCase(const Buffer &in, Buffer &out)
{
    out.resize(in.size() * 3 + 4);
    transformed(in, out, [](const UChar *src, int32_t length, UChar *dest, int32_t capacity, UErrorCode *status) {
        // The default folding doesn't depend on the locale: "I" becomes "i" under a Turkish locale
        // too.
        return u_strFoldCase(dest, capacity, src, length, U_FOLD_CASE_DEFAULT, status);
    });
}

// Sets `width` to the UTF-16 units read: 2 for a surrogate pair, otherwise 1. A lone surrogate
// comes back as its own value, so a scan still moves past broken text.
char32_t codePointAt(QStringView text, qsizetype index, qsizetype &width)
{
    const QChar c = text[index];
    if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
        width = 2;
        return QChar::surrogateToUcs4(c, text[index + 1]);
    }
    width = 1;
    return c.unicode();
}

// Appends the folded form of one segment of the text that normalises on its own (a character
// and the combining marks that go with it).
void appendSegment(QStringView segment, FoldedText::Marks marks, QString &out)
{
    if (segment.size() == 1 && segment[0].unicode() < 0x80) {
        const char16_t c = segment[0].unicode();
        out.append(QChar(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c));
        return;
    }
    // Most characters are already composed (or decomposed) and fold to themselves: no need to
    // ask the normaliser and the case folder for each of them.
    qsizetype width = 1;
    const char32_t first = codePointAt(segment, 0, width);
    // The width must cover the whole segment: a letter followed by a combining mark has to go
    // through the normaliser even if the letter alone is stable.
    if (width == segment.size() && !u_hasBinaryProperty(UChar32(first), UCHAR_CHANGES_WHEN_CASEFOLDED)) {
        const bool stable = marks == FoldedText::Marks::kept
            ? u_getIntPropertyValue(UChar32(first), UCHAR_NFC_QUICK_CHECK) == UNORM_YES
            : u_getIntPropertyValue(UChar32(first), UCHAR_NFD_QUICK_CHECK) == UNORM_YES;
        if (stable) {
            // With marks ignored, a lone non-spacing mark adds nothing to the copy.
            if (marks == FoldedText::Marks::kept || u_charType(UChar32(first)) != U_NON_SPACING_MARK)
                out.append(segment.data(), segment.size());
            return;
        }
    }
    Buffer source(segment.size());
    std::copy(segment.begin(), segment.end(), reinterpret_cast<QChar *>(source.data()));
    Buffer folded;
    Buffer second;
    if (marks == FoldedText::Marks::kept) {
        // Composing first gives "é" and "e" + U+0301 the same copy.
        normalise(composition(), source, folded);
        foldCase(folded, second);
        out.append(reinterpret_cast<const QChar *>(second.constData()), second.size());
        return;
    }
    // Folding comes first because it can produce marks itself: "İ" folds to "i" + U+0307, and the
    // loop below then drops the mark.
    foldCase(source, folded);
    normalise(decomposition(), folded, second);
    for (qsizetype i = 0; i < second.size(); ++i) {
        UChar32 c = second[i];
        qsizetype width = 1;
        if (U16_IS_LEAD(c) && i + 1 < second.size() && U16_IS_TRAIL(second[i + 1])) {
            c = U16_GET_SUPPLEMENTARY(c, second[i + 1]);
            width = 2;
        }
        if (u_charType(c) != U_NON_SPACING_MARK)
            out.append(reinterpret_cast<const QChar *>(second.constData() + i), width);
        // The loop adds one itself, so only a pair needs the extra step.
        i += width - 1;
    }
}

// Where the segment that starts at `start` ends: before the next character that normalisation
// cannot join to what precedes it.
qsizetype segmentEnd(QStringView text, qsizetype start)
{
    const UNormalizer2 *nfc = composition();
    qsizetype width = 1;
    codePointAt(text, start, width);
    qsizetype end = start + width;
    while (end < text.size()) {
        const char32_t next = codePointAt(text, end, width);
        // Nothing below U+0300 joins the character before it, which spares most text the ICU call.
        // In "e" + U+0301 + "x", `end` goes from 1 to 2 and stops at "x".
        if (next < 0x300 || !nfc || unorm2_hasBoundaryBefore(nfc, UChar32(next)))
            break;
        end += width;
    }
    return end;
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

FoldedText::FoldedText(const QString &text, Marks marks) : FoldedText(text, TextRange(0, text.size()), marks) {}

FoldedText::FoldedText(const QString &text, TextRange range, Marks marks)
{
    range = range.clamped(text.size());
    m_start = range.location;
    m_end = range.end();
    const QStringView view = QStringView(text).mid(range.location, range.length);
    if (isAscii(view)) {
        // Lower-casing ASCII replaces one unit with one unit, so offsets differ only by m_start.
        // m_origin stays empty, which is how the look-ups recognise this case.
        m_text = view.toString().toLower();
        return;
    }
    m_text.reserve(view.size());
    m_origin.reserve(view.size() + 1);
    for (qsizetype i = 0; i < view.size();) {
        const qsizetype end = segmentEnd(view, i);
        const qsizetype before = m_text.size();
        appendSegment(view.mid(i, end - i), marks, m_text);
        // Every unit a segment produced gets that segment's start. "aßb" becomes "assb" with the
        // origins 0, 1, 1, 2, and the append after the loop adds 3.
        m_origin.insert(m_origin.size(), m_text.size() - before, m_start + i);
        i = end;
    }
    // One entry more than the copy has units, so that a range reaching the end of the copy can be
    // mapped too.
    m_origin.append(m_end);
}

QString FoldedText::folded(const QString &text, Marks marks)
{
    return FoldedText(text, marks).m_text;
}

qsizetype FoldedText::originalOffset(qsizetype index) const
{
    if (m_origin.isEmpty())
        return m_start + std::clamp<qsizetype>(index, 0, m_text.size());
    return m_origin[std::clamp<qsizetype>(index, 0, m_text.size())];
}

bool FoldedText::isBoundary(qsizetype index) const
{
    if (m_origin.isEmpty() || index <= 0 || index >= m_text.size())
        return true;
    // Equal neighbours come from one segment. In "assb" from "aßb", index 2 lies inside the "ß",
    // while 1 and 3 are boundaries.
    return m_origin[index] != m_origin[index - 1];
}

std::optional<TextRange> FoldedText::find(const QString &needle, qsizetype from) const
{
    if (needle.isEmpty())
        return std::nullopt;
    while (from <= m_text.size() - needle.size()) {
        const qsizetype at = m_text.indexOf(needle, from, Qt::CaseSensitive);
        if (at < 0)
            return std::nullopt;
        if (isBoundary(at) && isBoundary(at + needle.size()))
            return TextRange(at, needle.size());
        // Moves on by one unit, not by the needle's length, as a good hit may overlap a rejected
        // one. "sßs" folds to "ssss": "ss" at 0 ends inside the "ß", and the hit at 1 is the "ß"
        // itself.
        from = at + 1;
    }
    return std::nullopt;
}

TextRange FoldedText::originalRange(TextRange folded) const
{
    // The end maps to the start of the next segment, so marks dropped from the last letter stay in
    // the range. In "assb" from "aßb", 1 to 3 becomes 1 to 2.
    return TextRange::fromBounds(originalOffset(folded.location), originalOffset(folded.end()));
}
