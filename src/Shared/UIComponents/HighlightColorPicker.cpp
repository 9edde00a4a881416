/*
 * Draws a highlight colour control in one of two looks and runs the popover it opens. The bordered
 * look pairs a swatch that toggles the highlight with a chevron for the popover; the toolbar look
 * is a single glyph button that opens it. The current colour is read through the binding whenever
 * it is needed, while the picker itself remembers just the last preset chosen. Grid actions that
 * change the colour write the binding, report through onColorChange, then close the popover and
 * redraw. The popover's content is built afresh at each opening, so its ticks and rows match the
 * state at that moment.
 */
#include "Shared/UIComponents/HighlightColorPicker.h"
#include "Shared/UIComponents/Popover.h"
#include "Shared/UIComponents/SecondaryClick.h"
#include "Shared/UIComponents/ToolbarButtons.h"
#include "Shared/UIComponents/ToolbarGlyphMetrics.h"
#include "Shared/UIComponents/ToolbarSymbol.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/SystemSettings.h"
#include "TovelText/Font.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// An exclusive limit per channel, on the 0 to 1 scale. Any two presets differ by at least 0.15 in
// some channel, so no colour can match two of them.
constexpr qreal selectionTolerance = 0.05;
constexpr qreal cellSide = 28;
constexpr qreal discSide = 22;

QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b));
}

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// The bordered look's swatch: the colour (or the last one applied, faded, or a dashed outline)
// under a letter "A".
class SwatchButton : public QAbstractButton {
public:
    // Both colours come through closures called while painting, so the button holds no copy that
    // could go stale and a repaint is enough to show a change.
    SwatchButton(std::function<std::optional<QColor>()> current, std::function<std::optional<QColor>()> last, QWidget *parent)
        : QAbstractButton(parent), m_current(std::move(current)), m_last(std::move(last))
    {
        setFixedSize(26, 30);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // In the 26 by 30 button this puts the 20 by 18 swatch at (3, 6).
        const QRectF swatch((width() - 20) / 2.0, (height() - 18) / 2.0, 20, 18);
        if (const std::optional<QColor> color = m_current()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(*color);
            painter.drawRoundedRect(swatch, 3, 3);
        } else if (const std::optional<QColor> last = m_last()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(*last, 0.4));
            painter.drawRoundedRect(swatch, 3, 3);
        } else {
            QPen dashed(withOpacity(SystemColors::secondaryLabel().resolved(), 0.35), 1);
            // Dash lengths count in pen widths, so at width 1 this is three units drawn and two
            // left open.
            dashed.setDashPattern({3, 2});
            painter.setPen(dashed);
            painter.setBrush(Qt::NoBrush);
            // Moved inward by half the pen's width, the stroke stays within the area the filled
            // swatches cover.
            painter.drawRoundedRect(swatch.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
        }
        painter.setPen(SystemColors::label().resolved());
        painter.setFont(Font::systemFont(12, QFont::DemiBold).qfont());
        painter.drawText(swatch, Qt::AlignCenter, QStringLiteral("A"));
    }

private:
    std::function<std::optional<QColor>()> m_current;
    std::function<std::optional<QColor>()> m_last;
};

// Has the swatch's height of 30, so the two line up as one control in a row without spacing.
class ChevronButton : public QAbstractButton {
public:
    explicit ChevronButton(QWidget *parent) : QAbstractButton(parent) { setFixedSize(14, 30); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal side = 9;
        SymbolIcon::named(QStringLiteral("chevron.down"))
            .paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), SystemColors::secondaryLabel().resolved());
    }
};

// The toolbar look: one plated button carrying the highlighter glyph over its colour bar.
class GlyphButton : public ToolbarPlateButton {
public:
    GlyphButton(const QString &label, std::function<void()> action, QWidget *parent)
        : ToolbarPlateButton(label, std::move(action), parent)
    {
        setFixedSize(TbHoverButton::frameSize);
    }

protected:
    // Paints the plate alone. The glyph is a child widget, which Qt paints after its parent and
    // therefore on top.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintPlate(painter, isHovering() ? withOpacity(SystemColors::systemGray().resolved(), plateOpacity) : QColor(Qt::transparent));
    }
};

