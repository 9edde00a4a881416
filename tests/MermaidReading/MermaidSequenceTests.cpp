/*
 * Follows sequence diagrams from source lines to a laid-out scene. The first half calls read() and
 * checks participants, labels and events, including which malformed lines are dropped; the second
 * half calls scene() and checks the coordinates of boxes, lines and labels. Both helpers put the
 * header line in front of the body, so the test texts leave it out. Scene tests find items by
 * index and so depend on the order they are added: block frames, notes and badge dots come before
 * the participants' boxes, and lifelines before messages. Widths that depend on text are measured
 * with the same font.
 */
#include "MermaidTestSupport.h"

#include "Shared/MermaidReading/Mermaid.h"
#include "Shared/MermaidReading/MermaidSequence.h"
#include "Shared/MermaidReading/MermaidText.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <random>

namespace {

using Event = MermaidSequence::Event;
using Kind = MermaidSequence::Event::Kind;
using EndMark = MermaidScene::Line::EndMark;

QStringList lines(const QString &body)
{
    // The reader is given the header as its first line, so a body handed over without it would
    // lose its own first line.
    return QStringList{QStringLiteral("sequenceDiagram")} + body.split(u'\n');
}

MermaidSequence::Reading read(const QString &body)
{
    return MermaidSequence::read(lines(body));
}

std::optional<MermaidScene> scene(const QString &body)
{
    return MermaidSequence::scene(lines(body), MermaidTestSupport::style());
}

Font mainFont()
{
    // The same size as in the test style; a different one would put the measured widths out of
    // step with the layout.
    return MermaidText::systemFont(13);
}

qreal textWidth(const QString &text)
{
    return MermaidText::size(text, mainFont()).width();
}

TEST(MermaidSequence, Declarations)
{
    // The alias word is lower case, so "A AS Ann" is one long name and a participant of its own.
    // The actor named Ann is separate from the label Ann of A, and having no alias it gets no
    // entry in labels.
    const auto reading = read(QStringLiteral("participant A as Ann\nactor Ann\nparticipant A AS Ann\n"
                                             "participant B as \"Bob\"\nparticipant B as Ben"));
    EXPECT_EQ(reading.participants, (QStringList{"A", "Ann", "A AS Ann", "B"}));
    EXPECT_EQ(reading.labels.value("A"), QStringLiteral("Ann"));
    EXPECT_FALSE(reading.labels.contains("Ann"));
    // A later alias replaces the label, not the position.
    EXPECT_EQ(reading.labels.value("B"), QStringLiteral("Ben"));
    EXPECT_TRUE(reading.events.isEmpty());
}

TEST(MermaidSequence, Messages)
{
    // Two dashes make the line dashed, and what follows them picks the mark; a bare > has none. A
    // + or - after the arrow is dropped, spaces around names are trimmed, quotes around the text
    // are removed, and the text may be empty as long as the colon is there.
    const struct {
        const char *line;
        bool dashed;
        std::optional<EndMark> mark;
        const char *text;
    } cases[] = {
        {"A->>B: hi", false, EndMark::arrow(), "hi"},  {"A-->>B: hi", true, EndMark::arrow(), "hi"},
        {"A->B: hi", false, std::nullopt, "hi"},       {"A-->B:hi", true, std::nullopt, "hi"},
        {"A-xB: hi", false, EndMark::cross(), "hi"},   {"A--)B: hi", true, EndMark::open(), "hi"},
        {"A->>+B: hi", false, EndMark::arrow(), "hi"}, {"A -->>- B :  \"quoted\" ", true, EndMark::arrow(), "quoted"},
        {"A->>B:", false, EndMark::arrow(), ""},
    };
    for (const auto &c : cases) {
        const auto reading = read(QString::fromUtf8(c.line));
        ASSERT_EQ(reading.events.size(), 1) << c.line;
        const Event &event = reading.events[0];
        EXPECT_EQ(event.kind, Kind::message) << c.line;
        EXPECT_EQ(event.from, QStringLiteral("A")) << c.line;
        EXPECT_EQ(event.to, QStringLiteral("B")) << c.line;
        EXPECT_EQ(event.dashed, c.dashed) << c.line;
        EXPECT_EQ(event.mark, c.mark) << c.line;
        EXPECT_EQ(event.text, QString::fromUtf8(c.text)) << c.line;
        EXPECT_FALSE(event.number) << c.line;
    }
    // A dropped line must not leave a participant behind either, so the list of participants is
    // checked and not the events.
    for (const char *dropped : {"A->>B", "Title A->>B: hi", "title", "TITLE: x", "activate A", "link A: x", "A=>B: x"})
        EXPECT_TRUE(read(QString::fromUtf8(dropped)).participants.isEmpty()) << dropped;
}

// Message lines are read directly where that gives the pattern's own match; the two must agree on
// every line, the ones the pattern would backtrack on included.
TEST(MermaidSequence, DirectMessageReadingAgreesWithThePattern)
{
    // Picked by hand: arrows inside names, several arrows or colons, activation signs with no name
    // after them, spaces and letters outside ASCII, a character made of two UTF-16 units, and a
    // long run of -x that offers a place to split at each step.
    QStringList cases{QStringLiteral("A->>B: hi"), QStringLiteral("A -> B : x"), QStringLiteral("A--xB:y"),
                      QStringLiteral("A->>+B: t"), QStringLiteral("A->> - B :x"), QStringLiteral("a - b->>c: x"),
                      QStringLiteral("A->>:x"), QStringLiteral("A->> :x"), QStringLiteral("A->> +:x"),
                      QStringLiteral("A-->>B:: x"), QStringLiteral("A->>B->>C: x"), QStringLiteral("A-->B: x: y"),
                      QStringLiteral(" A->>B: x"), QStringLiteral("+A->>B: x"), QStringLiteral("A<->>B: x"),
                      QStringLiteral("A-x-)B: x"), QStringLiteral("A--B->>C: x"), QStringLiteral("A->>>B: x"),
                      QStringLiteral("A->B:\tx"), QStringLiteral("A---B: x"), QStringLiteral("A->>B"),
                      QStringLiteral("A->>B:x\rmore"), QString::fromUtf8("\xc3\x84\xc2\xa0->>\xc3\x96\xe2\x80\x83: \xc3\xbc"),
                      QString::fromUtf8("\xf0\x9f\x98\x80->>B: x"), QStringLiteral("A->>") + QString(12, u' ') + QStringLiteral("B: x"),
                      QStringLiteral("A") + QStringLiteral("-x").repeated(600) + QStringLiteral(": x")};
    // Short lines over the characters the pattern cares about, in every order a fixed seed gives.
    const QString alphabet = QStringLiteral("Ab -->x):+<\t");
    // The output of mt19937 is fixed by the C++ standard, so this seed gives the same lines on
    // each platform and a failure can be repeated. The dash stands twice in the alphabet, which
    // makes arrows more likely.
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        QString line;
        const int length = int(random() % 14) + 1;
        for (int k = 0; k < length; ++k)
            line += alphabet[int(random() % alphabet.size())];
        cases.append(line);
    }
    int messages = 0;
    for (const QString &line : std::as_const(cases)) {
        const auto expected = MermaidSequence::messagePartsByPattern(line);
        messages += expected.has_value();
        // Compares optionals, so the two must also agree on the lines that are no message.
        EXPECT_EQ(MermaidSequence::messageParts(line), expected) << qPrintable(line);
    }
    // The random lines hold messages of many shapes, not only lines that are none.
    EXPECT_GT(messages, 100);
}

