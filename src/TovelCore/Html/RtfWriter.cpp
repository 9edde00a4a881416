#include "TovelCore/Html/RtfWriter.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Colours are looked up once per run: a hash keeps a document of many colours linear.
static size_t qHash(const RtfRun::Colour &colour, size_t seed = 0)
{
    return qHashMulti(seed, colour.red, colour.green, colour.blue);
}

namespace {

// The document is written through a pointer into a byte array grown ahead: a megabyte of runs
// would otherwise go through the library for every brace and control word, and the finished
// array is handed over without a copy.
class Out {
public:
    void reserve(qsizetype size) { m_bytes.resize(size); }
    qsizetype size() const { return m_size; }
    // Room for `count` more bytes at the end, to be taken with `advance`.
    char *room(qsizetype count)
    {
        if (m_size + count > m_bytes.size())
            m_bytes.resize(std::max(2 * m_bytes.size(), m_size + count));
        return m_bytes.data() + m_size;
    }
    void advance(qsizetype count) { m_size += count; }
    Out &operator+=(std::string_view text)
    {
        std::memcpy(room(qsizetype(text.size())), text.data(), text.size());
        m_size += qsizetype(text.size());
        return *this;
    }
    Out &operator+=(char c)
    {
        *room(1) = c;
        ++m_size;
        return *this;
    }
    std::string_view view() const { return std::string_view(m_bytes.constData(), size_t(m_size)); }
    QByteArray take()
    {
        m_bytes.truncate(m_size);
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    qsizetype m_size = 0;
};

// Numbers are written in place: a megabyte of runs asks for several per run.
void appendNumber(Out &out, long long number)
{
    char *to = out.room(24);
    const auto [end, error] = std::to_chars(to, to + 24, number);
    out.advance(end - to);
}

void appendControl(Out &out, std::string_view word, long long number)
{
    out += word;
    appendNumber(out, number);
}

void appendUnicode(Out &out, char16_t unit)
{
    // RTF numbers are signed 16-bit; the '?' is what a reader without Unicode shows instead.
    appendControl(out, "\\u", qint16(unit));
    out += '?';
}

// The ASCII characters that go over as they are: printable, and neither backslash nor brace.
constexpr std::array<bool, 128> plainCharacters = [] {
    std::array<bool, 128> plain{};
    for (int c = 0x20; c < 0x7F; ++c)
        plain[size_t(c)] = c != '\\' && c != '{' && c != '}';
    return plain;
}();

void appendText(Out &out, QStringView text)
{
    const qsizetype n = text.size();
    const char16_t *units = text.utf16();
    qsizetype i = 0;
    while (i < n) {
        // Plain stretches are copied in one tight loop, with room made once for the rest.
        char *const start = out.room(n - i);
        char *to = start;
#if defined(__SSE2__)
        // Eight characters at a time while all of them are plain: most text is.
        const __m128i space = _mm_set1_epi16(0x20);
        const __m128i tilde = _mm_set1_epi16(0x7E);
        const __m128i backslash = _mm_set1_epi16('\\');
        const __m128i open = _mm_set1_epi16('{');
        const __m128i close = _mm_set1_epi16('}');
        while (n - i >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
            // Signed comparisons: units from 0x8000 read as negative, below the space.
            const __m128i special = _mm_or_si128(
                _mm_or_si128(_mm_cmplt_epi16(v, space), _mm_cmpgt_epi16(v, tilde)),
                _mm_or_si128(_mm_cmpeq_epi16(v, backslash), _mm_or_si128(_mm_cmpeq_epi16(v, open), _mm_cmpeq_epi16(v, close))));
            if (_mm_movemask_epi8(special) != 0)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i *>(to), _mm_packus_epi16(v, v));
            to += 8;
            i += 8;
        }
#endif
        while (i < n && units[i] < 0x80 && plainCharacters[units[i]])
            *to++ = char(units[i++]);
        out.advance(to - start);
        if (i == n)
            break;
        const char16_t c = units[i];
        switch (c) {
        case u'\\': out += "\\\\"; break;
        case u'{': out += "\\{"; break;
        case u'}': out += "\\}"; break;
        case u'\t': out += "\\tab "; break;
        case u'\r':
            if (i + 1 < n && units[i + 1] == u'\n')
                ++i;
            out += "\\par\n";
            break;
        case u'\n':
        case 0x2028:
        case 0x2029: out += "\\par\n"; break;
        default: appendUnicode(out, c);
        }
        ++i;
    }
}

// The ASCII characters an address keeps as they are: letters, digits and the punctuation of URLs.
constexpr std::array<bool, 128> addressCharacters = [] {
    std::array<bool, 128> plain{};
    for (int c = 'a'; c <= 'z'; ++c)
        plain[size_t(c)] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
        plain[size_t(c)] = true;
    for (int c = '0'; c <= '9'; ++c)
        plain[size_t(c)] = true;
    for (const char c : std::string_view(":/.-_~?#&=%+,;@!$'()*[]"))
        plain[size_t(c)] = true;
    return plain;
}();

// Every character that could end the quoted address or start a control word is escaped; a quote
// cannot be escaped inside a field instruction, so it is written as a URL would write it.
void appendAddress(Out &out, const QString &address)
{
    for (const QChar ch : address) {
        const char16_t c = ch.unicode();
        if (c == u'"')
            out += "%22";
        else if (c < 0x80 && addressCharacters[c])
            out += char(c);
        else
            appendUnicode(out, c);
    }
}

// A family name ends at ';' in the font table.
void appendFontName(Out &out, const QString &family)
{
    QString name = family;
    name.remove(u';');
    appendText(out, name);
}

} // namespace

