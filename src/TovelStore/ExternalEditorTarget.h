#pragma once

#include <QString>

namespace ExternalEditor {

// Where a file handed to another application went.
struct Target {
    enum class Kind {
        chosen,           // the external editor chosen in the settings (`application`)
        systemDefault,    // the desktop's default application for the file
        wouldReopenTovel, // that application is this one: nothing was opened
        refused,          // opening the file could run it (a program, a script): nothing was opened
    };
    Kind kind = Kind::systemDefault;
    QString application; // the chosen editor's path; empty for the other kinds

    static Target chosen(QString application) { return {Kind::chosen, std::move(application)}; }
    static Target systemDefault() { return {Kind::systemDefault, {}}; }
    static Target wouldReopenTovel() { return {Kind::wouldReopenTovel, {}}; }
    static Target refused() { return {Kind::refused, {}}; }

    friend bool operator==(const Target &, const Target &) = default;
};

} // namespace ExternalEditor