TEST(MermaidSequence, ParticipantsInOrderOfFirstMention)
{
    EXPECT_EQ(read(QStringLiteral("B->>A: x\nparticipant A")).participants, (QStringList{"B", "A"}));
    // A note counts as a mention too, and it adds names in the order written: D before A.
    EXPECT_EQ(read(QStringLiteral("C->>B: x\nnote over D,A: y")).participants, (QStringList{"C", "B", "D", "A"}));
}

TEST(MermaidSequence, Autonumbering)
{
    // The first number is the start, the second the step. Notes carry no number and use none up,
    // so 10 is followed by 15 across the note. An argument that is no number falls back to 1 and
    // 1, "off" stops the count, and a later autonumber starts it afresh. Very large values come
    // out in exponent form.
    const struct {
        const char *body;
        QList<std::optional<QString>> numbers;
    } cases[] = {
        {"autonumber 10 5\nA->>B: a\nnote over A: n\nB->>A: b\nA->>A: c", {"10", std::nullopt, "15", "20"}},
        {"autonumber 1.5 0.5\nA->>B: a\nA->>B: b\nA->>B: c", {"1.5", "2", "2.5"}},
        {"AUTONUMBER x\nA->>B: a\nA->>B: b", {"1", "2"}},
        {"autonumber\nA->>B: a\nautonumber off\nA->>B: b\nautonumber -3\nA->>B: c", {"1", std::nullopt, "-3"}},
        {"autonumber 1e9\nA->>B: a", {"1e+09"}},
    };
    for (const auto &c : cases) {
        QList<std::optional<QString>> numbers;
        for (const Event &event : read(QString::fromUtf8(c.body)).events)
            numbers.append(event.number);
        EXPECT_EQ(numbers, c.numbers) << c.body;
    }
}

