#pragma once

#include "TovelText/AttributedString.h"
#include "TovelText/LayoutManagerDelegate.h"

#include <QObject>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class Scheduler;
class TextContainer;
class TextStorage;
namespace LayoutDetail {
struct ParagraphLayout;
}

// Lays out a text storage into a text container and draws it.
//
// Each paragraph (text up to and including LF, CR, CRLF, U+2029 or U+0085) is one QTextLayout over
// a display string: null glyphs are left out of it and a control glyph with a box becomes one
// no-break space stretched to the box's width with absolute letter spacing, so the characters of
// the storage never change and every query speaks in storage offsets. Every character has one
// glyph, so glyph and character indexes are the same numbers; the mapping functions exist so that
// callers read like the layout code they port.
//
// Layout is lazy and follows what is asked: an edit or a width change invalidates paragraphs but
// keeps their heights as estimates (a paragraph never laid out gets one from its length); a query
// lays out the paragraphs it touches plus a margin around them, and positions below rest on the
// heights above, exact or estimated. ensureLayoutForCharacterRange() makes everything up to the
// range exact. The rest is laid out in short slices when the event loop is idle (through the
// scheduler), each slice announced by layoutCompletedInBackground(). Only the most recently used
// paragraphs keep their lines and glyphs; the others keep their heights and are laid out again when
// asked. Paragraph lengths and heights are kept in Fenwick trees, so finding the paragraph of a
// character or of a point is logarithmic in the number of paragraphs.
//
// Coordinates are those of the text container: x from the container's left edge, y downwards from
// its top. A line fragment spans the container's width; its used rectangle covers the glyphs plus
// the line fragment padding. A glyph's location is relative to its fragment's origin, its y the
// baseline.
class LayoutManager : public QObject {
    Q_OBJECT
public:
    explicit LayoutManager(QObject *parent = nullptr);
    ~LayoutManager() override;

    TextStorage *textStorage() const { return m_textStorage; }

    void addTextContainer(TextContainer *container);
    void removeTextContainer(TextContainer *container);
    QList<TextContainer *> textContainers() const;
    TextContainer *textContainer() const { return m_textContainer; }

    LayoutManagerDelegate *delegate() const { return m_delegate; }
    void setDelegate(LayoutManagerDelegate *delegate) { m_delegate = delegate; }

    // The font of characters without a font attribute.
    Font defaultFont() const { return m_defaultFont; }
    void setDefaultFont(const Font &font);
    // The colour of text without a foreground colour.
    Color defaultForegroundColor() const { return m_defaultForegroundColor; }
    void setDefaultForegroundColor(const Color &color) { m_defaultForegroundColor = color; }
    // Which half of a light/dark colour pair drawing uses.
    bool darkAppearance() const { return m_darkAppearance; }
    void setDarkAppearance(bool dark);
    QColor resolvedColor(const Color &color) const { return color.resolved(m_darkAppearance); }

    // -- Glyphs
    qsizetype numberOfGlyphs() const;
    qsizetype glyphIndexForCharacter(qsizetype characterIndex) const;
    qsizetype characterIndexForGlyph(qsizetype glyphIndex) const;
    TextRange characterRangeForGlyphRange(TextRange glyphRange, TextRange *actualGlyphRange = nullptr) const;
    TextRange glyphRangeForCharacterRange(TextRange characterRange, TextRange *actualCharacterRange = nullptr) const;
    GlyphProperties propertyForGlyph(qsizetype glyphIndex);
    bool isNullGlyph(qsizetype glyphIndex) { return propertyForGlyph(glyphIndex).testFlag(GlyphProperty::null); }

    // -- Invalidation. Edits of the storage invalidate what they touch by themselves; changes of the
    // delegate's settings do not, the caller invalidates.
    void invalidateGlyphsForCharacterRange(TextRange characterRange, qsizetype changeInLength,
                                           TextRange *actualCharacterRange = nullptr);
    void invalidateLayoutForCharacterRange(TextRange characterRange, TextRange *actualCharacterRange = nullptr);
    void invalidateDisplayForCharacterRange(TextRange characterRange);
    void invalidateDisplayForGlyphRange(TextRange glyphRange) { invalidateDisplayForCharacterRange(glyphRange); }
    void ensureLayoutForCharacterRange(TextRange characterRange);
    void ensureLayoutForGlyphRange(TextRange glyphRange) { ensureLayoutForCharacterRange(glyphRange); }
    void ensureLayoutForTextContainer(TextContainer *container);
    // Whether every paragraph is laid out.
    bool hasLaidOutAll() const;
    // The top and bottom of the paragraphs holding the range at their current heights, exact or
    // estimated, laying nothing out; the bottom is infinite when the range reaches the text's end.
    std::pair<qreal, qreal> verticalSpanOfCharacterRange(TextRange characterRange) const;
    // The highest y at which text moved up or down (a paragraph's height changed, paragraphs came
    // or went) since the last call; infinity when nothing moved. Views redraw from there down.
    qreal takeTopOfMovedText();
    // Where background layout runs; null gives real timers. The scheduler must outlive the manager.
    void setScheduler(Scheduler *scheduler);
    // Holds background layout back while the text's attributes are still being set in slices:
    // laying the rest out before it is styled would lay it out twice. What is asked for is laid
    // out all the same.
    void setBackgroundLayoutHeld(bool held);

