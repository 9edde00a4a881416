/*
 * Checks VimEngine by feeding it key sequences and comparing the text, selection and mode that
 * come out. A notation string is split into keys, and a Session offers them to the engine one by
 * one with its current text and selection. What the engine answers is applied to the Session; a
 * key it declines is handled as a simple text view would handle it. The engine keeps the mode,
 * pending keys, register and last change between keys, while text and undo history belong to the
 * Session, so the order of keys on one Session matters. Tables of cases cover whole sequences, and
 * single tests look at individual outcomes and the static text helpers.
 */
#include "TovelEditorKit/VimEngine.h"

#include <gtest/gtest.h>

namespace {

// Keys written as characters, with <Esc>, <CR>, <BS>, <Left>, <Right>, <C-x> (Control), <A-x>
// (Option) and <D-x> (Command).
QList<VimKey> parseKeys(const QString &notation)
{
    QList<VimKey> keys;
    for (qsizetype i = 0; i < notation.size(); ++i) {
        // A "<" with no ">" anywhere after it counts as an ordinary character.
        if (notation.at(i) != u'<' || notation.indexOf(u'>', i) < 0) {
            keys.append(VimKey(notation.at(i)));
            continue;
        }
        const qsizetype close = notation.indexOf(u'>', i);
        const QString name = notation.mid(i + 1, close - i - 1);
        // Leaves i on the ">", so the loop's own increment goes on with the character after it.
        i = close;
        // The flags after the characters stand for Control, Command and Option, in that order. A
        // name that fits no case becomes a single key holding all its characters, which is how
        // "<xy>" gives a two-character key.
        if (name == u"Esc")
            keys.append(VimKey::escape());
        else if (name == u"CR")
            keys.append(VimKey(QStringLiteral("\r")));
        else if (name == u"BS")
            keys.append(VimKey(QString(QChar(0x7F))));
        else if (name == u"Left")
            keys.append(VimKey(QString(QChar(0xF702))));
        else if (name == u"Right")
            keys.append(VimKey(QString(QChar(0xF703))));
        else if (name.startsWith(u"C-"))
            keys.append(VimKey(name.mid(2), true));
        else if (name.startsWith(u"A-"))
            keys.append(VimKey(name.mid(2), false, false, true));
        else if (name.startsWith(u"D-"))
            keys.append(VimKey(name.mid(2), false, true));
        else
            keys.append(VimKey(name));
    }
    return keys;
}

// A stand-in for the text view: applies the engine's answers, types passed keys in insert mode,
// moves the caret for arrow keys and undoes from a history of its own.
struct Session {
    VimEngine engine;
    QString text;
    TextRange selection;
    // Text and selection from before each edit the engine asked for. Typing through passedToView
    // is not recorded, so an undo also takes back whatever was typed since that edit.
    QList<std::pair<QString, TextRange>> history;
    // One entry per key pressed, passed keys included.
    QList<VimOutcome> outcomes;

    // "|" marks the caret, "[" and "]" a selection.
    explicit Session(const QString &marked)
    {
        text = marked;
        // The caret mark wins: brackets are looked for only when there is no "|". A test text
        // therefore cannot contain these characters as content.
        if (const qsizetype caret = text.indexOf(u'|'); caret >= 0) {
            text.remove(caret, 1);
            selection = {caret, 0};
        } else if (const qsizetype open = text.indexOf(u'['); open >= 0) {
            // The "[" goes first, so that the "]" is then found at its offset in the unmarked
            // text: "a[bc]d" becomes "abc]d" with the "]" at 3, giving the selection 1 to 3.
            text.remove(open, 1);
            const qsizetype close = text.indexOf(u']');
            text.remove(close, 1);
            selection = TextRange::fromBounds(open, close);
        }
    }

    Session &keys(const QString &notation)
    {
        for (const VimKey &key : parseKeys(notation))
            press(key);
        return *this;
    }