TEST(MermaidSequence, NotesBlocksAndDividers)
{
    const auto reading = read(QStringLiteral("note over A,B: text\n"
                                             "note left of A text\n"
                                             "note above A: text\n"
                                             "Note Right Of C: `**x**`\n"
                                             "loop Every minute\n"
                                             "rect rgb(0, 0, 0)\n"
                                             "ALT\n"
                                             "else\n"
                                             "and\n"
                                             "else  when late \n"
                                             "option B\n"
                                             "looping->>A: x\n"
                                             "end"));
    // Thirteen lines give eleven events: the second has no colon and the third has an unknown
    // side, so both are dropped.
    ASSERT_EQ(reading.events.size(), 11);
    const auto &e = reading.events;
    EXPECT_EQ(e[0].kind, Kind::note);
    EXPECT_EQ(e[0].over, (QStringList{"A", "B"}));
    EXPECT_EQ(e[0].side, MermaidSequence::Side::over);
    EXPECT_EQ(e[0].text, QStringLiteral("text"));
    EXPECT_EQ(e[1].side, MermaidSequence::Side::right);
    EXPECT_EQ(e[1].over, QStringList{"C"});
    EXPECT_EQ(e[1].text, QStringLiteral("x"));
    // An opener keeps its title in label, and a rect drops its colour. "and", "else" and "option"
    // all divide, whatever block is open. "looping" only begins like a keyword, so it is read as
    // the sender of a message. The index is moved by 2 for the two notes.
    const QList<std::pair<Kind, QString>> rest = {
        {Kind::open, "Every minute"}, {Kind::open, ""},  {Kind::open, ""},      {Kind::divider, ""},
        {Kind::divider, ""},          {Kind::divider, "when late"}, {Kind::divider, "B"}, {Kind::message, ""},
        {Kind::close, ""}};
    for (qsizetype i = 0; i < rest.size(); ++i) {
        EXPECT_EQ(e[i + 2].kind, rest[i].first) << i;
        EXPECT_EQ(e[i + 2].label, rest[i].second) << i;
    }
    // The keyword itself goes into text, in lower case however it was written.
    EXPECT_EQ((QStringList{e[2].text, e[3].text, e[4].text}), (QStringList{"loop", "rect", "alt"}));
    EXPECT_EQ(e[9].from, QStringLiteral("looping"));
}

TEST(MermaidSequence, NothingRecognisedGivesNoScene)
{
    EXPECT_FALSE(MermaidSequence::scene(QStringList{QStringLiteral("sequenceDiagram")}, MermaidTestSupport::style()));
    // A block on its own is not enough for a scene. The message lacks its colon and the note its
    // "of", so no participant is ever named.
    EXPECT_FALSE(scene(QStringLiteral("A->>B\nnote left A: x\nloop\nend")));
}

