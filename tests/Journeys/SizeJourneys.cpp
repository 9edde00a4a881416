// Big and odd content opened in the window: the window answers soon, shows what can be shown, and
// leaves the file on disk as it was.
#include "JourneyBoards.h"
#include "JourneySizes.h"

#include "Tovel/Graph/ExploreView.h"
#include "Tovel/Graph/GraphPanelView.h"
#include "Tovel/Reading/TovelMermaidBlockView.h"
#include "Tovel/TovelApp.h"
#include "TovelStore/VaultStore.h"
#include "BoardGenerator.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace JourneySizes;

namespace {

// The journeys run in the unoptimised test build on a shared machine: these bounds sit well above
// what a sound build needs there and far below the freezes they guard against.
constexpr int readAnswersWithinMs = 1500;

} // namespace

// Opening details tags that never close are shown as written; finding that out must not cost the
// square of their number.
TEST(JourneysSizes, ManyUnclosedDetailsOpenInReadAtOnce)
{
    for (const int count : {500, 2000}) {
        SCOPED_TRACE(count);
        QByteArray note = "# Unclosed\n\n";
        for (int i = 0; i < count; ++i)
            note += "<details>\n<summary>Part " + QByteArray::number(i) + "</summary>\n\n";
        Journey journey;
        journey.writeFiles({{QStringLiteral("Unclosed.md"), note}});
        journey.startInVault();
        journey.openBySwitcher(QStringLiteral("Unclosed"));
        Journey::settle(200);

        const int busy = busyMilliseconds([&] { switchToRead(journey); });
        EXPECT_LT(busy, readAnswersWithinMs) << "Read kept the window busy";
        journey.quit();
        EXPECT_EQ(journey.readFile(QStringLiteral("Unclosed.md")), note);
    }
}

// A card far past anything the board can draw stays in the file as written while the rest of the
// board is drawn, fitted and added to as usual.
TEST(JourneysSizes, ABoardWithACardBeyondDrawingShowsTheRest)
{
    const QString path = QStringLiteral("Far.canvas");
    const QByteArray file = R"({
  "nodes": [
    {"id": "a", "type": "text", "text": "Near card", "x": 0, "y": 0, "width": 260, "height": 160},
    {"id": "b", "type": "text", "text": "Second card", "x": 1400, "y": 900, "width": 260, "height": 160},
    {"id": "far", "type": "text", "text": "Far card", "x": 1e308, "y": 0, "width": 260, "height": 160}
  ],
  "edges": [
    {"id": "e1", "fromNode": "a", "toNode": "b"},
    {"id": "e2", "fromNode": "a", "toNode": "far"}
  ]
})";
    Journey journey;
    journey.writeFiles({{path, file}});
    journey.startInVault();
    JourneyBoards::open(journey, path);
    CanvasBoardView *shown = JourneyBoards::board(journey);
    ASSERT_NE(shown, nullptr);
    const QJsonObject farCard = JourneyBoards::cardOnDisk(journey, path, QStringLiteral("far"));

    const auto drawnInside = [&](const char *id) {
        const QRectF card = JourneyBoards::drawnRect(*shown, QString::fromLatin1(id));
        return card.width() > 40 && QRectF(shown->rect()).contains(card);
    };

    journey.click(shown, JourneyBoards::drawnCentre(*shown, QStringLiteral("a")) + QPoint(0, 150));
    ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == shown; }, 2000)) << "the board did not take the keys";
    journey.press(QKeySequence(Qt::SHIFT | Qt::Key_1));
    Journey::settle(600);
    EXPECT_TRUE(drawnInside("a") && drawnInside("b")) << "Fit does not show the drawable cards";
    EXPECT_EQ(journey.readFile(path), file) << "looking at the board changed its file";

    journey.press(Qt::Key_N);
    journey.type(QStringLiteral("Fresh"));
    journey.press(Qt::Key_Escape);
    ASSERT_TRUE(Journey::waitUntil([&] { return JourneyBoards::idsOnDisk(journey, path).size() == 4; }))
        << "the new card did not reach the file";
    EXPECT_EQ(JourneyBoards::cardOnDisk(journey, path, QStringLiteral("far")), farCard);
    journey.quit();
    EXPECT_EQ(JourneyBoards::cardOnDisk(journey, path, QStringLiteral("far")), farCard);
    EXPECT_TRUE(journey.readFile(path).contains("1e308") || journey.readFile(path).contains("1e+308"))
        << journey.readFile(path).toStdString();
}

