/*
 * Checks the projection that shows a note with its rich objects each replaced by one object
 * character, and that maps positions and edits between this display and the source. A Projection
 * is built from source text and a set of kinds; the tests then convert positions, turn a changed
 * display into a SourceEdit with edit, and pass that edit with the same display to
 * applyingProseEdit for the next projection. Objects themselves change only through editObject and
 * replacingObject. Many tests share the note from withTable, and the last two run over generated
 * notes with fixed seeds.
 */
#include "Shared/MarkdownRichContent/MarkdownRichProjection.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using Projection = MarkdownRichProjection;
using Kind = MarkdownRichContent::Kind;
using Affinity = Projection::Affinity;

namespace {

const QString obj(Projection::objectCharacter);
// Three lines of nine characters and a break make 30 characters, of which the table's range covers
// 29.
const QString table = QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n");
// A table's range ends before its last line break.
const QString otherTable = QStringLiteral("| x | y | z |\n|---|---|---|\n| 1 | 2 | 3 |");

// Prose, a table, prose: the table's source is table.size() long, its character sits at 6.
QString withTable()
{
    // In the source the table runs from 7 to 36 and the note is 48 long; in the display the object
    // character is at 7 and the length is 48 - 29 + 1 = 20. The tests below rest on these numbers.
    return QStringLiteral("Intro\n\n") + table + QStringLiteral("\nAfter it.\n");
}

} // namespace

TEST(MarkdownRichProjection, WithoutObjectsEveryPositionMapsToItself)
{
    const QString prose = QStringLiteral("# Title\n\nSome *prose* here.\n");
    // Two ways to have no objects: prose that contains none, and a note with a table for which no
    // kinds are asked.
    for (const Projection &projection : {Projection(prose, Projection::defaultKinds()), Projection(withTable(), {})}) {
        EXPECT_EQ(projection.display(), projection.source());
        EXPECT_TRUE(projection.objects().isEmpty());
        // The end of the text is a valid position too, hence the <= here.
        for (qsizetype i = 0; i <= projection.source().size(); ++i) {
            EXPECT_EQ(projection.sourceLocation(i), i);
            EXPECT_EQ(projection.displayLocation(i, Affinity::before), i);
            EXPECT_EQ(projection.displayLocation(i, Affinity::after), i);
        }
    }
}

TEST(MarkdownRichProjection, ATableBecomesOneObjectCharacter)
{
    const Projection projection(withTable(), Projection::defaultKinds());
    const qsizetype tableStart = 7;
    // value(0) gives a default object when the list is empty, so a failure is reported by the size
    // check below instead of crashing here; front() is used only after that check.
    const qsizetype tableEnd = tableStart + projection.objects().value(0).sourceRange.length;
    ASSERT_EQ(projection.objects().size(), 1);
    const Projection::Object &object = projection.objects().front();
    EXPECT_EQ(object.kind, Kind::table);
    EXPECT_EQ(object.sourceRange.location, tableStart);
    EXPECT_EQ(object.displayRange, TextRange(7, 1));
    EXPECT_EQ(object.source, object.sourceRange.of(projection.source()));
    EXPECT_EQ(projection.display(), QStringLiteral("Intro\n\n") + obj + projection.source().sliced(tableEnd));
    // The positions on either side of the object character are the table's two edges: 7 maps to 7
    // and 8 to 36. From there on the two texts run in step, 28 apart.
    EXPECT_EQ(projection.sourceLocation(7), tableStart);
    EXPECT_EQ(projection.sourceLocation(8), tableEnd);
    EXPECT_EQ(projection.sourceLocation(9), tableEnd + 1);
    EXPECT_EQ(projection.displayLocation(tableEnd + 1, Affinity::before), 9);
    EXPECT_EQ(projection.display().size(), projection.source().size() - object.sourceRange.length + 1);
}

