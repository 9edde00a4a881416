#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// An application's desktop entry (".desktop" file): the keys of its "[Desktop Entry]" group that
// the shell uses. Values are kept as written; `Exec` is turned into an argument vector only by
// `arguments`, never handed to a shell.
struct DesktopEntry {
    QString path;
    QString type;
    QString name;
    QString localizedName; // the Name[...] that best matches the user's language; empty when none
    QString exec;
    QStringList mimeTypes;
    bool hidden = false;

    friend bool operator==(const DesktopEntry &, const DesktopEntry &) = default;

    // The entry in the file; none when it cannot be read or has no "[Desktop Entry]" group.
    // `locale` is the user's language as "ll_CC@modifier" (any part may be missing).
    static std::optional<DesktopEntry> read(const QString &path, const QString &locale);
    static std::optional<DesktopEntry> parse(const QString &path, const QString &text, const QString &locale);

    // The program and its arguments to open `file`: the Exec value unescaped and split by the
    // desktop entry rules, with %f, %F, %u and %U each giving `file` as one whole argument (the
    // file goes last when the line has none) and every other field code dropped. None when the
    // line does not parse: unbalanced quotes, a reserved character outside quotes, a file code
    // inside a longer argument or inside quotes, or an empty program.
    static std::optional<QStringList> arguments(const QString &exec, const QString &file);

    // The user's language for Name[...]: LC_ALL, LC_MESSAGES or LANG, else the system locale.
    static QString userLocale();

    // The name to show for an application: its localised Name, else its Name, else its file name
    // without ".desktop".
    static QString displayName(const QString &path);
};
