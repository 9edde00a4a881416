#pragma once

#include "Tovel/Overlay/PopupMenuChrome.h"
#include "TovelCore/Editing/BlockFormat.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class AttributedString;
class Clock;
class CompletionPopupRow;

// The popup that opens after a "/" typed at the start of a line: the block formats, a fixed set of
// insertions and one command per callout kind, filtered by the text typed after the slash. The
// pane owns the partial and the highlight, moves the highlight and runs the chosen command; this
// view only draws the matches and reports a clicked row.
class SlashCommandView : public QWidget {
    Q_OBJECT
public:
    struct SlashCommand {
        // A command that runs its own action instead of inserting.
        enum class Special { footnote, lineBreak };

        QUuid id;
        QString title;
        QString symbol;
        // The first "|" marks where the caret goes; empty for block formats.
        QString insertion;
        std::optional<BlockFormat> blockFormat;
        QStringList keywords;
        std::optional<Special> special;

        // The first line of the text the command makes, as the key hint shows it.
        QString syntaxPreview() const;
        // The Markdown the command writes, without its caret mark.
        QString madeText() const;
        // The Markdown the "Makes" sample is judged by: an insertion up to its caret mark, so that
        // an inline mark shows as its opening mark.
        QString sampleText() const;
    };

    static constexpr qreal width = 250;

    // The catalogue of the process: built once, on first use, with the dates of that moment
    // (from `clock`, which matters only then).
    static const QList<SlashCommand> &all(const Clock &clock);
    static const QList<SlashCommand> &all();
    // The catalogue as built at `now`.
    static QList<SlashCommand> catalogue(const QDateTime &now);
    // Title matches in catalogue order, then keyword matches; plain case-insensitive containment
    // of the partial trimmed of horizontal space.
    static QList<SlashCommand> matches(const QString &partial);

    // "8 of n" from nine matches on; none below.
    static std::optional<QString> countHint(qsizetype matchCount);
    // The "Makes" hint of the highlighted command; none when the index lies outside the matches.
    static QList<PopupHint> syntaxHint(const QList<SlashCommand> &matches, int highlightedIndex);

    using Choose = std::function<void(const SlashCommand &)>;
    SlashCommandView(const QString &partial, int highlightedIndex, Choose onChoose, QWidget *parent = nullptr);

    const QString &partial() const { return m_partial; }
    int highlightedIndex() const { return m_highlightedIndex; }
    void setPartial(const QString &partial);
    void setHighlightedIndex(int index);

    PopupMenuChrome *chrome() const { return m_chrome; }
    // The rows as drawn, in order; empty when nothing matches.
    QList<CompletionPopupRow *> rows() const { return m_rows; }
    // The "No matching commands" note, shown instead of rows.
    QWidget *emptyNote() const { return m_emptyNote; }

private:
    void rebuild();

    QString m_partial;
    int m_highlightedIndex;
    Choose m_onChoose;
    PopupMenuChrome *m_chrome = nullptr;
    QList<CompletionPopupRow *> m_rows;
    QPointer<QWidget> m_emptyNote;
};

// The key-hint text of a styled sample, its attributes as text formats.
PopupHint::Attributed popupAttributed(const AttributedString &sample);