TEST(MermaidSequence, ParticipantsAndGaps)
{
    const auto two = scene(QStringLiteral("participant A\nparticipant B"));
    ASSERT_TRUE(two);
    const qreal pitch = MermaidText::pitch(mainFont());
    // A participant's box is one line of text with 20 added, and at least 80 wide. With the margin
    // of 16 the first centre lies at 16 + 40 = 56, a number used throughout the tests below.
    const qreal h = pitch + 20;
    // Two boxes for each participant, the top one directly before the bottom one, so B's top box
    // has index 2.
    ASSERT_EQ(two->boxes.size(), 4);
    EXPECT_EQ(two->boxes[0].frame, QRectF(16, 16, 80, h));
    EXPECT_EQ(two->boxes[2].frame.center().x() - two->boxes[0].frame.center().x(), 130);
    EXPECT_EQ(two->boxes[0].shape, MermaidScene::Shape::rounded);
    // Lifelines first, the last participant's leading.
    ASSERT_EQ(two->lines.size(), 2);
    EXPECT_EQ(two->lines[0].points.first(), QPointF(56 + 130, 16 + h));
    EXPECT_FALSE(two->lines[0].arrowAtEnd);
    EXPECT_TRUE(two->lines[0].dashed);
    // With no events the bottom row follows after the 22 that precede a first event and the 6 that
    // follow the last.
    const qreal end = 16 + h + 22 + 6;
    EXPECT_EQ(two->boxes[1].frame.top(), end);
    EXPECT_EQ(two->size, QSizeF(56 + 130 + 40 + 16, std::ceil(h + end + 16)));

    // A long message between the first and third participant widens both gaps alike.
    const QString text = QString(60, u'm');
    const auto wide = scene(QStringLiteral("participant A\nparticipant B\nparticipant C\nA->>C: ") + text);
    ASSERT_TRUE(wide);
    // The message spans two gaps and needs its text plus 36, so each gap takes half. Without it
    // the gaps stay at 130, as the short message shows.
    const qreal gap = (textWidth(text) + 36) / 2;
    // Makes sure the text is long enough in the font at hand; otherwise the test would see the
    // minimum gap and prove nothing.
    ASSERT_GT(gap, 130);
    EXPECT_EQ(wide->boxes[2].frame.center().x() - wide->boxes[0].frame.center().x(), gap);
    EXPECT_EQ(wide->boxes[4].frame.center().x() - wide->boxes[2].frame.center().x(), gap);
    const auto narrow = scene(QStringLiteral("participant A\nparticipant B\nparticipant C\nA->>C: short"));
    EXPECT_EQ(narrow->boxes[4].frame.center().x(), 56 + 260);

    // A self-message on the last participant widens the picture instead of a gap.
    const auto self = scene(QStringLiteral("participant A\nparticipant B\nB->>B: ") + text);
    EXPECT_EQ(self->boxes[2].frame.center().x(), 56 + 130);
    EXPECT_EQ(self->size.width(), std::ceil(56 + 130 + 40 + 16 + textWidth(text) + 36));
}

