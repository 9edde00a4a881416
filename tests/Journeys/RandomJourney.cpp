// A user doing many things in a row on a real-size page: whatever the order, the file on disk ends
// up holding exactly the text the editor shows.
#include "Journey.h"

#include "Tovel/Editor/TovelNSTextView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>
#include <gtest/gtest.h>
#include <random>

namespace {

class RandomUser {
public:
    RandomUser(Journey &journey, std::uint32_t seed) : m_journey(journey), m_random(seed) {}

    // One action; its name goes to the log that a failure prints.
    void act()
    {
        const int roll = below(100);
        if (roll < 35)
            typeWords();
        else if (roll < 45)
            paste();
        else if (roll < 55)
            command(QStringLiteral("undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
        else if (roll < 60)
            command(QStringLiteral("redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        else if (roll < 75)
            moveCaret();
        else if (roll < 82)
            switchNotes();
        else if (roll < 90)
            switchViewModes();
        else
            openAndCloseOverlay();
    }

    QString logText() const { return m_log.join(QStringLiteral("; ")); }

private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    void log(const QString &step) { m_log.append(step); }

    // The text view takes the keys; a user clicks into the text when it does not.
    void ensureTextFocus()
    {
        if (Journey::focusWidget() != m_journey.textView()) {
            log(QStringLiteral("click into text"));
            m_journey.clickIntoText();
        }
    }

    QString words()
    {
        static const QStringList pool{QStringLiteral("alpha"), QStringLiteral("note"), QStringLiteral("link"), QStringLiteral("café"),
                                      QStringLiteral("plan"), QStringLiteral("x"), QStringLiteral("42"), QStringLiteral("**bold**"),
                                      QStringLiteral("[[Other]]"), QStringLiteral("#tag"), QStringLiteral("- item"), QStringLiteral("`code`")};
        QString text;
        const int count = 1 + below(3);
        for (int i = 0; i < count; ++i)
            text += pool.at(below(int(pool.size()))) + QLatin1Char(' ');
        if (below(5) == 0)
            text += QLatin1Char('\n');
        return text;
    }

    void typeWords()
    {
        ensureTextFocus();
        const QString text = words();
        log(QStringLiteral("type \"%1\"").arg(text));
        m_journey.type(text);
    }

    void command(const QString &name, const QKeySequence &keys)
    {
        ensureTextFocus();
        log(name);
        m_journey.press(keys);
    }

    void paste()
    {
        ensureTextFocus();
        QString text;
        const int lines = 1 + below(4);
        for (int i = 0; i < lines; ++i)
            text += words() + QLatin1Char('\n');
        QGuiApplication::clipboard()->setText(text);
        log(QStringLiteral("paste %1 lines").arg(lines));
        m_journey.press(QKeySequence(Qt::CTRL | Qt::Key_V));
    }

    void moveCaret()
    {
        ensureTextFocus();
        static const QList<QKeySequence> moves{QKeySequence(Qt::CTRL | Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_End),
                                               QKeySequence(Qt::Key_Down), QKeySequence(Qt::Key_Up),
                                               QKeySequence(Qt::Key_PageDown), QKeySequence(Qt::Key_Right),
                                               QKeySequence(Qt::Key_End), QKeySequence(Qt::SHIFT | Qt::Key_Left)};
        const int count = 1 + below(4);
        for (int i = 0; i < count; ++i) {
            const QKeySequence &move = moves.at(below(int(moves.size())));
            log(move.toString());
            m_journey.press(move);
        }
    }

    void switchNotes()
    {
        const QString current = m_journey.selectedNote();
        const QString other = current == QStringLiteral("Page.md") ? QStringLiteral("Other") : QStringLiteral("Page");
        log(QStringLiteral("open %1").arg(other));
        // The note left behind is saved as the editor showed it.
        const QString shown = m_journey.editorText();
        m_journey.openBySwitcher(other);
        EXPECT_TRUE(m_journey.waitForFile(current, shown.toUtf8())) << "left " << qPrintable(current) << " unsaved after " << qPrintable(logText());
    }

    void switchViewModes()
    {
        log(QStringLiteral("read, then write"));
        m_journey.press(QKeySequence(Qt::CTRL | Qt::Key_2));
        Journey::settle(20);
        m_journey.press(QKeySequence(Qt::CTRL | Qt::Key_1));
        Journey::settle(20);
    }

    void openAndCloseOverlay()
    {
        ensureTextFocus();
        const bool palette = below(2) == 0;
        log(palette ? QStringLiteral("palette, Escape") : QStringLiteral("switcher, Escape"));
        m_journey.press(palette ? QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P) : QKeySequence(Qt::CTRL | Qt::Key_O));
        Journey::settle(20);
        m_journey.press(Qt::Key_Escape);
        Journey::settle(20);
    }

    Journey &m_journey;
    std::mt19937 m_random;
    QStringList m_log;
};

} // namespace

TEST(Journeys, TwoHundredRandomActionsOnARealSizePageLeaveTheDiskAsTheEditorShows)
{
    Journey journey;
    const QString page = realSizePage(100 * 1024);
    journey.writeFiles({{QStringLiteral("Page.md"), page.toUtf8()}, {QStringLiteral("Other.md"), "A short other note.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Page"));
    journey.clickIntoText();

    const std::uint32_t seed = qEnvironmentVariableIsSet("TOVEL_JOURNEY_SEED") ? qEnvironmentVariableIntValue("TOVEL_JOURNEY_SEED") : 20261216;
    RandomUser user(journey, seed);
    for (int i = 0; i < 200 && !::testing::Test::HasFatalFailure(); ++i)
        user.act();

    const QString shown = journey.editorText();
    const QString note = journey.selectedNote();
    if (qEnvironmentVariableIsSet("TOVEL_JOURNEY_LOG"))
        qInfo("%s", qPrintable(user.logText()));
    // The actions changed the notes: a journey whose keys went nowhere proves nothing.
    EXPECT_NE(QString::fromUtf8(journey.readFile(QStringLiteral("Page.md"))), page);
    EXPECT_TRUE(journey.waitForFile(note, shown.toUtf8())) << "seed " << seed << ": " << qPrintable(user.logText());
    journey.quit();
    EXPECT_EQ(QString::fromUtf8(journey.readFile(note)), shown) << "seed " << seed;
}
