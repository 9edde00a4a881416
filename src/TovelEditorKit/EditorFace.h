#pragma once

#include "TovelText/FontRegistry.h"
#include "TovelText/SystemFonts.h"

#include <QList>
#include <QString>
#include <optional>

// The five built-in faces the editor and the reading view set their text in. Two are system
// faces; three come from the application's bundle of font files and fall back to system faces until
// those are registered. The raw values are stored in the preferences.
class EditorFace {
public:
    enum Case { sans, serif, monoSans, monoSerif, duo };

    constexpr EditorFace(Case value) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static inline const QString editorKey = QStringLiteral("TovelEditorFace");
    static inline const QString readerKey = QStringLiteral("TovelReaderFace");

    static const QList<EditorFace> &allCases();

    // The case name; only an exact case name converts back (raw values are case-sensitive).
    QString rawValue() const;
    static std::optional<EditorFace> fromRawValue(const QString &rawValue);
    // The face for a stored value: `sans` when it is missing or unrecognised.
    static EditorFace stored(const std::optional<QString> &rawValue);

    QString label() const;
    QString caption() const;
    FontDesign systemDesign() const;
    // The PostScript name of the face's font in the bundle; none for the system faces.
    std::optional<QString> bundledName() const;
    // Whether headings are set in the face itself (bold) rather than in the highlighter's fonts.
    bool typesetsHeadingsInFace() const;

    // The face's font at the size. Never fails: a bundled face not found by name falls back to a
    // system face. `lookup` finds fonts by PostScript name; none means the process's registry.
    Font font(qreal size, const FontRegistry::Lookup &lookup = {}) const;
    // The bold font of a monospaced face; none for the others, whose headings keep their own fonts.
    std::optional<Font> headingFont(qreal size, const FontRegistry::Lookup &lookup = {}) const;

    // Registers the folder's files whose extension, in any case, is "ttf" for this process. True
    // when at least one was found; false when the folder cannot be listed or holds none.
    static bool registerFonts(const QString &folder);

private:
    Case m_case;
};
