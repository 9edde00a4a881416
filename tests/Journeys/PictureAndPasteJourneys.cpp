// Typing beside a picture shown in the text, and pasting files, pictures and addresses: whatever
// the screen shows after these must be what the file holds.
#include "Journey.h"

#include "Tovel/Editor/TovelNSTextView.h"
#include "TovelText/TextStorage.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Unicode's object replacement character. The tests look for it in the editor's text to find where
// a picture is drawn; the file itself holds the picture's Markdown, so editor text and file text
// differ wherever there is a picture.
const QChar pictureCharacter(0xFFFC);

// Encodes a small one-colour image in memory, so the journeys need no picture file of their own on
// disk.
QByteArray smallPng()
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Clicks a little to the right of where character `index` is drawn, on its line.
void clickRightOf(Journey &journey, qsizetype index)
{
    // The ASSERT macros return from the function they stand in, which is why this helper has to
    // return void.
    TovelNSTextView *view = journey.textView();
    ASSERT_NE(view, nullptr);
    const QRectF drawn = view->firstRectForCharacterRange({index, 1});
    ASSERT_FALSE(drawn.isEmpty()) << "character " << index << " is not drawn";
    // Four units past the character's right edge is still beside it on the same line, at half its
    // height. The click goes to the viewport, so the point is converted to the viewport's
    // coordinates first.
    const QPointF point = view->viewportPoint(QPointF(drawn.right() + 4, drawn.center().y()));
    journey.click(view->viewport(), point.toPoint());
    // Keys sent before the view has the focus could go elsewhere, so the helper returns only once
    // it has it.
    ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == view; }));
}

// Clicks onto character `index` where it is drawn.
void clickOn(Journey &journey, qsizetype index)
{
    TovelNSTextView *view = journey.textView();
    ASSERT_NE(view, nullptr);
    const QRectF drawn = view->firstRectForCharacterRange({index, 1});
    ASSERT_FALSE(drawn.isEmpty()) << "character " << index << " is not drawn";
    // A click on the middle of a character may leave the caret on either side of it. The callers
    // here follow it with Home, End or Ctrl+Home, which settles the place.
    journey.click(view->viewport(), view->viewportPoint(drawn.center()).toPoint());
    ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == view; }));
}

// Waits for the picture to be drawn before returning, because the callers then look up the
// picture's index in the editor's text and click there.
void openShowingPicture(Journey &journey, const QString &title)
{
    journey.openBySwitcher(title);
    ASSERT_TRUE(Journey::waitUntil([&] { return journey.editorText().contains(pictureCharacter); }))
        << "the picture is not drawn: " << journey.editorText().toStdString();
}

// Puts `data` on the clipboard as a file manager's copy or a screenshot tool does.
void putOnClipboard(QMimeData *data)
{
    // The clipboard takes ownership of `data`: callers create it with new and must neither delete
    // it nor use it again.
    QGuiApplication::clipboard()->setMimeData(data);
    Journey::settle();
}

} // namespace