    // -- Line fragments
    QRectF lineFragmentRectForGlyph(qsizetype glyphIndex, TextRange *effectiveGlyphRange = nullptr);
    QRectF lineFragmentUsedRectForGlyph(qsizetype glyphIndex, TextRange *effectiveGlyphRange = nullptr);
    // The baseline offset of the glyph's fragment, from the fragment's top.
    qreal baselineOffsetForGlyph(qsizetype glyphIndex);
    TextContainer *textContainerForGlyph(qsizetype glyphIndex, TextRange *effectiveGlyphRange = nullptr);
    using LineFragmentVisitor = std::function<void(QRectF rect, QRectF usedRect, TextContainer *container, TextRange glyphRange, bool &stop)>;
    // Every line fragment holding a glyph of the range, top to bottom.
    void enumerateLineFragmentsForGlyphRange(TextRange glyphRange, const LineFragmentVisitor &body);
    // The empty line after a final paragraph separator (or of an empty text); empty rectangles when
    // there is none.
    QRectF extraLineFragmentRect();
    QRectF extraLineFragmentUsedRect();
    TextContainer *extraLineFragmentTextContainer();

    // -- Positions
    // The glyph's position: x from its fragment's left edge, y its baseline from the fragment's top.
    // Every glyph of a hidden run stands where the next shown glyph starts.
    QPointF locationForGlyph(qsizetype glyphIndex);
    // The rectangles that show the glyphs selected, one per visual run on each line fragment (a
    // selection across mixed directions is several pieces), as high as the fragments. Where the
    // selection goes on past a line's end, the rest of the fragment on the line's trailing side
    // is covered too. `selectedGlyphRange` is the whole selection the range is part of.
    void enumerateEnclosingRectsForGlyphRange(TextRange glyphRange, TextRange selectedGlyphRange, TextContainer *container,
                                              const std::function<void(QRectF rect, bool &stop)> &body);
    // The rectangle covering the glyphs, as high as their line fragments.
    QRectF boundingRectForGlyphRange(TextRange glyphRange, TextContainer *container);
    // The glyphs of the line fragments the rectangle touches.
    TextRange glyphRangeForBoundingRect(QRectF rect, TextContainer *container);
    TextRange glyphRangeForTextContainer(TextContainer *container);
    // The glyph nearest to the point and how far across it the point lies (0 at its leading edge,
    // 1 at its trailing edge).
    qsizetype glyphIndexForPoint(QPointF point, TextContainer *container, qreal *fractionOfDistanceThroughGlyph = nullptr);
    qsizetype characterIndexForPoint(QPointF point, TextContainer *container, qreal *fractionOfDistanceBetweenInsertionPoints = nullptr);
    // The insertion point nearest to the point: between two characters, never inside a cluster.
    qsizetype insertionIndexForPoint(QPointF point, TextContainer *container);
    // Whether the paragraph holding the character reads right to left (its first strong character
    // is right-to-left).
    bool isRightToLeftAt(qsizetype characterIndex);
    // The insertion point one step to the left or right on screen, in the visual order of mixed
    // directions; -1 when the paragraph has one direction only (logical steps do) or the step
    // leaves the paragraph.
    qsizetype insertionIndexForVisualStep(qsizetype characterIndex, bool towardsLeft);
    // The x of the insertion point before the character within the fragment (the caret's x).
    // `upstream` places an index that ends a wrapped line at that line's end.
    QRectF insertionPointRect(qsizetype characterIndex, bool upstream = false);
    QRectF usedRectForTextContainer(TextContainer *container);
    qreal defaultLineHeightForFont(const Font &font) const;
    qreal defaultBaselineOffsetForFont(const Font &font) const;

