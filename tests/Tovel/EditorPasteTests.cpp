// Copy, paste and drop on the editor's text view, through a memory pasteboard and a small vault.
#include "EditorHostFixture.h"
#include "MenuFixture.h"

#include "TovelCore/Vault/AttachmentImport.h"
#include "TovelEditorKit/EditorPasteboard.h"
#include "TovelText/Pasteboard.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// Gives the editor a memory pasteboard and a temporary folder as its vault. A test calls open()
// for a view with its caret or selection, fills the board, then presses a key or sends a command.
// The board, the list of imports and the beep count live as long as the test, so they carry over
// from one open() to the next.
class EditorPasteTest : public EditorHostTest {
protected:
    QTemporaryDir vault;
    MemoryPasteboard board;
    // Names in the order they were tried, failed imports included.
    QStringList imported;
    int beeps = 0;

    QString inVault(const QString &relative) const { return vault.filePath(relative); }

    // A file outside the vault to paste or drop; names containing "fail" fail to import.
    QUrl outsideFile(const QString &name)
    {
        // The folder lies in the same temporary directory, so it is removed along with it.
        const QString path = vault.filePath(QStringLiteral("outside/") + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // An EXPECT, because ASSERT returns without a value and does not compile in a function
        // that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
        return QUrl::fromLocalFile(path);
    }

    // Copies the file into the attachments folder as the vault store would.
    std::optional<QString> import(const QUrl &url)
    {
        const QString name = url.fileName();
        // Recorded before the outcome is known, so tests can see that a failing file was tried.
        imported.append(name);
        if (name.contains(QLatin1String("fail")))
            return std::nullopt;
        const QString folder = inVault(QStringLiteral("attachments"));
        QDir().mkpath(folder);
        const std::optional<QString> target = AttachmentImport::destination(name, folder);
        // QFile::copy never overwrites: a target that already exists counts as a failed import.
        if (!target || !QFile::copy(url.toLocalFile(), *target))
            return std::nullopt;
        // Uses the target's file name and not the one passed in, so the link stays right if
        // destination() picked another name.
        return AttachmentImport::markdown(QStringLiteral("attachments"), QFileInfo(*target).fileName());
    }

    // A note whose caret stands where "^" is (a selection between two "^"), live unless `source`.
    TovelNSTextView &open(const QString &marked, bool withImport = true, bool source = false)
    {
        QString text = marked;
        // The text needs at least one "^": without it the index is -1, which is no valid caret.
        const qsizetype start = text.indexOf(u'^');
        text.remove(start, 1);
        // Searched after the first mark is gone, so the index already fits the final text. In "see
        // ^this^ page" the marks give 4 and 8, a selection of 4 characters from 4.
        const qsizetype second = text.indexOf(u'^');
        if (second >= 0)
            text.remove(second, 1);
        make(text, [&](TovelTextView &p) {
            p.vaultRoot = vault.path();
            p.noteFolder = vault.path();
            p.plainSource = source;
            p.renderMarkdown = !source;
            // Without the callback the view has no way to import, and pasted files fall back to
            // their text.
            if (withImport)
                p.onFileDrop = [this](const QUrl &url) { return import(url); };
        });
        // Set on the view of each open() call. The board keeps its contents, so a test can paste
        // the same thing into a second note.
        view->setPasteboard(&board);
        view->onBeep = [this] { ++beeps; };
        view->setSelectedRange({start, second >= 0 ? second - start : 0});
        return *view;
    }

    void SetUp() override { EditorPasteboard::setCurrent(&board); }
    void TearDown() override
    {
        // The current pasteboard is shared state that points at this fixture's member, so it is
        // cleared before the member is destroyed.
        EditorPasteboard::setCurrent(nullptr);
        EditorHostTest::TearDown();
    }

    // A null string leaves the text format off the board altogether, while an empty string that is
    // not null would still add it. URLs and image are likewise added just when given.
    void put(const QString &text, const QList<QUrl> &urls = {}, const QImage &image = {})
    {
        auto *data = new QMimeData;
        if (!text.isNull())
            data->setText(text);
        if (!urls.isEmpty())
            data->setUrls(urls);
        if (!image.isNull())
            data->setImageData(image);
        board.setMimeData(data);
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) { QTest::keyClick(view.get(), key, modifiers); }

};

// Returns void because ASSERT_TRUE needs it; a failure here ends the helper and not the calling
// test.
void writePng(const QString &path)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(path, "PNG"));
}

} // namespace

