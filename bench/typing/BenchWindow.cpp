#include "BenchWindow.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/InstanceMessage.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelStore/VaultStore.h"
#include "VaultGenerator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <unistd.h>

namespace {

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// A vault is open and every note in it read.
bool vaultLoaded(const VaultStore &store)
{
    if (!store.vault())
        return false;
    const auto &notes = store.notesByID();
    return std::none_of(notes.keyBegin(), notes.keyEnd(), [&](const QString &id) { return store.isStub(id); });
}

// A turn shorter than this (a wake-up, a periodic timer's tick) does not keep the window busy.
constexpr double busySliceMs = 0.25;

} // namespace

BenchWindow::BenchWindow(const QList<std::pair<QString, QString>> &files)
{
    QDir().mkpath(vaultPath());
    for (const auto &[relative, text] : files) {
        QFile file(vaultPath() + QLatin1Char('/') + relative);
        QDir().mkpath(QFileInfo(file.fileName()).path());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(relative));
        file.write(text.toUtf8());
    }
    launch();
}

BenchWindow::BenchWindow(const std::function<void(const QString &vault)> &fill)
{
    QDir().mkpath(vaultPath());
    fill(vaultPath());
    launch();
}

void BenchWindow::launch()
{
    m_app = std::make_unique<TovelApp>(TovelApp::Environment{});
    // A steady caret: a blink's repaint every half second would keep the window from falling
    // quiet between keys. The caret's own cost is measured apart, with each blink.
    m_app->store().defaults().setValue(QStringLiteral("TovelCaretBlink"), QStringLiteral("off"));
    const auto messages = InstanceMessage::fromArguments({vaultPath()}, QDir::currentPath(), [] { return QString(); });
    for (const InstanceMessage &message : messages.value_or(QList<InstanceMessage>())) {
        if (message.type != InstanceMessage::reopen)
            m_app->handle(message);
    }
    m_app->launch();
    if (!waitUntil([this] { return m_app->mainWindow().isVisible() && vaultLoaded(m_app->store()); }, 120000))
        qFatal("the vault never opened");
    m_app->mainWindow().resize(1280, 900);
    m_app->mainWindow().activateWindow();
    runUntilIdle(300);
}

BenchWindow::~BenchWindow()
{
    runUntilIdle(800);
    m_app.reset();
}

EditorView *BenchWindow::open(const QString &relativePath)
{
    VaultStore &store = m_app->store();
    const QString id = noteId(relativePath);
    store.setSelectedNoteID(id);
    EditorView *shown = nullptr;
    if (!waitUntil(
            [&] {
                for (EditorView *editor : m_app->mainWindow().findChildren<EditorView *>()) {
                    if (editor->isVisible() && editor->note().id() == id && editor->textView())
                        shown = editor;
                }
                return shown != nullptr;
            },
            120000))
        qFatal("%s never showed", qPrintable(relativePath));
    m_app->mainWindow().activateWindow();
    waitUntil([this] { return QApplication::activeWindow() == &m_app->mainWindow(); }, 2000);
    shown->textView()->setFocus(Qt::OtherFocusReason);
    keysTo = shown->textView();
    runUntilIdle(300);
    return shown;
}

QString BenchWindow::noteId(const QString &relativePath) const
{
    for (const TovelNote &note : m_app->store().notesByID()) {
        if (note.relativePath == relativePath)
            return note.id();
    }
    qFatal("no note %s", qPrintable(relativePath));
    return {};
}

TovelNSTextView *BenchWindow::textView() const
{
    for (EditorView *editor : m_app->mainWindow().findChildren<EditorView *>()) {
        if (editor->isVisible() && editor->textView())
            return editor->textView();
    }
    return nullptr;
}

double BenchWindow::threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

qint64 BenchWindow::residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

double BenchWindow::runUntilIdle(int quietMs)
{
    // The loop sleeps in the event dispatcher until the window has something to do, as a real
    // event loop does; a loop polling the dispatcher would count its own polling as the window's.
    // A single-shot timer wakes it when the quiet period would be over.
    double counted = 0;
    double untilLastBusy = 0;
    QTimer wake;
    wake.setSingleShot(true);
    QElapsedTimer quiet;
    quiet.start();
    // A window that never falls quiet (something repainting for ever) is cut off, not waited for.
    QElapsedTimer overall;
    overall.start();
    while (quiet.elapsed() < quietMs && overall.elapsed() < 120000) {
        wake.start(int(std::max<qint64>(1, quietMs - quiet.elapsed())));
        const double before = threadCpuMs();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        const double after = threadCpuMs();
        counted += after - before;
        if (after - before > busySliceMs) {
            untilLastBusy = counted;
            quiet.restart();
        }
    }
    return untilLastBusy;
}

double BenchWindow::key(int key, const QString &text, int quietMs, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = keysTo ? keysTo : QApplication::focusWidget();
    if (!target)
        qFatal("no widget has the keys");
    const double start = threadCpuMs();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
    const double delivered = threadCpuMs();
    return delivered - start + runUntilIdle(quietMs);
}

double BenchWindow::typePerKey(const QString &text)
{
    double total = 0;
    for (const QChar c : text) {
        const int code = c.isLetter() ? c.toUpper().unicode() : c.unicode();
        total += key(code, QString(c));
    }
    // The autosave waits half a second after the last key; the debounced work behind the typing
    // (counts, outline, link index) lands within that too.
    total += runUntilIdle(900);
    return total / double(std::max<qsizetype>(text.size(), 1));
}

QString plainProse(qsizetype bytes)
{
    static const QStringList words = QStringLiteral(
        "the morning light fell across the quiet river while a small boat drifted past the old mill and "
        "nobody on the bank said a word about the weather or the long road that waited beyond the hills "
        "where the village kept its bells and its stories of winters that lasted far longer than anyone "
        "remembered")
                                         .split(QLatin1Char(' '));
    QString text;
    text.reserve(bytes + 1024);
    quint32 state = 7;
    int inSentence = 0;
    int inParagraph = 0;
    while (text.size() < bytes) {
        state = state * 1664525u + 1013904223u;
        QString word = words.at(int((state >> 8) % quint32(words.size())));
        if (inSentence == 0)
            word[0] = word.at(0).toUpper();
        text += word;
        if (++inSentence >= 8 + int((state >> 20) % 12)) {
            text += QLatin1Char('.');
            inSentence = 0;
            if (++inParagraph >= 5) {
                text += QStringLiteral("\n\n");
                inParagraph = 0;
                continue;
            }
        }
        text += QLatin1Char(' ');
    }
    return text;
}

void BenchWindow::perfControl(const char *command)
{
    static const QByteArray path = qgetenv("TOVEL_PERF_CONTROL");
    if (path.isEmpty())
        return;
    QFile fifo(QString::fromLocal8Bit(path));
    if (fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fifo.write(command);
    // With perf's acknowledgement fifo (`--control fifo:ctl,ack` and TOVEL_PERF_ACK=ack) the
    // command has taken effect on return: perf reads its fifo late, so without it a short key's
    // samples land partly on the key before or after.
    static const QByteArray ackPath = qgetenv("TOVEL_PERF_ACK");
    if (ackPath.isEmpty())
        return;
    QFile ack(QString::fromLocal8Bit(ackPath));
    if (ack.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        ack.readLine();
}