// One task dated past what the calendar can place leaves its own row empty; the chart's other
// tasks are still drawn.
TEST(JourneysSizes, AGanttTaskBeyondTheCalendarLeavesTheRestOfTheChartDrawn)
{
    const QByteArray note = "# Plan\n\n```mermaid\ngantt\ndateFormat X\nsection Work\n"
                            "Design :a, 1700000000, 3d\nBuild :b, after a, 5d\nFar away :c, 1e308, 1d\n```\n";
    Journey journey;
    journey.writeFiles({{QStringLiteral("Plan.md"), note}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Plan"));
    switchToRead(journey);

    TovelMermaidBlockView *diagram = nullptr;
    ASSERT_TRUE(Journey::waitUntil([&] {
        for (TovelMermaidBlockView *view : shownReadingView(journey)->findChildren<TovelMermaidBlockView *>())
            if (view->isVisible())
                diagram = view;
        return diagram != nullptr;
    })) << "Read shows no diagram block";
    EXPECT_TRUE(Journey::waitUntil([&] { return diagram->hasPicture(); }, 3000)) << "the chart is not drawn";
    journey.quit();
    EXPECT_EQ(journey.readFile(QStringLiteral("Plan.md")), note);
}

namespace {

constexpr int boardAnswersWithinMs = 1500;

// A text card's JSON text of about `bytes` characters: lines of prose with bold marks and
// wikilinks, or the generator's real-size page.
QString longCardText(qsizetype bytes, bool realPage)
{
    if (realPage)
        return realSizePage(int(bytes));
    QString text = QStringLiteral("# Long card\n");
    for (int line = 0; text.size() < bytes; ++line)
        text += QStringLiteral("Line %1 with **bold words** and a [[Linked note %2]] among plain words, then more text.\n")
                    .arg(line)
                    .arg(line % 50);
    return text;
}

QByteArray boardWithCards(const QJsonArray &nodes)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("nodes"), nodes}, {QStringLiteral("edges"), QJsonArray()}})
        .toJson(QJsonDocument::Indented);
}

} // namespace

// A text card holding megabytes opens as fast as a short one: only the lines the card shows are
// read and laid out.
TEST(JourneysSizes, ABoardWithAVeryLongTextCardOpensAtOnce)
{
    struct Case {
        const char *name;
        qsizetype bytes;
        bool realPage;
    };
    for (const Case &c : {Case{"144 KB of marks and links", 144'000, false}, Case{"2.4 MB of marks and links", 2'400'000, false},
                          Case{"a 5 MB page", 5'000'000, true}}) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("Long.canvas");
        const QString text = longCardText(c.bytes, c.realPage);
        const QByteArray file = boardWithCards(QJsonArray{
            QJsonObject{{"id", "long"}, {"type", "text"}, {"text", text}, {"x", 0}, {"y", 0}, {"width", 360}, {"height", 240}},
            QJsonObject{{"id", "short"}, {"type", "text"}, {"text", "Short card"}, {"x", 500}, {"y", 0}, {"width", 260}, {"height", 160}}});
        Journey journey;
        journey.writeFiles({{path, file}});
        journey.startInVault();

        const int busy = busyMilliseconds([&] {
            journey.openBySidebar(path);
            Journey::waitUntil([&] { return JourneyBoards::board(journey) != nullptr; });
        });
        EXPECT_LT(busy, boardAnswersWithinMs) << "opening the board kept the window busy";
        CanvasBoardView *shown = JourneyBoards::board(journey);
        ASSERT_NE(shown, nullptr);
        // The long card shows as many lines as it holds (the short one shows one). What the
        // last pass drew is read after a whole picture of the board is taken.
        EXPECT_TRUE(Journey::waitUntil([&] {
            journey.grab(shown);
            for (const CanvasBoardView::DrawnText &drawn : shown->drawnText())
                if (drawn.lines.size() > 5)
                    return true;
            return false;
        })) << "the long card's lines are not drawn at magnification " << shown->magnification() << ": "
            << [&] {
                   QStringList all;
                   for (const CanvasBoardView::DrawnText &drawn : shown->drawnText())
                       all.append(drawn.lines.join(u'/'));
                   return all.join(QStringLiteral(" | ")).left(600).toStdString();
               }();
        const int click = busyMilliseconds([&] {
            journey.click(shown, JourneyBoards::drawnCentre(*shown, QStringLiteral("long")));
        });
        EXPECT_LT(click, boardAnswersWithinMs) << "a click on the long card kept the window busy";
        journey.quit();
        EXPECT_EQ(journey.readFile(path), file);
    }
}

