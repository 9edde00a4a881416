// Opening a note in the editor's text view, styled, to its first painted screen. The window's own
// open shows a note of more than 10,000 links as plain text, which joined real pages of 2 MB and
// more are; the text view made by the editor's host styles any note, so the styled road is
// measured here at every size. The reference is Qt's plain text widget given the same text.
#include "RealPages.h"
#include "Tovel/Editor/TovelTextView.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelText/TextView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr qsizetype kilobyte = 1024;

const QString &noteOf(qsizetype kilobytes)
{
    static QHash<qsizetype, QString> made;
    auto found = made.find(kilobytes);
    if (found == made.end()) {
        found = made.insert(kilobytes, kilobytes < 1024 ? VaultGenerator::realSizePage(kilobytes * kilobyte)
                                                        : VaultGenerator::joinedRealPages(kilobytes * kilobyte));
    }
    return *found;
}

// The first paint of `widget`'s viewport.
struct ViewportPainted : QObject {
    QWidget *viewport = nullptr;
    bool painted = false;
    ViewportPainted() { qApp->installEventFilter(this); }
    ~ViewportPainted() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && viewport && watched == viewport)
            painted = true;
        return false;
    }
};

double untilPainted(ViewportPainted &paint, const QElapsedTimer &wall)
{
    while (!paint.painted && wall.elapsed() < 300000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(wall.nsecsElapsed()) / 1e6;
}

void styledOpen(benchmark::State &state)
{
    const QString &text = noteOf(state.range(0));
    double styled = 0;
    int opened = 0;
    for (auto _ : state) {
        VirtualClock clock;
        ManualScheduler queue(clock);
        Preferences defaults{QString()};
        QString draft = text;
        TovelTextViewHost host(queue, defaults);
        TovelTextView parent;
        parent.text = {[&draft] { return draft; }, [&draft](const QString &t) { draft = t; }};
        ViewportPainted paint;
        QElapsedTimer wall;
        wall.start();
        std::unique_ptr<TovelNSTextView> view(host.makeNSView(parent));
        paint.viewport = view->viewport();
        view->resize(900, 800);
        view->setCaretBlinks(false);
        view->show();
        const double ms = untilPainted(paint, wall);
        state.SetIterationTime(ms / 1e3);
        styled += ms;
        ++opened;
    }
    double plain = 0;
    for (int i = 0; i < opened; ++i) {
        ViewportPainted paint;
        QElapsedTimer wall;
        wall.start();
        QPlainTextEdit edit;
        paint.viewport = edit.viewport();
        edit.resize(900, 800);
        edit.setPlainText(text);
        edit.show();
        plain += untilPainted(paint, wall);
    }
    state.counters["tovel_ms"] = styled / opened;
    state.counters["qplaintextedit_ms"] = plain / opened;
    state.counters["ratio"] = plain > 0 ? styled / plain : 0;
    state.SetLabel(QStringLiteral("%1 KB").arg(text.size() / kilobyte).toStdString());
}

} // namespace

BENCHMARK(styledOpen)->Name("BM_StyledOpenToFirstPaint")->Arg(141)->Arg(1024)->Arg(2048)->Arg(5120)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
