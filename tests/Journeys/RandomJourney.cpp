// A user doing many things in a row on a real-size page: whatever the order, the file on disk ends
// up holding exactly the text the editor shows, and no text in play is lost.
#include "Journey.h"
#include "JourneyFaults.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/Properties/PropertiesCardView.h"
#include "Tovel/Properties/PropertyCardWidgets.h"
#include "Tovel/Reading/ReadingView.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/TovelSupportDirectory.h"
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {

QByteArray smallPng(QColor colour)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString textOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every text file under `folder`, with its text.
QList<std::pair<QString, QString>> textsUnder(const QString &folder)
{
    QList<std::pair<QString, QString>> texts;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".md")))
            texts.append({path, textOf(path)});
    }
    return texts;
}

QStringList conflictCopies(const Journey &journey)
{
    QStringList copies;
    QDirIterator it(journey.vaultPath(), {QStringLiteral("*(conflict*")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        copies.append(it.next());
    return copies;
}

ReadingView *shownReadingView(Journey &journey)
{
    for (ReadingView *view : journey.mainWindow().findChildren<ReadingView *>())
        if (view->isVisible())
            return view;
    return nullptr;
}

PropertiesCardView *shownCardIn(QWidget *root)
{
    if (!root)
        return nullptr;
    for (PropertiesCardView *card : root->findChildren<PropertiesCardView *>())
        if (card->isVisible())
            return card;
    return nullptr;
}

// The window's alert, when one is up.
QDialog *shownAlertDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QStringLiteral("tovelPromptDialog"))
            return qobject_cast<QDialog *>(top);
    return nullptr;
}

class RandomUser {
public:
    // `everyRoad`: pictures, tables, properties in Read mode and another program writing the note
    // join the typing, pasting, undoing, moving and switching.
    RandomUser(Journey &journey, std::uint32_t seed, bool everyRoad = false)
        : m_journey(journey), m_random(seed), m_everyRoad(everyRoad)
    {
    }

