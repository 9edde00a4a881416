#include "Tovel/Editor/FirstEditorReadiness.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/TovelEditorFont.h"
#include "TovelCore/Support/CustomFontPreference.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelText/SpellChecker.h"

#include "Shared/Themes/ZanthTheme.h"
#include "TovelText/Font.h"

#include <QFontDatabase>
#include <QPointer>
#include <QTextLayout>
#include <QThreadPool>
#include <QTimer>

#include <memory>

namespace FirstEditorReadiness {

void prepare(const Preferences &defaults, QThreadPool &workers)
{
    // The faces go first: the window waits for them before it shows. The installed fonts are read
    // in the same go, which the window's first layout would otherwise wait for.
    workers.start([] {
        TovelEditorFont::duoRegistered();
        QFontDatabase::families();
    });
    if (defaults.boolValue(EditorView::spellCheckKey).value_or(true))
        SpellChecker::shared();
}

void awaitFaces()
{
    TovelEditorFont::duoRegistered();
}

void measureFaces(const Preferences &defaults, QThreadPool &workers)
{
    const EditorFace face = EditorFace::stored(defaults.stringValue(EditorFace::editorKey));
    // Both are kept once measured; an editor asking meanwhile waits for the measurement under way.
    workers.start([face] {
        TovelEditorFont::widthFactor(EditorTypeface(face, std::nullopt));
        TovelEditorFont::available(face);
    });
}

namespace {

// Long enough for the window's first paint and its first events to come first.
constexpr int firstWarmDelayMs = 300;
// Between two fonts, so that a key pressed meanwhile waits for one font at most.
constexpr int warmIntervalMs = 20;

// What the editor's fonts draw first: letters, the list and callout glyphs (some found only in a
// fallback face) and the punctuation the typography puts in.
const QString warmText = QStringLiteral("Ag 1 \u2022\u25E6\u2013\u2014\u201C\u201D\u2026\u00B7");

void shape(const QFont &font)
{
    QTextLayout layout(warmText, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

void warmNext(std::shared_ptr<QList<QFont>> fonts, QPointer<QObject> context)
{
    if (!context || fonts->isEmpty())
        return;
    shape(fonts->takeFirst());
    QTimer::singleShot(warmIntervalMs, context.data(), [fonts, context] { warmNext(fonts, context); });
}

} // namespace

void warmEditorFonts(const Preferences &defaults, QObject *context)
{
    const EditorFace face = EditorFace::stored(defaults.stringValue(EditorFace::editorKey));
    const qreal size = TovelEditorFont::storedSize(defaults);
    const QFont body = face.font(size).qfont();
    QFont bold = body;
    bold.setWeight(QFont::Bold);
    QFont italic = body;
    italic.setItalic(true);
    auto fonts = std::make_shared<QList<QFont>>(QList<QFont>{
        body,
        bold,
        italic,
        Font::monospacedFont(size).qfont(),
        Font::systemFont(TovelDocumentTitle::size, QFont::DemiBold).qfont(),
        Font::monospacedFont(TovelDocumentTitle::pathSize).qfont(),
        Font::systemFont(Font::systemFontSize()).qfont(),
        Font::systemFont(Font::smallSystemFontSize()).qfont(),
        Font::systemFont(12, QFont::Medium).qfont(),
        Font::systemFont(13, QFont::DemiBold).qfont(),
    });
    QTimer::singleShot(firstWarmDelayMs, context, [fonts, context = QPointer<QObject>(context)] { warmNext(fonts, context); });
}

} // namespace FirstEditorReadiness
