/*
 * Builds a board as JSON from a node count and a seed. Groups are laid out first, then cards on a
 * grid 60 columns wide, then edges that join cards by id. One random generator feeds every choice
 * in sequence, so adding, removing or moving a draw changes the output after it, even for the same
 * seed.
 */
#include "BoardGenerator.h"

#include "GeneratorRandom.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace BoardGenerator {

namespace {

const QStringList &phrases()
{
    static const QStringList list{QStringLiteral("Plan the **launch**"), QStringLiteral("Ask about [[Budget 2]]"),
                                  QStringLiteral("# Ideas\n- one\n- two"), QStringLiteral("Café notes, déjà vu"),
                                  QStringLiteral("Review *draft* with the team"), QStringLiteral("")};
    return list;
}

const QStringList &sides()
{
    static const QStringList list{QStringLiteral("top"), QStringLiteral("right"), QStringLiteral("bottom"),
                                  QStringLiteral("left")};
    return list;
}

// The odd multiplier keeps ids distinct after masking while spreading neighbouring indexes apart.
// Ids are padded to 16 hex digits: index 1 gives 000000009e3779b1.
QString nodeId(int index) { return QStringLiteral("%1").arg(quint64(index) * 2654435761u & 0xFFFFFFFFFFFFull, 16, 16, QLatin1Char('0')); }

} // namespace

QByteArray board(int nodeCount, std::uint64_t seed)
{
    GeneratorRandom random(seed);
    // Groups count towards nodeCount, and the division rounds down: 50 nodes make 2 groups and 48
    // cards, and fewer than 20 make no group.
    const int groupCount = nodeCount / 20;
    const int cardCount = nodeCount - groupCount;
    constexpr int columns = 60;
    constexpr int cellWidth = 320;
    constexpr int cellHeight = 200;

    QJsonArray nodes;
    // Groups first, each around a block of four by five cells, as boards keep them at the back.
    for (int g = 0; g < groupCount; ++g) {
        // Fifteen blocks fit across the grid. Group 17 takes block column 8 and row 5, so it
        // starts at x 2540 and y 980 and spans 1280 by 1000, its edges meeting those of the next
        // block.
        const int blockColumn = (g % (columns / 4)) * 4;
        const int blockRow = (g / (columns / 4)) * 5;
        // Group ids continue after the card ids 0 to cardCount - 1, so the two ranges cannot
        // collide.
        QJsonObject group{{QStringLiteral("id"), nodeId(cardCount + g)},
                          {QStringLiteral("type"), QStringLiteral("group")},
                          {QStringLiteral("x"), blockColumn * cellWidth - 20},
                          {QStringLiteral("y"), blockRow * cellHeight - 20},
                          {QStringLiteral("width"), 4 * cellWidth},
                          {QStringLiteral("height"), 5 * cellHeight},
                          {QStringLiteral("x-collapsed"), random.chance(20)}};
        if (random.chance(70))
            group.insert(QStringLiteral("label"), QStringLiteral("Group %1").arg(g + 1));
        nodes.append(group);
    }
    for (int c = 0; c < cardCount; ++c) {
        // Card 125 falls in column 5 of row 2, at x 1600 and y 400 before the random offsets.
        // Those offsets and the size ranges are kept small enough that a card stays within its 320
        // by 200 cell; raising them can make cards overlap.
        QJsonObject card{{QStringLiteral("id"), nodeId(c)},
                         {QStringLiteral("x"), (c % columns) * cellWidth + random.below(40)},
                         {QStringLiteral("y"), (c / columns) * cellHeight + random.below(30)},
                         {QStringLiteral("width"), 200 + random.below(80)},
                         {QStringLiteral("height"), 100 + random.below(60)}};
        // One draw splits the kinds: 0 to 5 is text, 6 to 8 a file, 9 a link.
        const int kind = random.below(10);
        if (kind < 6) {
            card.insert(QStringLiteral("type"), QStringLiteral("text"));
            card.insert(QStringLiteral("text"), random.pick(phrases()));
        } else if (kind < 9) {
            card.insert(QStringLiteral("type"), QStringLiteral("file"));
            card.insert(QStringLiteral("file"), QStringLiteral("Notes/Folder %1/Note %2.md").arg(c % 7).arg(c));
        } else {
            card.insert(QStringLiteral("type"), QStringLiteral("link"));
            card.insert(QStringLiteral("url"), QStringLiteral("https://example.org/page/%1").arg(c));
        }
        if (random.chance(30))
            card.insert(QStringLiteral("color"), QString::number(1 + random.below(6)));
        if (random.chance(10))
            card.insert(QStringLiteral("styleAttributes"),
                        QJsonObject{{QStringLiteral("shape"), QStringLiteral("pill")}, {QStringLiteral("x-border"), 2}});
        if (random.chance(25))
            card.insert(QStringLiteral("x-meta"),
                        QJsonObject{{QStringLiteral("author"), QStringLiteral("bench")},
                                    {QStringLiteral("tags"), QJsonArray{QStringLiteral("a"), c, 1.5}}});
        nodes.append(card);
    }

    QJsonArray edges;
    // A board with a single card gets no edges, since an edge needs two different ends. The count
    // follows nodeCount, groups included, though only cards are joined.
    for (int e = 0; e < nodeCount && cardCount > 1; ++e) {
        const int from = random.below(cardCount);
        // Mostly to a near neighbour, now and then across the board.
        int to = random.chance(80) ? from + 1 + random.below(columns + 1) : random.below(cardCount);
        // A near neighbour may lie past the last card, so it wraps: with 95 cards, 101 becomes 6.
        to %= cardCount;
        // Wrapping or the random pick can land on the starting card; moving on to the next one
        // avoids a loop. Two edges may still join the same pair.
        if (to == from)
            to = (from + 1) % cardCount;
        QJsonObject edge{{QStringLiteral("id"), QStringLiteral("e%1").arg(e)},
                         {QStringLiteral("fromNode"), nodeId(from)},
                         {QStringLiteral("toNode"), nodeId(to)}};
        // Both sides are set together or left out together, though each is picked separately.
        if (random.chance(50)) {
            edge.insert(QStringLiteral("fromSide"), random.pick(sides()));
            edge.insert(QStringLiteral("toSide"), random.pick(sides()));
        }
        if (random.chance(10))
            edge.insert(QStringLiteral("fromEnd"), QStringLiteral("arrow"));
        if (random.chance(10))
            edge.insert(QStringLiteral("toEnd"), QStringLiteral("none"));
        if (random.chance(15))
            edge.insert(QStringLiteral("label"), QStringLiteral("step %1").arg(e));
        // Zero padding keeps six hex digits for small values: 255 becomes #0000ff.
        if (random.chance(10))
            edge.insert(QStringLiteral("color"), QStringLiteral("#%1").arg(random.below(0x1000000), 6, 16, QLatin1Char('0')));
        if (random.chance(20))
            edge.insert(QStringLiteral("x-weight"), random.unit());
        edges.append(edge);
    }

    // The seed is stored as a signed number, so one above the signed 64-bit range appears negative
    // here.
    const QJsonObject root{{QStringLiteral("nodes"), nodes},
                           {QStringLiteral("edges"), edges},
                           {QStringLiteral("x-generator"), QJsonObject{{QStringLiteral("seed"), qint64(seed)},
                                                                        {QStringLiteral("nodes"), nodeCount}}}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace BoardGenerator
