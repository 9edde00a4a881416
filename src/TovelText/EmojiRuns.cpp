/*
 * Scans UTF-16 text once from left to right and collects the ranges to be drawn as colour
 * pictures. A quick pass first looks for a character that could matter, and text without one
 * returns at once. Otherwise each position is tested for the start of a picture, which an inner
 * loop then extends as far as its modifiers and joined parts go. Reader supplies whole code points
 * while its position stays in UTF-16 units.
 */
#include "TovelText/EmojiRuns.h"

#include <unicode/uchar.h>

namespace EmojiRuns {

namespace {

constexpr char32_t zeroWidthJoiner = 0x200D;
constexpr char32_t textSelector = 0xFE0E;
constexpr char32_t emojiSelector = 0xFE0F;
constexpr char32_t keycap = 0x20E3;

// Nothing below this is shown as a picture by default (the first is the watch); prose without
// such characters costs one comparison per character.
constexpr char16_t firstCandidate = 0x231A;

struct Reader {
    QStringView text;
    int at = 0;
    // Walks from `at` over `offset` code points, so for a surrogate pair followed by U+FE0F,
    // peek(1) gives U+FE0F, two units on. Past the end it gives 0, which matches none of the tests
    // below; an unpaired surrogate is returned as it is.
    char32_t peek(int offset = 0) const
    {
        int position = at;
        char32_t c = 0;
        for (int i = 0; i <= offset; ++i) {
            if (position >= text.size())
                return 0;
            c = text.at(position).unicode();
            if (QChar::isHighSurrogate(c) && position + 1 < text.size() && text.at(position + 1).isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text.at(position), text.at(position + 1));
                position += 2;
            } else {
                position += 1;
            }
        }
        return c;
    }
    void next() { at += peek() > 0xFFFF ? 2 : 1; }
};

bool has(char32_t c, UProperty property)
{
    return u_hasBinaryProperty(UChar32(c), property);
}

bool isRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

bool isTag(char32_t c)
{
    return c >= 0xE0020 && c <= 0xE007F;
}

} // namespace

std::vector<Run> find(QStringView text)
{
    std::vector<Run> runs;
    bool any = false;
    // Keycaps and characters with a selector pass too: their base may lie below the limit, but
    // U+FE0F and the surrogates of higher characters lie above it.
    for (QChar c : text)
        if (c.unicode() >= firstCandidate) {
            any = true;
            break;
        }
    if (!any)
        return runs;

    Reader reader{text};
    while (reader.at < text.size()) {
        const int start = reader.at;
        const char32_t c = reader.peek();
        const char32_t after = reader.peek(1);
        bool starts = false;
        // Flags come first and take exactly two indicators, so four in a row make two flags.
        if (isRegionalIndicator(c) && isRegionalIndicator(after)) {
            reader.next();
            reader.next();
            starts = true;
        } else if ((c == u'#' || c == u'*' || (c >= u'0' && c <= u'9')) && after == emojiSelector && reader.peek(2) == keycap) {
            reader.next();
            reader.next();
            reader.next();
            starts = true;
        } else if (has(c, UCHAR_EMOJI_PRESENTATION) && after != textSelector) {
            reader.next();
            starts = true;
        } else if (has(c, UCHAR_EMOJI) && after == emojiSelector) {
            reader.next();
            starts = true;
        }
        if (!starts) {
            reader.next();
            continue;
        }
        // What joins the picture: its selector, skin tone, tags, and further pictures joined to
        // it with a zero-width joiner.
        for (;;) {
            const char32_t d = reader.peek();
            if (d == emojiSelector || has(d, UCHAR_EMOJI_MODIFIER) || isTag(d) || d == keycap) {
                // Each branch that stays in the loop moves forward, and peek() gives 0 at the end,
                // so the loop stops.
                reader.next();
            } else if (d == zeroWidthJoiner && has(reader.peek(1), UCHAR_EXTENDED_PICTOGRAPHIC)) {
                reader.next();
                reader.next();
            } else {
                break;
            }
        }
        // Pictures that touch share a run: two watches in a row give {0, 1}, then extend it to {0,
        // 2}.
        if (!runs.empty() && runs.back().end == start)
            runs.back().end = reader.at;
        else
            runs.push_back({start, reader.at});
    }
    return runs;
}

} // namespace EmojiRuns
