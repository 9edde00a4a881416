#include "Tovel/Editor/TovelTextView.h"
#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelText/TextStorage.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

namespace {

// A vault whose note links 200 images, every other one to a file that is not there.
struct ImageNote {
    QTemporaryDir vault;
    QString note;

    explicit ImageNote(bool withImages)
    {
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        for (int i = 0; i < 200; ++i) {
            const QString name = QStringLiteral("pic-%1.png").arg(i);
            if (i % 2 == 0)
                picture.save(vault.filePath(name), "PNG");
            // The reference note holds the same text with no image syntax.
            note += withImages ? QStringLiteral("Paragraph %1 with ![figure](%2) in it.\n\n").arg(i).arg(name)
                               : QStringLiteral("Paragraph %1 with [figure](%2) in it.\n\n").arg(i).arg(name);
        }
    }
};

struct ImageEditor {
    VirtualClock clock;
    ManualScheduler queue{clock};
    Preferences defaults{QString()};
    QString draft;
    TovelTextViewHost host{queue, defaults};
    std::unique_ptr<TovelNSTextView> view;

    explicit ImageEditor(const ImageNote &note) : draft(note.note)
    {
        TovelTextView parent;
        parent.text = {[this] { return draft; }, [this](const QString &t) { draft = t; }};
        parent.vaultRoot = note.vault.path();
        parent.noteFolder = note.vault.path();
        view.reset(host.makeNSView(parent));
        view->resize(800, 600);
        view->setCaretBlinks(false);
    }
    ~ImageEditor() { view.reset(); }
};

void typeInTheMiddle(benchmark::State &state, bool withImages)
{
    const ImageNote note(withImages);
    ImageEditor editor(note);
    const QString shown = editor.view->string();
    if (withImages && shown.count(QChar(attachmentCharacter)) != 100)
        state.SkipWithError("the resolving half did not become pictures");
    editor.view->setSelectedRange({shown.indexOf(QStringLiteral("Paragraph 100")) + 3, 0});
    for (auto _ : state)
        editor.view->insertText(QStringLiteral("x"));
}

} // namespace

// One keystroke in a note with 200 image links, half of which resolve: the styling pass scans
// for images and tries each one still shown as source.
static void BM_EditorKeystrokeWithInlineImages(benchmark::State &state)
{
    typeInTheMiddle(state, true);
}
BENCHMARK(BM_EditorKeystrokeWithInlineImages)->Unit(benchmark::kMicrosecond);

// The reference: the same note with plain links in place of the images.
static void BM_EditorKeystrokeWithPlainLinks(benchmark::State &state)
{
    typeInTheMiddle(state, false);
}
BENCHMARK(BM_EditorKeystrokeWithPlainLinks)->Unit(benchmark::kMicrosecond);
