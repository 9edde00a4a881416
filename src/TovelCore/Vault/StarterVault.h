#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The guide notes and example board of a new user's starter vault. Supplies names and texts only;
// writing them is the caller's work.
namespace StarterVault {

enum class Device { mac, phone };

struct Note {
    QString title;
    QString body; // the whole file text, frontmatter included
    QString filename() const { return title + QStringLiteral(".md"); }
    friend bool operator==(const Note &, const Note &) = default;
};

inline const QString firstNote = QStringLiteral("Start Here");
inline const QString boardFilename = QStringLiteral("Example Board.canvas");

// "Start Here", "Linking Notes", "Daily Notes", "Tags and Properties".
QList<Note> notes(Device device);
// The JSON Canvas text of the example board.
QString board(Device device);
// The inner texts of the wikilinks in `text`, in order.
QStringList linkTargets(const QString &text);

} // namespace StarterVault
