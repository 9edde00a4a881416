#include "BenchStore.h"
#include "Tovel/Properties/PropertiesCardView.h"
#include "Tovel/Query/QueryResultView.h"
#include "TovelCore/Query/NoteQueryEngine.h"
#include "VaultGenerator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QTableWidget>
#include <QKeyEvent>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int generatedNotes = 9000;
constexpr int taskNotes = 1000;
const QString tableQuery = QStringLiteral("as: table\nwhere: kind = task\ncolumns: title, status, priority, owner, due");

void write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(data);
}

// A real store on a 10,000-note vault: 9,000 generated notes and 1,000 tasks with five properties
// each, which the table query yields. The derived indexes are built, as they are once a vault is open.
struct QueryRig : BenchStore {
    QueryRig()
    {
        const QString root = folder.filePath(QStringLiteral("vault"));
        VaultGenerator::generate(root, generatedNotes);
        QDir().mkpath(root + QStringLiteral("/Tasks"));
        static const char *statuses[] = {"open", "doing", "done", "waiting"};
        for (int i = 0; i < taskNotes; ++i) {
            const QString text = QStringLiteral("---\nkind: task\nstatus: %1\npriority: %2\nowner: Person %3\ndue: 2025-%4-%5\n---\n"
                                                "Task %6 and what it needs.\n")
                                     .arg(QString::fromLatin1(statuses[i % 4]))
                                     .arg(i % 5)
                                     .arg(i % 17)
                                     .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                     .arg(i);
            write(root + QStringLiteral("/Tasks/Task %1.md").arg(i), text.toUtf8());
        }
        open(root);
        store->reloadNotes();
        store->rebuildDerivedIndexes();
        executor.runAll();
        QCoreApplication::processEvents();
    }
};

QueryRig &queryRig()
{
    static QueryRig instance;
    return instance;
}

} // namespace

// Building the table of 1,000 rows and 5 columns, laid out for a 700-point column; the results
// come from the cache, as they do for every rebuild after the first.
static void BM_QueryTableViewBuild(benchmark::State &state)
{
    QueryRig &rig = queryRig();
    const NoteQuery query = NoteQuery::parse(tableQuery);
    {
        QueryResultView warm(*rig.store, query, {});
        if (warm.shownResults().size() != taskNotes)
            state.SkipWithError("the query does not yield the tasks");
    }
    for (auto _ : state) {
        auto view = std::make_unique<QueryResultView>(*rig.store, query, QueryResultView::OpenAction());
        view->resize(700, 400);
        view->layout()->activate();
        benchmark::DoNotOptimize(view->sizeHint());
        // What the building posted (layout requests, polish) belongs to it, as the event loop
        // handles it before anything else.
        QCoreApplication::sendPostedEvents();
        // Tearing down is not building; it is timed on its own below.
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QueryTableViewBuild)->Unit(benchmark::kMillisecond);

// Tearing the same table down again, as a rebuild does with the old one.
static void BM_QueryTableViewTeardown(benchmark::State &state)
{
    QueryRig &rig = queryRig();
    const NoteQuery query = NoteQuery::parse(tableQuery);
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<QueryResultView>(*rig.store, query, QueryResultView::OpenAction());
        view->resize(700, 400);
        view->layout()->activate();
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
        view.reset();
    }
}
BENCHMARK(BM_QueryTableViewTeardown)->Unit(benchmark::kMillisecond);

// The reference: Qt's own table widget with the same 1,000 rows of 5 texts, laid out the same way.
static void BM_QueryTableViewBuildQtTableWidget(benchmark::State &state)
{
    QueryRig &rig = queryRig();
    const NoteQuery query = NoteQuery::parse(tableQuery);
    const QList<QueryNote> notes = QueryResultView(*rig.store, query, {}).shownResults();
    for (auto _ : state) {
        QTableWidget table(int(notes.size()), int(query.columns.size()));
        for (int r = 0; r < notes.size(); ++r)
            for (int c = 0; c < query.columns.size(); ++c)
                table.setItem(r, c, new QTableWidgetItem(NoteQueryEngine::value(query.columns.at(c), notes.at(r)).value_or(QString())));
        table.resize(700, 400);
        table.resizeRowsToContents();
        benchmark::DoNotOptimize(table.sizeHint());
        QCoreApplication::sendPostedEvents();
    }
}
BENCHMARK(BM_QueryTableViewBuildQtTableWidget)->Unit(benchmark::kMillisecond);

