/*
 * Tests the document preview against a vault on disk, with a fake desktop that records opened
 * files and a fake converter that finishes only when a test emits its signal. The vault hands the
 * view a factory for converters and keeps a pointer to the latest one, which lets a test count the
 * starts and deliver results early, late or for the wrong document. PDFs go straight to the
 * reader, while other documents show a placeholder until a converted PDF arrives. The last test
 * leaves the fakes aside and runs the process-based converter with a program that fails.
 */
#include "Tovel/Pdf/DocumentConverter.h"
#include "Tovel/Pdf/PdfPageView.h"
#include "Tovel/Pdf/TovelDocumentPreviewView.h"
#include "Tovel/Pdf/TovelPDFReaderView.h"
#include "Tovel/Pdf/PdfFixtures.h"
#include "Tovel/WorkspaceFakes.h"
#include "common/DiskVault.h"

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Converts nothing: counts the starts and finishes when told, with the PDF it is given.
struct FakeConverter final : DocumentConverter {
    // Borrowed from the vault and set by the factory. It must be set before start(), which
    // dereferences it without a check.
    int *starts = nullptr;
    QString started;
    // Emits nothing, so the view stays in its waiting state until the test emits finished itself.
    void start(const QString &fileUrl) override
    {
        ++*starts;
        started = fileUrl;
    }
    void cancel() override {}
};

// The Office files hold only a few placeholder bytes, as nothing here parses them. The PDF is
// written as a real one because the reader has to open it.
struct PreviewVault : DiskVault {
    FakeWorkspace workspace;
    // Takes the address of workspace, so it must be declared after it; members are destroyed in
    // reverse order, and the desktop scope ends while the workspace still exists.
    Desktop::Scoped desktop{{&workspace, nullptr, nullptr}};
    int conversions = 0;
    // Points at the converter made last, which the view owns. It is usable only as long as the
    // view keeps that converter alive.
    FakeConverter *converter = nullptr;

    PreviewVault() : DiskVault({{QStringLiteral("Report.docx"), "PK docx"}, {QStringLiteral("Slides.pptx"), "PK pptx"}})
    {
        PdfFixtures::writePdf(path(QStringLiteral("Paper.pdf")), {{QStringLiteral("one word two")}});
    }

    TovelNote document(const QString &name) const { return TovelNote(name, path(name), {}, QString(), std::nullopt); }

    TovelDocumentPreviewView::ConverterMaker converters()
    {
        // The lambda captures the vault by pointer, so the vault must outlive the view. The tests
        // ensure this by declaring the vault first.
        return [this]() -> std::unique_ptr<DocumentConverter> {
            auto fake = std::make_unique<FakeConverter>();
            fake->starts = &conversions;
            // The raw pointer is saved before ownership passes to the caller with the return.
            converter = fake.get();
            return fake;
        };
    }

    // The view is shown before it is returned, and for a Word document the conversion has already
    // been started by then.
    std::unique_ptr<TovelDocumentPreviewView> preview(const QString &name)
    {
        auto view = std::make_unique<TovelDocumentPreviewView>(*store, document(name), converters());
        view->resize(700, 500);
        view->show();
        return view;
    }
};

TEST(DocumentPreview, NamesTheKindAndShowsTheReaderOnlyForPdfs)
{
    PreviewVault vault;
    const struct {
        const char *name;
        const char *symbol;
        const char *label;
        bool reader;
    } cases[] = {
        {"Report.docx", "doc.text", "Word document", false},
        {"Slides.pptx", "rectangle.on.rectangle", "PowerPoint presentation", false},
        {"Paper.pdf", "doc.richtext", "PDF", true},
    };
    for (const auto &c : cases) {
        const auto view = vault.preview(QString::fromUtf8(c.name));
        EXPECT_EQ(view->symbolName(), QString::fromUtf8(c.symbol));
        EXPECT_EQ(view->kindLabel(), QString::fromUtf8(c.label));
        EXPECT_EQ(view->shownName(), QString::fromUtf8(c.name));
        EXPECT_EQ(view->openButton()->text(), QStringLiteral("Open in Default App"));
        EXPECT_EQ(view->openButton()->toolTip(), QStringLiteral("Open this file in the app this computer uses for it"));
        // Exactly one of reader and placeholder exists: the reader for the PDF, the placeholder
        // for the other two kinds.
        EXPECT_EQ(view->reader() != nullptr, c.reader) << c.name;
        EXPECT_EQ(view->placeholder() != nullptr, !c.reader) << c.name;
        if (c.reader) {
            EXPECT_EQ(view->readerPadding()->layout()->contentsMargins(), QMargins(16, 16, 16, 16));
            EXPECT_TRUE(view->reader()->surface());
        }
    }
}

TEST(DocumentPreview, OpensTheFileFromTheButtonAndADoubleClick)
{
    PreviewVault vault;
    const auto view = vault.preview(QStringLiteral("Report.docx"));
    view->openButton()->click();
    const QPointF at(30, 30);
    // The event is built by hand and sent synchronously to the placeholder, with the global
    // position mapped from the same point so that both agree.
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, view->placeholder()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view->placeholder(), &twice);
    // The same path is expected twice, once from the button and once from the double click, so a
    // missing or doubled open shows up in the list.
    EXPECT_EQ(vault.workspace.opened, (QStringList{vault.path(QStringLiteral("Report.docx")), vault.path(QStringLiteral("Report.docx"))}));
}