    void press(const VimKey &key)
    {
        // The engine sees the state before the key. For a passed key it learns what the view did
        // only from the text and selection handed over with the next one.
        const VimOutcome outcome = engine.handle(key, text, selection);
        outcomes.append(outcome);
        if (!outcome.isHandled()) {
            passedToView(key);
            return;
        }
        const VimEffect &effect = *outcome.effect;
        // An undo takes both text and selection from the history and ignores the effect's own
        // selection. With an empty history the state stays as it is.
        if (effect.undo) {
            if (!history.isEmpty()) {
                std::tie(text, selection) = history.takeLast();
            }
            return;
        }
        // Nothing is kept to redo, so tests can only check that it was asked for.
        if (effect.redo)
            return;
        if (effect.edit) {
            // Must come before the replacement, or an undo would restore the edited text.
            history.append({text, selection});
            text.replace(effect.edit->range.location, effect.edit->range.length, effect.edit->text);
        }
        // Set after the edit because it refers to the new text. It also applies without an edit,
        // which is how motions and yanks move the caret.
        selection = effect.selection;
    }

    void passedToView(const VimKey &key)
    {
        // Shortcuts change nothing here, so a passed Command-x leaves the text alone.
        if (key.command || key.control || key.option)
            return;
        const QChar first = key.characters.isEmpty() ? QChar() : key.characters.at(0);
        if (first.unicode() == 0xF702) {
            // Collapses the selection to one unit before its start, stopping at 0: a selection of
            // 1 to 3 becomes a caret at 0.
            selection = {std::max<qsizetype>(0, selection.location - 1), 0};
        } else if (first.unicode() == 0xF703) {
            // Counts from the selection's end, stopping behind the last character.
            selection = {std::min(text.size(), selection.end() + 1), 0};
        } else if (first.unicode() == 0x7F) {
            // Deletes the one unit before the selection's start, whatever the selection's length;
            // at the start of the text it does nothing.
            if (selection.location > 0) {
                text.remove(selection.location - 1, 1);
                selection = {selection.location - 1, 0};
            }
        } else if (!key.characters.isEmpty()) {
            text.replace(selection.location, selection.length, key.characters);
            selection = {selection.location + key.characters.size(), 0};
        }
    }

    QString marked() const
    {
        QString out = text;
        if (selection.isEmpty()) {
            out.insert(selection.location, u'|');
        } else {
            // The closing bracket goes in first, since inserting "[" would shift the end offset.
            // For 1 to 3 in "abcd" this gives "abc]d", then "a[bc]d".
            out.insert(selection.end(), u']');
            out.insert(selection.location, u'[');
        }
        return out;
    }

    // Needs at least one key pressed before it. The reference should not be used after further
    // keys, as appending to the list may move its entries.
    const VimOutcome &last() const { return outcomes.last(); }
};

// One table row: a label for failure messages, the marked text before, the keys, and the marked
// text and mode expected after. The mode defaults to normal, so a row ending in insert or visual
// mode has to name it.
struct KeyCase {
    const char *what;
    const char *before;
    const char *keys;
    const char *after;
    VimMode mode = VimMode::normal;
};

void runCases(std::initializer_list<KeyCase> cases)
{
    for (const KeyCase &c : cases) {
        // A fresh Session per row keeps the register, last change and pending keys of one row out
        // of the next.
        Session s{QString::fromUtf8(c.before)};
        s.keys(QString::fromUtf8(c.keys));
        EXPECT_EQ(s.marked(), QString::fromUtf8(c.after)) << c.what << ": " << c.keys << " on " << c.before;
        EXPECT_EQ(s.engine.mode(), c.mode) << c.what;
    }
}

} // namespace

