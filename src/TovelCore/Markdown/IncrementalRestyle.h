#pragma once

#include "TovelCore/Markdown/MarkdownNode.h"
#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What to style again after an edit, and the trees to style it with, so that typing costs work in
// proportion to the edited blocks rather than to the note.
//
// A note is cut at its restart points: the line starts of top-level blocks that follow a blank
// line. There the Markdown parser stands as it does at the start of a text, so a part between two
// restart points parses alone exactly as it parses inside the note, save for what reaches across
// the note: link reference definitions and footnotes. After an edit the parse runs from the restart
// point before the edited line until the new parse meets a restart point of the old one again (a
// fence or an HTML block the edit opened runs on to wherever it now closes). Those trees are parsed
// with the note's definition-bearing parts that bracket a label they use beside them, so
// references resolve as in a whole parse.
// When the edit touches a definition, the parts whose brackets use its label are styled again; an
// edit of a footnote mark styles the whole note, since footnotes are numbered through it.
//
// One instance per view: it remembers the last text it learned or planned. Not thread-safe.
class IncrementalRestyle {
public:
    // One stretch of the text to style again and the tree of its top-level blocks (a `document`
    // node whose children carry ranges in the whole text).
    struct Piece {
        TextRange range;
        MarkdownNode tree;
    };

    // Takes `text` as styled in full from `tree`, the parse of the whole text.
    void learn(const QString &text, const MarkdownNode &tree);
    // The stretches of `now` to style again since the text last learned or planned, in text
    // order (none for the same text), and remembers `now`. Absent when the whole text must be
    // styled: nothing learned, an edit longer than IncrementalHighlightScope::largestLocalEdit, one
    // inside the frontmatter or of a footnote mark; the caller then styles the whole text and calls
    // learn().
    // `changed`, when the caller has it already, is IncrementalHighlightScope::changedRange() of the
    // known text and `now`: comparing two texts as long as the note again costs a read of both.
    std::optional<QList<Piece>> plan(const QString &now, std::optional<TextRange> changed = std::nullopt);
    void forget();
    // Whether `text` is the text this instance knows its parts for.
    bool knows(const QString &text) const;
    // The restart points of the known text, ascending (0 first).
    QList<qsizetype> restartPoints() const;
    // The parts of the known text outside `range` (a run of whole parts) that define a label it
    // brackets, ascending: parsed beside it, the range's links resolve as in the whole text.
    QList<TextRange> definitionsFor(TextRange range) const;

    // Takes `text` knowing only its start: parses it up to the line end at or after `through` and
    // learns the parts that parse shows whole; the rest stays one unparsed part until refine() cuts
    // it. Answers where the unparsed rest starts (the text's length when none is left).
    qsizetype learnStart(const QString &text, qsizetype through);
    // Cuts about `characters` more of the unparsed rest into parts; answers whether any is left.
    // The rest is cut from a parse of its own start: a part's blocks start where they do in the
    // whole note because where a block starts depends on the lines above it alone.
    bool refine(qsizetype characters);
    bool hasUnparsed() const;
    // Where the unparsed rest starts; the text's length when there is none.
    qsizetype unparsedStart() const;
    // The parts that share a character with `range`.
    QList<TextRange> partsTouching(TextRange range) const;
    // `range` widened to the parts it touches.
    TextRange wholeParts(TextRange range) const;
    // The parts outside `range` (a run of whole parts) that its parse needs beside it: those that
    // define a label it brackets, and those that share a footnote with it. The unparsed rest is
    // never among them: parts styled meanwhile are styled again once it is cut.
    QList<TextRange> contextFor(TextRange range) const;
    // The trees of `ranges` (runs of whole parts of the known text, ascending, apart), each parsed
    // beside its context as the whole parse would make them.
    QList<Piece> piecesFor(const QList<TextRange> &ranges) const;
    // Finds now the labels by which each part reaches across the text, which are otherwise found
    // when first asked: for an instance learned on one thread and handed to another.
    void prepareLabels() const;

private:
    struct Part {
        qsizetype start = 0;
        bool definitions = false; // holds "]:": parsed beside every other part
        bool notes = false;       // holds "[^": parsed beside parts that hold one too
        bool unparsed = false;    // the rest of a text learned from its start: not yet cut
        mutable std::optional<QStringList> labels; // its bracketed labels, made when first asked
        // The labels by which it can change another part's parse: those it defines and its
        // footnote labels; made when first asked.
        mutable std::optional<QStringList> reaching;
    };

    qsizetype partEnd(qsizetype index) const;
    // Whether a parse that holds `notes` or not needs the part beside it.
    bool isContext(const Part &part, bool notes) const
    {
        return !part.unparsed && (part.definitions || (notes && part.notes));
    }
    Part partOf(qsizetype start, qsizetype end) const;
    const QStringList &labelsOf(qsizetype index) const;
    const QStringList &reachingLabelsOf(qsizetype index) const;
    // Whether the part defines any of `labels` or brackets a footnote label among them: only such
    // a part's definitions or footnote references can change what a parse of other parts makes
    // of theirs.
    bool sharesLabel(qsizetype index, const QStringList &labels) const;

    bool m_known = false;
    QString m_text;
    QList<Part> m_parts;
};
