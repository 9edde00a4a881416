#pragma once

#include "TovelEditorKit/EditorCaretStyle.h"
#include "TovelText/Color.h"

#include <QList>
#include <QString>

#include <optional>

// The editor caret's colour and style as the user chose them. Read each time the editor sets up
// or refreshes its caret; nothing is cached.
namespace TovelCaret {

// A colour choice, for the caret and for the selection alike.
class Colour {
public:
    enum Case : quint8 { accent, ink, toneA, toneB, toneC, toneD, custom };

    constexpr Colour(Case value = accent) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<Colour> allCases() { return {accent, ink, toneA, toneB, toneC, toneD, custom}; }
    // What the menu bar offers: every choice but custom.
    static QList<Colour> presets() { return {accent, ink, toneA, toneB, toneC, toneD}; }
    // Exact raw values only.
    static std::optional<Colour> fromRawValue(const QString &rawValue);
    // A stored value: raw values, the older names "amber", "green", "blue" and "red" for the
    // tones, and the accent for anything else or nothing.
    static Colour stored(const std::optional<QString> &value);

    QString rawValue() const;
    // A tone is named after its hue, which follows the accent.
    QString label() const;
    // The colour of the choice; the custom choice parses `customHex` and falls back to the accent.
    Color nsColor(const std::optional<QString> &customHex) const;

private:
    Case m_case;
};

// "TovelCaretColour" and "TovelCaretCustom".
Colour colourChoice();
Color colour();
// From "TovelCaretShape", "TovelCaretWeight" and "TovelCaretBlink"; unknown values take the defaults.
EditorCaretStyle style();

} // namespace TovelCaret
