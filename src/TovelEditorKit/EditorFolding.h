#pragma once

#include "TovelEditorKit/EditorAttributes.h"
#include "TovelCore/Markdown/MarkdownSections.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <optional>

class LayoutManager;
class QPainter;
class TextStorage;
class TextView;

// Folds heading sections of the live-preview editor without changing a character: a folded
// body carries the folded-body attribute, which the layout delegate turns into hidden glyphs on
// lines without height, and a pill after the heading shows that text is hidden. A fold is
// remembered by its section's position and title and matched again against the current text
// whenever it is needed, so it survives restyling and edits elsewhere. One folding object serves
// one text view; without that view every operation does nothing.
class EditorFolding {
public:
    // The attribute's value is true; only its presence counts.
    static inline const QString &attribute = EditorAttribute::foldedBody;

    struct Marker {
        QRectF rect; // in the text view's document coordinates
        int index;   // the section's index
    };

    explicit EditorFolding(TextView *textView);

    bool hasFolds() const { return !m_folded.isEmpty(); }
    // The offset defaults to the start of the selection.
    bool foldSection(std::optional<qsizetype> caret = std::nullopt);
    bool unfoldSection(std::optional<qsizetype> caret = std::nullopt);
    // Unfolds if it can, otherwise folds; true when either happened.
    bool toggleSection(std::optional<qsizetype> caret = std::nullopt);
    bool isFolded(const MarkdownSection &section) const;
    void unfoldAll();
    // Writes the folded state into the storage and the layout; the host calls it after every
    // restyle.
    void reapply();
    // The folded sections matched against the current text; folds that no longer match are
    // forgotten.
    QList<MarkdownSection> foldedSections();

    // The layout delegate's two hooks: a folded body's characters are hidden glyphs except its
    // line breaks, and its line fragments have no height.
    static bool hidesGlyph(qsizetype index, const TextStorage &storage);
    static bool collapse(LayoutManager &layoutManager, QRectF &lineFragmentRect, QRectF &lineFragmentUsedRect,
                         qreal &baselineOffset, TextRange glyphRange);
    // A folded line's fragment, for a caller that has already found the line folded.
    static void collapseLine(QRectF &lineFragmentRect, QRectF &lineFragmentUsedRect, qreal &baselineOffset);

    // Moves carets out of folded bodies: forwards to a body's end, backwards to just before its
    // start. Selections of some length stay as they are.
    QList<TextRange> adjust(const QList<TextRange> &ranges);
    // Unfolds every folded section whose body the range about to change touches.
    void unfoldIfEdited(TextRange range);
    // Draws the pills after the folded headings in view; `rect` (document coordinates) is being
    // redrawn.
    void drawMarkers(QPainter &painter, const QRectF &rect);
    // Unfolds the section whose pill (with 2 points to spare) is under the point; the host stops
    // handling the click when this is true.
    bool markerHit(QPointF point);

    const QList<TextRange> &painted() const { return m_painted; }
    const QList<Marker> &markers() const { return m_markers; }

private:
    struct Identity {
        int index;
        QString title;
        friend bool operator==(const Identity &, const Identity &) = default;
    };

    std::optional<MarkdownSection> sectionAt(std::optional<qsizetype> caret) const;
    const QList<MarkdownSection> &currentSections();

    QPointer<TextView> m_textView;
    QList<Identity> m_folded;
    QList<TextRange> m_painted;
    QList<Marker> m_markers;
    qsizetype m_lastCaret = 0;
    // The sections of the text last asked about: matching runs several times per keystroke over
    // the same text.
    QString m_sectionsText;
    QList<MarkdownSection> m_sections;
    bool m_sectionsValid = false;
};
