/*
 * Checks what the controller paints over the text: underlines, strikethroughs and sentence tints,
 * and the boxes that tie a painted range to its mark. The tests settle a WritingAidsHost so that
 * marks exist, then read the layout's temporary attributes or the boxes at a character index, and
 * one test reads pixels. Painting depends on the caret, the palette, the rhythm setting and the
 * choices made under a document key, so tests change one of these and look again. Nothing painted
 * may reach the text storage, the undo stack or the pasteboard.
 */
#include "WritingAidsFixture.h"

#include "TovelText/Pasteboard.h"
#include "TovelText/TextStorage.h"

#include <QPainter>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

// Builds a sentence of exactly count words, with “Start” as the first, so words(3) is “Start word
// word.” The count must be at least 1, as 0 still gives “Start.”
QString words(int count)
{
    QStringList list{QStringLiteral("Start")};
    for (int i = 1; i < count; ++i)
        list.append(QStringLiteral("word"));
    return list.join(u' ') + u'.';
}

TEST(WritingAidsPainting, MarksPastTheEndOfAShrunkTextAreSkipped)
{
    const QString text = QStringLiteral("It is very good. It is really good.\n\nEnd");
    WritingAidsHost host(text, true, 0);
    host.defaults.setValue(WritingAidsSettings::tovel().rhythmKey(), true);
    host.settle();
    // Moves the caret to “End”, because the sentence that holds the caret shows no marks and both
    // are needed here.
    host.select(text.size());
    ASSERT_EQ(host.markedWords(), (QStringList{"very", "really"}));

    // The text changes under the controller without a word (a host's reload) and is repainted.
    host.view->setString(text.left(20));
    host.select(20);
    // There is no settle in between, so the repaint works from ranges found in the longer text and
    // has to check each against the present length.
    host.aids->repaintAll();
    EXPECT_EQ(host.markedWords(), QStringList{"very"});
    EXPECT_NE(host.tintBox(0), nullptr);
    EXPECT_EQ(host.tintBox(18), nullptr); // the second sentence's tint ends past the text
}

TEST(WritingAidsPainting, TheSentenceAtTheCaretShowsNothingEvenAtItsEnd)
{
    const QString text = QStringLiteral("It is very good. It is really good.");
    // 16 is the position just after the first full stop. The caret there still belongs to the
    // sentence it ends, not to the one that starts at 17.
    WritingAidsHost host(text, true, 16);
    host.defaults.setValue(WritingAidsSettings::tovel().rhythmKey(), true);
    host.settle();
    EXPECT_EQ(host.markedWords(), QStringList{"really"});
    EXPECT_EQ(host.tintBox(3), nullptr);
    EXPECT_NE(host.tintBox(20), nullptr);
}

