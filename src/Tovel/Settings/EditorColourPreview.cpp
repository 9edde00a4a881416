/*
 * Lays out and paints one sample line from the stored caret, selection and font preferences.
 * runs() cuts the line into stretches, and both sizeHint() and paintEvent() walk them with the
 * same measurements from font() and caret(), so the size asked for fits what is drawn. No
 * preference is cached: each getter reads the store again, and a change only has to trigger a new
 * layout and repaint.
 */
#include "Tovel/Settings/EditorColourPreview.h"

#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Settings/PreferenceFollower.h"
#include "Tovel/Theme/TovelCaret.h"
#include "Tovel/Theme/TovelSelection.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "Tovel/TovelEditorFont.h"
#include "TovelCore/Support/CustomFontPreference.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelEditorKit/EditorTypeface.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr qreal sampleSize = 17;
constexpr qreal minimumGlyphWidth = 6;
constexpr qreal minimumUnderline = 1.5;
constexpr int sidePadding = 14;
constexpr int verticalPadding = 12;
constexpr qreal cardRadius = 8;

// The descender counts as negative, below the baseline, so subtracting it adds its depth: 13 and
// -4 give 17.
qreal lineHeight(const Font &font)
{
    return font.ascender() - font.descender();
}
} // namespace

EditorColourPreview::EditorColourPreview(Kind kind, Preferences &defaults, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_defaults(defaults)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(kind == Kind::caret ? QStringLiteral("Caret preview") : QStringLiteral("Selection preview"));
    // Any preference that a getter below reads has to be in this list, or the card stays stale
    // after a change. updateGeometry() is needed as well as update(), because font, caret shape
    // and weight alter sizeHint().
    followPreferences(this, defaults,
                      {QStringLiteral("TovelCaretShape"), QStringLiteral("TovelCaretWeight"), QStringLiteral("TovelCaretColour"),
                       QStringLiteral("TovelCaretCustom"), QStringLiteral("TovelSelectionColour"),
                       QStringLiteral("TovelSelectionCustom"), QStringLiteral("TovelTheme"), EditorFace::editorKey,
                       CustomFontPreference::familyKey},
                      [this] {
                          updateGeometry();
                          update();
                      });
    // An applied theme changes colours but no measurements, so a repaint is enough.
    connect(&TovelThemeManager::Events::shared(), &TovelThemeManager::Events::applied, this, [this] { update(); });
}

QString EditorColourPreview::string(const QString &key, const QString &fallback) const
{
    return m_defaults.stringValue(key).value_or(fallback);
}

// Values the enums do not recognise are drawn as a bar of regular weight.
EditorCaretStyle EditorColourPreview::style() const
{
    EditorCaretStyle style;
    style.shape = EditorCaretStyle::Shape::fromRawValue(string(QStringLiteral("TovelCaretShape"), {}))
                      .value_or(EditorCaretStyle::Shape::bar);
    style.weight = EditorCaretStyle::Weight::fromRawValue(string(QStringLiteral("TovelCaretWeight"), {}))
                       .value_or(EditorCaretStyle::Weight::regular);
    return style;
}

Font EditorColourPreview::font() const
{
    const EditorFace face = EditorFace::stored(m_defaults.stringValue(EditorFace::editorKey));
    const EditorTypeface typeface(face, CustomFontPreference::stored(m_defaults.stringValue(CustomFontPreference::familyKey)));
    if (typeface.isCustom())
        return typeface.font(sampleSize);
    return TovelEditorFont::resolve(face, sampleSize, m_defaults);
}

Color EditorColourPreview::caretColour() const
{
    return TovelCaret::Colour::stored(m_defaults.stringValue(QStringLiteral("TovelCaretColour")))
        .nsColor(m_defaults.stringValue(QStringLiteral("TovelCaretCustom")));
}

Color EditorColourPreview::washColour() const
{
    return TovelSelection::background(TovelCaret::Colour::stored(m_defaults.stringValue(QStringLiteral("TovelSelectionColour"))),
                                      m_defaults.stringValue(QStringLiteral("TovelSelectionCustom")));
}