TEST(DocumentPreview, NamesTheDefaultApplicationOnTheButton)
{
    PreviewVault vault;
    QTemporaryDir apps;
    const QString entry = apps.filePath(QStringLiteral("writer.desktop"));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The button title must come from the Name key of this entry, as neither the file name nor the
    // Exec line contains "Office Writer".
    file.write("[Desktop Entry]\nType=Application\nName=Office Writer\nExec=writer %f\n");
    file.close();
    vault.workspace.defaultApp = entry;
    EXPECT_EQ(TovelDocumentPreviewView::openButtonTitle(vault.path(QStringLiteral("Report.docx"))), QStringLiteral("Open in Office Writer"));
}

TEST(DocumentPreview, ShortensALongNameInTheMiddle)
{
    PreviewVault vault;
    const QString name = QStringLiteral("A very long report name that keeps going on and on past the header width.docx");
    vault.write(name, "PK");
    const auto view = vault.preview(name);
    // At this width the name no longer fits. The processed events let the view shorten it again
    // for the new size before it is read.
    view->resize(360, 400);
    QApplication::processEvents();
    const QString shown = view->shownName();
    EXPECT_LT(shown.size(), name.size());
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    // Both ends must survive the cut, above all the extension, which tells the reader what kind of
    // file it is.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("A ")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".docx")));
}

TEST(DocumentPreview, ConvertsOnceWhileShownAndShowsTheResultReadOnly)
{
    PreviewVault vault;
    const auto view = vault.preview(QStringLiteral("Report.docx"));
    EXPECT_EQ(vault.conversions, 1);
    // Setting the same document again must not start a second conversion; the count stays at 1.
    view->setNote(vault.document(QStringLiteral("Report.docx")));
    EXPECT_EQ(vault.conversions, 1);

    QTemporaryDir out;
    PdfFixtures::writePdf(out.filePath(QStringLiteral("Report.pdf")), {{QStringLiteral("converted")}});
    // The signal names the source document along with the PDF. The result is accepted because that
    // source is the one on show.
    emit vault.converter->finished(vault.path(QStringLiteral("Report.docx")), out.filePath(QStringLiteral("Report.pdf")));
    ASSERT_TRUE(view->convertedView());
    // The placeholder is hidden, not deleted, once the converted pages are there.
    EXPECT_TRUE(view->placeholder()->isHidden());
    // A null menu is how the read-only state shows here: the converted view offers no context
    // actions.
    EXPECT_EQ(view->convertedView()->makeContextMenu(), nullptr);

    // Switching documents starts a new conversion and removes the old converted view at once,
    // without waiting for the new result, so pages of one document never stand under the name of
    // another.
    view->setNote(vault.document(QStringLiteral("Slides.pptx")));
    EXPECT_EQ(vault.conversions, 2);
    EXPECT_EQ(vault.converter->started, vault.path(QStringLiteral("Slides.pptx")));
    EXPECT_EQ(view->convertedView(), nullptr);
    EXPECT_EQ(view->symbolName(), QStringLiteral("rectangle.on.rectangle"));
    // A result for the document no longer shown is dropped.
    emit vault.converter->finished(vault.path(QStringLiteral("Report.docx")), out.filePath(QStringLiteral("Report.pdf")));
    EXPECT_EQ(view->convertedView(), nullptr);
}

TEST(DocumentPreview, RunsTheConverterWithAnArgumentVectorAndAPrivateProfile)
{
    // The path contains spaces and a semicolon and has to stay one list element. The program gets
    // it as a single argument, with no shell to split it. The profile lies inside the output
    // directory, so it is separate for each such directory.
    const QStringList arguments = SofficeConverter::arguments(QStringLiteral("/v/My Report; rm -rf.docx"), QStringLiteral("/tmp/p"));
    EXPECT_EQ(arguments, (QStringList{QStringLiteral("-env:UserInstallation=file:///tmp/p/profile"), QStringLiteral("--headless"),
                                      QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                                      QStringLiteral("/tmp/p"), QStringLiteral("/v/My Report; rm -rf.docx")}));

    // A program that fails ends in "no PDF", and the converter cleans up after it.
    SofficeConverter converter(QStringLiteral("/bin/false"));
    // The outer optional tells whether finished was emitted at all, and the inner one whether it
    // brought a PDF. A plain optional could not tell a failure from a signal that never came.
    std::optional<std::optional<QString>> result;
    QObject::connect(&converter, &DocumentConverter::finished,
                     [&result](const QString &, const std::optional<QString> &pdf) { result = pdf; });
    converter.start(QStringLiteral("/v/Report.docx"));
    // Waits at most 200 times 10 ms, about two seconds, and stops at the first result. The wait
    // runs the event loop, which the converter needs to learn that its process has ended.
    for (int i = 0; i < 200 && !result; ++i)
        QTest::qWait(10);
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
}

} // namespace
