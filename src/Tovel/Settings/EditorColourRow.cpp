/*
 * Lays out a row of colour dots, a "Custom" label and a colour well, and ties them to two
 * preferences. A pick on a dot or in the well is written to the preferences, and refresh() brings
 * the controls and the ring in line when the store announces the change. When a theme is applied,
 * the dots are built anew before the refresh, because their labels and colours are handed over at
 * construction. The row itself paints the ring around the well, in the margins it keeps free for
 * it.
 */
#include "Tovel/Settings/EditorColourRow.h"

#include "Shared/Themes/ApplicationAppearance.h"
#include "Shared/Themes/PlainToolTip.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Settings/PreferenceFollower.h"
#include "Tovel/Settings/SettingsColourWell.h"
#include "Tovel/Theme/TovelCaret.h"
#include "Tovel/Theme/TovelCustomTheme.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "Tovel/Theme/TovelTone.h"
#include "TovelCore/Support/Preferences.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
// The ring's outer edge lies 3 outside the well and its line is 2 wide, which leaves a gap of 1
// between the two.
constexpr int ringOutset = 3;
constexpr qreal ringWidth = 2;
} // namespace

EditorColourRow::EditorColourRow(Preferences &defaults, QString choiceKey, QString customKey, QWidget *parent)
    : QWidget(parent), m_defaults(defaults), m_choiceKey(std::move(choiceKey)), m_customKey(std::move(customKey))
{
    auto *row = new QHBoxLayout(this);
    // Room for the well's ring, which lies outside the well.
    row->setContentsMargins(0, ringOutset, 4 + ringOutset, ringOutset);
    row->setSpacing(12);
    auto *custom = new QLabel(QStringLiteral("Custom"), this);
    custom->setFont(ZanthTheme::captionFont().qfont());
    QPalette palette = custom->palette();
    palette.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
    custom->setPalette(palette);
    m_well = new SettingsColourWell(TovelThemeManager::accentNSColor().resolved(), QSize(38, 22), this);
    m_well->setAccessibleName(QStringLiteral("Custom"));
    m_well->setToolTip(plainToolTip(QStringLiteral("Custom colour")));
    connect(m_well, &SettingsColourWell::picked, this, [this](const QColor &colour) {
        // The colour goes in before the choice, so that whoever reacts to the choice turning
        // "custom" already finds the new colour stored.
        m_defaults.setValue(m_customKey, TovelCustomTheme::hex(Color(colour)));
        m_defaults.setValue(m_choiceKey, QStringLiteral("custom"));
    });
    // Needs the layout made above, and must come before refresh(), which uses m_dots without a
    // null check.
    rebuildDots();
    row->addWidget(custom, 0, Qt::AlignVCenter);
    row->addWidget(m_well, 0, Qt::AlignVCenter);
    refresh();
    followPreferences(this, defaults, {m_choiceKey, m_customKey}, [this] { refresh(); });
    // Tone names and colours follow the accent, which a theme change or a custom theme edit moves.
    connect(&TovelThemeManager::Events::shared(), &TovelThemeManager::Events::applied, this, [this] {
        // The new dots must exist first: refresh() then sets their selection and also recolours a
        // well that is falling back to the accent.
        rebuildDots();
        refresh();
    });
}

QList<ColourDotRow::Choice> EditorColourRow::choices()
{
    const Color accent = TovelThemeManager::accentNSColor();
    const Appearance appearance = ApplicationAppearance::shared().effective();
    QList<ColourDotRow::Choice> choices;
    for (TovelCaret::Colour preset : TovelCaret::Colour::presets()) {
        QString label;
        switch (preset) {
        case TovelCaret::Colour::accent:
            label = QStringLiteral("Theme");
            break;
        case TovelCaret::Colour::ink:
            label = QStringLiteral("Ink");
            break;
        default:
            // The tone's index is its distance from toneA, so toneA gives 0 and a preset two
            // values above it gives 2.
            label = TovelTone::name(int(preset) - int(TovelCaret::Colour::toneA), accent, appearance);
            break;
        }
        const Color colour = preset == TovelCaret::Colour::accent ? accent : preset.nsColor(std::nullopt);
        choices.append({preset.rawValue(), label, colour});
    }
    return choices;
}

QString EditorColourRow::storedChoice() const
{
    // The stored text is turned into a preset and back, so the dots receive an id in the form
    // choices() uses.
    return TovelCaret::Colour::stored(m_defaults.stringValue(m_choiceKey)).rawValue();
}

// The first call inserts the dots at index 0, ahead of the label and the well; later calls swap
// the new row into the old one's place in the layout.
void EditorColourRow::rebuildDots()
{
    auto *dots = new ColourDotRow(choices(), storedChoice(), SystemColors::controlAccent().resolved(), this);
    connect(dots, &ColourDotRow::selectionChanged, this, [this](const QString &id) { m_defaults.setValue(m_choiceKey, id); });
    if (m_dots) {
        layout()->replaceWidget(m_dots, dots);
        // deleteLater() waits for the event loop, so the old row is hidden at once to keep it from
        // showing together with the new one.
        m_dots->hide();
        m_dots->deleteLater();
    } else {
        static_cast<QHBoxLayout *>(layout())->insertWidget(0, dots, 0, Qt::AlignVCenter);
    }
    m_dots = dots;
}

void EditorColourRow::refresh()
{
    m_dots->setSelection(storedChoice());
    // When the stored text gives no colour, the well shows the theme's accent instead.
    const std::optional<Color> custom = TovelCustomTheme::nsColor(m_defaults.stringValue(m_customKey).value_or(QString()));
    m_well->setColour(custom.value_or(TovelThemeManager::accentNSColor()).resolved());
    // The ring belongs to this widget's own painting, so a changed choice needs a repaint here
    // too.
    update();
}

bool EditorColourRow::wellRingShown() const
{
    // Compares the stored text itself, not storedChoice(); a missing value counts as "accent" and
    // shows no ring.
    return m_defaults.stringValue(m_choiceKey).value_or(QStringLiteral("accent")) == QLatin1String("custom");
}

QRectF EditorColourRow::wellRing() const
{
    return QRectF(m_well->geometry()).adjusted(-ringOutset, -ringOutset, ringOutset, ringOutset);
}

void EditorColourRow::paintEvent(QPaintEvent *)
{
    if (!wellRingShown())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the path moves in by half the line width to stay inside
    // wellRing(). For a well of 38 by 22 the ring is 44 by 28 and the path 42 by 26, with a corner
    // radius of 13 that makes the ends half circles.
    const QRectF ring = wellRing().adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);
    painter.setPen(QPen(SystemColors::controlAccent().resolved(), ringWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
}
