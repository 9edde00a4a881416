/*
 * Turns RTF bytes into runs of text with bold, italic and link in one forward pass, without
 * building a tree. An opening brace pushes a copy of the current group's state and a closing brace
 * pops it, so formatting and skipping end with the group that set them. Literal bytes, hex escapes
 * and symbol words pass through character(), which drops the fallback after a Unicode escape;
 * append() then discards the text, adds it to a field's instruction or adds it to the current run.
 * An instruction must precede its field's result, because the link is worked out when the result
 * starts.
 */
#include "TovelCore/Html/RtfReader.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// Windows-1252 differs from Latin-1 only here; RTF from the clipboard names it as its code page.
constexpr char16_t windows1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// Bytes 0x80 to 0x9F index the table, so 0x93 takes entry 19, U+201C; any other byte equals its
// Unicode value. Unassigned positions give U+FFFD.
QChar fromCodePage(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(windows1252High[byte - 0x80]);
    return QChar(byte);
}

// Matched exactly, including case. One of these words silences the group it stands in and the
// groups nested there until that group closes.
const QSet<QByteArray> &skippedDestinations()
{
    static const QSet<QByteArray> names{
        "fonttbl",   "colortbl",  "stylesheet", "info",      "pict",      "header",      "headerl",     "headerr",
        "headerf",   "footer",    "footerl",    "footerr",   "footerf",   "listtable",   "listoverridetable",
        "revtbl",    "rsidtbl",   "generator",  "xmlnstbl",  "themedata", "colorschememapping", "datastore",
        "latentstyles", "object", "nonshppict", "shppict",   "bkmkstart", "bkmkend",     "footnote",    "annotation",
        "mmathPr",   "filetbl",   "private",    "userprops", "pgdsctbl",  "expandedcolortbl",
    };
    return names;
}