// Pictures are read off the window's thread: the board is drawn at once with placeholders, and
// each picture shows when it has been read.
TEST(JourneysSizes, ABoardOfPicturesOpensBeforeThePicturesAreRead)
{
    const QString path = QStringLiteral("Pictures.canvas");
    Journey journey;
    QJsonArray nodes;
    // Noise makes each picture cost a real decode; the copies share it, but each card reads its own.
    QImage picture(2400, 1800, QImage::Format_RGB32);
    quint32 seed = 2166136261u;
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = qRgb(200 + int(seed >> 29), int(seed >> 28) & 15, int(seed >> 24) & 15);
        }
    }
    QDir(journey.vaultPath()).mkpath(QStringLiteral("pics"));
    ASSERT_TRUE(picture.save(journey.pathOf(QStringLiteral("pics/p0.png"))));
    for (int i = 0; i < 30; ++i) {
        const QString name = QStringLiteral("pics/p%1.png").arg(i);
        if (i > 0)
            ASSERT_TRUE(QFile::copy(journey.pathOf(QStringLiteral("pics/p0.png")), journey.pathOf(name)));
        nodes.append(QJsonObject{{"id", QStringLiteral("p%1").arg(i)}, {"type", "file"}, {"file", name},
                                 {"x", (i % 6) * 300}, {"y", (i / 6) * 240}, {"width", 280}, {"height", 210}});
    }
    const QByteArray file = boardWithCards(nodes);
    journey.writeFiles({{path, file}});
    journey.startInVault();
    // The vault's first reading of its big files is not the board's opening.
    ASSERT_TRUE(Journey::waitUntil([&] { return journey.app().store().notesByID().contains(path); }, 30000))
        << "the vault never listed the board";
    Journey::settle(300);

    const int busy = busyMilliseconds([&] {
        journey.openBySidebar(path);
        Journey::waitUntil([&] { return JourneyBoards::board(journey) != nullptr; });
    });
    EXPECT_LT(busy, boardAnswersWithinMs) << "opening the board waited for its pictures";
    CanvasBoardView *shown = JourneyBoards::board(journey);
    ASSERT_NE(shown, nullptr);
    // The first card, in view, shows its picture (reddish noise) once it has been read.
    EXPECT_TRUE(Journey::waitUntil([&] {
        const QImage drawn = journey.grab(shown);
        const QPointF centre = JourneyBoards::drawnRect(*shown, QStringLiteral("p0")).center();
        const QColor colour = drawn.pixelColor((centre * drawn.devicePixelRatio()).toPoint());
        return colour.red() > 150 && colour.green() < 60;
    }, 20000)) << "the picture never showed";
    journey.quit();
    EXPECT_EQ(journey.readFile(path), file);
}

namespace {

// A note with neighbours in every zone of the local graph: parents, children, siblings, related.
Journey::Files graphVault()
{
    Journey::Files files;
    QByteArray hub = "# Hub\n\n";
    for (int i = 0; i < 6; ++i) {
        hub += "See [[Child " + QByteArray::number(i) + "]].\n";
        files.append({QStringLiteral("Topic/Child %1.md").arg(i), "Back to [[Hub]] and [[Child " + QByteArray::number((i + 1) % 6) + "]].\n"});
        files.append({QStringLiteral("Parent %1.md").arg(i), "Leads to [[Hub]].\n"});
        files.append({QStringLiteral("Topic/Sibling %1.md").arg(i), "Near [[Child " + QByteArray::number(i) + "]].\n"});
    }
    files.append({QStringLiteral("Topic/Hub.md"), hub});
    return files;
}

} // namespace

