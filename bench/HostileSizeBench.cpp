#include "BenchStore.h"
#include "BenchSupport.h"
#include "Tovel/Editor/EditorView.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/Inspector/NoteInspectorView.h"
#include "Tovel/Properties/PropertiesCardView.h"
#include "Tovel/Window/ContentViewFactory.h"
#include "Tovel/Window/PaneChoice.h"
#include "Tovel/Window/WorkingWindow.h"
#include "Shared/UIComponents/EmptyStateView.h"
#include "TovelCore/Vault/FrontmatterCodec.h"
#include "TovelCore/Support/Clock.h"
#include "TovelCore/Support/Executor.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Support/StyledLinkLimit.h"
#include "TovelCore/Vault/SystemFolders.h"
#include "TovelCore/Vault/Vault.h"
#include "TovelEditorKit/WritingAidsController.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/SpellChecker.h"
#include "TovelText/TextView.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>

namespace {

constexpr int linkers = 300;
const QString hubId = QStringLiteral("Hub.md");

// A store on a vault of a hub and 300 notes whose four paragraphs each link to it.
struct HubRig : BenchStore {
    QString root;

    HubRig()
    {
        root = folder.filePath(QStringLiteral("vault"));
        QDir().mkpath(root);
        for (int i = 0; i < linkers; ++i) {
            QByteArray text;
            for (int p = 0; p < 4; ++p)
                text += "Paragraph " + QByteArray::number(p) + " of linker " + QByteArray::number(i) + " points at [[Hub]].\n\n";
            write(QStringLiteral("Linker %1.md").arg(i), text);
        }
        write(hubId, "The hub.\n");
        open(root);
        store->reloadNotes();
        store->rebuildDerivedIndexes();
        settle();
    }

    void settle()
    {
        executor.runAll();
        QCoreApplication::processEvents();
    }

    void write(const QString &id, const QByteArray &data) const
    {
        QFile file(root + QLatin1Char('/') + id);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(id));
        file.write(data);
    }
};

HubRig &hubRig()
{
    static HubRig instance;
    return instance;
}

