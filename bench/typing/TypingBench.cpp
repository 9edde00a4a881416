#include "BenchWindow.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/TextStorage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTimer>
#include <QLabel>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <optional>

namespace {

constexpr qsizetype kilobyte = 1024;
constexpr qsizetype megabyte = 1024 * 1024;

const QString typed = QStringLiteral("quick brown fox jumps");

// A fenced sequence diagram of `lines` messages between four participants.
QString sequenceDiagram(int lines)
{
    static const char *const names[] = {"Alice", "Bob", "Carol", "Dave"};
    QString fence = QStringLiteral("```mermaid\nsequenceDiagram\n");
    for (int i = 0; i < lines; ++i)
        fence += QStringLiteral("    %1->>%2: message %3\n").arg(QLatin1String(names[i % 4]), QLatin1String(names[(i + 1) % 4])).arg(i);
    return fence + QStringLiteral("```\n\n");
}

struct Notes {
    QString page141 = realSizePage(141 * kilobyte);
    QString joined1MB = joinedRealPages(megabyte);
    QString prose1MB = plainProse(megabyte);
    QString joined5MB = joinedRealPages(5 * megabyte);
    QString joined2MB = joinedRealPages(2 * megabyte);
    QString page300 = joinedRealPages(300 * kilobyte);
    QString joined1_1MB = joinedRealPages(megabyte + megabyte / 10);
    QString withDiagram = sequenceDiagram(5000) + realSizePage(141 * kilobyte);
    QString withoutDiagram = realSizePage(141 * kilobyte);
};

const Notes &notes()
{
    static const Notes shared;
    return shared;
}

const QString &textOf(const QString &name)
{
    const Notes &n = notes();
    static const QHash<QString, const QString *> byName{
        {QStringLiteral("page141.md"), &n.page141},         {QStringLiteral("joined1MB.md"), &n.joined1MB},
        {QStringLiteral("prose1MB.md"), &n.prose1MB},       {QStringLiteral("joined5MB.md"), &n.joined5MB},
        {QStringLiteral("joined2MB.md"), &n.joined2MB},     {QStringLiteral("page300.md"), &n.page300},
        {QStringLiteral("joined1_1MB.md"), &n.joined1_1MB}, {QStringLiteral("withDiagram.md"), &n.withDiagram},
        {QStringLiteral("withoutDiagram.md"), &n.withoutDiagram}};
    return *byName.value(name);
}

BenchWindow &window()
{
    static BenchWindow *shared = [] {
        QList<std::pair<QString, QString>> files{{QStringLiteral("small.md"), QStringLiteral("# Small\n\nA short note.\n")}};
        for (const QString &name : {QStringLiteral("page141.md"), QStringLiteral("joined1MB.md"), QStringLiteral("prose1MB.md"),
                                    QStringLiteral("joined5MB.md"), QStringLiteral("joined2MB.md"), QStringLiteral("page300.md"),
                                    QStringLiteral("joined1_1MB.md"), QStringLiteral("withDiagram.md"),
                                    QStringLiteral("withoutDiagram.md")})
            files.append({name, textOf(name)});
        return new BenchWindow(files);
    }();
    return *shared;
}

// Where the typing happens: the end of the note, or the end of the first paragraph after its middle.
qsizetype placeIn(const QString &text, bool middle)
{
    if (!middle)
        return text.size();
    const qsizetype blank = text.indexOf(QStringLiteral("\n\n"), text.size() / 2);
    return blank < 0 ? text.size() : blank;
}

// The same text in Qt's own plain text widget, at the editor's size, with the keys.
struct PlainReference {
    QPlainTextEdit edit;
    PlainReference(const QString &text, QSize size)
    {
        edit.setPlainText(text);
        edit.resize(size);
        // The keys are sent to it straight; focus would also have the application's menu state
        // follow it, which a plain Qt program does not pay for.
        edit.setFocusPolicy(Qt::NoFocus);
        edit.show();
        previousKeys = std::exchange(BenchWindow::keysTo, &edit);
        BenchWindow::runUntilIdle(200);
    }
    ~PlainReference() { BenchWindow::keysTo = previousKeys; }
    QWidget *previousKeys = nullptr;
    void place(qsizetype offset)
    {
        QTextCursor cursor(edit.document());
        cursor.setPosition(int(std::min<qsizetype>(offset, edit.document()->characterCount() - 1)));
        edit.setTextCursor(cursor);
        edit.ensureCursorVisible();
        BenchWindow::runUntilIdle(100);
    }
};

TovelNSTextView &openAt(const QString &name, qsizetype offset)
{
    window().open(name);
    TovelNSTextView &view = *window().textView();
    view.setSelectedRange({offset, 0});
    view.scrollRangeToVisible({offset, 0});
    BenchWindow::runUntilIdle(200);
    return view;
}

// With TOVEL_BENCH_HOLD_TEXT set, a copy of the note's text is held from each key to the next, as
// the editor's and the store's drafts held it before they read it from the view: the next key
// then copies the whole note. The same sitting gives the cost with and without that copy.
struct TextHeldBetweenKeys {
    QString held;
    QMetaObject::Connection connection;
    explicit TextHeldBetweenKeys(TextStorage *storage)
    {
        if (qEnvironmentVariableIsEmpty("TOVEL_BENCH_HOLD_TEXT"))
            return;
        held = storage->string();
        connection = QObject::connect(storage, &TextStorage::didProcessEditing, [this, storage] { held = storage->string(); });
    }
    ~TextHeldBetweenKeys() { QObject::disconnect(connection); }
};

// With TOVEL_BENCH_PAINTS set, every widget's paints while the keys are typed are counted with
// the pixels they cover, and printed per key: what a key draws besides its own text.
struct PaintCensus : QObject {
    struct Tally {
        qint64 paints = 0;
        qint64 pixels = 0;
    };
    QMap<QString, Tally> byWidget;
    bool on = !qEnvironmentVariableIsEmpty("TOVEL_BENCH_PAINTS");
    PaintCensus()
    {
        if (on)
            qApp->installEventFilter(this);
    }
    ~PaintCensus() override
    {
        if (on)
            qApp->removeEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        const QWidget *widget = static_cast<QWidget *>(watched);
        // A label is known by the widget holding it, a plain widget by the classes above it.
        QString name = QString::fromLatin1(widget->metaObject()->className());
        if (qobject_cast<const QLabel *>(widget) && widget->parentWidget())
            name = QString::fromLatin1(widget->parentWidget()->metaObject()->className()) + QLatin1Char('>') + name;
        for (const QWidget *w = widget; w->parentWidget() && w->metaObject() == &QWidget::staticMetaObject && name.size() < 120;) {
            w = w->parentWidget();
            name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('>') + name;
        }
        qint64 pixels = 0;
        for (const QRect &rect : static_cast<QPaintEvent *>(event)->region())
            pixels += qint64(rect.width()) * rect.height();
        Tally &tally = byWidget[name];
        ++tally.paints;
        tally.pixels += pixels;
        return false;
    }
    void print(const char *what, qsizetype keys) const
    {
        if (!on)
            return;
        std::fprintf(stderr, "paints per key, %s:\n", what);
        for (auto it = byWidget.cbegin(); it != byWidget.cend(); ++it)
            std::fprintf(stderr, "  %-70s %6.2f paints %9.0f px\n", qPrintable(it.key()), double(it->paints) / double(keys),
                         double(it->pixels) / double(keys));
    }
};

void reportReference(benchmark::State &state, double tovelMs, double referenceMs)
{
    state.counters["tovel_ms"] = tovelMs;
    state.counters["qplaintextedit_ms"] = referenceMs;
    state.counters["ratio"] = referenceMs > 0 ? tovelMs / referenceMs : 0;
}

// Main-thread CPU per typed character until the window is idle again (the autosave and every
// debounced pass included), in the running window; the same keys in a QPlainTextEdit holding the
// same text are the reference.
void typing(benchmark::State &state, const QString &name, bool middle)
{
    const QString &text = textOf(name);
    const qsizetype at = placeIn(text, middle);
    TovelNSTextView &view = openAt(name, at);
    const QSize size = view.viewport()->size();
    TextHeldBetweenKeys holder(view.textStorage());
    double tovel = 0;
    int batches = 0;
    std::optional<PaintCensus> census(std::in_place);
    for (auto _ : state) {
        view.setFocus(Qt::OtherFocusReason);
        BenchWindow::perfControl("enable\n");
        const double perKey = BenchWindow::typePerKey(typed);
        BenchWindow::perfControl("disable\n");
        state.SetIterationTime(perKey / 1e3);
        tovel += perKey;
        ++batches;
    }
    census->print(qPrintable(name), typed.size() * batches);
    census.reset();
    PlainReference reference(text, size);
    reference.place(at);
    double plain = 0;
    for (int i = 0; i < batches; ++i)
        plain += BenchWindow::typePerKey(typed);
    reportReference(state, tovel / batches, plain / batches);
    state.SetLabel(QStringLiteral("%1 KB, %2").arg(text.size() / kilobyte).arg(middle ? QStringLiteral("middle") : QStringLiteral("end")).toStdString());
}

} // namespace