// An evaluation of the same query that the cache answers: no engine run.
static void BM_QueryEvaluationCacheHit(benchmark::State &state)
{
    QueryRig &rig = queryRig();
    QueryResultView view(*rig.store, NoteQuery::parse(tableQuery), {});
    for (auto _ : state)
        benchmark::DoNotOptimize(view.results());
}
BENCHMARK(BM_QueryEvaluationCacheHit)->Unit(benchmark::kMicrosecond);

// The reference: what a miss costs, the engine's run over every note of the vault.
static void BM_QueryEvaluationEngineRun(benchmark::State &state)
{
    QueryRig &rig = queryRig();
    const NoteQuery query = NoteQuery::parse(tableQuery);
    const QHash<QString, QStringList> &tags = rig.store->index().tagsByNoteId();
    for (auto _ : state) {
        QList<QueryNote> notes;
        for (const TovelNote &note : rig.store->notes())
            notes.append(QueryNote(note, tags.value(note.id())));
        benchmark::DoNotOptimize(NoteQueryEngine::run(query, notes, QDateTime::currentDateTimeUtc(), QTimeZone::systemTimeZone()));
    }
}
BENCHMARK(BM_QueryEvaluationEngineRun)->Unit(benchmark::kMicrosecond);

namespace {

// One note with 50 properties of the kinds a card shows (text, numbers, dates, lists, flags),
// its card shown in a window with the first text row's field focused.
struct CardRig : BenchStore {
    QWidget window;
    std::unique_ptr<PropertiesCardView> card;
    QLineEdit *field = nullptr;

    CardRig()
    {
        const QString root = folder.filePath(QStringLiteral("vault"));
        QDir().mkpath(root);
        QString block = QStringLiteral("---\n");
        for (int i = 0; i < 50; ++i) {
            QString value;
            switch (i % 5) {
            case 0: value = QStringLiteral("some words %1").arg(i); break;
            case 1: value = QString::number(i * 3); break;
            case 2: value = QStringLiteral("2024-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')); break;
            case 3: value = QStringLiteral("[a%1, b%1]").arg(i); break;
            case 4: value = i % 2 ? QStringLiteral("true") : QStringLiteral("false"); break;
            }
            block += QStringLiteral("key%1: %2\n").arg(i, 2, 10, QLatin1Char('0')).arg(value);
        }
        write(root + QStringLiteral("/Card.md"), (block + QStringLiteral("---\nBody\n")).toUtf8());
        open(root);
        store->reloadNotes();
        store->rebuildDerivedIndexes();
        executor.runAll();
        window.resize(640, 2400);
        card = std::make_unique<PropertiesCardView>(*store, store->notesByID().value(QStringLiteral("Card.md")), false, &window);
        card->setGeometry(0, 0, 640, 2400);
        window.show();
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
        field = card->field(QStringLiteral("key00"));
        if (field) {
            field->setFocus();
            field->end(false);
        }
        QCoreApplication::processEvents();
    }
};

// Alternately a letter and a backspace, so the text keeps its length: one keystroke per
// iteration, with the events it posts (repaints, deferred deletes) handled.
void typeInto(benchmark::State &state, QWidget *target)
{
    bool letter = true;
    for (auto _ : state) {
        const int key = letter ? Qt::Key_A : Qt::Key_Backspace;
        const QString text = letter ? QStringLiteral("a") : QStringLiteral("\b");
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
        QCoreApplication::processEvents();
        letter = !letter;
    }
}

} // namespace

// A keystroke in one text field of a card with 50 property rows.
static void BM_PropertiesCardTypingWith50Rows(benchmark::State &state)
{
    CardRig rig;
    if (!rig.field || rig.card->rowKeys().size() != 50) {
        state.SkipWithError("the card does not show 50 rows with a field first");
        return;
    }
    typeInto(state, rig.field);
}
BENCHMARK(BM_PropertiesCardTypingWith50Rows)->Unit(benchmark::kMicrosecond);

// The reference: the same keystrokes in a lone line edit of Qt's in a window of the same size.
static void BM_PropertiesCardTypingQtLineEdit(benchmark::State &state)
{
    QWidget window;
    window.resize(640, 2400);
    auto *field = new QLineEdit(QStringLiteral("some words 0"), &window);
    field->setGeometry(10, 10, 400, 24);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QCoreApplication::processEvents();
    typeInto(state, field);
}
BENCHMARK(BM_PropertiesCardTypingQtLineEdit)->Unit(benchmark::kMicrosecond);