// A preset's disc, ticked when it matches the current colour.
class PresetCell : public QAbstractButton {
public:
    PresetCell(const QColor &color, bool selected, QWidget *parent) : QAbstractButton(parent), m_color(color)
    {
        setFixedSize(int(cellSide), int(cellSide));
        // Checked state carries the selected trait to assistive technologies.
        setCheckable(true);
        setChecked(selected);
    }

protected:
    // A click on a checkable button would normally flip its state. With this left empty the tick
    // keeps the value given at construction, while clicked is still emitted.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF disc((width() - discSide) / 2, (height() - discSide) / 2, discSide, discSide);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(disc);
        painter.setPen(QPen(SystemColors::separator().resolved(), 0.5));
        painter.setBrush(Qt::NoBrush);
        // The inset is half the 0.5 pen, which keeps the ring's outer edge on the disc's edge.
        painter.drawEllipse(disc.adjusted(0.25, 0.25, -0.25, -0.25));
        if (isChecked()) {
            QPen tick(SystemColors::label().resolved(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(tick);
            const QPointF c = disc.center();
            // With the centre at (14, 14), the tick runs from (9.5, 14.5) down to (12.5, 17.5) and
            // up to (18.5, 10.5).
            painter.drawPolyline(QList<QPointF>{c + QPointF(-4.5, 0.5), c + QPointF(-1.5, 3.5), c + QPointF(4.5, -3.5)});
        }
    }

private:
    QColor m_color;
};

// Draws the disc into a pixmap, so the icon keeps the colours resolved at this moment. The
// two-unit margin leaves room for smooth edges.
QIcon discIcon(const QColor &color)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    painter.setPen(QPen(SystemColors::separator().resolved(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(2.5, 2.5, 27, 27));
    return QIcon(pixmap);
}

QToolButton *rowButton(const QString &text, const QIcon &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(icon);
    button->setAccessibleName(text);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

} // namespace

const QList<HighlightColorPicker::Preset> &HighlightColorPicker::presetColors()
{
    // The order matters: choosePreset takes an index into this list, makeGrid lays it out by
    // position, and strings() seeds the names in the same order.
    static const QList<Preset> presets{
        {QStringLiteral("Yellow"), rgb(1.0, 0.95, 0.4)},  {QStringLiteral("Green"), rgb(0.6, 0.95, 0.55)},
        {QStringLiteral("Cyan"), rgb(0.55, 0.9, 1.0)},    {QStringLiteral("Pink"), rgb(1.0, 0.7, 0.78)},
        {QStringLiteral("Orange"), rgb(1.0, 0.8, 0.4)},   {QStringLiteral("Purple"), rgb(0.82, 0.7, 1.0)},
        {QStringLiteral("Red"), rgb(1.0, 0.6, 0.6)},      {QStringLiteral("Gray"), rgb(0.85, 0.85, 0.85)},
    };
    return presets;
}

QColor HighlightColorPicker::toolbarDefault()
{
    return rgb(1.0, 214.0 / 255.0, 0.0);
}

// Returns one mutable set shared by all pickers, filled on the first call. makeGrid reads it at
// each opening, so a replaced text shows in the next popover. Replacement colour names must keep
// the order of the presets.
HighlightColorPicker::Strings &HighlightColorPicker::strings()
{
    static Strings shared = [] {
        Strings s;
        for (const Preset &preset : presetColors())
            s.colourNames.append(preset.name);
        s.customColour = QStringLiteral("Custom Colour…");
        s.noHighlight = QStringLiteral("No Highlight");
        s.lastUsed = QStringLiteral("Last Used");
        return s;
    }();
    return shared;
}

HighlightColorPicker::HighlightColorPicker(Inputs inputs, QWidget *parent) : QWidget(parent), m_inputs(std::move(inputs))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Read m_inputs from here on, since the inputs parameter has been moved from.
    if (m_inputs.chrome == ToolbarPopUpChrome::toolbar) {
        // This only opens: setShowPopover(true) does nothing while a popover is up. The chevron of
        // the other look toggles instead.
        auto *button = new GlyphButton(m_inputs.chooseHelp, [this] { setShowPopover(true); }, this);
        m_glyph = new ToolbarSwatchIcon(QStringLiteral("highlighter"), Color(toolbarGlyphColor()), ToolbarGlyphMetrics::weight, button);
        // The icon lies over the middle of the button and would otherwise take the mouse events
        // meant for it.
        m_glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        const QSize glyph = m_glyph->sizeHint();
        // No layout manages the icon, so it is centred by hand; the button's fixed size keeps that
        // position valid.
        m_glyph->setGeometry((button->width() - glyph.width()) / 2, (button->height() - glyph.height()) / 2, glyph.width(), glyph.height());
        onSecondaryClick(button, [this] { setShowPopover(true); });
        // In this look the one button stands in as the swatch and m_chevron stays null, which
        // users of chevronButton() must allow for.
        m_swatch = button;
        row->addWidget(button);
    } else {
        m_swatch = new SwatchButton([this] { return current(); }, [this] { return m_lastApplied; }, this);
        m_swatch->setToolTip(m_inputs.applyHelp);
        m_swatch->setAccessibleName(m_inputs.applyHelp);
        connect(m_swatch, &QAbstractButton::clicked, this, &HighlightColorPicker::swatchClicked);
        m_chevron = new ChevronButton(this);
        m_chevron->setToolTip(m_inputs.chooseHelp);
        m_chevron->setAccessibleName(m_inputs.chooseHelp);
        connect(m_chevron, &QAbstractButton::clicked, this, [this] { setShowPopover(!showPopover()); });
        row->addWidget(m_swatch);
        row->addWidget(m_chevron);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

HighlightColorPicker::~HighlightColorPicker()
{
    // The popover is a window of its own; it goes with the control.
    if (m_popover)
        m_popover->close();
}

// A missing getter counts as no highlight.
std::optional<QColor> HighlightColorPicker::current() const
{
    return m_inputs.color.get ? m_inputs.color.get() : std::nullopt;
}

// Falls back in order: the bound colour, the last preset chosen, then the default.
QColor HighlightColorPicker::toolbarGlyphColor() const
{
    return current().value_or(m_lastApplied.value_or(toolbarDefault()));
}

void HighlightColorPicker::updateView()
{
    // The icon has to be handed its colour, whereas the bordered swatch fetches its own when
    // repainted.
    if (m_glyph)
        m_glyph->setColor(Color(toolbarGlyphColor()));
    update();
    if (m_swatch)
        m_swatch->update();
}

bool HighlightColorPicker::isSelected(const QColor &candidate) const
{
    const std::optional<QColor> color = current();
    if (!color)
        return false;
    const QColor a = color->toRgb();
    const QColor b = candidate.toRgb();
    return std::abs(a.redF() - b.redF()) < selectionTolerance && std::abs(a.greenF() - b.greenF()) < selectionTolerance
        && std::abs(a.blueF() - b.blueF()) < selectionTolerance;
}

void HighlightColorPicker::setShowPopover(bool show)
{
    // Past this check a request to hide has a popover to close, and a request to show cannot
    // create a second one.
    if (show == showPopover())
        return;
    if (!show) {
        m_popover->close();
        return;
    }
    m_popover = new Popover(Popover::Behavior::transient, makeGrid());
    m_popover->setAnimated(!SystemSettings::shared().reduceMotion());
    // The guarded pointer lets the closure run harmlessly if the picker is already gone. Clearing
    // m_popover is what makes showPopover() false again.
    m_popover->setOnClose([self = QPointer<HighlightColorPicker>(this)] {
        if (self)
            self->m_popover = nullptr;
    });
    m_popover->showRelativeTo(this, rect());
}

// Asks for removal when a colour is set, for the last preset when none is set, and opens the
// popover when there is nothing to reapply. The first two go out through onColorChange alone; the
// binding is not written here.
void HighlightColorPicker::swatchClicked()
{
    if (current()) {
        if (m_inputs.onColorChange)
            m_inputs.onColorChange(std::nullopt);
    } else if (m_lastApplied) {
        if (m_inputs.onColorChange)
            m_inputs.onColorChange(m_lastApplied);
    } else {
        setShowPopover(!showPopover());
    }
}

void HighlightColorPicker::choosePreset(int index)
{
    if (index < 0 || index >= presetColors().size())
        return;
    const QColor color = presetColors()[index].color;
    if (m_inputs.color.set)
        m_inputs.color.set(color);
    // Stored before the callback runs, so a host that reads lastAppliedColor() or calls
    // updateView() from it sees the new colour.
    m_lastApplied = color;
    if (m_inputs.onColorChange)
        m_inputs.onColorChange(color);
    setShowPopover(false);
    updateView();
}

void HighlightColorPicker::chooseLastUsed()
{
    if (!m_lastApplied)
        return;
    // A copy, so both calls below get the same colour even if one of them leads to a change of
    // m_lastApplied.
    const QColor color = *m_lastApplied;
    if (m_inputs.color.set)
        m_inputs.color.set(color);
    if (m_inputs.onColorChange)
        m_inputs.onColorChange(color);
    setShowPopover(false);
    updateView();
}

// Closes the popover before handing over to the host. m_lastApplied is left alone, so a custom
// colour does not become the last used one.
void HighlightColorPicker::requestCustomColour()
{
    setShowPopover(false);
    if (m_inputs.onCustomColourRequested)
        m_inputs.onCustomColourRequested();
}

// Keeps m_lastApplied, so the bordered swatch then shows that colour faded and a click can ask for
// it again.
void HighlightColorPicker::removeHighlight()
{
    if (m_inputs.color.set)
        m_inputs.color.set(std::nullopt);
    if (m_inputs.onColorChange)
        m_inputs.onColorChange(std::nullopt);
    setShowPopover(false);
    updateView();
}

// Returns a widget without a parent, which setShowPopover hands to the new popover. Ticks are set
// from isSelected while building and are not refreshed afterwards.
QWidget *HighlightColorPicker::makeGrid()
{
    const Strings &texts = strings();
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("highlightGrid"));
    auto *column = new QVBoxLayout(grid);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    // Holds the grid at its layout's size hint, so it follows the length of the texts.
    column->setSizeConstraint(QLayout::SetFixedSize);
    // The bordered look needs no such row, because its swatch already offers the last colour.
    if (m_inputs.chrome == ToolbarPopUpChrome::toolbar && m_lastApplied) {
        QToolButton *last = rowButton(texts.lastUsed, discIcon(*m_lastApplied), grid);
        last->setObjectName(QStringLiteral("lastUsed"));
        connect(last, &QToolButton::clicked, this, &HighlightColorPicker::chooseLastUsed);
        column->addWidget(last, 0, Qt::AlignLeft);
        column->addWidget(divider(grid));
    }
    auto *cells = new QGridLayout;
    cells->setHorizontalSpacing(8);
    cells->setVerticalSpacing(8);
    const QList<Preset> &presets = presetColors();
    for (int i = 0; i < presets.size(); ++i) {
        // A replaced name list may be shorter than the presets; the remaining cells use the
        // built-in names.
        const QString name = i < texts.colourNames.size() ? texts.colourNames[i] : presets[i].name;
        auto *cell = new PresetCell(presets[i].color, isSelected(presets[i].color), grid);
        cell->setToolTip(name);
        cell->setAccessibleName(name);
        connect(cell, &QAbstractButton::clicked, this, [this, i] { choosePreset(i); });
        // Four cells to a row: index 5, Purple, lands in row 1, column 1.
        cells->addWidget(cell, i / 4, i % 4);
    }
    column->addLayout(cells);
    column->addWidget(divider(grid));
    const QColor symbolColor = SystemColors::label().resolved();
    QToolButton *custom = rowButton(texts.customColour, SymbolIcon::named(QStringLiteral("paintpalette")).icon(symbolColor), grid);
    custom->setObjectName(QStringLiteral("customColour"));
    connect(custom, &QToolButton::clicked, this, &HighlightColorPicker::requestCustomColour);
    column->addWidget(custom, 0, Qt::AlignLeft);
    QToolButton *none = rowButton(texts.noHighlight, SymbolIcon::named(QStringLiteral("xmark.circle")).icon(symbolColor), grid);
    none->setObjectName(QStringLiteral("noHighlight"));
    connect(none, &QToolButton::clicked, this, &HighlightColorPicker::removeHighlight);
    column->addWidget(none, 0, Qt::AlignLeft);
    return grid;
}