TEST(MarkdownRichProjection, PositionAndRangeMaps)
{
    const Projection projection(withTable(), Projection::defaultKinds());
    const TextRange table = projection.objects().front().sourceRange;
    // A source position inside the table has no place of its own in the display, so the affinity
    // chooses the edge: 10 becomes 7 before or 8 after.
    const qsizetype within = table.location + 3;
    EXPECT_EQ(projection.displayLocation(within, Affinity::before), 7);
    EXPECT_EQ(projection.displayLocation(within, Affinity::after), 8);
    EXPECT_EQ(projection.displayLocation(table.end(), Affinity::before), 8);

    // An empty range stays empty and lands before the object, while a range with any length inside
    // the table takes in the whole character.
    EXPECT_EQ(projection.displayRange({within, 0}), TextRange(7, 0));
    EXPECT_EQ(projection.displayRange({within, 2}), TextRange(7, 1));
    // Source 2 to 10 ends inside the table, so its end moves out to display 8, giving a length of
    // 6.
    EXPECT_EQ(projection.displayRange({2, 8}), TextRange(2, 6)); // cuts into the table: widens
    // Display 6 to 9 covers the object and one character on each side, which is source 6 to 37, or
    // 31 characters.
    EXPECT_EQ(projection.sourceRange({6, 3}), TextRange(6, table.end() + 1 - 6));

    const qsizetype sourceLength = projection.source().size();
    const qsizetype displayLength = projection.display().size();
    EXPECT_FALSE(projection.sourceLocation(-1));
    EXPECT_FALSE(projection.sourceLocation(displayLength + 1));
    EXPECT_FALSE(projection.displayLocation(-1, Affinity::before));
    EXPECT_FALSE(projection.displayLocation(sourceLength + 1, Affinity::after));
    // A negative location, a negative length and a range past the end are refused, not clamped;
    // only an empty range may sit at the very end.
    for (TextRange bad : {TextRange(-1, 1), TextRange(0, -1), TextRange(sourceLength, 1)})
        EXPECT_FALSE(projection.displayRange(bad)) << bad.location << "," << bad.length;
    for (TextRange bad : {TextRange(-1, 1), TextRange(0, -1), TextRange(displayLength, 1)})
        EXPECT_FALSE(projection.sourceRange(bad)) << bad.location << "," << bad.length;
    EXPECT_EQ(projection.sourceRange({displayLength, 0}), TextRange(sourceLength, 0));
}

TEST(MarkdownRichProjection, KindsChooseWhichOccurrencesBecomeObjects)
{
    // An image inside a table cell: the table, found first, hides the image.
    const QString source = QStringLiteral("| ![p](a.png) | b |\n|---|---|\n| 1 | 2 |\n\nText $x^2$ end.\n");
    const Projection all(source, Projection::defaultKinds());
    ASSERT_EQ(all.objects().size(), 2);
    EXPECT_EQ(all.objects()[0].kind, Kind::table);
    EXPECT_EQ(all.objects()[1].kind, Kind::equation);
    EXPECT_EQ(all.objects()[1].source, QStringLiteral("$x^2$"));

    // Without tables the image in the cell is taken: a kind left out never hides one kept.
    const Projection images(source, {Kind::image});
    ASSERT_EQ(images.objects().size(), 1);
    EXPECT_EQ(images.objects()[0].kind, Kind::image);
    EXPECT_EQ(images.objects()[0].source, QStringLiteral("![p](a.png)"));
    // The image fills source 2 to 13, after the pipe and space, so the rest of the display is the
    // source from 13 on, table markup included.
    EXPECT_EQ(images.display(), QStringLiteral("| ") + obj + source.sliced(13));
}

TEST(MarkdownRichProjection, OfTwoObjectsAtOnePlaceTheFirstByNameWins)
{
    // A table without a leading pipe starts where its first cell's image does; "image" sorts
    // before "table", so the image is taken and the table, starting inside it, is skipped.
    const QString source = QStringLiteral("![p](a.png) | b\n---|---\n1 | 2\n");
    const Projection projection(source, Projection::defaultKinds());
    ASSERT_EQ(projection.objects().size(), 1);
    EXPECT_EQ(projection.objects()[0].kind, Kind::image);
    EXPECT_EQ(projection.objects()[0].sourceRange, TextRange(0, 11));

    // With images left out nothing competes for position 0, and the same source gives the table.
    const Projection tables(source, {Kind::table});
    ASSERT_EQ(tables.objects().size(), 1);
    EXPECT_EQ(tables.objects()[0].kind, Kind::table);
    EXPECT_EQ(tables.objects()[0].sourceRange.location, 0);
}

TEST(MarkdownRichProjection, ProseEditsMapAroundObjects)
{
    const Projection projection(withTable(), Projection::defaultKinds());
    const TextRange table = projection.objects().front().sourceRange;
    // Both insertions touch the object without changing it: a caret at 7 writes before the table
    // and one at 8 writes after it, at 36.
    EXPECT_EQ(projection.editText({7, 0}, "x"), Projection::SourceEdit({table.location, 0}, "x"));
    EXPECT_EQ(projection.editText({8, 0}, "x"), Projection::SourceEdit({table.end(), 0}, "x"));
    EXPECT_EQ(projection.editText({0, 5}, "Start"), Projection::SourceEdit({0, 5}, "Start"));
    // Prose edits may not remove or span an object, and the new text may not contain an object
    // character, since no source would stand behind it.
    EXPECT_FALSE(projection.editText({7, 1}, ""));
    EXPECT_FALSE(projection.editText({5, 3}, "x"));
    EXPECT_FALSE(projection.editText({0, 0}, QStringLiteral("a") + obj));
    EXPECT_FALSE(projection.editText({-1, 0}, "x"));
    EXPECT_FALSE(projection.editText({0, projection.display().size() + 1}, ""));

    // The position must be that of the object character itself; 8, just after it, already counts
    // as prose.
    EXPECT_EQ(projection.editObject(7, otherTable), Projection::SourceEdit(table, otherTable));
    EXPECT_FALSE(projection.editObject(3, otherTable));
    EXPECT_FALSE(projection.editObject(8, otherTable));
}