TEST(MermaidSequence, MessageLinesAndBadges)
{
    const auto result = scene(QStringLiteral("autonumber\nA->>B: go\nB-->A: back\nA-)A: self"));
    ASSERT_TRUE(result);
    const qreal pitch = MermaidText::pitch(mainFont());
    // Where the first event begins: margin, top box and the gap of 22. The message text takes one
    // pitch from there and the line runs 4 below it.
    const qreal y0 = 16 + pitch + 20 + 22;
    const qreal a = 56, b = 186;
    ASSERT_EQ(result->lines.size(), 5);
    const auto &go = result->lines[2];
    // The line starts on the sender's lifeline and stops 2 short of the receiver's, from either
    // direction.
    EXPECT_EQ(go.points, (QList<QPointF>{{a, y0 + pitch + 4}, {b - 2, y0 + pitch + 4}}));
    EXPECT_TRUE(go.arrowAtEnd);
    const auto &back = result->lines[3];
    EXPECT_EQ(back.points.last().x(), a + 2);
    EXPECT_TRUE(back.dashed);
    EXPECT_FALSE(back.arrowAtEnd);
    // A message without a mark leaves endMark at its default, so arrowAtEnd is what keeps the
    // arrow from being drawn.
    EXPECT_EQ(back.endMark, EndMark::arrow());
    const auto &self = result->lines[4];
    // Out from the lifeline, down and back again, reaching 34 to the right. The text stands 10 to
    // the right of the lifeline and is left aligned, not centred.
    EXPECT_EQ(self.points.size(), 4);
    EXPECT_EQ(self.points[1].x(), a + 34);
    EXPECT_EQ(self.endMark, EndMark::open());

    // Each message: its text, then its badge's number; a badge dot centred on the sender's lifeline.
    QStringList texts;
    for (const MermaidScene::Label &label : result->labels)
        texts.append(label.text);
    EXPECT_EQ(texts, (QStringList{"go", "1", "back", "2", "self", "3"}));
    EXPECT_TRUE(result->labels[1].inverse && result->labels[1].small);
    EXPECT_EQ(result->labels[4].alignment, MermaidScene::Alignment::left);
    EXPECT_EQ(result->labels[4].origin.x(), a + 10);
    // The dots come first in the list, one for each numbered message, so index 1 belongs to
    // "back".
    const MermaidScene::Box &dot = result->boxes[1];
    EXPECT_TRUE(dot.isDot);
    EXPECT_EQ(dot.frame.center(), back.points.first());
    EXPECT_EQ(dot.frame.height(), 16);
}

TEST(MermaidSequence, BlockFrames)
{
    const QString participants = QStringLiteral("participant A\nparticipant B\n");
    const auto plain = scene(participants + QStringLiteral("A->>B: x"));
    const auto framed = scene(participants + QStringLiteral("loop Every minute\nA->>B: x\nelse\nend"));
    ASSERT_TRUE(plain && framed);
    // The frame reaches 4 beyond the outer boxes, so the whole picture moves right by 4.
    const MermaidScene::Box &frame = framed->boxes[0];
    EXPECT_TRUE(frame.isGroup);
    // Keyword and title are joined by two spaces.
    EXPECT_EQ(frame.label, QStringLiteral("loop  Every minute"));
    EXPECT_EQ(frame.frame.left(), 16);
    EXPECT_EQ(framed->boxes[1].frame.left(), 20);
    EXPECT_EQ(framed->size.width(), plain->size.width() + 8);
    EXPECT_EQ(frame.frame.right(), framed->boxes[3].frame.right() + 4);
    // The divider spans the frame, dashed, without a label for a bare "else".
    const MermaidScene::Line &rule = framed->lines.last();
    // Its height is taken from the line itself, so this fixes the two ends and that the rule is
    // level, not where it stands.
    EXPECT_EQ(rule.points, (QList<QPointF>{{16, rule.points[0].y()}, {frame.frame.right(), rule.points[0].y()}}));
    EXPECT_TRUE(rule.dashed);
    EXPECT_FALSE(rule.arrowAtEnd);

    const struct {
        const char *opener;
        const char *title;
    } titles[] = {{"loop", "loop"}, {"rect rgb(0, 0, 0)", ""}, {"alt  ok ", "alt  ok"}};
    for (const auto &c : titles) {
        // An empty block still gets its frame. A rect shows no title at all, neither its keyword
        // nor its colour.
        const auto titled = scene(participants + QString::fromUtf8(c.opener) + QStringLiteral("\nend"));
        EXPECT_EQ(titled->boxes[0].label, QString::fromUtf8(c.title)) << c.opener;
    }

    // A nested block is inset 8 a side but still wraps its own content with 10 to spare.
    const QString text = QString(50, u'm');
    const auto nested = scene(participants + QStringLiteral("opt outer\npar inner\nA->>B: x\nand more\nend\nB->>B: ") + text
                              + QStringLiteral("\nend"));
    ASSERT_TRUE(nested);
    // Frames are added as blocks close, so the inner one comes first.
    const MermaidScene::Box &inner = nested->boxes[0];
    const MermaidScene::Box &outer = nested->boxes[1];
    const QRectF first = nested->boxes[2].frame;
    EXPECT_EQ(inner.frame.left(), first.left() - 4 + 8);
    EXPECT_EQ(inner.frame.right(), nested->boxes[4].frame.right() + 4 - 8);
    EXPECT_EQ(outer.frame.left(), 16);
    // Unwidened, the outer frame would start 4 left of the first box and the inner one 8 further
    // in. Keeping 10 clear of the inner frame pushes the outer edge out by 2, and the picture
    // shifts until that edge is at 16: the inner frame then starts at 26 and the first box at 22.
    EXPECT_EQ(outer.frame.left(), inner.frame.left() - 10);
    // The long message from B to itself sticks out past the last box, and the outer frame has to
    // stretch to hold it as well.
    EXPECT_GE(outer.frame.right(), nested->labels.last().origin.x() + textWidth(text) + 10);
    const auto moreLabel = std::find_if(nested->labels.cbegin(), nested->labels.cend(),
                                        [](const MermaidScene::Label &label) { return label.text == "[more]"; });
    ASSERT_NE(moreLabel, nested->labels.cend());
    EXPECT_TRUE(moreLabel->secondary);

    // Closing or dividing with nothing open changes nothing.
    EXPECT_EQ(scene(participants + QStringLiteral("else x\nend\nA->>B: x\nend")), plain);
}

