#pragma once

#include "TovelEditorKit/MarkdownHighlighter.h"

#include <QList>
#include <QString>
#include <optional>

class Preferences;

// The spacing density the user chose and the heading spacing it gives the live-preview styling.
// Read from the preferences each time; nothing is kept.
namespace TovelSpacing {

inline const QString densityKey = QStringLiteral("TovelSpacingDensity");

class Density {
public:
    enum Case : quint8 { compact, normal, comfortable };

    constexpr Density(Case value = normal) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<Density> allCases() { return {compact, normal, comfortable}; }
    // Exactly the three raw values.
    static std::optional<Density> fromRawValue(const QString &rawValue);
    QString rawValue() const;

    // The spacing table, in points, unrounded.
    QList<qreal> headingSpacingBefore() const;
    qreal headingSpacingAfter() const;
    qreal headingLineSpacing() const;
    qreal editorLineSpacing() const;

private:
    Case m_case;
};

// "compact" and "comfortable" as stored; anything else, and nothing, is normal.
Density density(const Preferences &defaults);
// The highlighter's heading style for a body size: sizes scaled from the body, the density's
// spacing rounded half away from zero, its heading line spacing as it stands.
MarkdownHighlighter::HeadingStyle headingStyle(qreal body, Density density);
// The line spacing of the editor's paragraphs, rounded half away from zero: 3, 5 or 7.
qreal editorLineSpacing(Density density);

} // namespace TovelSpacing