#define TYPING_BENCHMARK(Name, file, iterations)                                                                   \
    static void BM_Typing##Name##End(benchmark::State &state) { typing(state, QStringLiteral(file), false); }       \
    BENCHMARK(BM_Typing##Name##End)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iterations);        \
    static void BM_Typing##Name##Middle(benchmark::State &state) { typing(state, QStringLiteral(file), true); }     \
    BENCHMARK(BM_Typing##Name##Middle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iterations);

TYPING_BENCHMARK(Page141KB, "page141.md", 2)
TYPING_BENCHMARK(Joined1MB, "joined1MB.md", 2)
TYPING_BENCHMARK(Prose1MB, "prose1MB.md", 2)
TYPING_BENCHMARK(Joined5MB, "joined5MB.md", 1)

// Return at the end of a paragraph in the middle of a 1 MB note, then Backspace joining it again:
// the main-thread CPU of each until idle. The reference is the same pair in a QPlainTextEdit.
static void BM_ReturnAndBackspaceAtABlockBoundary1MB(benchmark::State &state)
{
    const QString name = QStringLiteral("joined1MB.md");
    const QString &text = textOf(name);
    const qsizetype at = placeIn(text, true);
    TovelNSTextView &view = openAt(name, at);
    const QSize size = view.viewport()->size();
    double returns = 0, backspaces = 0;
    int pairs = 0;
    std::optional<PaintCensus> census(std::in_place);
    // TOVEL_BENCH_PROFILE_KEY=return or =backspace has perf record that key alone.
    const QByteArray profiled = qgetenv("TOVEL_BENCH_PROFILE_KEY");
    // How many keys met the note's text held elsewhere too, so that their edit copied the note.
    QMap<QByteArray, int> metSharedText;
    const auto pressed = [&profiled, &view, &metSharedText](int key, const QString &text, const char *name) {
        if (view.textStorage()->string().data_ptr().isShared())
            ++metSharedText[name];
        const bool recorded = profiled.isEmpty() || profiled == name;
        if (recorded)
            BenchWindow::perfControl("enable\n");
        const double ms = BenchWindow::key(key, text);
        if (recorded)
            BenchWindow::perfControl("disable\n");
        return ms;
    };
    for (auto _ : state) {
        const double r = pressed(Qt::Key_Return, QStringLiteral("\r"), "return");
        const double b = pressed(Qt::Key_Backspace, QStringLiteral("\b"), "backspace");
        returns += r;
        backspaces += b;
        ++pairs;
        state.SetIterationTime(std::max(r, b) / 1e3);
    }
    BenchWindow::runUntilIdle(900);
    census->print("Return and Backspace", 2 * pairs);
    census.reset();
    PlainReference reference(text, size);
    reference.place(at);
    double plainReturns = 0, plainBackspaces = 0;
    for (int i = 0; i < pairs; ++i) {
        plainReturns += BenchWindow::key(Qt::Key_Return, QStringLiteral("\r"));
        plainBackspaces += BenchWindow::key(Qt::Key_Backspace, QStringLiteral("\b"));
    }
    state.counters["return_ms"] = returns / pairs;
    state.counters["backspace_ms"] = backspaces / pairs;
    state.counters["qpte_return_ms"] = plainReturns / pairs;
    state.counters["qpte_backspace_ms"] = plainBackspaces / pairs;
    state.counters["returns_copying"] = metSharedText.value("return");
    state.counters["backspaces_copying"] = metSharedText.value("backspace");
    state.SetLabel("the slower of the two per pair");
}
BENCHMARK(BM_ReturnAndBackspaceAtABlockBoundary1MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

namespace {

// Notes the first paint of a text view's page showing a note of at least `size` characters.
struct FirstPaint : QObject {
    qsizetype size;
    bool painted = false;
    explicit FirstPaint(qsizetype size) : size(size) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            if (auto *view = qobject_cast<TextView *>(watched->parent()); view && view->viewport() == watched && view->string().size() >= size)
                painted = true;
            if (auto *plain = qobject_cast<QPlainTextEdit *>(watched->parent()); plain && plain->viewport() == watched && plain->document()->characterCount() >= size)
                painted = true;
        }
        return false;
    }
};

// From choosing a note to its first painted screen: wall time and main-thread CPU. The reference
// is a QPlainTextEdit given the same text (setPlainText) and shown, to its first paint.
void openToFirstPaint(benchmark::State &state, const QString &name)
{
    const QString &text = textOf(name);
    double cpu = 0;
    double tovelWall = 0;
    int opened = 0;
    for (auto _ : state) {
        window().open(QStringLiteral("small.md"));
        VaultStore &store = window().app().store();
        const QString id = window().noteId(name);
        FirstPaint paint(text.size() - 1);
        QElapsedTimer wall;
        wall.start();
        const double start = BenchWindow::threadCpuMs();
        store.setSelectedNoteID(id);
        while (!paint.painted && wall.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        cpu += BenchWindow::threadCpuMs() - start;
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        tovelWall += seconds * 1e3;
        ++opened;
        BenchWindow::runUntilIdle(900);
    }
    double plainWall = 0;
    for (int i = 0; i < opened; ++i) {
        FirstPaint paint(text.size() - 1);
        QElapsedTimer wall;
        wall.start();
        auto *edit = new QPlainTextEdit;
        edit->resize(900, 800);
        edit->setPlainText(text);
        edit->show();
        while (!paint.painted && wall.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        plainWall += double(wall.nsecsElapsed()) / 1e6;
        delete edit;
    }
    state.counters["cpu_ms"] = cpu / opened;
    reportReference(state, tovelWall / opened, plainWall / opened);
    state.SetLabel(QStringLiteral("%1 KB").arg(text.size() / kilobyte).toStdString());
}

} // namespace

#define OPEN_BENCHMARK(Name, file, iterations)                                                                     \
    static void BM_OpenToFirstPaint##Name(benchmark::State &state) { openToFirstPaint(state, QStringLiteral(file)); } \
    BENCHMARK(BM_OpenToFirstPaint##Name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iterations);

OPEN_BENCHMARK(Page141KB, "page141.md", 5)
OPEN_BENCHMARK(Joined1MB, "joined1MB.md", 3)
OPEN_BENCHMARK(Joined2MB, "joined2MB.md", 3)
OPEN_BENCHMARK(Joined5MB, "joined5MB.md", 1)

// Caret Down on the last line shown of a 300 KB note, so that every press scrolls the view by a
// line: main-thread CPU per press until idle. The reference is the same in a QPlainTextEdit.
static void BM_CaretDownThatScrolls300KB(benchmark::State &state)
{
    const QString name = QStringLiteral("page300.md");
    TovelNSTextView &view = openAt(name, 0);
    const QSize size = view.viewport()->size();
    // Down until the view has begun to scroll.
    for (int i = 0; i < 200 && view.verticalScrollBar()->value() == 0; ++i)
        BenchWindow::key(Qt::Key_Down, QString(), 10);
    double total = 0;
    int presses = 0, scrolled = 0;
    for (auto _ : state) {
        const int before = view.verticalScrollBar()->value();
        const double ms = BenchWindow::key(Qt::Key_Down, QString(), 20);
        scrolled += view.verticalScrollBar()->value() != before;
        state.SetIterationTime(ms / 1e3);
        total += ms;
        ++presses;
    }
    PlainReference reference(textOf(name), size);
    reference.place(0);
    for (int i = 0; i < 200 && reference.edit.verticalScrollBar()->value() == 0; ++i)
        BenchWindow::key(Qt::Key_Down, QString(), 10);
    double plain = 0;
    for (int i = 0; i < presses; ++i)
        plain += BenchWindow::key(Qt::Key_Down, QString(), 20);
    reportReference(state, total / presses, plain / presses);
    state.counters["scrolling_presses"] = scrolled;
}
BENCHMARK(BM_CaretDownThatScrolls300KB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// The resident set after opening a 5 MB note, and after 80 typed characters and 50 Page Downs in it.
static void BM_MemoryAfterTyping5MB(benchmark::State &state)
{
    const QString name = QStringLiteral("joined5MB.md");
    for (auto _ : state) {
        TovelNSTextView &view = openAt(name, placeIn(textOf(name), true));
        BenchWindow::runUntilIdle(900);
        const qint64 opened = BenchWindow::residentBytes();
        QElapsedTimer wall;
        wall.start();
        for (int i = 0; i < 4; ++i) {
            view.setFocus(Qt::OtherFocusReason);
            BenchWindow::typePerKey(QStringLiteral("twenty characters ab"));
        }
        for (int i = 0; i < 50; ++i)
            BenchWindow::key(Qt::Key_PageDown, QString());
        BenchWindow::runUntilIdle(900);
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        const qint64 typedRss = BenchWindow::residentBytes();
        state.counters["rss_opened_MB"] = double(opened) / megabyte;
        state.counters["rss_typed_MB"] = double(typedRss) / megabyte;
        state.counters["growth_pct"] = opened > 0 ? 100.0 * double(typedRss - opened) / double(opened) : 0;
    }
}
BENCHMARK(BM_MemoryAfterTyping5MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Typing at the end of a 141 KB page with a 5,000-message sequence diagram at its top; the
// reference is the same page without the diagram, typed into in the same run.
static void BM_TypingBelowABigDiagram(benchmark::State &state)
{
    const QString with = QStringLiteral("withDiagram.md");
    const QString without = QStringLiteral("withoutDiagram.md");
    TovelNSTextView *view = &openAt(with, textOf(with).size());
    BenchWindow::runUntilIdle(2000);
    double diagram = 0;
    int batches = 0;
    for (auto _ : state) {
        view->setFocus(Qt::OtherFocusReason);
        const double perKey = BenchWindow::typePerKey(typed);
        state.SetIterationTime(perKey / 1e3);
        diagram += perKey;
        ++batches;
    }
    view = &openAt(without, textOf(without).size());
    double plain = 0;
    for (int i = 0; i < batches; ++i) {
        view->setFocus(Qt::OtherFocusReason);
        plain += BenchWindow::typePerKey(typed);
    }
    state.counters["with_diagram_ms"] = diagram / batches;
    state.counters["without_diagram_ms"] = plain / batches;
    state.counters["ratio"] = plain > 0 ? diagram / plain : 0;
}
BENCHMARK(BM_TypingBelowABigDiagram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

namespace {

double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The share of one core the whole process uses while a 1.1 MB note sits open with the caret in
// its middle and nobody types, over `seconds`, with the caret's shape and blink stored.
void idleCaret(benchmark::State &state, const QString &shape, const QString &blink)
{
    Preferences &defaults = window().app().store().defaults();
    defaults.setValue(QStringLiteral("TovelCaretShape"), shape);
    defaults.setValue(QStringLiteral("TovelCaretBlink"), blink);
    const QString name = QStringLiteral("joined1_1MB.md");
    TovelNSTextView &view = openAt(name, placeIn(textOf(name), true));
    view.setFocus(Qt::OtherFocusReason);
    BenchWindow::runUntilIdle(900);
    constexpr int seconds = 4;
    for (auto _ : state) {
        const double process = processCpuMs();
        const double thread = BenchWindow::threadCpuMs();
        QElapsedTimer wall;
        wall.start();
        // A real event loop sleeps between events; processEvents with a time limit returns at once
        // when nothing is pending, and a loop around it would measure its own spinning.
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        BenchWindow::perfControl("enable\n");
        loop.exec();
        BenchWindow::perfControl("disable\n");
        const double elapsed = double(wall.elapsed());
        state.counters["process_core_pct"] = 100.0 * (processCpuMs() - process) / elapsed;
        state.counters["main_thread_core_pct"] = 100.0 * (BenchWindow::threadCpuMs() - thread) / elapsed;
        state.SetIterationTime(elapsed / 1e3);
    }
    defaults.setValue(QStringLiteral("TovelCaretShape"), QStringLiteral("bar"));
    defaults.setValue(QStringLiteral("TovelCaretBlink"), QStringLiteral("off"));
    state.SetLabel((shape + QLatin1Char('/') + blink).toStdString());
}

} // namespace

static void BM_IdleCaret(benchmark::State &state)
{
    static const char *const shapes[] = {"bar", "block", "underline"};
    static const char *const blinks[] = {"standard", "off", "smooth"};
    idleCaret(state, QLatin1String(shapes[state.range(0)]), QLatin1String(blinks[state.range(1)]));
}
BENCHMARK(BM_IdleCaret)
    ->ArgsProduct({{0, 1, 2}, {0, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
