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
// One instance per view: it remembers the parts of the last text it learned or planned, and that
// text's length, but not the text itself, which its caller keeps: holding a copy would keep the
// editor's text shared, so that each edit copied the whole note. Every call that reads the text is
// handed the text the instance knows, as it stands. Not thread-safe.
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
    // order, and takes `now` as the known text. `changed` is the range of `now` outside which it
    // is the known text, and `replaced` what that range held in the known text. Absent when the
    // whole text must be styled: nothing learned, an edit longer than
    // IncrementalHighlightScope::largestLocalEdit, one inside the frontmatter or of a footnote
    // mark, or an edit that does not fit the known length; the caller then styles the whole text
    // and calls learn().
    std::optional<QList<Piece>> plan(const QString &now, TextRange changed, QStringView replaced);
    void forget();
    // Whether the instance knows the parts of a text of `length` characters.
    bool knows(qsizetype length) const;
    // The restart points of the known text, ascending (0 first).
    QList<qsizetype> restartPoints() const;
    // The same one at a time: how many there are, the one at `index`, and the index of the first
    // one after `position` (their number when none).
    qsizetype restartPointCount() const { return m_parts.size(); }
    qsizetype restartPoint(qsizetype index) const { return startOf(index); }
    qsizetype firstRestartPointAfter(qsizetype position) const { return firstAfter(position); }
    // The parts of the known text outside `range` (a run of whole parts) that define a label it
    // brackets, ascending: parsed beside it, the range's links resolve as in the whole text.
    QList<TextRange> definitionsFor(const QString &text, TextRange range) const;

    // Takes `text` knowing only its start: parses it up to the line end at or after `through` and
    // learns the parts that parse shows whole; the rest stays one unparsed part until refine() cuts
    // it. Answers where the unparsed rest starts (the text's length when none is left).
    qsizetype learnStart(const QString &text, qsizetype through);
    // Cuts about `characters` more of the unparsed rest into parts; answers whether any is left.
    // The rest is cut from a parse of its own start: a part's blocks start where they do in the
    // whole note because where a block starts depends on the lines above it alone.
    bool refine(const QString &text, qsizetype characters);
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
    QList<TextRange> contextFor(const QString &text, TextRange range) const;
    // The trees of `ranges` (runs of whole parts of the known text, ascending, apart), each parsed
    // beside its context as the whole parse would make them.
    QList<Piece> piecesFor(const QString &text, const QList<TextRange> &ranges) const;
    // Finds now the labels by which each part reaches across the text, which are otherwise found
    // when first asked: for an instance learned on one thread and handed to another.
    void prepareLabels(const QString &text) const;

private:
    struct Part {
        // Where it starts, short of the pending move when it is at or after m_shiftFrom: read
        // through startOf().
        qsizetype storedStart = 0;
        bool definitions = false; // holds "]:": parsed beside every other part
        bool notes = false;       // holds "[^": parsed beside parts that hold one too
        bool unparsed = false;    // the rest of a text learned from its start: not yet cut
        mutable std::optional<QStringList> labels; // its bracketed labels, made when first asked
        // The labels by which it can change another part's parse: those it defines and its
        // footnote labels; made when first asked.
        mutable std::optional<QStringList> reaching;
    };

    // Where part `index` starts in the known text.
    qsizetype startOf(qsizetype index) const { return m_parts[index].storedStart + (index >= m_shiftFrom ? m_shift : 0); }
    // The first part that starts after `position`, or at or after it; the part count when none.
    qsizetype firstAfter(qsizetype position) const;
    qsizetype firstAtOrAfter(qsizetype position) const;
    // Lets the pending move start at part `index`, carrying it into the stored starts between.
    void moveShiftTo(qsizetype index);
    void clearShift();
    qsizetype partEnd(qsizetype index) const;
    // Whether a parse that holds `notes` or not needs the part beside it.
    bool isContext(const Part &part, bool notes) const
    {
        return !part.unparsed && (part.definitions || (notes && part.notes));
    }
    Part partOf(QStringView text, qsizetype start, qsizetype end) const;
    // A part's labels, read from `text` where the part stands moved by `shift`.
    const QStringList &labelsOf(QStringView text, qsizetype index, qsizetype shift = 0) const;
    const QStringList &reachingLabelsOf(QStringView text, qsizetype index, qsizetype shift = 0) const;
    // Whether the part defines any of `labels` or brackets a footnote label among them: only such
    // a part's definitions or footnote references can change what a parse of other parts makes
    // of theirs.
    bool sharesLabel(QStringView text, qsizetype index, const QStringList &labels, qsizetype shift = 0) const;

    bool m_known = false;
    qsizetype m_length = 0;
    // Up to where an edit of the known text is inside its frontmatter; none without one.
    std::optional<qsizetype> m_frontmatterReach;
    QList<Part> m_parts;
    // The parts from m_shiftFrom on stand m_shift further than stored: an edit moves the parts
    // after it by changing these two, and the stored starts take the move only between one
    // edit's place and the next's, so that a key costs in proportion to the distance from the last
    // edit in parts, not to the note.
    qsizetype m_shiftFrom = 0;
    qsizetype m_shift = 0;
};
