// What a board's file holds after the board is edited in the window.
#include "Journey.h"
#include "JourneyBoards.h"

#include "Shared/CanvasBoardKit/CanvasBoardView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

TEST(JourneysBoards, CardTextsThatLookLikeKeptNumbersStayTexts)
{
    // Texts a crafted or foreign file can hold: a NUL and a private-use character at the start,
    // the form the board once used inside itself for numbers no double carries.
    const QString crafted = QStringLiteral(u"\u0000\uE000tovel-number:12");
    Journey journey;
    journey.writeFiles({{QStringLiteral("Plan.canvas"),
                         QByteArray(R"({"nodes":[{"id":"a","type":"text","text":"\u0000\ue000tovel-number:12","x":0,"y":0,"width":240,"height":120},)"
                                    R"({"id":"b","type":"text","text":"Second","x":400,"y":0,"width":240,"height":120,"big":123456789012345678901234567890}],"edges":[]})")}});
    journey.startInVault();
    JourneyBoards::open(journey, QStringLiteral("Plan.canvas"));
    CanvasBoardView *board = JourneyBoards::board(journey);
    ASSERT_NE(board, nullptr);
    const QByteArray before = journey.readFile(QStringLiteral("Plan.canvas"));

    const QPoint from = JourneyBoards::drawnCentre(*board, QStringLiteral("a"));
    JourneyBoards::drag(board, from, from + QPoint(0, 80));
    ASSERT_TRUE(Journey::waitUntil([&] { return journey.readFile(QStringLiteral("Plan.canvas")) != before; }))
        << "moving the card saved nothing";

    const QByteArray saved = journey.readFile(QStringLiteral("Plan.canvas"));
    const QJsonArray nodes = QJsonDocument::fromJson(saved).object().value(QStringLiteral("nodes")).toArray();
    ASSERT_EQ(nodes.size(), 2) << saved.toStdString();
    const QJsonValue text = nodes.at(0).toObject().value(QStringLiteral("text"));
    EXPECT_TRUE(text.isString()) << saved.toStdString();
    EXPECT_EQ(text.toString(), crafted);
    EXPECT_GT(nodes.at(0).toObject().value(QStringLiteral("y")).toDouble(), 0) << "the card did not move";
    // A number no double holds is still written as the file had it.
    EXPECT_TRUE(saved.contains("\"big\" : 123456789012345678901234567890")) << saved.toStdString();
}
