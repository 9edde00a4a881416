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
    if (defaults.boolValue(EditorView::spellCheckKey).value_or(true))
        SpellChecker::shared();
    TovelEditorFont::duoRegistered();
    const EditorFace face = EditorFace::stored(defaults.stringValue(EditorFace::editorKey));
    // Both are kept once measured; an editor asking meanwhile waits for the measurement under way.
    QThreadPool::globalInstance()->start([face] {
        TovelEditorFont::widthFactor(EditorTypeface(face, std::nullopt));
        TovelEditorFont::available(face);
    });
}

} // namespace FirstEditorReadiness