// The local graph's chips drift, but a window left alone with the panel shown is not kept busy.
TEST(JourneysSizes, TheGraphPanelCostsLittleWhileNothingHappens)
{
    Journey journey;
    const Journey::Files files = graphVault();
    journey.writeFiles(files);
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Hub"));
    journey.press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_G));
    ASSERT_TRUE(Journey::waitUntil([&] {
        for (GraphPanelView *panel : journey.mainWindow().findChildren<GraphPanelView *>())
            if (panel->isVisible() && panel->isClockRunning())
                return true;
        return false;
    })) << "Ctrl+Alt+G showed no drifting graph panel";
    Journey::settle(500);
    const double share = idleShare(3000);
    // The unoptimised test build on a shared machine: the bound sits above what the drift costs
    // there (a few per cent, the caret's blink included) and well below the redraw of the whole
    // panel on every frame.
    EXPECT_LT(share, 0.05) << "the idle window's thread was busy " << share * 100 << " % of the time";
    journey.quit();
    for (const auto &[path, bytes] : files)
        EXPECT_EQ(journey.readFile(path), bytes) << path.toStdString();
}

// The explore web settles under the user's eyes without holding the window up between frames,
// and costs nothing once settled.
TEST(JourneysSizes, TheExploreWebAnimatesInShortFramesAndRestsWhenSettled)
{
    Journey journey;
    const QStringList notes = journey.generateVault(300);
    journey.startInVault();
    journey.openBySwitcher(QFileInfo(notes.first()).completeBaseName());
    journey.press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_G));
    ExploreView *explore = nullptr;
    ASSERT_TRUE(Journey::waitUntil([&] {
        for (ExploreView *view : journey.mainWindow().findChildren<ExploreView *>())
            if (view->isVisible())
                explore = view;
        return explore != nullptr;
    })) << "Ctrl+Alt+Shift+G showed no explore view";
    const int longest = longestAnswerMilliseconds(1500);
    EXPECT_LT(longest, 100) << "a frame of the animation held the window up";
    ASSERT_TRUE(Journey::waitUntil([&] { return !explore->isStepping(); }, 20000)) << "the web never settled";
    const double share = idleShare(2000);
    EXPECT_LT(share, 0.05) << "the settled web kept the window's thread busy " << share * 100 << " % of the time";
}

namespace {

// A generated board of 3,000 nodes (text, file and link cards, groups, links with labels) in a
// vault of notes, opened in the window with the board holding the keys.
struct LargeBoard {
    static constexpr int nodes = 3000;
    QString path = QStringLiteral("Large.canvas");
    QByteArray file = BoardGenerator::board(nodes);
};

void openLargeBoard(Journey &journey, const LargeBoard &large, int vaultNotes = 2000)
{
    journey.generateVault(vaultNotes);
    journey.writeFiles({{large.path, large.file}});
    journey.startInVault();
    // Every note read, not only listed: the board then works in the vault as a user meets it.
    VaultStore &store = journey.app().store();
    ASSERT_TRUE(Journey::waitUntil([&] { return store.notes().size() > vaultNotes && store.stubNoteIDs().isEmpty(); }, 120000))
        << "the vault never loaded";
    // A window as large as a desktop screen gives it: many cards in view at once.
    journey.mainWindow().resize(1800, 1100);
    Journey::settle(100);
    JourneyBoards::open(journey, large.path);
    CanvasBoardView *shown = JourneyBoards::board(journey);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == shown; }, 3000)) << "the board did not take the keys";
}

// The longest the window keeps the user waiting, in its thread's own milliseconds, from `action`
// until it next answers and at every answer over the following `watchMs` (an animation's frames,
// pictures drawn a few at a time): the time until the next event is processed, counted in the
// thread's processor time, which a machine busy with other work does not stretch.
int longestAnswerFor(const std::function<void()> &action, int watchMs)
{
    double started = threadSeconds();
    action();
    Journey::responseMilliseconds();
    double longest = threadSeconds() - started;
    QElapsedTimer watching;
    watching.start();
    while (watching.elapsed() < watchMs) {
        QThread::msleep(2);
        started = threadSeconds();
        Journey::responseMilliseconds();
        longest = std::max(longest, threadSeconds() - started);
    }
    return int(longest * 1000);
}

} // namespace

