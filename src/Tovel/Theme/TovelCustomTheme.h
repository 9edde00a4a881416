#pragma once

#include "TovelText/Color.h"

#include <QList>
#include <QString>

#include <optional>

class Preferences;

// The user's own theme: six colours as hex strings, two optional overrides and a light or dark
// wish. Stored as compact JSON text under "TovelCustomTheme".
struct TovelCustomTheme {
    QString windowBg;
    QString canvasBg;
    QString textPrimary;
    QString textSecondary;
    QString divider;
    QString accent;
    // Absent: the light accent is the lightened accent.
    std::optional<QString> accentLightOverride;
    bool prefersDark = false;
    // Absent: links use the accent.
    std::optional<QString> linkOverride;

    // A contrast measurement shown in Settings.
    struct Reading {
        QString label;
        qreal ratio = 1;
        friend bool operator==(const Reading &, const Reading &) = default;
    };

    static QString defaultsKey();

    // Stores the theme's JSON; a theme that cannot be encoded stores nothing.
    void save(Preferences &defaults) const;
    // Nothing when the key is missing, holds no string, or the JSON does not decode.
    static std::optional<TovelCustomTheme> load(const Preferences &defaults);

    // Six hex digits, optionally after "#", with spaces and tabs (not line breaks) around them.
    static std::optional<Color> nsColor(const QString &hex);
    // Six upper-case digits without "#"; "000000" for a colour without sRGB value.
    static QString hex(const Color &color);
    // Less saturated and a third of the way to full brightness; unparsable text comes back as given.
    static QString lightened(const QString &hex);

    // Text, quiet text and links on the page, and the selected row, each only when measurable.
    QList<Reading> readings() const;

    friend bool operator==(const TovelCustomTheme &, const TovelCustomTheme &) = default;
};