TEST_F(EditorPasteTest, CopyGivesTheSelectionsMarkdownWithPicturesAsSources)
{
    writePng(inVault(QStringLiteral("pic.png")));
    const QString markdown = QStringLiteral("A ![pic](pic.png) and ![web](https://e.com/w.png) end");
    open(markdown + QStringLiteral("^"));
    // U+FFFC stands in the view's text where a picture is drawn. Its presence shows that the copy
    // has to turn it back into Markdown to match the original below.
    ASSERT_TRUE(view->string().contains(QChar(0xFFFC)));
    view->setSelectedRange({0, view->string().size()});
    press(Qt::Key_C);
    EXPECT_EQ(board.types(), (QStringList{QStringLiteral("text/html"), QStringLiteral("text/plain")}));
    EXPECT_EQ(board.string(), markdown);
    const QString html = board.string(Pasteboard::html);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<meta charset=\"utf-8\"><div><p>A "))) << html.toStdString();
    // The local picture's path stays out of the HTML, while the picture from the web keeps its
    // address.
    EXPECT_FALSE(html.contains(QStringLiteral("pic.png")));
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"https://e.com/w.png\"")));

    // The Markdown commands copy the whole note without a selection; only rich text renders it.
    open(QStringLiteral("---\ntitle: T\n---\nBody *b*^"));
    // There is just a caret, so the command takes the whole note, front matter included. The rich
    // text copy keeps the front matter in its plain text but leaves it out of the HTML.
    view->respondToCommand(QStringLiteral("tovelCopyAsMarkdown:"), {});
    EXPECT_EQ(board.types(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(board.string(), QStringLiteral("---\ntitle: T\n---\nBody *b*"));
    view->respondToCommand(QStringLiteral("tovelCopyAsRichText:"), {});
    EXPECT_EQ(board.string(), QStringLiteral("---\ntitle: T\n---\nBody *b*"));
    EXPECT_FALSE(board.string(Pasteboard::html).contains(QStringLiteral("title")));
    EXPECT_TRUE(board.string(Pasteboard::html).contains(QStringLiteral("<em>b</em>")));

    // In plain source, Copy is the standard copy.
    open(QStringLiteral("^Body *b*^"), true, true);
    press(Qt::Key_C);
    EXPECT_EQ(board.string(), QStringLiteral("Body *b*"));
    EXPECT_FALSE(board.string(Pasteboard::html).contains(QStringLiteral("<em>")));
}

TEST_F(EditorPasteTest, AnAddressOverASelectionBecomesALink)
{
    open(QStringLiteral("see ^this^ page"));
    put(QStringLiteral("https://e.com"));
    press(Qt::Key_V);
    EXPECT_EQ(view->string(), QStringLiteral("see [this](https://e.com) page"));
    // Wrapping the selection in a link is undone under the name of an ordinary paste.
    EXPECT_EQ(view->undoStack()->undoText(), QStringLiteral("Paste"));

    open(QStringLiteral("see ^ page"));
    // The board still holds the address. With nothing selected it goes in as it is.
    press(Qt::Key_V);
    EXPECT_EQ(view->string(), QStringLiteral("see https://e.com page"));
}

TEST_F(EditorPasteTest, FilesAreImportedAsABlockOrPastedAsTextWithoutACallback)
{
    const QUrl good = outsideFile(QStringLiteral("notes.pdf"));
    const QUrl bad = outsideFile(QStringLiteral("fail.pdf"));
    open(QStringLiteral("ab^cd"));
    // The board offers the path as text as well, so this also shows that files go before text. The
    // failing file comes first and must not stop the one after it.
    put(good.toLocalFile(), {bad, good});
    press(Qt::Key_V);
    EXPECT_EQ(imported, (QStringList{QStringLiteral("fail.pdf"), QStringLiteral("notes.pdf")}));
    // The caret is in the middle of a line, so a line break goes in on both sides: "ab", the link,
    // "cd". The failed file leaves no gap.
    EXPECT_EQ(view->string(), QStringLiteral("ab\n") + AttachmentImport::markdown(QStringLiteral("attachments"), QStringLiteral("notes.pdf"))
                                  + QStringLiteral("\ncd"));
    EXPECT_TRUE(QFileInfo::exists(inVault(QStringLiteral("attachments/notes.pdf"))));

    // Every import failing goes on to the later steps: here the standard paste of the path.
    open(QStringLiteral("^"));
    put(bad.toLocalFile(), {bad});
    press(Qt::Key_V);
    EXPECT_EQ(view->string(), bad.toLocalFile());

    open(QStringLiteral("^"), false);
    put(good.toLocalFile(), {good});
    press(Qt::Key_V);
    EXPECT_EQ(view->string(), good.toLocalFile());
}

TEST_F(EditorPasteTest, ABitmapWithoutTextBecomesAPastedImage)
{
    QImage image(6, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    open(QStringLiteral("Shot:^"));
    put(QString(), {}, image);
    press(Qt::Key_V);
    ASSERT_EQ(imported.size(), 1);
    // The name is built from the moment of the paste, so the test can check its shape but not its
    // value; the time is written with dots.
    static const QRegularExpression name(QStringLiteral("^Pasted Image \\d{4}-\\d\\d-\\d\\d at \\d\\d\\.\\d\\d\\.\\d\\d\\.png$"));
    EXPECT_TRUE(name.match(imported[0]).hasMatch()) << imported[0].toStdString();
    const QString stored = inVault(QStringLiteral("attachments/") + imported[0]);
    // Reading the stored file back with the same 6 by 3 size proves that a real image file reached
    // the import.
    EXPECT_EQ(QImage(stored).size(), QSize(6, 3));
    // Compared through the draft, because a live view can hold a picture as a single U+FFFC in
    // place of its Markdown.
    EXPECT_EQ(draft, QStringLiteral("Shot:\n") + AttachmentImport::markdown(QStringLiteral("attachments"), imported[0]));

    // With text beside the bitmap the text is pasted.
    open(QStringLiteral("^"));
    put(QStringLiteral("words"), {}, image);
    press(Qt::Key_V);
    EXPECT_EQ(view->string(), QStringLiteral("words"));
    // Still the one import from the first paste, since the list is not cleared by open().
    EXPECT_EQ(imported.size(), 1);
}

TEST_F(EditorPasteTest, LinesBecomeParagraphsOnlyInLivePreview)
{
    // A single line break does not end a Markdown paragraph, so live preview adds a blank line
    // between the lines. Source mode keeps the lines as they are, apart from turning "\r\n" into
    // "\n".
    const struct {
        const char *name;
        bool source;
        QString pasted;
        QString result;
    } cases[] = {
        {"live preview", false, QStringLiteral("one\ntwo"), QStringLiteral("one\n\ntwo")},
        {"source mode", true, QStringLiteral("one\ntwo"), QStringLiteral("one\ntwo")},
        {"windows line endings", true, QStringLiteral("one\r\ntwo\r\n"), QStringLiteral("one\ntwo\n")},
    };
    for (const auto &c : cases) {
        open(QStringLiteral("^"), true, c.source);
        put(c.pasted);
        press(Qt::Key_V);
        EXPECT_EQ(view->string(), c.result) << c.name;
    }
}

TEST_F(EditorPasteTest, PasteAsMarkdownConvertsRichContentAndElsePastes)
{
    // Only plain text: exactly what Paste gives.
    open(QStringLiteral("^"));
    put(QStringLiteral("one\ntwo"));
    press(Qt::Key_V);
    // Taken from a real Paste and not written out, so the two commands are held to the same result
    // whatever Paste does with line breaks.
    const QString pasted = view->string();
    open(QStringLiteral("^"));
    view->respondToCommand(QStringLiteral("tovelPasteAsMarkdown:"), {});
    EXPECT_EQ(view->string(), pasted);

    open(QStringLiteral("a ^old^ z"));
    // Both formats are offered, and the expected bold and italic marks can come from the HTML
    // alone. The caret ends up right after the inserted text.
    board.write({{Pasteboard::html, "<b>new</b> <i>text</i>"}, {Pasteboard::plainText, "new text"}});
    view->respondToCommand(QStringLiteral("tovelPasteAsMarkdown:"), {});
    EXPECT_EQ(withCaret(*view), QStringLiteral("a **new** *text*^ z"));

    // Declined table pastes beep and change nothing.
    open(QStringLiteral("keep^"));
    put(QStringLiteral("no tabs here"));
    view->respondToCommand(QStringLiteral("tovelPasteAsTable:"), {});
    // The count runs over the whole test, so 1 also shows that the pastes above did not beep.
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(view->string(), QStringLiteral("keep"));
}

TEST_F(EditorPasteTest, EditMenuMarkdownItemsReachTheFocusedEditor)
{
    MenuFixture m;
    open(QStringLiteral("x ^"));
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    // The layout hands the view to the central widget as its parent, which will delete it. The
    // fixture's pointer must let go, or the view would be deleted twice.
    layout->addWidget(view.release());
    m.window.setCentralWidget(central);
    m.editor = nullptr;
    m.window.show();
    // Shortcuts go to the active window and its focused widget, so both are set before the first
    // key press.
    QApplication::setActiveWindow(&m.window);
    (void)QTest::qWaitForWindowActive(&m.window);
    auto *editor = central->findChild<TovelNSTextView *>();
    editor->setFocus();

    board.write({{Pasteboard::rtf, "{\\rtf1 {\\b bold} rest}"}});
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->string(), QStringLiteral("x **bold** rest"));

    // "x " takes two characters and "**bold**" eight, so this selects the pasted bold text with
    // its marks.
    editor->setSelectedRange({2, 8});
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(board.string(), QStringLiteral("**bold**"));
    EXPECT_EQ(board.types(), QStringList{QStringLiteral("text/plain")});
    // Back to the fixture, which ends the view before its host.
    editor->setParent(nullptr);
    // Taken out of its parent first, so the window's destruction at the end of the test does not
    // delete a view the fixture owns again.
    view.reset(editor);
}

TEST_F(EditorPasteTest, DroppedFilesGoOnLinesOfTheirOwn)
{
    const QUrl good = outsideFile(QStringLiteral("a.pdf"));
    const QUrl bad = outsideFile(QStringLiteral("fail.pdf"));
    const QString link = AttachmentImport::markdown(QStringLiteral("attachments"), QStringLiteral("a.pdf"));
    // A break is added just where one is lacking. Inside a line both sides need one, and the space
    // before "def" is kept; at a line's end the existing break serves; at the start of the text
    // none goes before the link.
    const struct {
        const char *name;
        QString text;
        qsizetype index;
        QString result;
    } cases[] = {
        {"inside a line", QStringLiteral("abc def"), 3, QStringLiteral("abc\n") + link + QStringLiteral("\n def")},
        {"end of a line before more text", QStringLiteral("abc\ndef"), 3, QStringLiteral("abc\n") + link + QStringLiteral("\ndef")},
        {"start of the text", QStringLiteral("abc"), 0, link + QStringLiteral("\nabc")},
    };
    for (const auto &c : cases) {
        open(c.text + QStringLiteral("^"));
        // Clears the copy made by the case before. With that name taken, the import could not give
        // the same link again.
        QFile::remove(inVault(QStringLiteral("attachments/a.pdf")));
        // The caret is at the end of the text, so the expected results also show that the drop
        // goes by the index it is given.
        view->dropFiles({bad, good}, c.index);
        EXPECT_EQ(view->string(), c.result) << c.name;
    }

    // Every import failing inserts nothing.
    open(QStringLiteral("abc^"));
    view->dropFiles({bad}, 1);
    EXPECT_EQ(view->string(), QStringLiteral("abc"));
}
