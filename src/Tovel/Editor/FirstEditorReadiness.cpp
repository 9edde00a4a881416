#include "Tovel/Editor/FirstEditorReadiness.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/TovelEditorFont.h"
#include "TovelCore/Support/CustomFontPreference.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelText/SpellChecker.h"

#include <QThreadPool>

namespace FirstEditorReadiness {

void prepare(const Preferences &defaults)
{
    const EditorFace face = EditorFace::stored(defaults.stringValue(EditorFace::editorKey));
    // Each is done once; a caller asking meanwhile waits for the one under way. The faces go
    // first: the window waits for them before it shows, the dictionary only at the first key.
    QThreadPool::globalInstance()->start([face] {
        TovelEditorFont::duoRegistered();
        TovelEditorFont::widthFactor(EditorTypeface(face, std::nullopt));
        TovelEditorFont::available(face);
    });
    if (defaults.boolValue(EditorView::spellCheckKey).value_or(true))
        SpellChecker::shared();
}

void awaitFaces()
{
    TovelEditorFont::duoRegistered();
}

} // namespace FirstEditorReadiness