// The sentences have 31, 10 and 24 words, which fall in the very long, short and long bands. The
// first is 156 characters long, so the second starts at 157 and the third at 157 + 51 + 1 = 209.
TEST(WritingAidsPainting, RhythmTintsNameTheBandAndLengthMarksTintWithoutRhythm)
{
    const QString text = words(31) + u' ' + words(10) + u' ' + words(24) + QStringLiteral("\n\nEnd");
    const qsizetype second = words(31).size() + 1;
    const qsizetype third = second + words(10).size() + 1;
    WritingAidsHost host(text);
    host.defaults.setValue(WritingAidsSettings::tovel().rhythmKey(), true);
    host.settle();
    const WritingAidsPalette &palette = host.aids->palette();

    const auto veryLong = host.tintBox(3);
    ASSERT_NE(veryLong, nullptr);
    // The wording tells the two kinds of mark apart: a rhythm tint joins band and count with a
    // middle dot and has the shared rhythm key.
    EXPECT_EQ(veryLong->mark().reason, QStringLiteral("Very long sentence · 31 words"));
    EXPECT_EQ(veryLong->mark().key, WritingAidsController::rhythmMarkKey);
    EXPECT_EQ(veryLong->colour(), palette.tint.value(SentenceBand::veryLong));
    const auto shortOne = host.tintBox(second + 2);
    ASSERT_NE(shortOne, nullptr);
    EXPECT_EQ(shortOne->mark().reason, QStringLiteral("Short sentence · 10 words"));
    EXPECT_EQ(shortOne->colour(), palette.tint.value(SentenceBand::shortSentence));

    // Switching rhythm off must show without another settle. The long and very long sentences keep
    // a tint, now from their length marks.
    host.defaults.setValue(WritingAidsSettings::tovel().rhythmKey(), false);
    const auto longMark = host.tintBox(third + 2);
    ASSERT_NE(longMark, nullptr);
    EXPECT_EQ(longMark->mark().category, WritingAidCategory::longSentence);
    EXPECT_EQ(longMark->colour(), palette.tint.value(SentenceBand::longSentence));
    EXPECT_EQ(host.tintBox(second + 2), nullptr); // short sentences have no tint without rhythm
    EXPECT_EQ(host.tintBox(3)->colour(), palette.tint.value(SentenceBand::veryLong));
    // A length mark shows as a tint alone. Lines under or through a whole sentence would hide the
    // word marks inside it.
    EXPECT_FALSE(host.layout().temporaryAttribute(TextAttribute::underlineStyle, third + 2).isValid());
    EXPECT_FALSE(host.layout().temporaryAttribute(TextAttribute::strikethroughStyle, third + 2).isValid());
}

TEST(WritingAidsPainting, StylesAndColoursByCategory)
{
    const QString text = QStringLiteral("We utilize it at the end of the day. It is very good.\n\nEnd");
    WritingAidsHost host(text);
    WritingAidsPalette palette = host.aids->palette();
    // Without an underline colour of its own, the cliché has to fall back to the removable colour.
    // The value 1, 2, 3 is unlikely to occur elsewhere, so a match means the fallback was used.
    palette.underline.remove(WritingAidCategory::cliche);
    palette.removable = Color(QColor(1, 2, 3));
    // The palette above is a copy, so the changes have no effect until it is handed back here.
    host.aids->setPalette(palette);
    host.settle();
    ASSERT_EQ(host.markedWords(), (QStringList{"utilize", "at the end of the day", "very"}));

    const LayoutManager &layout = host.layout();
    const qsizetype utilize = text.indexOf(u"utilize");
    // Looks in the middle of “at the end of the day”, which shows that the attributes cover the
    // phrase and not just its first word.
    const qsizetype cliche = text.indexOf(u"end of");
    const qsizetype very = text.indexOf(u"very");
    EXPECT_EQ(layout.temporaryAttribute(TextAttribute::underlineStyle, utilize).number(),
              UnderlineStyle::single | UnderlineStyle::patternDot);
    EXPECT_EQ(layout.temporaryAttribute(TextAttribute::underlineColor, utilize).color(),
              palette.underline.value(WritingAidCategory::complexWord));
    EXPECT_EQ(layout.temporaryAttribute(TextAttribute::underlineColor, cliche).color(), Color(QColor(1, 2, 3)));
    EXPECT_EQ(layout.temporaryAttribute(TextAttribute::strikethroughStyle, very).number(), UnderlineStyle::single);
    EXPECT_EQ(layout.temporaryAttribute(TextAttribute::strikethroughColor, very).color(), Color(QColor(1, 2, 3)));
    // A filler's box holds no colour, although its strikethrough is drawn in the removable one.
    // Code that reads a box must therefore expect an empty colour.
    EXPECT_EQ(host.wordBox(very)->colour(), std::nullopt);
    EXPECT_EQ(host.aids->hoverColour(*host.wordBox(utilize)), palette.underline.value(WritingAidCategory::complexWord).resolved());
    EXPECT_EQ(host.aids->hoverColour(*host.wordBox(cliche)), QColor(1, 2, 3));
}

