#include "Tovel/Editor/FirstEditorReadiness.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/TovelEditorFont.h"
#include "TovelCore/Support/CustomFontPreference.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelText/SpellChecker.h"

#include <QFontDatabase>
#include <QThreadPool>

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

} // namespace FirstEditorReadiness