    // One action; its name goes to the log that a failure prints.
    void act()
    {
        ++m_actions;
        const int roll = below(100);
        if (m_everyRoad && roll >= 80) {
            everyRoadAction(roll);
            answerAlerts();
            return;
        }
        const int ordinary = m_everyRoad ? roll * 100 / 80 : roll;
        if (ordinary < 35)
            typeWords();
        else if (ordinary < 45)
            paste();
        else if (ordinary < 55)
            command(QStringLiteral("undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
        else if (ordinary < 60)
            command(QStringLiteral("redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        else if (ordinary < 75)
            moveCaret();
        else if (ordinary < 82)
            switchNotes();
        else if (ordinary < 90)
            switchViewModes();
        else
            openAndCloseOverlay();
        if (m_everyRoad)
            answerAlerts();
    }

    QString logText() const { return m_log.join(QStringLiteral("; ")); }

    // Once the window is idle: the note's file holds what the editor shows (unless the editor's
    // text is a conflict copy's), every word typed that the window shows is in the file, and
    // every text in play (ours when another program wrote, theirs, property values) is on disk
    // somewhere: the note, a conflict copy, a recovered note or a version.
    void checkNothingLost(const QString &when)
    {
        SCOPED_TRACE(when.toStdString());
        answerAlerts();
        const QString note = m_journey.selectedNote();
        EditorView *editor = m_journey.editor();
        ASSERT_NE(editor, nullptr) << "no editor after " << qPrintable(logText());
        const auto fileBody = [&] { return FrontmatterCodec::split(QString::fromUtf8(m_journey.readFile(note))).body; };
        const bool saved = Journey::waitUntil([&] { return !editor->hasPendingSave() && fileBody() == editor->draftBody(); }, 5000);
        if (!saved) {
            const bool explained = std::any_of(m_conflictBodies.begin(), m_conflictBodies.end(), [&](const QString &copy) {
                return copy == editor->draftBody();
            });
            EXPECT_TRUE(explained) << qPrintable(note) << " holds other text than the editor shows, and no conflict copy explains it; after "
                                   << qPrintable(logText());
        }

        const QString screen = m_journey.editorText();
        const QString file = QString::fromUtf8(m_journey.readFile(note));
        for (const QString &token : std::as_const(m_typed)) {
            if (screen.contains(token) && saved) {
                EXPECT_TRUE(file.contains(token)) << "the window shows \"" << qPrintable(token) << "\", " << qPrintable(note)
                                                  << " lacks it; after " << qPrintable(logText());
            }
        }
        const QList<std::pair<QString, QString>> onDisk = textsOnDisk();
        for (const QString &token : std::as_const(m_mustKeep)) {
            const bool found = std::any_of(onDisk.begin(), onDisk.end(), [&](const auto &entry) { return entry.second.contains(token); });
            EXPECT_TRUE(found) << "\"" << qPrintable(token) << "\" is nowhere on disk; after " << qPrintable(logText());
        }

        // Each other program's write explains at most one conflict copy.
        EXPECT_LE(conflictCopies(m_journey).size(), m_outsideWrites)
            << "a conflict copy no other program's write explains: " << qPrintable(conflictCopies(m_journey).join(QStringLiteral(", ")))
            << "; after " << qPrintable(logText());

        // The card shows the values the file holds.
        if (PropertiesCardView *card = editor->propertiesCard(); card && card->isVisible() && saved) {
            const QHash<QString, QString> values = FrontmatterCodec::split(file).frontmatter.values;
            for (const QString &key : card->rowKeys()) {
                if (QLineEdit *field = card->field(key)) {
                    EXPECT_EQ(field->text(), values.value(key)) << "property " << qPrintable(key) << " after " << qPrintable(logText());
                }
            }
        }
    }

private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    void log(const QString &step) { m_log.append(step); }

    // A word no other text holds, so that finding it anywhere means it was kept.
    QString token(QChar kind)
    {
        return kind + QStringLiteral("%1").arg(++m_tokens, 4, 10, QLatin1Char('0')) + QLatin1Char('z');
    }

    // The text view takes the keys; a user clicks into the text when it does not.
    void ensureTextFocus()
    {
        // An alert that came up since the last action is answered first, as a user sees it.
        answerAlerts();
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
        if (m_everyRoad) {
            const QString word = token(QLatin1Char('w'));
            m_typed.append(word);
            text += word + QLatin1Char(' ');
        }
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
        const QString shown = m_everyRoad && m_journey.editor() ? m_journey.editor()->draftBody() : m_journey.editorText();
        m_journey.openBySwitcher(other);
        const auto savedAsShown = [&] {
            const QString file = QString::fromUtf8(m_journey.readFile(current));
            return m_everyRoad ? FrontmatterCodec::split(file).body == shown : file == shown;
        };
        EXPECT_TRUE(Journey::waitUntil(savedAsShown)) << "left " << qPrintable(current) << " unsaved after " << qPrintable(logText());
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

    // ---- the roads beyond plain text

    void everyRoadAction(int roll)
    {
        if (roll < 85)
            picture();
        else if (roll < 90)
            table();
        else if (roll < 95)
            propertiesInReadMode();
        else
            otherProgramWrites();
    }

    // A picture in the text (its source typed, a picture file pasted or a bitmap pasted), and
    // typing right after it.
    void picture()
    {
        ensureTextFocus();
        const int way = below(3);
        if (way == 0) {
            log(QStringLiteral("type a picture's source"));
            m_journey.type(QStringLiteral("\n![](pic.png)"));
        } else {
            auto *data = new QMimeData;
            if (way == 1) {
                const QString path = m_outside.filePath(QStringLiteral("photo%1.png").arg(m_actions));
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(smallPng(QColor::fromHsv(m_actions * 7 % 360, 200, 200)));
                file.close();
                data->setUrls({QUrl::fromLocalFile(path)});
                log(QStringLiteral("paste a picture file"));
            } else {
                QImage image(32, 20, QImage::Format_RGB32);
                image.fill(QColor::fromHsv(m_actions * 11 % 360, 180, 160));
                data->setImageData(image);
                log(QStringLiteral("paste a bitmap"));
            }
            QGuiApplication::clipboard()->setMimeData(data);
            Journey::settle();
            m_journey.press(QKeySequence(Qt::CTRL | Qt::Key_V));
        }
        const QString after = token(QLatin1Char('w'));
        m_typed.append(after);
        log(QStringLiteral("type \"%1\"").arg(after));
        m_journey.type(after);
    }

    // Brings the text at `offset` into the viewport by turning the wheel over it, as a user
    // scrolls; returns where it is drawn.
    std::optional<QPoint> scrollToShow(qsizetype offset)
    {
        TovelNSTextView *view = m_journey.textView();
        QWidget *viewport = view->viewport();
        for (int turn = 0; turn < 400; ++turn) {
            const QRectF caret = view->caretRectForInsertionPoint(offset, SelectionAffinity::downstream);
            const QPoint at = view->viewportPoint(caret.center()).toPoint();
            if (at.y() > 10 && at.y() < viewport->height() - 10)
                return at;
            const int distance = at.y() < 10 ? 10 - at.y() : at.y() - viewport->height() + 10;
            const int notches = std::clamp(distance / 40 + 1, 1, 20);
            m_journey.wheel(viewport, viewport->rect().center(), at.y() < 10 ? 120 * notches : -120 * notches);
            Journey::settle(5);
        }
        return std::nullopt;
    }

    // Into a table's cell where it is drawn; typing there, Tab to the next cell and typing again;
    // then text after the row's closing pipe and Tab, or Return into the next row.
    void table()
    {
        ensureTextFocus();
        const QString shown = m_journey.editorText();
        static const QRegularExpression row(QStringLiteral("^\\|[^\\n]*\\w[^\\n]*\\|$"), QRegularExpression::MultilineOption);
        QList<qsizetype> rows;
        for (auto it = row.globalMatch(shown); it.hasNext();)
            rows.append(it.next().capturedStart());
        if (rows.isEmpty())
            return typeWords();
        const qsizetype start = rows.at(below(int(rows.size())));
        const std::optional<QPoint> at = scrollToShow(start + 2);
        ASSERT_TRUE(at.has_value()) << "the table row at " << start << " never came into view";
        log(QStringLiteral("click into the table row at %1").arg(start));
        m_journey.click(m_journey.textView()->viewport(), *at);
        ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == m_journey.textView(); }));
        const QString first = token(QLatin1Char('w'));
        const QString second = token(QLatin1Char('w'));
        m_typed << first << second;
        log(QStringLiteral("type \"%1\", Tab, type \"%2\"").arg(first, second));
        m_journey.type(first);
        m_journey.press(Qt::Key_Tab);
        m_journey.type(second);
        const int then = below(3);
        if (then == 0) {
            const QString past = token(QLatin1Char('w'));
            m_typed << past;
            log(QStringLiteral("End, type \"%1\", Tab").arg(past));
            m_journey.press(Qt::Key_End);
            m_journey.type(past);
            m_journey.press(Qt::Key_Tab);
        } else if (then == 1) {
            const QString next = token(QLatin1Char('w'));
            m_typed << next;
            log(QStringLiteral("Return, type \"%1\"").arg(next));
            m_journey.press(Qt::Key_Return);
            m_journey.type(next);
        }
    }

    // The pointer comes to rest over `widget` (its row shows its controls), then clicks it there.
    void hoverAndClick(QWidget *widget)
    {
        QWidget *rowWidget = widget->parentWidget();
        QTest::mouseMove(rowWidget, rowWidget->rect().center());
        Journey::settle(50);
        QTest::mouseMove(widget, widget->rect().center());
        Journey::settle(50);
        m_journey.click(widget);
    }

    QHash<QString, QString> storedProperties() const
    {
        return FrontmatterCodec::split(QString::fromUtf8(m_journey.readFile(m_journey.selectedNote()))).frontmatter.values;
    }

    // Read mode, then a property added, changed or removed through the card where it is drawn,
    // then back to writing.
    void propertiesInReadMode()
    {
        log(QStringLiteral("Read mode"));
        m_journey.press(QKeySequence(Qt::CTRL | Qt::Key_2));
        ASSERT_TRUE(Journey::waitUntil([&] { return shownReadingView(m_journey) != nullptr; }, 5000)) << "Ctrl+2 showed no reading view";
        PropertiesCardView *card = nullptr;
        // A note without properties shows no card when read.
        const bool hasProperties = !storedProperties().isEmpty();
        Journey::waitUntil([&] { return (card = shownCardIn(shownReadingView(m_journey))) != nullptr; }, hasProperties ? 5000 : 300);
        ASSERT_EQ(card != nullptr, hasProperties) << "the card and the file disagree on properties: "
                                                  << m_journey.readFile(m_journey.selectedNote()).toStdString() << "\nafter "
                                                  << qPrintable(logText());
        if (!card) {
            log(QStringLiteral("no properties, Write mode"));
            m_journey.press(QKeySequence(Qt::CTRL | Qt::Key_1));
            ASSERT_TRUE(Journey::waitUntil([&] { return m_journey.textView() != nullptr; })) << "Ctrl+1 showed no editor";
            return;
        }
        Journey::settle(100);
        QStringList keys;
        for (const QString &key : card->rowKeys())
            if (card->field(key) && card->field(key)->isVisible())
                keys.append(key);
        const int way = keys.isEmpty() ? 0 : keys.size() > 5 ? 1 + below(2) : below(3);
        std::function<bool(const QHash<QString, QString> &)> written;
        if (way == 0) {
            const QString key = token(QLatin1Char('k'));
            const QString value = token(QLatin1Char('v'));
            log(QStringLiteral("add property %1: %2").arg(key, value));
            QWidget *add = card->findChild<QWidget *>(QStringLiteral("PropertiesAddButton"));
            ASSERT_NE(add, nullptr) << "no Add property";
            m_journey.click(add);
            ASSERT_TRUE(Journey::waitUntil([&] { return card->newKeyField() && Journey::focusWidget() == card->newKeyField(); }))
                << "the new property's name field took no focus";
            m_journey.type(key);
            m_journey.press(Qt::Key_Return);
            ASSERT_TRUE(Journey::waitUntil([&] { return card->field(key) && card->field(key)->isVisible(); })) << "no row for " << qPrintable(key);
            Journey::settle(50);
            m_journey.click(card->field(key));
            ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == card->field(key); }));
            m_journey.type(value);
            m_journey.press(Qt::Key_Return);
            m_mustKeep << value;
            written = [=](const QHash<QString, QString> &values) { return values.value(key) == value; };
        } else if (way == 1) {
            const QString key = keys.at(below(int(keys.size())));
            const QString value = token(QLatin1Char('v'));
            log(QStringLiteral("change property %1 to %2").arg(key, value));
            QLineEdit *field = card->field(key);
            m_journey.click(field);
            ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == field; })) << "the field took no focus";
            m_journey.press(QKeySequence(Qt::CTRL | Qt::Key_A));
            m_journey.type(value);
            m_journey.press(Qt::Key_Return);
            m_mustKeep << value;
            written = [=](const QHash<QString, QString> &values) { return values.value(key) == value; };
        } else {
            const QString key = keys.at(below(int(keys.size())));
            log(QStringLiteral("remove property %1").arg(key));
            QWidget *remove = card->removeButton(key);
            ASSERT_NE(remove, nullptr) << "no remove button for " << qPrintable(key);
            hoverAndClick(remove);
            written = [=](const QHash<QString, QString> &values) { return !values.contains(key); };
        }
        EXPECT_TRUE(Journey::waitUntil([&] { return written(storedProperties()); }, 3000))
            << "the card's change never reached the file: " << m_journey.readFile(m_journey.selectedNote()).toStdString() << "\nafter "
            << qPrintable(logText());
        log(QStringLiteral("Write mode"));
        m_journey.press(QKeySequence(Qt::CTRL | Qt::Key_1));
        ASSERT_TRUE(Journey::waitUntil([&] { return m_journey.textView() != nullptr; })) << "Ctrl+1 showed no editor";
    }

    // Another program rewrites the note while the user types: a line of its own put into the
    // text as the file holds it.
    void otherProgramWrites()
    {
        ensureTextFocus();
        const QString before = token(QLatin1Char('w'));
        m_typed << before;
        log(QStringLiteral("type \"%1\"").arg(before));
        m_journey.type(before + QLatin1Char(' '));

        const QString note = m_journey.selectedNote();
        const QString theirs = token(QLatin1Char('t'));
        QString file = QString::fromUtf8(m_journey.readFile(note));
        const FrontmatterCodec::Split split = FrontmatterCodec::split(file);
        const qsizetype bodyStart = file.size() - split.body.size();
        QList<qsizetype> lineStarts{bodyStart};
        for (qsizetype at = file.indexOf(QLatin1Char('\n'), bodyStart); at >= 0; at = file.indexOf(QLatin1Char('\n'), at + 1))
            lineStarts.append(at + 1);
        const qsizetype at = std::min(lineStarts.at(below(int(lineStarts.size()))), file.size());
        file.insert(at, QStringLiteral("Theirs %1 wrote this line.\n").arg(theirs));
        // Ours: what the window shows as the other program writes.
        for (const QString &word : std::as_const(m_typed))
            if (m_journey.editorText().contains(word) && !m_mustKeep.contains(word))
                m_mustKeep << word;
        log(QStringLiteral("another program writes %1 into %2").arg(theirs, note));
        m_journey.writeFile(note, file.toUtf8());
        ++m_outsideWrites;
        m_mustKeep << theirs;

        const QString after = token(QLatin1Char('w'));
        m_typed << after;
        m_mustKeep << after;
        log(QStringLiteral("type \"%1\"").arg(after));
        typeAroundAlerts(after + QLatin1Char(' '));
        // The window answers the change: it takes the file in, or keeps the typing in a copy.
        const qsizetype copies = conflictCopies(m_journey).size();
        const int answered = m_alertsAnswered;
        Journey::waitUntil([&] {
            answerAlerts();
            return conflictCopies(m_journey).size() > copies || m_journey.editorText().contains(theirs);
        }, 4000);
        // The copy is on disk before its alert shows (the alert waits for queued input to reach
        // the window), so a new copy means an alert on its way: it is answered here rather than
        // in the middle of the next action's keys.
        if (conflictCopies(m_journey).size() > copies && m_alertsAnswered == answered && !shownAlertDialog())
            Journey::waitUntil([] { return shownAlertDialog() != nullptr; }, 5000);
        answerAlerts();
        for (const QString &copy : conflictCopies(m_journey))
            m_conflictBodies.append(FrontmatterCodec::split(textOf(copy)).body);
    }

    // Types `text` a key at a time while the window answers another program's write. An alert
    // that comes up meanwhile splits the text between the conflict copy (the keys before it) and
    // the note, so the user answers it, comes back to the note and types the text again from its
    // start.
    void typeAroundAlerts(const QString &text)
    {
        for (const QChar key : text) {
            if (shownAlertDialog()) {
                log(QStringLiteral("an alert came up, typed again"));
                ensureTextFocus();
                typeAroundAlerts(text);
                return;
            }
            m_journey.type(QString(key));
        }
    }

    // Answers an alert with Return and comes back to the window, as a user does; an alert that
    // no other program's write explains is a fault of its own.
    void answerAlerts()
    {
        QDialog *alert = shownAlertDialog();
        if (!alert)
            return;
        const QString text = shownAlert();
        log(QStringLiteral("alert \"%1\", Return").arg(text.simplified()));
        EXPECT_TRUE(m_outsideWrites > 0 && text.contains(QLatin1String("changed on disk")))
            << "an alert no other program's write explains: " << qPrintable(text) << "; after " << qPrintable(logText());
        dismissAlert(m_journey);
        ++m_alertsAnswered;
    }

    QList<std::pair<QString, QString>> textsOnDisk() const
    {
        QList<std::pair<QString, QString>> texts = textsUnder(m_journey.vaultPath());
        const std::optional<QString> support = TovelSupportDirectory::tovelFolderPath();
        if (support)
            texts += textsUnder(*support + QStringLiteral("/snapshots"));
        return texts;
    }

    Journey &m_journey;
    std::mt19937 m_random;
    bool m_everyRoad = false;
    QStringList m_log;
    int m_actions = 0;
    int m_tokens = 0;
    // The words typed, each once; those that must stay on disk whatever the window shows.
    QStringList m_typed;
    QStringList m_mustKeep;
    int m_outsideWrites = 0;
    int m_alertsAnswered = 0;
    QStringList m_conflictBodies;
    QTemporaryDir m_outside;
};