namespace RtfWriter {

// The tables gathered from the runs and the body written so far; the tables are written in
// front of the body at the end.
struct Document::State {
    QStringList fonts;
    QHash<QString, int> fontIndex;
    QList<RtfRun::Colour> colours;
    QHash<RtfRun::Colour, int> colourIndex;
    // A run nearly always has its neighbour's family and colour, compared before the tables are
    // hashed.
    std::optional<std::pair<QString, int>> lastFont;
    std::optional<std::pair<RtfRun::Colour, int>> lastColour;
    Out body;

    int fontOf(const QString &family)
    {
        if (!lastFont || lastFont->first != family) {
            auto it = fontIndex.constFind(family);
            if (it == fontIndex.cend()) {
                // A copy of its own: the run's text may be borrowed for the one call.
                const QString owned(family.constData(), family.size());
                it = fontIndex.insert(owned, int(fonts.size()));
                fonts.append(owned);
            }
            lastFont = std::pair(it.key(), *it);
        }
        return lastFont->second;
    }
    int colourOf(const RtfRun::Colour &colour)
    {
        if (!lastColour || !(lastColour->first == colour)) {
            auto it = colourIndex.constFind(colour);
            if (it == colourIndex.cend()) {
                it = colourIndex.insert(colour, int(colours.size()));
                colours.append(colour);
            }
            lastColour = std::pair(colour, *it);
        }
        return lastColour->second;
    }
};

Document::Document() : d(std::make_unique<State>()) {}

Document::~Document() = default;

void Document::reserve(qsizetype textSize, qsizetype runs)
{
    d->body.reserve(textSize + textSize / 8 + runs * 24 + 64);
}

void Document::add(const RtfRun &run)
{
    // Every run's family and colour enter the tables, an empty run's too.
    const std::optional<int> font = run.fontFamily.isEmpty() ? std::nullopt : std::optional<int>(d->fontOf(run.fontFamily));
    const std::optional<int> colour = run.colour ? std::optional<int>(d->colourOf(*run.colour)) : std::nullopt;
    if (run.text.isEmpty())
        return;
    Out &out = d->body;
    if (!run.link.isEmpty()) {
        out += "{\\field{\\*\\fldinst{HYPERLINK \"";
        appendAddress(out, run.link);
        out += "\"}}{\\fldrslt";
    }
    out += '{';
    const qsizetype controlsStart = out.size();
    if (font)
        appendControl(out, "\\f", *font);
    if (run.pointSize > 0)
        appendControl(out, "\\fs", qRound(run.pointSize * 2));
    if (colour)
        appendControl(out, "\\cf", *colour + 1);
    if (run.bold)
        out += "\\b";
    if (run.italic)
        out += "\\i";
    if (run.underline)
        out += "\\ul";
    if (run.strikethrough)
        out += "\\strike";
    // The space ends the last control word; without one it would be text.
    if (out.size() > controlsStart)
        out += ' ';
    appendText(out, run.text);
    out += '}';
    if (!run.link.isEmpty())
        out += "}}";
}

QByteArray Document::finish()
{
    Out out;
    out.reserve(d->body.size() + 256);
    out += "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl";
    if (d->fonts.isEmpty())
        d->fonts.append(QStringLiteral("Helvetica"));
    for (qsizetype i = 0; i < d->fonts.size(); ++i) {
        appendControl(out, "{\\f", i);
        out += "\\fnil ";
        appendFontName(out, d->fonts.at(i));
        out += ";}";
    }
    out += "}\n{\\colortbl;";
    for (const RtfRun::Colour &colour : std::as_const(d->colours)) {
        appendControl(out, "\\red", colour.red);
        appendControl(out, "\\green", colour.green);
        appendControl(out, "\\blue", colour.blue);
        out += ';';
    }
    out += "}\n\\pard\\plain\n";
    out += d->body.view();
    out += "\n}";
    d = std::make_unique<State>();
    return out.take();
}

QByteArray write(const QList<RtfRun> &runs)
{
    Document document;
    qsizetype textSize = 0;
    for (const RtfRun &run : runs)
        textSize += run.text.size();
    document.reserve(textSize, runs.size());
    for (const RtfRun &run : runs)
        document.add(run);
    return document.finish();
}

} // namespace RtfWriter
