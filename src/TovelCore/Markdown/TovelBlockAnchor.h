#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QString>
#include <optional>

// Block anchors: " ^name" at the end of a block's last line names that block, so that other notes
// can link to it ("[[Title#^name]]") or embed it ("![[Title#^name]]"). A block is a run of
// consecutive non-blank lines.
namespace TovelBlockAnchor {

// Blanks, "^", a name of letters, digits 0-9, "_" and "-", optional trailing blanks, end of line.
// Always used in multi-line mode; group 1 is the name.
QString pattern();

struct Anchor {
    QString name;    // without "^"
    qsizetype line;  // 0-based; every kind of line terminator counts
    TextRange range; // the whole match, leading blanks included
    friend bool operator==(const Anchor &, const Anchor &) = default;
};

// Why a proposed anchor name can't be used; description() is the message for the user.
struct Refusal {
    enum Case { alreadyUsed, empty, badCharacters, looksMachineMade };
    Case kind;
    qsizetype onLine = 0; // for alreadyUsed: the 0-based line of the anchor that has the name

    static Refusal alreadyUsedOnLine(qsizetype line) { return {alreadyUsed, line}; }
    QString description() const;
    friend bool operator==(const Refusal &, const Refusal &) = default;
};

QList<Anchor> anchors(const QString &text);
// Absent when `name` may be used as a new anchor of the note `text`.
std::optional<Refusal> validate(const QString &name, const QString &text);
// A name made from the block's first words that validate() accepts, as far as one can be made.
QString suggestedName(const QString &block, const QString &text);
// The text of the block that the anchor `name` (case matters) ends, without its anchors.
std::optional<QString> blockText(const QString &name, const QString &text);
// The name in a link fragment such as "^name"; absent unless it begins with "^" and has more.
std::optional<QString> nameFromAnchor(const QString &fragment);
bool isBlockReference(const QString &fragment);
std::optional<QString> resolve(const QString &fragment, const QString &text);
QString stripAnchor(const QString &text);

} // namespace TovelBlockAnchor

// "Copy Link to This Block": finds the block at the caret, gives it an anchor when it has none,
// and makes the link to it.
namespace BlockReferenceCommand {

struct Result {
    QString name;
    TextRange editedRange;
    QString replacement; // empty when the block's own anchor was reused
    bool reusedExistingAnchor = false;

    bool changesTheDocument() const { return !replacement.isEmpty(); }
    friend bool operator==(const Result &, const Result &) = default;
};

struct LineSpan {
    qsizetype first;
    qsizetype last;
    friend bool operator==(const LineSpan &, const LineSpan &) = default;
};

// The "\n"-separated lines of the block around the selection's start; absent on a blank line.
std::optional<LineSpan> blockLines(const QString &text, TextRange selection);
std::optional<QString> blockText(const QString &text, TextRange selection);
// The anchor of the block at the selection: its existing one, else a new one named `name` (or a
// suggested name). Absent when there is no block or the name is refused.
std::optional<Result> anchor(const QString &text, TextRange selection, const std::optional<QString> &name = std::nullopt);
QString link(const QString &noteTitle, const QString &anchor, bool embed = false);

} // namespace BlockReferenceCommand