std::uint32_t seedFromEnvironment(std::uint32_t fallback)
{
    return qEnvironmentVariableIsSet("TOVEL_JOURNEY_SEED") ? std::uint32_t(qEnvironmentVariableIntValue("TOVEL_JOURNEY_SEED")) : fallback;
}

} // namespace

TEST(Journeys, TwoHundredRandomActionsOnARealSizePageLeaveTheDiskAsTheEditorShows)
{
    Journey journey;
    const QString page = realSizePage(100 * 1024);
    journey.writeFiles({{QStringLiteral("Page.md"), page.toUtf8()}, {QStringLiteral("Other.md"), "A short other note.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Page"));
    journey.clickIntoText();

    const std::uint32_t seed = seedFromEnvironment(20261216);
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

// The same user with pictures, tables, properties edited in Read mode and another program
// rewriting the note as the typing goes on: every text in play ends up on disk.
TEST(Journeys, RandomActionsWithPicturesTablesPropertiesAndConflictsLoseNoText)
{
    // The versions kept are not cut short here: a text found only in an older version still
    // counts as kept.
    const QList<std::uint32_t> seeds = qEnvironmentVariableIsSet("TOVEL_JOURNEY_SEED")
        ? QList<std::uint32_t>{seedFromEnvironment(0)}
        : QList<std::uint32_t>{146001, 146002, 146003};
    const int actions = qEnvironmentVariableIsSet("TOVEL_JOURNEY_ACTIONS") ? qEnvironmentVariableIntValue("TOVEL_JOURNEY_ACTIONS") : 120;
    for (const std::uint32_t seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Journey journey;
        Preferences::standard().setValue(QStringLiteral("TovelSnapshotCount"), qint64(100000));
        const QString page = QStringLiteral("---\nstatus: draft\nowner: Ada\n---\n# Page\n\nA picture: ![pic](pic.png) in the text.\n\n"
                                            "| Name | Count |\n| --- | --- |\n| apples | 3 |\n| pears | 5 |\n\n")
            + realSizePage(60 * 1024);
        journey.writeFiles({{QStringLiteral("Page.md"), page.toUtf8()},
                            {QStringLiteral("Other.md"), "---\nkind: short\n---\nA short other note.\n\n| a | b |\n| - | - |\n| 1 | 2 |\n"},
                            {QStringLiteral("pic.png"), smallPng(QColor(30, 120, 200))}});
        journey.startInVault();
        journey.openBySwitcher(QStringLiteral("Page"));
        journey.clickIntoText();

        RandomUser user(journey, seed, true);
        for (int i = 0; i < actions && !::testing::Test::HasFatalFailure(); ++i) {
            user.act();
            if ((i + 1) % 40 == 0)
                user.checkNothingLost(QStringLiteral("after %1 actions").arg(i + 1));
        }
        if (qEnvironmentVariableIsSet("TOVEL_JOURNEY_LOG"))
            qInfo("seed %u: %s", seed, qPrintable(user.logText()));
        if (::testing::Test::HasFatalFailure())
            return;
        user.checkNothingLost(QStringLiteral("at the end"));
        const QString note = journey.selectedNote();
        const QString body = journey.editor()->draftBody();
        journey.quit();
        EXPECT_EQ(FrontmatterCodec::split(QString::fromUtf8(journey.readFile(note))).body, body) << "after quitting";
    }
}