TEST(MarkdownRichProjection, DisplayChangesBecomeSourceEdits)
{
    const Projection projection(withTable(), Projection::defaultKinds());
    const QString display = projection.display();
    // An unchanged display yields no edit, so an empty result does not always mean a refusal.
    EXPECT_FALSE(projection.edit(display));

    QString typed = display;
    typed.insert(2, u'X');
    EXPECT_EQ(projection.edit(typed), Projection::SourceEdit({2, 0}, "X"));

    QString withoutObject = display;
    withoutObject.remove(7, 1);
    EXPECT_FALSE(projection.edit(withoutObject));

    // "After it." sits after the table; typing an "f" in "After" after its "f" is placed as late
    // as the common prefix allows: after the second "f".
    const qsizetype afterAt = display.indexOf(QStringLiteral("After"));
    QString doubled = display;
    doubled.insert(afterAt + 1, u'f');
    const qsizetype afterInSource = projection.source().indexOf(QStringLiteral("After"));
    // The display becomes "Affter", which agrees with the old text through "Af". The insertion is
    // therefore placed two characters into the word, although it was made after one.
    EXPECT_EQ(projection.edit(doubled), Projection::SourceEdit({afterInSource + 2, 0}, "f"));
}

TEST(MarkdownRichProjection, ApplyingProseEditsShiftsLaterObjects)
{
    const Projection projection(withTable(), Projection::defaultKinds());
    const Projection::Object table = projection.objects().front();
    // Runs the two steps in the order a typed letter needs: edit turns the new display into a
    // source edit, then applyingProseEdit takes that edit with the very same display.
    auto typed = [&](qsizetype displayAt) {
        QString display = projection.display();
        display.insert(displayAt, u'X');
        const auto edit = projection.edit(display);
        return edit ? projection.applyingProseEdit(*edit, display) : std::nullopt;
    };

    const auto before = typed(7);
    ASSERT_TRUE(before);
    // The X goes in ahead of the table, so the object's ranges move by one in both texts: source 7
    // to 8, display 7 to 8.
    EXPECT_EQ(before->objects().front().sourceRange, table.sourceRange.shifted(1));
    EXPECT_EQ(before->objects().front().displayRange, table.displayRange.shifted(1));
    EXPECT_EQ(before->source(), QString(projection.source()).insert(7, u'X'));

    const auto after = typed(8);
    ASSERT_TRUE(after);
    // Text typed at the table's end leaves the object equal in all its fields; only what follows
    // it moves.
    EXPECT_EQ(after->objects().front(), table);
    EXPECT_EQ(after->source(), QString(projection.source()).insert(table.sourceRange.end(), u'X'));

    // Strictly inside the table's source: maps to its edge and is refused.
    QString display = projection.display();
    display.insert(8, u'X');
    EXPECT_FALSE(projection.applyingProseEdit({{table.sourceRange.location + 2, 0}, "X"}, display));
    // A display that is not the old one with the edit made.
    EXPECT_FALSE(projection.applyingProseEdit({{0, 0}, "X"}, display));
    EXPECT_FALSE(projection.applyingProseEdit({{0, 0}, "X"}, QStringLiteral("X")));
    // This deletion covers source 6 to 8 and so crosses the table's start at 7.
    EXPECT_FALSE(projection.applyingProseEdit({{table.sourceRange.location - 1, 2}, ""}, display));
    EXPECT_FALSE(projection.applyingProseEdit({{-1, 0}, "X"}, display));
}