    // -- Temporary attributes: drawing only (find highlights, washes); they never change layout
    // and follow the text through edits.
    void setTemporaryAttributes(const TextAttributes &attributes, TextRange characterRange);
    void addTemporaryAttribute(const QString &key, const AttributeValue &value, TextRange characterRange);
    void addTemporaryAttributes(const TextAttributes &attributes, TextRange characterRange);
    void removeTemporaryAttribute(const QString &key, TextRange characterRange);
    void addTemporaryAttributeSpans(const QString &key, const QList<AttributedString::Span> &spans);
    // Several keys at once, replaced over `cleared`, in one pass; only what really changed is
    // redrawn.
    void addTemporaryAttributeSpans(const QList<AttributedString::KeySpans> &keys, const QList<TextRange> &cleared = {});
    AttributeValue temporaryAttribute(const QString &key, qsizetype characterIndex, TextRange *effectiveRange = nullptr) const;
    TextAttributes temporaryAttributes(qsizetype characterIndex, TextRange *effectiveRange = nullptr) const;
    const AttributedString &temporaryAttributeRuns() const { return m_temporary; }

    // The foreground colour drawn for runs carrying a link, in place of their own; absent draws
    // their own. A temporary foreground colour still wins.
    std::optional<Color> linkForegroundColor() const { return m_linkForeground; }
    void setLinkForegroundColor(const std::optional<Color> &color);

    // -- Drawing. `origin` is where the container's origin lies in the painter's coordinates.
    // The background pass fills background colours; the glyph pass draws glyphs, attachments,
    // underlines and strike-throughs. Subclasses add their own decorations by overriding.
    virtual void drawBackgroundForGlyphRange(QPainter &painter, TextRange glyphRange, QPointF origin);
    virtual void drawGlyphsForGlyphRange(QPainter &painter, TextRange glyphRange, QPointF origin);
    // Draws one underline: `glyphRange` lies within one line fragment; `underlineType` is an
    // UnderlineStyle bit set; `baselineOffset` is the fragment's baseline from its top.
    virtual void drawUnderlineForGlyphRange(QPainter &painter, TextRange glyphRange, int underlineType, qreal baselineOffset,
                                            QRectF lineFragmentRect, TextRange lineFragmentGlyphRange, QPointF containerOrigin);
    virtual void drawStrikethroughForGlyphRange(QPainter &painter, TextRange glyphRange, int strikethroughType, qreal baselineOffset,
                                                QRectF lineFragmentRect, TextRange lineFragmentGlyphRange, QPointF containerOrigin);
    virtual void fillBackgroundRectArray(QPainter &painter, const QList<QRectF> &rects, TextRange characterRange, const QColor &color);
    // Draws a horizontal decoration line from x1 to x2 at y: solid, dotted, dashed, double or
    // wavy as the style says.
    static void drawDecorationLine(QPainter &painter, int style, qreal x1, qreal x2, qreal y, qreal thickness, const QColor &color);

    // -- Fonts and paragraph styles as layout reads them.
    Font fontAt(qsizetype characterIndex) const;
    ParagraphStyle paragraphStyleAt(qsizetype characterIndex) const;

signals:
    // Layout was invalidated for the range (in the current text): views update their size and
    // redraw.
    void layoutInvalidated(TextRange characterRange);
    void displayInvalidated(TextRange characterRange);
    // Background layout replaced estimated heights: views update their size and keep their first
    // visible line in place.
    void layoutCompletedInBackground();

private:
    friend class TextStorage;
    friend class TextContainer;
    struct Private;

    void processEditing(TextStorage *storage, int mask, TextRange range, qsizetype changeInLength);
    void textStorageChanged();
    void textContainerChangedGeometry(TextContainer *container);
    void layoutParagraph(qsizetype index);
    void layoutExtraLineFragment();
    // The paragraph's lines and glyphs, laid out (with the margin around it when it was not).
    LayoutDetail::ParagraphLayout &paragraphLayout(qsizetype index);
    // Lays out the paragraphs that are not, around `index`, within the margin.
    void layOutAround(qsizetype index);
    // Makes every height up to and including the paragraph exact.
    void layOutThrough(qsizetype index);
    // The paragraph at the height, laid out, its position settled against what laying it out changed.
    qsizetype paragraphAtY(qreal y);
    void ensureExtraLineFragment();
    qreal estimatedHeight(qsizetype start, qsizetype length) const;
    void scheduleBackgroundLayout();
    void layOutInBackground();
    void evictLeastRecentlyUsed();
    // The paragraph and line of a glyph, laid out; false for an empty text.
    bool locate(qsizetype glyphIndex, qsizetype &paragraph, size_t &line);
    // The line fragment rectangle (or its used part) of the line holding the glyph.
    QRectF lineRectForGlyph(qsizetype glyphIndex, TextRange *effectiveGlyphRange, bool usedPart);
    TextRange withoutTrailingLineSeparators(TextRange range) const;

    TextStorage *m_textStorage = nullptr;
    TextContainer *m_textContainer = nullptr;
    LayoutManagerDelegate *m_delegate = nullptr;
    Font m_defaultFont;
    Color m_defaultForegroundColor;
    bool m_darkAppearance = false;
    AttributedString m_temporary;
    std::optional<Color> m_linkForeground;
    std::unique_ptr<Private> d;
};