// Zooming and scrolling a board of thousands of cards answers as on a small one: only what is on
// screen is drawn, from what earlier passes laid out.
TEST(JourneysSizes, AThreeThousandCardBoardZoomsAndScrollsAtOnce)
{
    // The unoptimised test build on a machine other builds share: most answers take a few tens of
    // milliseconds there, the first frame at a new scale a little more; drawing every card in view
    // took a second.
    constexpr int answersWithinMs = 150;
    const LargeBoard large;
    Journey journey;
    openLargeBoard(journey, large);
    if (HasFatalFailure())
        return;
    CanvasBoardView *shown = JourneyBoards::board(journey);
    const QPoint middle = shown->rect().center();

    journey.press(QKeySequence(Qt::CTRL | Qt::Key_1));
    ASSERT_TRUE(Journey::waitUntil([&] { return shown->magnification() == 1; })) << "Ctrl+1 did not show actual size";
    Journey::settle(300);
    struct Step {
        const char *what;
        QKeySequence keys;
    };
    const Step out{"Ctrl+- zooms out", QKeySequence(Qt::CTRL | Qt::Key_Minus)};
    const Step in{"Ctrl+= zooms in", QKeySequence(Qt::CTRL | Qt::Key_Equal)};
    // Out to the least magnification (every card summarised), then back in.
    QList<Step> steps;
    for (int i = 0; i < 18; ++i)
        steps.append(out);
    for (int i = 0; i < 8; ++i)
        steps.append(in);
    int slowest = 0;
    QString slowestAt;
    for (const Step &step : steps) {
        const double before = shown->magnification();
        const int took = longestAnswerFor([&] { journey.press(step.keys); }, 400);
        if (took > slowest) {
            slowest = took;
            slowestAt = QStringLiteral("%1 from %2").arg(QString::fromLatin1(step.what)).arg(before);
        }
        // A few wheel turns at each magnification, over the middle of the board.
        for (const int delta : {-120, -120, 120}) {
            const int turned = longestAnswerFor([&] { journey.wheel(shown, middle, delta); }, 0);
            if (turned > slowest) {
                slowest = turned;
                slowestAt = QStringLiteral("the wheel at %1").arg(shown->magnification());
            }
        }
    }
    EXPECT_LT(slowest, answersWithinMs) << "the window took " << slowest << " ms of its thread's time to answer after "
                                        << slowestAt.toStdString();

    // What the window shows after all that, from kept pictures and moved pixels, is what a whole
    // pass draws: far out, and near.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Minus), QKeySequence(Qt::CTRL | Qt::Key_1)}) {
        journey.press(keys);
        Journey::settle(400);
        journey.wheel(shown, middle, -120);
        Journey::settle(200);
        SCOPED_TRACE(shown->magnification());
        const QImage onScreen = JourneySizes::shownPixels(*shown);
        const QImage whole = journey.grab(shown).convertToFormat(onScreen.format());
        ASSERT_EQ(onScreen.size(), whole.size());
        const JourneySizes::Difference difference = JourneySizes::difference(onScreen, whole, JourneySizes::overlaid(*shown));
        // Far out the kept tiles are drawn scaled down a little, which softens them by a few levels.
        EXPECT_LT(difference.mean, 6.0) << "the window's picture strays from the board's";
        EXPECT_LT(difference.farShare, 0.01) << "the window's picture strays from the board's";
    }
    journey.quit();
    EXPECT_EQ(journey.readFile(large.path), large.file) << "looking at the board changed its file";
}

namespace {

// The window thread's processor time spent drawing one widget, in seconds: each of its paint
// events is handed on from here and timed.
struct DrawingTime : QObject {
    double seconds = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const double started = threadSeconds();
        watched->event(event);
        seconds += threadSeconds() - started;
        return true;
    }
};

} // namespace