TEST(MarkdownRichProjection, ReplacingAnObject)
{
    const Projection projection(withTable(), Projection::defaultKinds());
    // The display stays the same because the new table is again one character. The old range left
    // out the table's last line break, so that break remains in the source and otherTable needs
    // none of its own.
    const auto replaced = projection.replacingObject(7, otherTable);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->display(), projection.display());
    ASSERT_EQ(replaced->objects().size(), 1);
    EXPECT_EQ(replaced->objects().front().kind, Kind::table);
    EXPECT_EQ(replaced->objects().front().source, otherTable);
    EXPECT_EQ(replaced->source(), QStringLiteral("Intro\n\n") + otherTable + QStringLiteral("\n\nAfter it.\n"));

    // A replacement must read back as one object of the same kind filling the whole text. Plain
    // prose, a table with prose after it and an equation each break that, and display position 2
    // holds no object.
    EXPECT_FALSE(projection.replacingObject(7, QStringLiteral("no longer a table\n")));
    EXPECT_FALSE(projection.replacingObject(7, otherTable + QStringLiteral("\n\nspilled prose")));
    EXPECT_FALSE(projection.replacingObject(7, QStringLiteral("$x$"))); // another kind
    EXPECT_FALSE(projection.replacingObject(2, otherTable));
}

namespace {

// A note of prose paragraphs and objects, each standing apart between blank lines.
QString generatedNote(QRandomGenerator &random)
{
    const QStringList objects = {table, QStringLiteral("$$\nx^2\n$$\n"), QStringLiteral("```mermaid\ngraph TD\nA-->B\n```\n"),
                                 QStringLiteral("![pic](p.png)\n"), QStringLiteral("Inline $a+b$ math.\n")};
    const QStringList prose = {QStringLiteral("Plain words here.\n"), QStringLiteral("More words, and more.\n"),
                               QStringLiteral("Short.\n")};
    QString note;
    const int blocks = 3 + random.bounded(8);
    for (int i = 0; i < blocks; ++i) {
        const QStringList &pool = random.bounded(2) ? objects : prose;
        note += pool.at(random.bounded(int(pool.size()))) + u'\n';
    }
    return note;
}

} // namespace

TEST(MarkdownRichProjection, DisplayLengthProperty)
{
    // The fixed seed makes the same notes on each run, so a failing round can be repeated.
    QRandomGenerator random(17);
    for (int round = 0; round < 100; ++round) {
        const Projection projection(generatedNote(random), Projection::defaultKinds());
        qsizetype hidden = 0;
        for (const Projection::Object &object : projection.objects())
            hidden += object.sourceRange.length;
        // Each object takes its source length away and puts one character back, as in 48 - 29 + 1
        // = 20 for the note from withTable.
        ASSERT_EQ(projection.display().size(), projection.source().size() - hidden + projection.objects().size()) << projection.source().toStdString();
        for (const Projection::Object &object : projection.objects())
            ASSERT_EQ(projection.display().at(object.displayRange.location), Projection::objectCharacter);
    }
}

TEST(MarkdownRichProjection, AcceptedProseEditsMatchAFreshBuild)
{
    // Letters typed into or deleted from the prose paragraphs, away from every object: the
    // shifted projection must equal one built from its source.
    QRandomGenerator random(5);
    // Counted so that the test cannot pass by doing nothing: a round ends early when its note has
    // no "words" left.
    int accepted = 0;
    for (int round = 0; round < 60; ++round) {
        Projection projection(generatedNote(random), Projection::defaultKinds());
        for (int step = 0; step < 15; ++step) {
            const QString &display = projection.display();
            // Only inside "words" of the plain prose paragraphs, at least a letter from their edges.
            QList<qsizetype> words;
            for (qsizetype at = display.indexOf(QStringLiteral("words")); at >= 0; at = display.indexOf(QStringLiteral("words"), at + 1))
                words.append(at);
            if (words.isEmpty())
                break;
            const qsizetype word = words.at(random.bounded(int(words.size())));
            QString changed = display;
            // The offset is 1 to 3, so an insertion falls between letters and a deletion takes the
            // "o", "r" or "d". The first and last letters stay, and no Markdown character is added
            // or removed.
            const qsizetype at = word + 1 + random.bounded(3);
            if (random.bounded(2))
                changed.insert(at, QChar(u'a' + random.bounded(26)));
            else
                changed.remove(at, 1);
            const auto edit = projection.edit(changed);
            ASSERT_TRUE(edit);
            const auto next = projection.applyingProseEdit(*edit, changed);
            ASSERT_TRUE(next);
            // Parsing the new source from scratch gives the reference that the shifted objects and
            // display must equal.
            const Projection fresh(next->source(), Projection::defaultKinds());
            ASSERT_EQ(next->display(), fresh.display());
            ASSERT_EQ(next->objects(), fresh.objects()) << next->source().toStdString();
            // Later steps build on the shifted projection and not on the fresh one, so an error in
            // shifting would carry on and show. This comes last because display belongs to the
            // projection being replaced.
            projection = *next;
            ++accepted;
        }
    }
    EXPECT_GT(accepted, 100);
}