// In "2d3w" the counts multiply to six words, so "a b c d e f " goes and "g h" stays. A 0 is a
// motion on its own but a digit after another digit, as in "10j". A key that fits no pending
// command cancels it, and the key after that acts normally. The twenty nines do not fit in 64
// bits, so the count has to saturate rather than wrap.
TEST(VimEngineTest, CountsOperatorsAndPendingKeys)
{
    runCases({
        {"counts multiply", "|a b c d e f g h", "2d3w", "[g] h"},
        {"a leading 0 is the line start", "ab|cd", "0", "[a]bcd"},
        {"10j", "|a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl", "10j", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n[k]\nl"},
        {"a 0 after digits is a digit", "|0123456789abcdef", "10l", "0123456789[a]bcdef"},
        {"dd", "a\n|b\nc", "dd", "a\n[c]"},
        {"dc cancels both", "a|bc", "dc", "a[b]c"},
        {"dc leaves no operator behind", "a|bc", "dcl", "ab[c]"},
        {"gx does nothing", "ab|c", "gxh", "a[b]c"},
        {"gg", "a\n b\n|c", "gg", "[a]\n b\nc"},
        {"r and Return", "a|bc", "r<CR>", "[a]\nc"},
        {"r and a two-character key", "a|bc", "r<xy>", "a[b]c"},
        {"Escape cancels r", "a|bc", "r<Esc>x", "a[c]"},
        {"Return, space and delete move", "a|bc\ndef", "<CR> <BS><BS>", "abc\n[d]ef"},
        {"digits beyond any count saturate", "|abc", "99999999999999999999x", "|"},
        {"so do counts after an operator", "|a b", "2d99999999999999w", "|"},
    });
}

TEST(VimEngineTest, ModifiedKeys)
{
    Session s{"a|bc"};
    s.keys("<C-r>");
    // An assertion rather than an expectation, since the next line dereferences the effect, which
    // a passed key does not have.
    ASSERT_TRUE(s.last().isHandled());
    EXPECT_TRUE(s.last().effect->redo);
    // These keys are swallowed: handled, so the view never sees them, yet without edit, undo or
    // redo.
    for (const char *key : {"<C-d>", "<C-u>", "<A-x>", "<A-d>"}) {
        s.keys(QString::fromUtf8(key));
        ASSERT_TRUE(s.last().isHandled()) << key;
        EXPECT_EQ(s.last().effect->edit, std::nullopt) << key;
        EXPECT_FALSE(s.last().effect->redo || s.last().effect->undo) << key;
    }
    // A pending operator does not survive a swallowed key.
    s.keys("d<C-d>l");
    // Had the d survived, the l would have deleted "b" instead of moving to "c".
    EXPECT_EQ(s.marked(), "ab[c]");
    s.keys("<D-x>");
    EXPECT_FALSE(s.last().isHandled());
    EXPECT_EQ(s.text, "abc");
    EXPECT_EQ(VimEngine().handle(VimKey("x", false, true), "abc", {}), VimOutcome::passThrough());
}

TEST(VimEngineTest, ArrowKeysPassAndTheNextKeyFollowsTheView)
{
    Session s{"|abcd"};
    s.keys("<Right><Right>");
    EXPECT_FALSE(s.last().isHandled());
    s.keys("x");
    // Two arrows put the caret at 2, and x deletes "c" there, although the engine handled neither
    // arrow.
    EXPECT_EQ(s.marked(), "ab[d]");
    // Visual mode ends when the view moves the selection itself.
    s.keys("vh<Left>");
    // "vh" selects "bd" from 1 to 3 and the arrow collapses that to a caret at 0. The x then
    // deletes only "a"; still in visual mode it would have acted on a selection.
    EXPECT_FALSE(s.last().isHandled());
    s.keys("x");
    EXPECT_EQ(s.engine.mode(), VimMode::normal);
    EXPECT_EQ(s.text, "bd");
    // In insert mode arrows pass too, and typing goes on where the view put the caret.
    Session t{"|ab"};
    t.keys("i<Right>X<Esc>");
    EXPECT_EQ(t.marked(), "a[X]b");
}

// The typed characters pass to the view, yet the repeat has to bring them back. In the first row
// Escape leaves the caret on "y" at 1, and "." inserts "xy" there, turning "xyab" into "xxyyab".
// Yanks, motions and undo leave the last change as it was, so "xyl." deletes twice.
TEST(VimEngineTest, InsertModeTypingAndRepeat)
{
    runCases({
        {"typed text passes and . types it again", "|ab", "ixy<Esc>.", "xx[y]yab"},
        {"a appends after the character", "|ab", "aX<Esc>", "a[X]b"},
        {"A at the line's end", "|ab\ncd", "A!<Esc>", "ab[!]\ncd"},
        {"I at the first non-blank", "  a|b", "I-<Esc>", "  [-]ab"},
        {"o opens a line below", "|ab\ncd", "ox<Esc>", "ab\n[x]\ncd"},
        {"o below a last line without a break", "a|b", "ox<Esc>j", "ab\n[x]"},
        {"O opens a line above", "ab\n|cd", "Ox<Esc>", "ab\n[x]\ncd"},
        {"cw, text, Escape and . elsewhere", "|foo bar baz", "cwX<Esc>w.", "X [X] baz"},
        {"backspace is replayed", "|abc\nabc", "A<BS>z<Esc>j.", "abz\nab[z]"},
        {"nothing to repeat", "ab|c", ".", "ab[c]"},
        {"u then . repeats the change", "|abc", "xu.", "[b]c"},
        {"yanks are not changes", "|abc", "xyl.", "[c]"},
        {"motions are not changes", "|abc\nabc", "xj.", "bc\n[b]c"},
        {"Escape at a line start stays", "a\n|b", "i<Esc>", "a\n[b]"},
        {"Escape elsewhere steps back", "a|b", "i<Esc>", "[a]b"},
        {"typing stays in insert mode", "|ab", "ix", "x|ab", VimMode::insert},
    });
}

TEST(VimEngineTest, RepeatIsOneEditNearTheChange)
{
    Session s{"|foo bar baz"};
    s.keys("cwX<Esc>w.");
    const VimOutcome &repeat = s.last();
    ASSERT_TRUE(repeat.isHandled());
    // "X bar baz" has "bar" at 2 with length 3. The original change took a deletion and a passed
    // key; its repeat is a single replacement covering only that word.
    EXPECT_EQ(repeat.effect->edit, (VimEdit{{2, 3}, "X"}));
    // A change that gives back the same text is no edit at all.
    Session same{"|a"};
    same.keys("ra.");
    ASSERT_TRUE(same.last().isHandled());
    EXPECT_EQ(same.last().effect->edit, std::nullopt);
}

// Vertical motions keep a wanted column: from column 10, "jj" passes through the short "xyz" and
// returns to column 10. After "$" the wanted column is the line end, whatever its length. A plain
// G reaches the empty line after a final break, while "99G" stops on the last line before it.
TEST(VimEngineTest, Motions)
{
    runCases({
        {"l stops on the last character", "ab|c\nd", "l", "ab[c]\nd"},
        {"x on the last character deletes it", "ab|c", "x", "a[b]"},
        {"h never leaves the line", "ab\n|cd", "h", "ab\n[c]d"},
        {"j on the last line", "a\n|b", "j", "a\n[b]"},
        {"5j stops on the last line", "ab|cd\nx\nwxyz", "5j", "abcd\nx\nwx[y]z"},
        {"5j keeps the remembered column", "a|bcd\nx\nwxyz", "$5jk", "abcd\n[x]\nwxyz"},
        {"dj on the last line", "a\n|b", "dj", "a\n[b]"},
        {"after $ j goes to line ends", "a|bc\nde\nfghi", "$jj", "abc\nde\nfgh[i]"},
        {"after 0 j goes to line starts", "ab|c\nde", "0j", "abc\n[d]e"},
        {"j remembers the column", "0123456789|ab\nxyz\n0123456789abc", "jj", "0123456789ab\nxyz\n0123456789[a]bc"},
        {"k", "abc\na|b", "k", "a[b]c\nab"},
        {"G to the empty last line", "|a\nb\n", "G", "a\nb\n|"},
        {"a count never reaches it", "|a\nb\n", "99G", "a\n[b]\n"},
        {"G with a count", "|a\n  b\nc", "2G", "a\n  [b]\nc"},
        {"w stops on an empty line", "|ab\n\ncd", "w", "ab\n|\ncd"},
        {"w over punctuation", "|ab.cd", "w", "ab[.]cd"},
        {"w from an empty line", "ab\n|\ncd", "w", "ab\n\n[c]d"},
        {"e from a word's end", "a|b cd", "e", "ab c[d]"},
        {"b from a word's start", "ab |cd", "b", "[a]b cd"},
        {"b stops on an empty line", "ab\n\n|cd", "b", "ab\n|\ncd"},
        {"^ and $", "  a|bc", "^", "  [a]bc"},
        {"$ with a count", "|ab\ncd\nef", "2$", "ab\nc[d]\nef"},
        {"visual mode extends", "a|bcd", "vl", "a[bc]d", VimMode::visual},
        {"visual o swaps the ends", "a|bcd", "vlohh", "[abc]d", VimMode::visual},
        {"visual line", "ab\n|cd\nef", "Vj", "ab\n[cd\nef]", VimMode::visualLine},
        {"v in visual line mode", "ab\n|cd\nef", "Vv", "ab\n[c]d\nef", VimMode::visual},
        {"v again ends visual mode", "a|bc", "vlv", "ab[c]"},
    });
}

// Each of these characters takes two UTF-16 units, so moving or deleting by single units would
// split it and leave half behind.
TEST(VimEngineTest, MotionsComposedCharacters)
{
    // An accent on its own code point and a surrogate pair each count as one character.
    runCases({
        {"l over a combining mark", "|ae\u0301b", "l", "a[e\u0301]b"},
        {"x takes the whole character", "a|e\u0301b", "x", "a[b]"},
        {"h over a surrogate pair", "a\U0001F600|b", "h", "a[\U0001F600]b"},
    });
}

TEST(VimEngineTest, HiddenMarksAreSteppedOver)
{
    // "**" at 1..2 and 6..7 of "a**bc**d" are hidden.
    const QString text = "a**bc**d";
    auto hidden = [](qsizetype i) { return i == 1 || i == 2 || i == 5 || i == 6; };
    Session s{"|a**bc**d"};
    s.engine.isHidden = hidden;
    // From "a" at 0 the motion skips the hidden 1 and 2 and lands on "b" at 3.
    s.keys("l");
    EXPECT_EQ(s.marked(), "a**[b]c**d");
    // First to "c" at 4, then over 5 and 6 to "d" at 7.
    s.keys("ll");
    EXPECT_EQ(s.marked(), "a**bc**[d]");
    s.keys("hh");
    EXPECT_EQ(s.marked(), "a**[b]c**d");

    // Never onto another line, even when everything before is hidden.
    Session line{"a\n**|b"};
    line.engine.isHidden = [](qsizetype i) { return i == 2 || i == 3; };
    // Both positions before "b" are hidden, so the caret stops at the line's start, even though
    // that position is hidden too.
    line.keys("h");
    EXPECT_EQ(line.marked(), "a\n[*]*b");

    // Without a predicate of its own the engine treats the marks as ordinary characters.
    Session plain{"|a**b"};
    plain.keys("l");
    EXPECT_EQ(plain.marked(), "a[*]*b");
}

TEST(VimEngineTest, TextPositions)
{
    // Normal mode rests on a character, so an offset on a line break or at the text's end moves
    // back by one. An empty line has no character to rest on and keeps its offset, as does the
    // empty line after a final break.
    EXPECT_EQ(VimEngine::normalized(1, "a\nb"), 0);
    EXPECT_EQ(VimEngine::normalized(2, "a\n\nb"), 2);
    EXPECT_EQ(VimEngine::normalized(3, "abc"), 2);
    EXPECT_EQ(VimEngine::normalized(2, "a\n"), 2);
    EXPECT_EQ(VimEngine::normalized(9, ""), 0);
    EXPECT_EQ(VimEngine::diff("abc", "abXc"), (VimEdit{{2, 0}, "X"}));
    // Any of the three letters could be the removed one; the common start is matched first, so the
    // edit falls on the last, at 2.
    EXPECT_EQ(VimEngine::diff("aaa", "aa"), (VimEdit{{2, 1}, ""}));
    EXPECT_EQ(VimEngine::diff("abc", "abc"), std::nullopt);
    // The three numbers are the line's start, the end of its text and the end including its break.
    // The "\r\n" counts as one break, so the first line is 0, 2, 4.
    EXPECT_EQ(VimEngine::lineBounds(4, "ab\r\ncd"), (VimEngine::LineBounds{4, 6, 6}));
    EXPECT_EQ(VimEngine::lineBounds(1, "ab\r\ncd"), (VimEngine::LineBounds{0, 2, 4}));
    EXPECT_EQ(VimEngine::lineBounds(1, "a\u2028b"), (VimEngine::LineBounds{0, 1, 2}));
    // In a line of blanks the result is the last blank, not the position behind it.
    EXPECT_EQ(VimEngine::firstNonBlank(0, " \t "), 2);
    EXPECT_EQ(VimEngine::wordClass(0, "_"), 1);
    EXPECT_EQ(VimEngine::wordClass(0, "\u00E9"), 1);
    EXPECT_EQ(VimEngine::wordClass(0, "-"), 2);
    // An offset past the text ends on the last character, while a forward word motion with no
    // further word returns the text's length.
    EXPECT_EQ(VimEngine::wordEnd(3, "ab"), 1);
    EXPECT_EQ(VimEngine::wordForward(0, "ab"), 2);
}

// Deleting whole lines at the text's end also takes the break before them, so "a\nb" becomes "a".
// A "cw" on a word stops at its end and keeps the blank that "dw" would take. In "3p with ab" the
// "ababab" goes in after the first "a", with the caret on its last character. A repeated "2rx"
// replaces two characters again, at the new caret.
TEST(VimEngineTest, Operators)
{
    runCases({
        {"x on an empty line", "a\n|\nb", "x", "a\n|\nb"},
        {"3x with two left", "ab|cd\ne", "3x", "a[b]\ne"},
        {"X at a line start", "a\n|b", "X", "a\n[b]"},
        {"X", "ab|c", "X", "a[c]"},
        {"D", "a|bc\nd", "D", "[a]\nd"},
        {"C", "a|bc\nd", "C", "a|\nd", VimMode::insert},
        {"s", "a|bc", "s", "a|c", VimMode::insert},
        {"dd on the only line", "a|bc", "dd", "|"},
        {"dd on the last line", "a\n|b", "dd", "[a]"},
        {"3dd", "|a\nb\nc\nd", "3dd", "[d]"},
        {"dd to the first non-blank", "|a\n  b", "dd", "  [b]"},
        {"cc keeps the line break", "a\n b|c\nd", "cc", "a\n|\nd", VimMode::insert},
        {"S does the same", "a\n b|c\nd", "S", "a\n|\nd", VimMode::insert},
        {"cw to the word's end", "|foo bar", "cw", "| bar", VimMode::insert},
        {"cw on a word's last character", "fo|o bar", "cw", "fo| bar", VimMode::insert},
        {"cw on a blank", "foo| bar", "cw", "foo|bar", VimMode::insert},
        {"2cw", "|a b c", "2cw", "| c", VimMode::insert},
        {"de", "|foo bar", "de", "[ ]bar"},
        {"dw on a line's last word", "a |bc\nd", "dw", "a[ ]\nd"},
        {"2dw crosses the line", "a |bc\nde fg", "2dw", "a [f]g"},
        {"dh", "ab|c", "dh", "a[c]"},
        {"d$", "a|bc", "d$", "[a]"},
        {"dG", "a\n|b\nc", "dG", "[a]"},
        {"yy then p", "|a\nb", "yyp", "a\n[a]\nb"},
        {"yyp below a last line without a break", "a\n|b", "yyp", "a\nb\n[b]"},
        {"P puts above", "a\n|b", "yyP", "a\n[b]\nb"},
        {"yy moves to the line's start", "  a|b", "yyp", "  ab\n  [a]b"},
        {"3p with ab", "|ab", "vly3p", "aababa[b]b"},
        {"P characterwise", "a|b", "ylP", "a[b]b"},
        {"x then p swaps", "|ab", "xp", "b[a]"},
        {"dd then p", "|a\nb", "ddp", "b\n[a]"},
        {"rx", "a|bc", "rx", "a[x]c"},
        {"3rx", "|abc", "3rx", "xx[x]"},
        {"5rx stops at the line's end", "|abc\nd", "5rx", "xx[x]\nd"},
        {"r on an empty line", "a\n|\nb", "rx", "a\n|\nb"},
        {"r and .", "|abcdef", "2rxlll.", "xxcdx[x]"},
        {"visual d", "a|bcd", "vld", "a[d]"},
        {"visual d over the last lines", "a\n|b\nc", "Vjd", "[a]"},
        {"visual line c", "a\n|b\nc", "Vc", "a\n|\nc", VimMode::insert},
        {"visual c", "a|bcd", "vlcX<Esc>", "a[X]d"},
        {"visual x and . do not repeat it", "a|bcd", "vx.", "a[c]d"},
        {"visual y", "a|bcd", "vly", "a[b]cd"},
        {"visual line y and p", "|a\nb", "Vyjp", "a\nb\n[a]"},
        {"visual S changes the selection", "a\n|bc\nd", "vS", "a\n|c\nd", VimMode::insert},
        {"yanking keeps the text", "a|bc", "yw", "a[b]c"},
        {"yank in an empty text", "|", "yyp", "|"},
        {"cc in an empty text", "|", "cc", "|", VimMode::insert},
    });
}

TEST(VimEngineTest, RegisterAndYankedText)
{
    Session s{"a\n|bc\nd"};
    s.keys("yy");
    // The flag marks whole lines, and their break is part of the register's text.
    EXPECT_EQ(s.engine.unnamedRegister(), (VimEngine::Register{"bc\n", true}));
    EXPECT_EQ(s.last().effect->yanked, "bc\n");
    EXPECT_EQ(s.last().effect->edit, std::nullopt);
    s.keys("x");
    EXPECT_EQ(s.engine.unnamedRegister(), (VimEngine::Register{"b", false}));
    // Deleting fills the register and reports its text just as yanking does.
    EXPECT_EQ(s.last().effect->yanked, "b");
    // u undoes through the caller; the register stays as it is.
    s.keys("u");
    EXPECT_TRUE(s.last().effect->undo);
    EXPECT_EQ(s.engine.unnamedRegister().text, "b");
}

TEST(VimEngineTest, EnormousPutsAreRefused)
{
    Session s{"|abcdefghij"};
    // Ten characters put 999,999,999 times would come to almost ten billion. The key is still
    // handled, but the text stays as it was.
    s.keys("y$999999999p");
    EXPECT_EQ(s.text, "abcdefghij");
    ASSERT_TRUE(s.last().isHandled());
    EXPECT_EQ(s.last().effect->edit, std::nullopt);
    // A count within bounds still puts.
    s.keys("2p");
    // The refused count does not linger: exactly two copies go in after the first "a".
    EXPECT_EQ(s.text, "aabcdefghijabcdefghijbcdefghij");
}

TEST(VimEngineTest, ResetKeepsRegisterAndLastChange)
{
    Session s{"|abc"};
    // Ends with "a" deleted and a d still pending, which the reset has to drop.
    s.keys("ylxd");
    s.engine.reset();
    EXPECT_EQ(s.engine.mode(), VimMode::normal);
    // With the d gone, l moves to "c", and the repeated x deletes it and puts it in the register.
    s.keys("l.");
    EXPECT_EQ(s.text, "b");
    EXPECT_EQ(s.engine.unnamedRegister().text, "c");
    s.keys("i");
    s.engine.reset();
    EXPECT_EQ(s.engine.mode(), VimMode::normal);
}