// Quick pastes on a board of thousands of cards in a vault of fifteen thousand notes: each paste
// hands its board to the disk without holding the window, and all of them are in the file soon
// after the last.
TEST(JourneysSizes, QuickPastesOnALargeBoardInALargeVaultReachTheDiskPromptly)
{
    // The unoptimised test build on a shared machine. Besides drawing the board again, a paste
    // takes well under a tenth of a second there; one that wrote the board at once and parsed it
    // again for the window's title took over half a second.
    constexpr int besidesDrawingWithinMs = 250;
    // The board drawn again around the new card, at actual size.
    constexpr int answersWithinMs = 1000;
    constexpr int pastes = 20;
    // With the whole board in view, the drawing after a paste: a few tiles take well under a tenth
    // of a second there; drawing every tile in view again took about a second.
    constexpr int drawingAtFitWithinMs = 400;
    constexpr int fitPastes = 5;
    const LargeBoard large;
    Journey journey;
    openLargeBoard(journey, large, 15000);
    if (HasFatalFailure())
        return;
    const auto textCards = [&] {
        QStringList texts;
        for (const QJsonValue &node : JourneyBoards::onDisk(journey, large.path).value(QStringLiteral("nodes")).toArray())
            if (node.toObject().value(QStringLiteral("text")).toString().startsWith(u"Pasted line"))
                texts.append(node.toObject().value(QStringLiteral("text")).toString());
        texts.sort();
        return texts;
    };
    ASSERT_TRUE(textCards().isEmpty());
    // At actual size, where a user reads and places cards.
    CanvasBoardView *shown = JourneyBoards::board(journey);
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_1));
    ASSERT_TRUE(Journey::waitUntil([&] { return shown->magnification() == 1; })) << "Ctrl+1 did not show actual size";
    Journey::settle(300);

    QStringList expected;
    int slowest = 0;
    int slowestBesidesDrawing = 0;
    DrawingTime drawing;
    shown->installEventFilter(&drawing);
    for (int i = 0; i < pastes; ++i) {
        const QString text = QStringLiteral("Pasted line %1").arg(i, 2, 10, QLatin1Char('0'));
        expected.append(text);
        QGuiApplication::clipboard()->setText(text);
        drawing.seconds = 0;
        const int took = longestAnswerFor([&] { journey.press(QKeySequence(Qt::CTRL | Qt::Key_V)); }, 0);
        slowest = std::max(slowest, took);
        slowestBesidesDrawing = std::max(slowestBesidesDrawing, took - int(drawing.seconds * 1000));
    }
    shown->removeEventFilter(&drawing);
    std::printf("[ pastes   ] longest answer %d ms, %d ms of it besides drawing the board\n", slowest, slowestBesidesDrawing);
    EXPECT_LT(slowestBesidesDrawing, besidesDrawingWithinMs)
        << "besides drawing the board, a paste held the window " << slowestBesidesDrawing << " ms of its thread's time";
    EXPECT_LT(slowest, answersWithinMs) << "a paste held the window " << slowest << " ms of its thread's time";
    EXPECT_EQ(shown->document().nodes().size(), LargeBoard::nodes + pastes) << "the board does not show every paste";

    // With the whole board in view a paste draws again only the tiles round the new card, and the
    // window then shows what a whole pass draws.
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_9));
    Journey::settle(600);
    int slowestDrawingAtFit = 0;
    shown->installEventFilter(&drawing);
    for (int i = 0; i < fitPastes; ++i) {
        const QString text = QStringLiteral("Pasted line %1").arg(pastes + i, 2, 10, QLatin1Char('0'));
        expected.append(text);
        QGuiApplication::clipboard()->setText(text);
        drawing.seconds = 0;
        longestAnswerFor([&] { journey.press(QKeySequence(Qt::CTRL | Qt::Key_V)); }, 200);
        slowestDrawingAtFit = std::max(slowestDrawingAtFit, int(drawing.seconds * 1000));
    }
    shown->removeEventFilter(&drawing);
    std::printf("[ pastes   ] at the zoom that fits the board, drawing after a paste took at most %d ms\n",
                slowestDrawingAtFit);
    EXPECT_LT(slowestDrawingAtFit, drawingAtFitWithinMs)
        << "drawing the board after a paste took " << slowestDrawingAtFit << " ms of the window's thread's time";
    {
        const QImage onScreen = JourneySizes::shownPixels(*shown);
        const QImage whole = journey.grab(shown).convertToFormat(onScreen.format());
        ASSERT_EQ(onScreen.size(), whole.size());
        const JourneySizes::Difference difference = JourneySizes::difference(onScreen, whole, JourneySizes::overlaid(*shown));
        EXPECT_LT(difference.mean, 6.0) << "after the pastes the window's picture strays from the board's";
        EXPECT_LT(difference.farShare, 0.01) << "after the pastes the window's picture strays from the board's";
    }

    QElapsedTimer landing;
    landing.start();
    EXPECT_TRUE(Journey::waitUntil([&] { return textCards() == expected; }, 3000))
        << "after " << landing.elapsed() << " ms the file holds " << textCards().size() << " of the " << expected.size()
        << " pastes";
    journey.quit();
    EXPECT_EQ(textCards(), expected) << "the file lost pastes when the window closed";
}