TEST(MermaidSequence, Notes)
{
    const auto result = scene(QStringLiteral("participant A\nparticipant B\nnote over A: n\nnote left of A: ")
                              + QString(30, u'm') + QStringLiteral("\nnote right of B: r\nnote over A,B: both"));
    ASSERT_TRUE(result);
    // The note left of A ends 12 before the lifeline and is as wide as its text plus 20. That puts
    // its left edge far below the margin of 16, and the shortfall is how far the whole picture
    // moves right.
    const qreal shift = 16 - (56 - 12 - textWidth(QString(30, u'm')) - 20);
    // Holds only if the text is wide enough in this font to cross the margin, which the positions
    // below rely on.
    ASSERT_GT(shift, 0);
    const auto &boxes = result->boxes;
    const qreal a = 56 + shift, b = 186 + shift;
    // The least width of a note, as "n" needs far less.
    EXPECT_EQ(boxes[0].frame.width(), 60);
    EXPECT_EQ(boxes[0].frame.center().x(), a);
    EXPECT_EQ(boxes[0].label, QStringLiteral("n"));
    EXPECT_EQ(boxes[1].frame.left(), 16);
    EXPECT_EQ(boxes[1].frame.right(), a - 12);
    EXPECT_EQ(boxes[2].frame.left(), b + 12);
    // A note over two participants spans their lifelines and reaches 30 beyond each: 130 + 60.
    EXPECT_EQ(boxes[3].frame.width(), 130 + 60);
    EXPECT_EQ(boxes[3].frame.center().x(), (a + b) / 2);
    // The participants' boxes follow the four notes and move with them.
    EXPECT_EQ(boxes[4].frame.left(), 16 + shift);
    EXPECT_EQ(boxes[1].frame.top(), boxes[0].frame.bottom() + 16);
}

TEST(MermaidSequence, LongNearMissLinesAreDroppedQuickly)
{
    // About 20000 characters of possible arrows and no colon, so the line is no message and just
    // the first one remains. Only the result is checked; slow matching would show in the run time.
    const auto reading = read(QStringLiteral("A->>B: kept\n") + QStringLiteral("A-x").repeated(20000 / 3));
    EXPECT_EQ(reading.events.size(), 1);
}

TEST(MermaidSequence, ThousandsOfParticipantsStayDrawable)
{
    QString body;
    for (int i = 0; i < 2000; ++i)
        body += QStringLiteral("P%1->>P%2: message %1\n").arg(i).arg(i + 1);
    // Goes through the general entry point, which takes the whole source as one string and finds
    // the kind of diagram from its header.
    const auto wide = Mermaid::scene(body.prepend(QStringLiteral("sequenceDiagram\n")), MermaidTestSupport::style());
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->boxes.size(), 2 * 2001);
    // 2000 gaps of at least 130 make the scene more than 260000 wide, and an image must still come
    // out of it.
    EXPECT_TRUE(wide->image(MermaidTestSupport::style(), 3).hasBitmap());
}

} // namespace