TEST(WritingAidsPainting, IgnoreHereHoldsWhileTheSentenceReadsTheSameAndOnlyInItsNote)
{
    const QString text = QStringLiteral("It is very good. That is very bad.\n\nEnd");
    WritingAidsHost host(text);
    // The key is set before the first analysis and names the note that “Ignore Here” belongs to.
    host.aids->documentKey = QStringLiteral("tovel-note:First");
    host.settle();
    ASSERT_EQ(host.markedWords(), (QStringList{"very", "very"}));

    const QList<QAction *> items = host.aids->menuItems(host.viewportPointOf(6), host.view.get());
    ASSERT_GE(items.size(), 2);
    ASSERT_EQ(items[1]->text(), QStringLiteral("Ignore Here"));
    items[1]->trigger();
    EXPECT_EQ(host.markedWords(), QStringList{"very"}); // the same wording in the other sentence stays
    EXPECT_EQ(host.wordBox(6), nullptr);

    // Another note with the same sentence is not affected.
    WritingAidsHost other(text);
    other.aids->documentKey = QStringLiteral("tovel-note:Second");
    other.settle();
    EXPECT_EQ(other.markedWords(), (QStringList{"very", "very"}));

    // One character changed in the sentence brings its mark back.
    host.type(QStringLiteral("I"), TextRange(0, 2));
    host.settle();
    // Typing leaves the caret in the edited sentence, where marks are hidden, so it has to move
    // away before the count.
    host.select(host.view->string().size());
    EXPECT_EQ(host.markedWords(), (QStringList{"very", "very"}));
    qDeleteAll(items);
}

TEST(WritingAidsPainting, PaintingNeverReachesTheTextTheUndoStackOrTheClipboard)
{
    const QString text = QStringLiteral("It is very good and we utilize it.\n\nEnd");
    WritingAidsHost host(text);
    // Counted before the analysis, so that an undo step added by painting would show as a
    // difference.
    const int undoSteps = host.view->undoStack()->count();
    host.settle();
    ASSERT_EQ(host.markedWords(), (QStringList{"very", "utilize"}));
    EXPECT_EQ(host.view->undoStack()->count(), undoSteps);
    for (qsizetype at = 0; at < text.size(); ++at) {
        const TextAttributes stored = host.view->textStorage()->attributes(at);
        for (const QString &key : {TextAttribute::strikethroughStyle, TextAttribute::underlineStyle, EditorAttribute::writingAidMark,
                                   EditorAttribute::writingAidTint})
            EXPECT_FALSE(stored.contains(key)) << at;
    }
    MemoryPasteboard board;
    host.view->setPasteboard(&board);
    // 34 is the length of the first line without its line break, and the range includes both
    // marked words.
    host.view->setSelectedRange({0, 34});
    host.view->copy();
    EXPECT_EQ(board.string(), text.left(34));
    // Plain text could never show a decoration, so the HTML flavour is searched for the CSS names
    // of both.
    EXPECT_FALSE(board.string(Pasteboard::html).contains(u"line-through"));
    EXPECT_FALSE(board.string(Pasteboard::html).contains(u"underline"));
}

TEST(WritingAidsPainting, TintsAreFilledBehindTheirSentencesOnly)
{
    const QString text = words(31) + QStringLiteral("\n\nShort one here.");
    WritingAidsHost host(text);
    host.settle();
    WritingAidsPalette palette = host.aids->palette();
    palette.tint[SentenceBand::veryLong] = Color(QColor(250, 0, 0));
    // Set after settle, so the new tint has to reach ranges that are already marked. A plain
    // strong red can be compared exactly.
    host.aids->setPalette(palette);

    const QImage image = host.view->viewport()->grab().toImage();
    // Between words, where no glyph covers the fill.
    const QPoint inSentence = host.viewportPointOf(5).toPoint();
    const QPoint inShort = host.viewportPointOf(text.indexOf(u"Short") + 5).toPoint();
    EXPECT_EQ(image.pixelColor(inSentence), QColor(250, 0, 0));
    EXPECT_EQ(image.pixelColor(inShort), host.view->backgroundColor());
}

} // namespace
