#pragma once

#include "TovelText/LayoutManager.h"

class TextStorage;

// The live-preview editor's layout manager: turns the styling passes' attributes into drawing.
// Block and inline backgrounds, quote bars, rules, table grid lines, pictures and the text that
// stands in for hidden marks (bullets, numbers, callout titles, footnote numbers, the scene-break
// ornament, placeholders, the folded-notes summary) are all drawn in the background pass, under
// the glyphs; a zig-zag underline replaces the standard one where asked. It changes no layout.
// Nothing is cached: every pass reads the attributes afresh.
class EditorLayoutManager : public LayoutManager {
public:
    explicit EditorLayoutManager(QObject *parent = nullptr);

    // Fill block and inline backgrounds (code, highlights, pills). Off for hosts that want every
    // decoration but those fills.
    bool paintsCodeBackgrounds() const { return m_paintsCodeBackgrounds; }
    void setPaintsCodeBackgrounds(bool paints) { m_paintsCodeBackgrounds = paints; }

    void drawBackgroundForGlyphRange(QPainter &painter, TextRange glyphRange, QPointF origin) override;
    void drawUnderlineForGlyphRange(QPainter &painter, TextRange glyphRange, int underlineType, qreal baselineOffset,
                                    QRectF lineFragmentRect, TextRange lineFragmentGlyphRange, QPointF containerOrigin) override;

    // The first visible glyph at or after the character within its paragraph, or the paragraph's
    // last glyph when all up to it are hidden: where a row or an item really begins on screen.
    qsizetype firstLaidOutGlyph(qsizetype characterIndex);

private:
    void drawBlockBackgrounds(QPainter &painter, TextRange glyphRange, QPointF origin);
    void drawInlineBackgrounds(QPainter &painter, TextRange glyphRange, QPointF origin);
    void drawQuoteBar(QPainter &painter, const AttributeValue &value, TextRange run, QPointF origin);
    void drawSceneBreak(QPainter &painter, const AttributeValue &value, TextRange run, QPointF origin);
    void drawLabel(QPainter &painter, const QString &key, const AttributeValue &value, TextRange run, QPointF origin);
    void drawTableRow(QPainter &painter, const AttributeValue &value, TextRange run, QPointF origin);
    void drawBlockImage(QPainter &painter, const AttributeValue &value, TextRange run, QPointF origin);
    void drawThematicRule(QPainter &painter, const AttributeValue &value, TextRange run, QPointF origin);
    void drawFootnoteRule(QPainter &painter, const AttributeValue &value, TextRange run, QPointF origin);

    // A folded section's body shows nothing: its decorations are skipped like its glyphs.
    bool isFolded(qsizetype character) const;
    QList<TextRange> withoutFolds(TextRange run) const;

    Font fontAtRun(qsizetype character, qreal fallbackSize) const;
    qreal padding() const;

    bool m_paintsCodeBackgrounds = false;
};
