// Printing a note through the window: the print panel answered as a user answers it, the pages
// read back from the file the printer wrote.
#include "Journey.h"

#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelStore/VaultStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The words of a PDF file as pdftotext reads them (empty when it reads none).
QString pdfWords(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The pictures a PDF file holds, one line each as `pdfimages -list` reports them.
QStringList pdfImages(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
    if (!process.waitForFinished(30000))
        return {QStringLiteral("pdfimages did not finish")};
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return lines.mid(2); // past the heading and its rule
}

// Answers the print panel once it shows, as a user does: the printer list set to printing into a
// file, the file's name typed into its field, then the Print button clicked. The panel runs a loop
// of its own, so the answer waits on a timer. `shown` is what the panel showed before the answer:
// the printer and the file name it opened on, and the printer the user chose.
struct PanelShown {
    QString printer;
    QString file;
    QString chosenPrinter;
};
void answerPrintPanel(Journey &journey, const QString &file, bool &answered, PanelShown &shown,
                      const std::function<void()> &onPrint = [] {})
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [&journey, file, poll, &answered, &shown, onPrint] {
        auto *panel = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!panel)
            return;
        poll->stop();
        poll->deleteLater();
        Journey::settle(100);
        auto *printers = panel->findChild<QComboBox *>(QStringLiteral("printers"));
        ASSERT_NE(printers, nullptr) << "the panel shows no printer list";
        shown.printer = printers->currentText();
        const int toFile = printers->count() - 1; // the panel lists printing into a PDF file last
        // The wheel over the list steps through its entries, as it does for a user's mouse.
        for (int step = 0; step < printers->count() && printers->currentIndex() != toFile; ++step) {
            journey.wheel(printers, printers->rect().center(), -120);
            Journey::settle(50);
        }
        ASSERT_EQ(printers->currentIndex(), toFile) << "the printer list did not turn to a file";
        shown.chosenPrinter = printers->currentText();
        auto *name = panel->findChild<QLineEdit *>(QStringLiteral("filename"));
        ASSERT_NE(name, nullptr) << "the panel shows no file name field";
        ASSERT_TRUE(Journey::waitUntil([&] { return name->isVisible() && name->isEnabled(); }, 3000));
        shown.file = name->text();
        journey.click(name);
        ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == name; }, 3000));
        journey.press(QKeySequence(Qt::CTRL | Qt::Key_A));
        journey.type(file);
        QPushButton *print = nullptr;
        for (auto *box : panel->findChildren<QDialogButtonBox *>())
            if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
                print = ok;
        ASSERT_NE(print, nullptr) << "the panel shows no Print button";
        journey.lookAt(panel, QStringLiteral("print-panel"));
        onPrint();
        journey.click(print);
        answered = true;
    });
    poll->start(50);
}

// The longest the window's thread went without answering, watched by a timer that ticks every
// ten milliseconds from the moment it starts.
class StallWatch {
public:
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_tick.start(10);
    }
    qint64 longest()
    {
        m_tick.stop();
        return std::max(m_longest, m_clock.elapsed() - m_last);
    }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The window manager hands the keyboard back to the window when the panel closes; the test
// platforms have none, so the window is activated as the window manager would.
void backToTheWindow(Journey &journey)
{
    journey.mainWindow().activateWindow();
    ASSERT_TRUE(Journey::waitUntil([&] { return QApplication::activeWindow() == &journey.mainWindow(); }))
        << "the window never became active again";
}

// Whether the file holds a whole PDF: the printer writes its end last.
bool wholePdf(const QString &file)
{
    QFile pdf(file);
    if (!pdf.open(QIODevice::ReadOnly) || pdf.size() < 16)
        return false;
    pdf.seek(pdf.size() - 16);
    return pdf.read(16).contains("%%EOF");
}

} // namespace

// Ctrl+P, the panel answered, and the pages land in the file as text a reader finds, while the
// window goes on answering; the note on disk is left as it was.
TEST(JourneysPrint, CtrlPPrintsTheNotesPagesAsTextWhileTheWindowAnswers)
{
    Journey journey;
    QString body = QStringLiteral("# Printed\n\nThe quokka marmalade recipe opens the note.\n\n");
    // Long enough that making its pages would hold the window's thread a while.
    body += realSizePage(120 * 1024);
    body += QStringLiteral("\n\nThe last words are zebra lullaby.\n");
    journey.writeFiles({{QStringLiteral("Printed.md"), body.toUtf8()}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Printed"));
    journey.clickIntoText();

    const QString file = journey.vaultPath() + QStringLiteral("/../printed-") + QString::number(QCoreApplication::applicationPid())
                         + QStringLiteral(".pdf");
    QFile::remove(file);
    bool answered = false;
    PanelShown shown;
    StallWatch stalls;
    answerPrintPanel(journey, file, answered, shown, [&] { stalls.start(); });
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_P));
    ASSERT_TRUE(Journey::waitUntil([&] { return answered && !QApplication::activeModalWidget(); }, 20000))
        << "the print panel did not show or did not close";
    backToTheWindow(journey);
    EXPECT_LT(Journey::responseMilliseconds(), 200) << "the window did not answer while the pages were made";
    journey.type(QStringLiteral(" Typed while printing."));
    ASSERT_TRUE(Journey::waitUntil([&] { return wholePdf(file); }, 120000)) << "no whole PDF in " << qPrintable(file);
    // From the click on Print until the last page was written, the window kept answering.
    EXPECT_LT(stalls.longest(), 500) << "the window's thread was held while the pages were made";

    const QString words = pdfWords(file);
    EXPECT_TRUE(words.contains(QStringLiteral("quokka marmalade"))) << "pdftotext: " << qPrintable(words.left(400));
    EXPECT_TRUE(words.contains(QStringLiteral("zebra lullaby"))) << "pdftotext: " << qPrintable(words.right(400));
    // The note holds no pictures, so neither do its pages: no page was sent as an image of itself.
    EXPECT_EQ(pdfImages(file), QStringList()) << "pdfimages lists pictures in the printed pages";
    EXPECT_FALSE(journey.app().store().errorMessage().has_value())
        << qPrintable(journey.app().store().errorMessage().value_or(QString()));
    const QString typed = journey.editorText();
    EXPECT_TRUE(typed.endsWith(QStringLiteral("zebra lullaby.\n Typed while printing."))) << qPrintable(typed.right(200));

    // The next panel starts from the choices of this print, and prints the note as it is now.
    const QString second = file + QStringLiteral("-again.pdf");
    QFile::remove(second);
    const PanelShown first = shown;
    answered = false;
    answerPrintPanel(journey, second, answered, shown);
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_P));
    ASSERT_TRUE(Journey::waitUntil([&] { return answered && !QApplication::activeModalWidget(); }, 20000))
        << "the second print panel did not show or did not close";
    EXPECT_EQ(shown.printer, first.chosenPrinter) << "the second panel did not start on the first print's printer";
    EXPECT_EQ(shown.file, file) << "the second panel did not start from the first print's file";
    ASSERT_TRUE(Journey::waitUntil([&] { return wholePdf(second); }, 120000)) << "no whole PDF in " << qPrintable(second);
    EXPECT_TRUE(pdfWords(second).contains(QStringLiteral("Typed while printing.")));
    backToTheWindow(journey);

    journey.quit();
    EXPECT_EQ(journey.readFile(QStringLiteral("Printed.md")), typed.toUtf8());
    QFile::remove(file);
    QFile::remove(second);
}