// One save of the hub on the window's thread, with no inspector (the reference), a hidden one and
// a shown one on its backlinks. Limit: a save costs the same with the inspector as without.
void BM_SaveWithInspector(benchmark::State &state)
{
    HubRig &r = hubRig();
    r.store->setInspectorTab(VaultStore::InspectorTab::backlinks);
    r.store->setIsInspectorShown(state.range(0) == 2);
    std::unique_ptr<NoteInspectorView> view;
    if (state.range(0) > 0)
        view = std::make_unique<NoteInspectorView>(*r.store, r.store->notesByID().value(hubId));
    r.settle();
    int round = 0;
    for (auto _ : state) {
        TovelNote hub = r.store->notesByID().value(hubId);
        hub.body = QStringLiteral("The hub, saved %1 times.\n").arg(++round);
        r.store->save(hub);
        r.settle();
    }
    view.reset();
    r.store->setIsInspectorShown(false);
    static const char *labels[] = {"no inspector (reference)", "inspector hidden", "inspector shown, 300 backlinks"};
    state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(BM_SaveWithInspector)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

QString deepBlock(int depth)
{
    QString block = QStringLiteral("---\n");
    for (int level = 0; level < depth; ++level)
        block += QString(level * 2, u' ') + QStringLiteral("k%1:").arg(level) + (level + 1 == depth ? QStringLiteral(" end\n") : QStringLiteral("\n"));
    return block + QStringLiteral("---\n");
}

QString manyKeysBlock(int keys)
{
    QString block = QStringLiteral("---\n");
    for (int key = 0; key < keys; ++key)
        block += QStringLiteral("key%1: value %1\n").arg(key);
    return block + QStringLiteral("---\n");
}

// The properties card built for a note whose block is nested 2,000 levels deep or holds 200,000
// keys. Limit: one pass over the block, reading only the keys shown; the card lists at most 500
// rows, nests 32 levels and makes at most 24 rows in one turn of the event loop.
void BM_PropertiesCardOnHostileBlock(benchmark::State &state)
{
    HubRig &r = hubRig();
    const QString text = (state.range(0) == 0 ? deepBlock(2000) : manyKeysBlock(200000)) + QStringLiteral("Body.\n");
    const FrontmatterCodec::Split split = FrontmatterCodec::split(text);
    const TovelNote note(QStringLiteral("Hostile.md"), r.root + QStringLiteral("/Hostile.md"), split.frontmatter.values, split.body,
                         std::nullopt, split.frontmatter.raw);
    // The timed part is the card's first turn; the rows it makes in later turns of the event loop
    // and its removal are timed one turn at a time, and the longest turn is reported.
    double longestLaterTurn = 0;
    double removal = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        auto card = std::make_unique<PropertiesCardView>(*r.store, note, false);
        state.PauseTiming();
        for (qsizetype made = -1; made != card->rowKeys().size();) {
            made = card->rowKeys().size();
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents();
            longestLaterTurn = std::max(longestLaterTurn, turn.nsecsElapsed() / 1e6);
        }
        rows = card->rowKeys().size();
        QElapsedTimer gone;
        gone.start();
        card.reset();
        QCoreApplication::processEvents();
        removal = std::max(removal, gone.nsecsElapsed() / 1e6);
        state.ResumeTiming();
    }
    state.counters["longest_later_turn_ms"] = longestLaterTurn;
    state.counters["removal_ms"] = removal;
    state.counters["rows"] = double(rows);
    state.SetLabel(state.range(0) == 0 ? "2,000 levels deep" : "200,000 keys");
}
BENCHMARK(BM_PropertiesCardOnHostileBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reference: the block split and flattened alone, as loading the note does.
void BM_FrontmatterSplitOfHostileBlock(benchmark::State &state)
{
    const QString text = (state.range(0) == 0 ? deepBlock(2000) : manyKeysBlock(200000)) + QStringLiteral("Body.\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(FrontmatterCodec::split(text).frontmatter.values.size());
    state.SetLabel(state.range(0) == 0 ? "2,000 levels deep" : "200,000 keys");
}
BENCHMARK(BM_FrontmatterSplitOfHostileBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One line of prose two million characters long, as a pasted log or an encoded picture makes.
QString veryLongLine()
{
    QString line;
    while (line.size() < 2'000'000)
        line += QStringLiteral("A sentence of plain words with a mispelled word that runs on and on. ");
    return line;
}

Preferences &aidsOn()
{
    static Preferences defaults{QString()};
    defaults.setValue(WritingAidsSettings::tovel().enabledKey(), true);
    defaults.setValue(WritingAidsSettings::tovel().rhythmKey(), true);
    return defaults;
}

// A key typed at the end of the very long line and the frame painted after it, with the spelling
// and the writing aids on, as the editor has them. Limit: lines past the checked length are
// neither spell-checked nor analysed, and painting lays no paragraph out again; reference: Qt's
// plain-text editor typing at the end of the same line.
void BM_KeyAtTheEndOfAVeryLongLine(benchmark::State &state)
{
    QImage frame(800, 600, QImage::Format_ARGB32_Premultiplied);
    if (state.range(0) == 1) {
        QPlainTextEdit edit;
        edit.resize(800, 600);
        edit.show();
        edit.setPlainText(veryLongLine());
        edit.moveCursor(QTextCursor::End);
        edit.ensureCursorVisible();
        edit.viewport()->render(&frame);
        for (auto _ : state) {
            edit.insertPlainText(QStringLiteral("x"));
            edit.viewport()->render(&frame);
        }
        state.SetLabel("QPlainTextEdit (reference)");
        return;
    }
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    ManualExecutor executor;
    TextView view;
    view.setCaretBlinks(false);
    view.resize(800, 600);
    view.show();
    view.setSpellChecker(SpellChecker::enchant(SpellChecker::preferredLanguages()));
    view.setContinuousSpellCheckingEnabled(true);
    view.setString(veryLongLine());
    WritingAidsController aids;
    aids.setScheduler(&scheduler);
    aids.setExecutor(&executor);
    aids.setDefaults(&aidsOn());
    aids.attach(&view);
    aids.analyseNow();
    view.setSelectedRange({view.string().size(), 0});
    view.scrollRangeToVisible({view.string().size(), 0});
    view.viewport()->render(&frame);
    for (auto _ : state) {
        view.insertText(QStringLiteral("x"));
        aids.textDidChange();
        view.viewport()->render(&frame);
    }
    state.SetLabel("editor text view, spelling and writing aids on");
}
BENCHMARK(BM_KeyAtTheEndOfAVeryLongLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// Opening "/" as a vault: the refusal is all the window does. Limit: refused before anything is read.
void BM_SystemFolderRefusal(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SystemFolders::refusal(QStringLiteral("/")).has_value());
    state.SetLabel("\"/\" refused");
}
BENCHMARK(BM_SystemFolderRefusal)->Unit(benchmark::kMicrosecond);

// A folder one entry past the walk's limit, as a build or download folder chosen by mistake is:
// 250,001 empty files beside one note.
const QString &crowdedFolder()
{
    static QTemporaryDir folder;
    static const QString root = [] {
        const QString path = folder.filePath(QStringLiteral("crowded"));
        QDir().mkpath(path + QStringLiteral("/build"));
        QFile note(path + QStringLiteral("/Plan.md"));
        if (!note.open(QIODevice::WriteOnly))
            qFatal("cannot write the note");
        note.write("A note among far too many other files.\n");
        const QByteArray build = QFile::encodeName(path + QStringLiteral("/build"));
        for (qsizetype i = 0; i <= Vault::entryLimit; ++i) {
            const int file = ::open((build + "/object-" + QByteArray::number(i) + ".o").constData(), O_CREAT | O_WRONLY, 0644);
            if (file < 0)
                qFatal("cannot make the generated files");
            ::close(file);
        }
        return path;
    }();
    return root;
}

// Choosing that folder as a vault, as the launcher's panel hands it over: the walk stops at the
// entry limit and the folder is refused with the reason. The time is the window's thread's: the
// checks before the walk and the refusal after it; the walk itself (a worker's, timed apart as
// walk_ms) is the reference for what the window would otherwise wait. Limit: the walk reads at
// most 250,000 entries and the window's thread does no more than a frame of it.
void BM_OpeningAFolderPastTheEntryLimit(benchmark::State &state)
{
    const QString &folder = crowdedFolder();
    BenchStore rig;
    rig.open(folder);
    bool refused = false;
    double walkMs = 0;
    for (auto _ : state) {
        rig.store->openAndBookmark(folder);
        state.PauseTiming();
        QElapsedTimer walk;
        walk.start();
        rig.executor.runBackground();
        walkMs += double(walk.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
        rig.executor.runMain();
        refused = rig.store->errorMessage().has_value();
        state.PauseTiming();
        rig.store->setErrorMessage(std::nullopt);
        state.ResumeTiming();
    }
    if (!refused)
        state.SkipWithError("the folder was not refused");
    state.counters["entries_read"] = double(Vault::entryLimit);
    state.counters["walk_ms"] = walkMs / double(state.iterations());
    state.SetLabel("250,001 files: refused; time on the window's thread");
}
BENCHMARK(BM_OpeningAFolderPastTheEntryLimit)->Unit(benchmark::kMillisecond)->Iterations(5);

// A vault of twenty notes beside a build folder that takes it to 1,000 entries short of the
// walk's limit.
const QString &nearlyFullVault()
{
    static QTemporaryDir folder;
    static const QString root = [] {
        const QString path = folder.filePath(QStringLiteral("nearly-full"));
        QDir().mkpath(path + QStringLiteral("/build"));
        for (int i = 0; i < 20; ++i) {
            QFile note(path + QStringLiteral("/Note %1.md").arg(i));
            if (!note.open(QIODevice::WriteOnly))
                qFatal("cannot write the note");
            note.write("A note beside a build folder.\n");
        }
        const QByteArray build = QFile::encodeName(path + QStringLiteral("/build"));
        for (qsizetype i = 0; i < Vault::entryLimit - 1000; ++i) {
            const int file = ::open((build + "/object-" + QByteArray::number(i) + ".o").constData(), O_CREAT | O_WRONLY, 0644);
            if (file < 0)
                qFatal("cannot make the generated files");
            ::close(file);
        }
        return path;
    }();
    return root;
}

// The store reading that vault again on the window's thread, as it does after some of its own
// writes: one walk of the folder for its notes and folders. The reference (old_road_ms) is the
// road it replaced, one walk for the folders and another for the notes, timed in the same run.
void BM_ReloadingAVaultNearTheEntryLimit(benchmark::State &state)
{
    const QString &folder = nearlyFullVault();
    BenchStore rig;
    rig.open(folder);
    const Vault vault(folder);
    double oldRoadMs = 0;
    for (auto _ : state) {
        rig.store->reloadNotes();
        state.PauseTiming();
        QElapsedTimer old;
        old.start();
        benchmark::DoNotOptimize(vault.listFolderPaths());
        benchmark::DoNotOptimize(vault.loadAllNotes());
        oldRoadMs += double(old.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    if (rig.store->notes().size() != 20)
        state.SkipWithError("the notes were not read");
    state.counters["old_road_ms"] = oldRoadMs / double(state.iterations());
    state.SetLabel("20 notes in 249,000 entries: reload on the window's thread");
}
BENCHMARK(BM_ReloadingAVaultNearTheEntryLimit)->Unit(benchmark::kMillisecond)->Iterations(5);

// A note of `count` wiki links to one note, a hundred to a line.
QString linksNote(int count)
{
    QString text;
    text.reserve(qsizetype(count) * 10);
    for (int link = 1; link <= count; ++link)
        text += link % 100 == 0 ? QStringLiteral("[[Hub]]\n") : QStringLiteral("[[Hub]] ");
    return text;
}

// Opening a note of a million links in the editor and painting its first frame. Past the link
// limit (10,000) it opens as plain text; a note just at the limit opens styled (the reference for
// what the limit allows), and Qt's plain-text editor shows the million links for comparison.
void BM_OpeningANoteOfAMillionLinks(benchmark::State &state)
{
    HubRig &r = hubRig();
    const int links = state.range(0) == 1 ? int(StyledLinkLimit::limit) : 1'000'000;
    const QString text = linksNote(links);
    QImage frame(900, 700, QImage::Format_ARGB32_Premultiplied);
    if (state.range(0) == 2) {
        for (auto _ : state) {
            QPlainTextEdit edit;
            edit.resize(900, 700);
            edit.show();
            edit.setPlainText(text);
            edit.viewport()->render(&frame);
        }
        state.SetLabel("QPlainTextEdit, a million links (reference)");
        return;
    }
    const TovelNote note(QStringLiteral("Links.md"), r.root + QStringLiteral("/Links.md"), {}, text);
    for (auto _ : state) {
        EditorView view(*r.store, note, std::nullopt);
        view.resize(900, 700);
        view.show();
        QCoreApplication::processEvents();
        view.render(&frame);
        state.PauseTiming();
        r.settle();
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) == 1 ? "editor, 10,000 links, styled" : "editor, a million links, plain text");
}
BENCHMARK(BM_OpeningANoteOfAMillionLinks)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// A key typed at the end of the note of a million links, opened as plain text, and the frame
// painted after it. Limit: a frame (16 ms); reference: Qt's plain-text editor typing at the end of
// the same text.
void BM_KeyInANoteOfAMillionLinks(benchmark::State &state)
{
    HubRig &r = hubRig();
    const QString text = linksNote(1'000'000);
    QImage frame(900, 700, QImage::Format_ARGB32_Premultiplied);
    if (state.range(0) == 1) {
        QPlainTextEdit edit;
        edit.resize(900, 700);
        edit.show();
        edit.setPlainText(text);
        edit.moveCursor(QTextCursor::End);
        edit.ensureCursorVisible();
        for (auto _ : state) {
            edit.insertPlainText(QStringLiteral("x"));
            edit.viewport()->render(&frame);
        }
        state.SetLabel("QPlainTextEdit (reference)");
        return;
    }
    const TovelNote note(QStringLiteral("Links.md"), r.root + QStringLiteral("/Links.md"), {}, text);
    EditorView view(*r.store, note, std::nullopt);
    view.resize(900, 700);
    view.show();
    QCoreApplication::processEvents();
    TextView &textView = *view.textView();
    textView.setSelectedRange({textView.string().size(), 0});
    textView.scrollRangeToVisible({textView.string().size(), 0});
    view.render(&frame);
    for (auto _ : state) {
        textView.insertText(QStringLiteral("x"));
        QCoreApplication::processEvents();
        view.render(&frame);
    }
    r.settle();
    state.SetLabel("editor, plain text");
}
BENCHMARK(BM_KeyInANoteOfAMillionLinks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// The link index over a note of a million links, as loading or saving it builds it; reference: the
// same index over a note of as many characters and no links.
void BM_LinkIndexOfAMillionLinks(benchmark::State &state)
{
    QString text = linksNote(1'000'000);
    if (state.range(0) == 1)
        text.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')'));
    const QList<TovelNote> notes{TovelNote(QStringLiteral("Links.md"), QStringLiteral("/tmp/Links.md"), {}, text)};
    for (auto _ : state)
        benchmark::DoNotOptimize(NoteIndex(notes));
    state.SetLabel(state.range(0) == 1 ? "as many characters, no links (reference)" : "a million links");
}
BENCHMARK(BM_LinkIndexOfAMillionLinks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

const QString hugeId = QStringLiteral("Huge.md");
const QString smallId = QStringLiteral("Small.md");

// A vault of a 50 MB note (generated lines, a link on each) and a small one, loaded by the store
// as opening the vault loads it, shown in the working window with the small note selected.
struct HugeNoteRig : BenchStore {
    QString root;
    double loadMs = 0;
    qint64 hugeCharacters = 0;
    std::unique_ptr<WorkingWindow> window;

    HugeNoteRig()
    {
        root = folder.filePath(QStringLiteral("vault"));
        QDir().mkpath(root);
        const QByteArray line = "A line of an enormous generated note, far past what anyone edits in one piece. [[Small]]\n";
        QFile huge(root + QLatin1Char('/') + hugeId);
        if (!huge.open(QIODevice::WriteOnly))
            qFatal("cannot write the huge note");
        const QByteArray block = line.repeated(10'000);
        while (huge.size() < 50 * 1024 * 1024)
            huge.write(block);
        hugeCharacters = huge.size();
        huge.close();
        QFile small(root + QLatin1Char('/') + smallId);
        if (!small.open(QIODevice::WriteOnly))
            qFatal("cannot write the small note");
        small.write("Small.\n");
        small.close();

        BenchSupport::resetPeakMemory();
        QElapsedTimer load;
        load.start();
        open(root);
        store->reloadNotes();
        executor.runAll();
        loadMs = double(load.nsecsElapsed()) / 1e6;
        window = std::make_unique<WorkingWindow>(*store, ContentViewFactory::standard(*store));
        window->resize(1200, 800);
        window->show();
        choose(smallId);
        executor.runAll();
        QCoreApplication::processEvents();
    }

    // The note chosen as the sidebar or the switcher chooses it: the store's selection, then the
    // window brought in line with it, as the content view does on that change.
    void choose(const QString &id)
    {
        store->setSelectedNoteID(id);
        executor.runMain();
        window->refresh();
        QCoreApplication::processEvents();
    }

    bool noticeShown() const
    {
        for (EmptyStateView *view : window->findChildren<EmptyStateView *>())
            if (view->isVisible() && view->titleLabel()->text().contains(QStringLiteral("too large to open")))
                return true;
        return false;
    }
};

// Choosing the 50 MB note in the window: the window's thread's time until the pane shows the
// notice past the size limit (the editor opens notes of up to 10,000,000 characters), and the
// program's peak memory from loading the vault on. The reference is the same road to the small
// note beside it, which opens in the editor. Limit: a frame (16 ms) to the notice.
void BM_OpeningANoteOf50MB(benchmark::State &state)
{
    // Made for each run, so that its peak memory is its own and its window goes before the
    // application does.
    HugeNoteRig r;
    const bool reference = state.range(0) == 1;
    const QString target = reference ? smallId : hugeId;
    const QString away = reference ? hugeId : smallId;
    QImage frame(1200, 800, QImage::Format_ARGB32_Premultiplied);
    bool noticed = false;
    for (auto _ : state) {
        state.PauseTiming();
        r.choose(away);
        r.executor.runAll();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        r.choose(target);
        r.window->render(&frame);
        noticed = r.noticeShown();
    }
    if (noticed == reference)
        state.SkipWithError(reference ? "the small note showed the size notice" : "the 50 MB note showed no size notice");
    state.counters["load_ms"] = r.loadMs;
    state.counters["characters"] = double(r.hugeCharacters);
    BenchSupport::reportPeakMemory(state);
    state.SetLabel(reference ? "the small note beside it, opened in the editor (reference)"
                             : "50 MB note: the notice past the size limit");
}
BENCHMARK(BM_OpeningANoteOf50MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