EditorColourPreview::CaretGlyph EditorColourPreview::caret(const QString &before) const
{
    const Font sample = font();
    const EditorCaretStyle chosen = style();
    const qreal height = lineHeight(sample);
    const qreal glyphWidth = std::max(sample.width(before), minimumGlyphWidth);
    const qreal thickness = chosen.weight.width();
    switch (chosen.shape) {
    case EditorCaretStyle::Shape::block:
        return {chosen.shape, QSizeF(glyphWidth, height), QRectF(0, 0, glyphWidth, height), before};
    case EditorCaretStyle::Shape::underline: {
        const qreal strip = std::max(thickness, minimumUnderline);
        return {chosen.shape, QSizeF(glyphWidth, height), QRectF(0, height - strip, glyphWidth, strip), before};
    }
    case EditorCaretStyle::Shape::bar:
        break;
    }
    return {chosen.shape, QSizeF(thickness, height), QRectF(0, 0, thickness, height), QString()};
}

QList<EditorColourPreview::Run> EditorColourPreview::runs() const
{
    using K = Run::Kind;
    if (m_kind == Kind::caret) {
        // With the bar the following text is the whole word "before". The other shapes draw the
        // "b" inside the caret, so the text goes on with "efore"; otherwise the letter would be
        // missing or doubled.
        const bool bar = style().shape == EditorCaretStyle::Shape::bar;
        return {{K::text, QStringLiteral("Write here, the cursor sits just ")},
                {K::caret, QStringLiteral("b")},
                {K::text, bar ? QStringLiteral("before") : QStringLiteral("efore")}};
    }
    return {{K::text, QStringLiteral("Select ")},
            {K::wash, QStringLiteral("a few words")},
            {K::caret, QStringLiteral(" ")},
            {K::text, QStringLiteral(" and see them.")}};
}

QSize EditorColourPreview::sizeHint() const
{
    const Font sample = font();
    qreal width = 0;
    for (const Run &run : runs())
        width += run.kind == Run::Kind::caret ? caret(run.text).frame.width() : sample.width(run.text);
    return QSize(int(std::ceil(width)) + 2 * sidePadding, int(std::ceil(lineHeight(sample))) + 2 * verticalPadding);
}

// A minimum width of zero lets a narrow pane shrink the card, cutting the sample at the right
// edge, while the height stays that of a full line.
QSize EditorColourPreview::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void EditorColourPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor page = ZanthTheme::canvasBg().resolved();
    const QColor ink = ZanthTheme::textPrimary().resolved();
    // Half the 0.5 pen width is taken off each side, so that the border stroke lies wholly inside
    // the widget.
    const QRectF card = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(Qt::NoPen);
    painter.setBrush(page);
    painter.drawRoundedRect(card, cardRadius, cardRadius);
    QColor border = ink;
    border.setAlphaF(0.12);
    painter.setPen(QPen(border, 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(card, cardRadius, cardRadius);

    const Font sample = font();
    painter.setFont(sample.qfont());
    const qreal height = lineHeight(sample);
    // Centres the line box; `height` is the line's and this->height() the widget's. Text is placed
    // by its baseline, so the ascender is added to the top: a 45 high card with a 20 high line
    // starts at 12.5.
    const qreal top = (this->height() - height) / 2.0;
    const qreal baseline = top + sample.ascender();
    const QColor caretInk = caretColour().resolved();
    qreal x = sidePadding;
    for (const Run &run : runs()) {
        if (run.kind == Run::Kind::caret) {
            const CaretGlyph glyph = caret(run.text);
            const QRectF frame(QPointF(x, top), glyph.frame);
            // The fill is given in the frame's own coordinates and is moved to the pen position
            // first. It must be painted before the character, which a block would otherwise cover.
            painter.fillRect(glyph.fill.translated(frame.topLeft()), caretInk);
            if (!glyph.character.isEmpty()) {
                // On a block the letter takes the page colour, so it looks cut out of the caret.
                // The inset centres a letter narrower than its frame: 4 in 6 leaves 1 on each
                // side.
                painter.setPen(glyph.shape == EditorCaretStyle::Shape::block ? page : ink);
                const qreal inset = (glyph.frame.width() - sample.width(glyph.character)) / 2.0;
                painter.drawText(QPointF(x + inset, baseline), glyph.character);
            }
            x += glyph.frame.width();
            continue;
        }
        const qreal width = sample.width(run.text);
        // The wash goes down before the text and spans the full line height, not just the letters.
        if (run.kind == Run::Kind::wash)
            painter.fillRect(QRectF(x, top, width, height), washColour().resolved());
        painter.setPen(ink);
        painter.drawText(QPointF(x, baseline), run.text);
        x += width;
    }
}