// Each case is checked three times: in the file while the editor is open, in the file again after
// quitting, and on screen after a second start in the same vault.
TEST(JourneysPictureAndPaste, TextTypedBesideAnInlinePictureReachesTheFile)
{
    struct Case {
        const char *name;
        QByteArray note;
        // How the caret gets beside the picture.
        std::function<void(Journey &)> placeCaret;
        QByteArray expected;
    };
    const Case cases[] = {
        {"click right of the picture", "Start ![pic](pic.png)",
         [](Journey &journey) { clickRightOf(journey, journey.editorText().indexOf(pictureCharacter)); },
         "Start ![pic](pic.png)XYZ"},
        {"End on the picture's line", "Start ![pic](pic.png)\nNext line\n",
         [](Journey &journey) {
             // Any character of "Start" will do: the click only picks the line, and End then
             // carries the caret past the picture that closes it.
             clickOn(journey, 1);
             journey.press(Qt::Key_End);
         },
         "Start ![pic](pic.png)XYZ\nNext line\n"},
        {"before a picture that opens the note", "![pic](pic.png) tail\n",
         [](Journey &journey) {
             // Clicks into the words after the picture to give the view the focus, then goes to
             // the very start of the note, ahead of the picture.
             clickOn(journey, journey.editorText().indexOf(QLatin1String("tail")));
             journey.press(QKeySequence(Qt::CTRL | Qt::Key_Home));
         },
         "XYZ![pic](pic.png) tail\n"},
        {"between two pictures", "![pic](pic.png)![pic](pic.png)\n",
         [](Journey &journey) {
             // The click lands after the second picture, and one Left steps back over it, so XYZ
             // has to come out between the two links.
             clickRightOf(journey, journey.editorText().lastIndexOf(pictureCharacter));
             journey.press(Qt::Key_Left);
         },
         "![pic](pic.png)XYZ![pic](pic.png)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Journey journey;
        // The picture lies in the same folder as the note, where the bare link pic.png finds it.
        journey.writeFiles({{QStringLiteral("pic.png"), smallPng()}, {QStringLiteral("Pictured.md"), c.note}});
        journey.startInVault();
        openShowingPicture(journey, QStringLiteral("Pictured"));
        c.placeCaret(journey);
        journey.type(QStringLiteral("XYZ"));
        EXPECT_TRUE(journey.editorText().contains(QLatin1String("XYZ"))) << journey.editorText().toStdString();
        EXPECT_TRUE(journey.waitForFile(QStringLiteral("Pictured.md"), c.expected))
            << journey.readFile(QStringLiteral("Pictured.md")).toStdString();
        journey.quit();
        // Compared once more after quitting, since a save made on the way out could still change
        // the file.
        EXPECT_EQ(QString::fromUtf8(journey.readFile(QStringLiteral("Pictured.md"))), QString::fromUtf8(c.expected));

        journey.startInVault();
        openShowingPicture(journey, QStringLiteral("Pictured"));
        EXPECT_TRUE(journey.editorText().contains(QLatin1String("XYZ"))) << journey.editorText().toStdString();
    }
}

TEST(JourneysPictureAndPaste, TypingAfterAPastedFileOrPictureGoesAfterIt)
{
    struct Case {
        const char *name;
        // Takes the journey because the file cases must first write the file whose URL they put on
        // the clipboard. The result is handed to putOnClipboard, which passes its ownership on.
        std::function<QMimeData *(Journey &)> clipboard;
        // The pasted block as the file holds it.
        QString block;
    };
    const Case cases[] = {
        {"picture file copied in a file manager",
         [](Journey &journey) {
             journey.writeFile(QStringLiteral("outside/photo.png"), smallPng());
             auto *data = new QMimeData;
             data->setUrls({QUrl::fromLocalFile(journey.pathOf(QStringLiteral("outside/photo.png")))});
             return data;
         },
         QStringLiteral("!\\[photo\\]\\([^)\\n]*photo\\.png\\)")},
        {"document file copied in a file manager",
         [](Journey &journey) {
             journey.writeFile(QStringLiteral("outside/report.txt"), "figures\n");
             auto *data = new QMimeData;
             data->setUrls({QUrl::fromLocalFile(journey.pathOf(QStringLiteral("outside/report.txt")))});
             return data;
         },
         QStringLiteral("\\[report\\]\\([^)\\n]*report\\.txt\\)")},
        {"screenshot bitmap",
         [](Journey &) {
             auto *data = new QMimeData;
             QImage image(32, 20, QImage::Format_RGB32);
             image.fill(Qt::darkGreen);
             // A bitmap brings no file name with it, so this case's pattern accepts any link text
             // and any name ending in .png.
             data->setImageData(image);
             return data;
         },
         QStringLiteral("!\\[[^\\]\\n]*\\]\\([^)\\n]*\\.png\\)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Journey journey;
        journey.writeFiles({{QStringLiteral("Pasting.md"), "Intro\nOutro\n"}});
        journey.startInVault();
        journey.openBySwitcher(QStringLiteral("Pasting"));
        clickOn(journey, 1);
        journey.press(Qt::Key_End);
        putOnClipboard(c.clipboard(journey));
        journey.press(QKeySequence(Qt::CTRL | Qt::Key_V));
        journey.type(QStringLiteral("after"));
        // The pattern covers the whole file: the block starts a line of its own after Intro, and
        // Outro stays untouched. The typed word may follow the block directly or on the next line,
        // so both "[report](report.txt)after" and the same with a line break before "after" match.
        const QRegularExpression expected(QStringLiteral("^Intro\\n") + c.block + QStringLiteral("\\n?after\\nOutro\\n$"));
        EXPECT_TRUE(Journey::waitUntil([&] {
            return expected.match(QString::fromUtf8(journey.readFile(QStringLiteral("Pasting.md")))).hasMatch();
        })) << journey.readFile(QStringLiteral("Pasting.md")).toStdString();
    }
}

TEST(JourneysPictureAndPaste, AnAddressPastedOverSelectedSpacesReplacesThem)
{
    struct Case {
        const char *name;
        QByteArray note;
        // Right presses from the start of the line, then Shift+Right presses to select. In "one
        // two", 3 and 3 select exactly the three spaces, while in "one two", 4 and 3 select "two".
        qsizetype from;
        int selected;
        QByteArray expected;
    };
    const QByteArray address = "https://example.com/page";
    const Case cases[] = {
        {"one space", "one two\n", 3, 1, "one" + address + "two\n"},
        {"three spaces", "one   two\n", 3, 3, "one" + address + "two\n"},
        // A word still becomes the link's text.
        {"a word", "one two\n", 4, 3, "one [two](" + address + ")\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Journey journey;
        journey.writeFiles({{QStringLiteral("Linking.md"), c.note}});
        journey.startInVault();
        journey.openBySwitcher(QStringLiteral("Linking"));
        clickOn(journey, 0);
        // Home makes the count of Right presses start from column 0, whichever side of the first
        // character the click chose.
        journey.press(Qt::Key_Home);
        for (qsizetype i = 0; i < c.from; ++i)
            journey.press(Qt::Key_Right);
        for (int i = 0; i < c.selected; ++i)
            journey.press(Qt::Key_Right, Qt::ShiftModifier);
        auto *data = new QMimeData;
        data->setText(QString::fromUtf8(address));
        putOnClipboard(data);
        journey.press(QKeySequence(Qt::CTRL | Qt::Key_V));
        EXPECT_TRUE(journey.waitForFile(QStringLiteral("Linking.md"), c.expected))
            << journey.readFile(QStringLiteral("Linking.md")).toStdString();
    }
}

// Paragraphs pasted right before the same paragraphs: the pasted ones are styled as their copies
// below are, not left in the style of the line the caret stood on.
TEST(JourneysPictureAndPaste, ParagraphsPastedBeforeTheirOwnCopiesAreStyledLikeThem)
{
    Journey journey;
    const QByteArray note = "Intro words.\n\n# Heading one\n\nBody with **strong** words.\n\nTail.\n";
    journey.writeFiles({{QStringLiteral("Repeated.md"), note}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Repeated"));
    // This note is shown exactly as the file holds it, markup included, so positions found in one
    // hold in the other.
    ASSERT_TRUE(Journey::waitUntil([&] { return journey.editorText() == QString::fromUtf8(note); }));
    clickOn(journey, journey.editorText().indexOf(QLatin1String("words.")));
    journey.press(Qt::Key_End);
    // The same text that already follows the caret, character for character. After the paste the
    // two copies can be told apart only by position, not by content.
    const QString pasted = QStringLiteral("\n\n# Heading one\n\nBody with **strong** words.");
    QGuiApplication::clipboard()->setText(pasted);
    Journey::settle();
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_V));

    QString expected = QString::fromUtf8(note);
    // The insertion point is offset 12, right after "Intro words.", which is where End left the
    // caret.
    expected.insert(expected.indexOf(QLatin1String("\n\n# Heading")), pasted);
    ASSERT_TRUE(Journey::waitUntil([&] { return journey.editorText() == expected; })) << journey.editorText().toStdString();
    TovelNSTextView *view = journey.textView();
    ASSERT_NE(view, nullptr);
    const QString shown = view->string();
    for (const QString &words : {QStringLiteral("Heading one"), QStringLiteral("strong")}) {
        // The paste went in above the old paragraphs, so the first occurrence is the pasted one
        // and the second its copy. If the words were missing, both searches would give -1 and the
        // assertion below would stop the test.
        const qsizetype first = shown.indexOf(words);
        const qsizetype second = shown.indexOf(words, first + 1);
        ASSERT_GT(second, first) << qPrintable(words);
        const std::optional<Font> pastedFont = view->textStorage()->attribute(TextAttribute::font, first).font();
        const std::optional<Font> copyFont = view->textStorage()->attribute(TextAttribute::font, second).font();
        ASSERT_TRUE(pastedFont && copyFont) << qPrintable(words);
        // The two copies are compared with each other rather than with fixed sizes, so the check
        // does not depend on the editor's font settings.
        EXPECT_EQ(pastedFont->pointSize(), copyFont->pointSize()) << "the pasted \"" << qPrintable(words) << "\" is not styled like its copy";
        EXPECT_EQ(pastedFont->isBold(), copyFont->isBold()) << "the pasted \"" << qPrintable(words) << "\" is not styled like its copy";
    }
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Repeated.md"), expected.toUtf8())) << "the file does not hold the paste";
    journey.quit();
}