// A table comes out as lines of tab-separated text, since "cell" gives a tab and "row" a line
// feed. These characters also count as fallback after a Unicode escape.
const QHash<QByteArray, char16_t> &symbolWords()
{
    static const QHash<QByteArray, char16_t> words{
        {"par", u'\n'},        {"line", u'\n'},       {"sect", u'\n'},       {"page", u'\n'},   {"row", u'\n'},
        {"tab", u'\t'},        {"cell", u'\t'},       {"emdash", 0x2014},    {"endash", 0x2013}, {"bullet", 0x2022},
        {"lquote", 0x2018},    {"rquote", 0x2019},    {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
        {"emspace", 0x2003},   {"enspace", 0x2002},
    };
    return words;
}

// The address of a HYPERLINK field's instruction: its first quoted text, else its first word
// that is not a switch.
QString hyperlinkTarget(const QString &instruction)
{
    QString rest = instruction.trimmed();
    if (!rest.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    rest = rest.mid(9).trimmed();
    while (!rest.isEmpty()) {
        if (rest.startsWith(u'"')) {
            // An unclosed quote takes everything after it; an empty pair gives an empty address,
            // which means no link.
            const qsizetype close = rest.indexOf(u'"', 1);
            return close < 0 ? rest.mid(1) : rest.mid(1, close - 1);
        }
        const qsizetype space = rest.indexOf(u' ');
        const QString word = space < 0 ? rest : rest.left(space);
        if (!word.startsWith(u'\\'))
            return word;
        // A switch such as \l or \o takes the next argument with it; only the address counts.
        rest = space < 0 ? QString() : rest.mid(space + 1).trimmed();
    }
    return {};
}

// Copied whole when a group opens, so inner groups inherit it and their changes vanish when they
// close. `field` is an index into m_instructions, -1 outside a field.
struct GroupState {
    bool bold = false;
    bool italic = false;
    bool skip = false;
    bool instruction = false;
    int field = -1;
    int unicodeSkip = 1;
    QString link;
};

class Reader {
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}

    QList<RichTextRun> run()
    {
        // The document is the first group; what follows it is ignored.
        const qsizetype n = m_data.size();
        qsizetype i = 0;
        while (i < n) {
            const char c = m_data.at(i);
            if (c == '{') {
                openGroup();
                ++i;
            } else if (c == '}') {
                closeGroup();
                ++i;
                if (m_stack.isEmpty() && m_overflow == 0)
                    break;
            } else if (c == '\\') {
                if (!controlAt(i))
                    break;
            } else {
                ++i;
                // Raw line ends only lay out the source: they are not text and do not use up the
                // fallback count.
                if (c != '\r' && c != '\n')
                    character(fromCodePage(static_cast<unsigned char>(c)));
            }
        }
        if (!m_stack.isEmpty() || m_overflow > 0)
            m_malformed = true;
        // The last run is still in m_current and must be moved to m_runs before either result is
        // built.
        flush();
        if (!m_malformed)
            return m_runs;
        QString plain;
        for (const RichTextRun &run : std::as_const(m_runs))
            plain += run.text;
        if (plain.isEmpty())
            return {};
        return {RichTextRun{plain}};
    }

private:
    // With no group open m_outside stands in, and the first group copies its defaults. The
    // reference points into m_stack, so it must not be held across openGroup() or closeGroup().
    GroupState &state() { return m_stack.isEmpty() ? m_outside : m_stack.last(); }

    void openGroup()
    {
        // Fallback characters do not reach across a group boundary, so the count is dropped here
        // and in closeGroup().
        m_pendingSkip = 0;
        // Groups past the limit are counted, not stored; their text is read under the state of the
        // deepest stored group.
        if (m_stack.size() >= RtfReader::maximumDepth) {
            m_malformed = true;
            ++m_overflow;
            return;
        }
        m_stack.append(state());
    }

    void closeGroup()
    {
        m_pendingSkip = 0;
        // The counted groups are the innermost ones, so they close first; popping here instead
        // would end a stored group too early.
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_stack.isEmpty()) {
            m_malformed = true;
            return;
        }
        m_stack.removeLast();
    }

    // Reads the control word or symbol at `i` and moves past it; false when the data ends inside it.
    bool controlAt(qsizetype &i)
    {
        const qsizetype n = m_data.size();
        if (i + 1 >= n) {
            m_malformed = true;
            return false;
        }
        const char next = m_data.at(i + 1);
        if (next == '\'') {
            // "\'e9" gives 14 * 16 + 9 = 233, "é". Unless two hex digits follow, reading stops and
            // the text so far is kept.
            const int high = i + 3 < n ? hexDigit(m_data.at(i + 2)) : -1;
            const int low = i + 3 < n ? hexDigit(m_data.at(i + 3)) : -1;
            if (high < 0 || low < 0) {
                m_malformed = true;
                return false;
            }
            const int byte = high * 16 + low;
            i += 4;
            character(fromCodePage(static_cast<unsigned char>(byte)));
            return true;
        }
        if (!isLetter(next)) {
            i += 2;
            switch (next) {
            case '\\': case '{': case '}': character(QChar(QLatin1Char(next))); break;
            case '~': character(QChar(0x00A0)); break;
            case '_': character(QChar(0x2011)); break;
            case '\r': case '\n': character(QChar(u'\n')); break;
            case '*':
                // "\*" marks a destination that a reader may ignore, so its group is skipped
                // unless it is a field instruction, which links need. The look-ahead does not move
                // i, so the word itself is handled next.
                if (!m_data.mid(i, 16).trimmed().startsWith("\\fldinst"))
                    state().skip = true;
                break;
            default: break;
            }
            return true;
        }
        qsizetype j = i + 1;
        while (j < n && j - i <= 32 && isLetter(m_data.at(j)))
            ++j;
        const QByteArray word = m_data.mid(i + 1, j - i - 1);
        std::optional<int> parameter;
        const qsizetype numberStart = j;
        if (j < n && m_data.at(j) == '-')
            ++j;
        const qsizetype digitsStart = j;
        while (j < n && j - digitsStart < 10 && m_data.at(j) >= '0' && m_data.at(j) <= '9')
            ++j;
        // A "-" without digits is no parameter: j goes back and the "-" is read as text. A number
        // too large for int becomes 0.
        if (j > digitsStart)
            parameter = m_data.mid(numberStart, j - numberStart).toInt();
        else
            j = numberStart;
        // One space ends the word and belongs to it; a second one is text.
        if (j < n && m_data.at(j) == ' ')
            ++j;
        i = j;
        controlWord(word, parameter);
        return true;
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    void controlWord(const QByteArray &word, std::optional<int> parameter)
    {
        GroupState &s = state();
        if (skippedDestinations().contains(word)) {
            s.skip = true;
        } else if (word == "b") {
            // A bare "\b" turns bold on and "\b0" turns it off; "\i" works alike.
            s.bold = parameter.value_or(1) != 0;
        } else if (word == "i") {
            s.italic = parameter.value_or(1) != 0;
        } else if (word == "plain") {
            s.bold = s.italic = false;
        } else if (word == "u" && parameter) {
            // Values above 32767 are written as negative numbers: -10179 becomes 55357 (0xD83D),
            // the first half of a surrogate pair. The next escape supplies the other half, and the
            // two join in the UTF-16 text.
            int unit = *parameter;
            if (unit < 0)
                unit += 65536;
            if (unit >= 0 && unit <= 0xFFFF)
                append(QChar(char16_t(unit)));
            m_pendingSkip = s.unicodeSkip;
        } else if (word == "uc" && parameter) {
            // The limit keeps a bad count from swallowing more than eight characters.
            s.unicodeSkip = std::clamp(*parameter, 0, 8);
        } else if (word == "field") {
            // The instruction and the result sit in sibling groups that both inherit this index,
            // so the text is kept in m_instructions, which outlives them. Clearing the link keeps
            // an enclosing field's address off this one.
            s.field = int(m_instructions.size());
            m_instructions.append(QString());
            s.link.clear();
        } else if (word == "fldinst") {
            s.instruction = true;
        } else if (word == "fldrslt") {
            s.instruction = false;
            if (s.field >= 0)
                s.link = hyperlinkTarget(m_instructions.at(s.field));
        } else if (const auto symbol = symbolWords().constFind(word); symbol != symbolWords().cend()) {
            character(QChar(symbol.value()));
        }
    }

    // A character of the text: skipped after a Unicode escape as the escape says, else emitted.
    void character(QChar c)
    {
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        append(c);
    }

    void append(QChar c)
    {
        GroupState &s = state();
        if (s.skip)
            return;
        // Instruction text never reaches the runs. It is capped at 4096 UTF-16 units, and dropped
        // when no field is open.
        if (s.instruction) {
            if (s.field >= 0 && m_instructions[s.field].size() < 4096)
                m_instructions[s.field].append(c);
            return;
        }
        // A line feed carries no attributes, and the text after it starts a new run even when its
        // attributes are equal: "a", a line feed and "b" give three runs.
        const bool lineFeed = c == u'\n';
        const RichTextRun attributes{{}, !lineFeed && s.bold, !lineFeed && s.italic, lineFeed ? QString() : s.link};
        if (lineFeed || m_current.text.endsWith(u'\n') || m_current.bold != attributes.bold || m_current.italic != attributes.italic
            || m_current.link != attributes.link) {
            flush();
            m_current = attributes;
        }
        m_current.text.append(c);
    }

    void flush()
    {
        if (!m_current.text.isEmpty())
            m_runs.append(m_current);
        m_current = RichTextRun{};
    }

    // Held by reference, so the caller's bytes must outlive the Reader, as they do in read().
    const QByteArray &m_data;
    QList<GroupState> m_stack;
    GroupState m_outside;
    int m_overflow = 0;
    int m_pendingSkip = 0;
    bool m_malformed = false;
    QStringList m_instructions;
    RichTextRun m_current;
    QList<RichTextRun> m_runs;
};

} // namespace

namespace RtfReader {

std::optional<QList<RichTextRun>> read(const QByteArray &data)
{
    // An empty list, unlike an absent one, means that the data was read but held no text.
    if (!data.startsWith("{\\rtf") || data.size() > maximumInputSize)
        return std::nullopt;
    return Reader(data).run();
}

} // namespace RtfReader
