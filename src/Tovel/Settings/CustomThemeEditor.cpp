/*
 * Edits one in-memory theme, m_theme, through a column of controls. A control's handler changes
 * m_theme and calls commit(), which saves it, makes the custom theme current and ends in
 * refresh(). refresh() works in one direction only: it sets the wells, tick boxes, miniature and
 * contrast rows from m_theme and never reads a control back. New controls should follow the same
 * path, or what is shown and what is stored will drift apart.
 */
#include "Tovel/Settings/CustomThemeEditor.h"
#include "Tovel/Theme/WidgetTextColour.h"

#include "Shared/Themes/PlainToolTip.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Settings/CustomThemeLooks.h"
#include "Tovel/Settings/SettingsBindings.h"
#include "Tovel/Settings/SettingsColourWell.h"
#include "Tovel/Settings/SettingsForm.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "Tovel/Themes/ThemeMiniPreview.h"
#include "TovelCore/Support/Preferences.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr qreal previewHeight = 92;
constexpr int previewMaximumWidth = 300;
constexpr int symbolSize = 12;
constexpr int labelWidth = 96;


// A field that does not parse is shown in the system text colour. Only the well is affected: the
// text in the theme stays as it was until a colour is picked.
QColor shown(const QString &hex)
{
    if (const std::optional<Color> colour = TovelCustomTheme::nsColor(hex))
        return colour->resolved();
    return SystemColors::text().resolved();
}
} // namespace

ContrastReadingRow::ContrastReadingRow(const TovelCustomTheme::Reading &reading, QWidget *parent)
    : QWidget(parent), m_passes(reading.ratio >= readableRatio)
{
    m_symbol = m_passes ? QStringLiteral("checkmark.circle") : QStringLiteral("exclamationmark.triangle");
    m_symbolColour = m_passes ? ZanthTheme::textSecondary().resolved() : SystemColors::systemOrange().resolved();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QFont caption = ZanthTheme::captionFont().qfont();
    auto *symbol = new QLabel(this);
    symbol->setObjectName(QStringLiteral("readingSymbol"));
    // The same ratio goes to the image and to the pixmap, so that Qt counts the picture in logical
    // pixels and does not lay it out by its device pixels.
    const qreal ratio = devicePixelRatioF();
    QPixmap picture = QPixmap::fromImage(SymbolIcon::named(m_symbol).image(symbolSize, m_symbolColour, ratio));
    picture.setDevicePixelRatio(ratio);
    symbol->setPixmap(picture);
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    auto *label = new QLabel(reading.label, this);
    label->setFont(caption);
    setWidgetTextColour(label, ZanthTheme::textPrimary().resolved());
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_ratio = new QLabel(ratioText(reading.ratio), this);
    m_ratio->setFont(caption);
    // A failing ratio gets the stronger primary text colour; a passing one recedes into the
    // secondary colour.
    setWidgetTextColour(m_ratio, (m_passes ? ZanthTheme::textSecondary() : ZanthTheme::textPrimary()).resolved());
    row->addWidget(m_ratio, 0, Qt::AlignVCenter);
    setAccessibleName(reading.label);
}

QString ContrastReadingRow::ratioText(qreal ratio)
{
    // QString::asprintf ignores the user's locale, so the separator is a point everywhere: 4.5
    // gives "4.50:1".
    return QString::asprintf("%.2f:1", ratio);
}

// m_theme is filled in the initialiser list because addWell() already reads it for each well's
// first colour. If nothing is stored, the default look is shown but not saved; the first edit
// stores it. refresh() has to come last, since it touches every control made here.
CustomThemeEditor::CustomThemeEditor(Preferences &defaults, QWidget *parent)
    : QWidget(parent), m_defaults(defaults),
      m_theme(TovelCustomTheme::load(defaults).value_or(CustomThemeLooks::defaultTheme()))
{
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(6);

    // This first miniature holds the place in the stack: refresh() swaps in a new one at the same
    // position, starting with the call at the end of this constructor.
    m_preview = new ThemeMiniPreview(ThemePreviewPalette::custom(CustomThemeLooks::colours(m_theme)), previewHeight, this);
    m_preview->setFixedSize(previewMaximumWidth, int(previewHeight));
    m_stack->addWidget(m_preview, 0, Qt::AlignLeading);
    // Captions go in blocks of their own: a bare caption is measured at the editor's whole width,
    // wider than it may grow, and the rows above it would be squeezed by the lines it gains.
    m_stack->addWidget(captionBlock(QStringLiteral("Preview. It moves as you change a colour below.")));

    // Pairs a label with a pointer to the theme field it edits, so one loop can build six wells.
    // The label is also the key that well() looks up, so renaming one changes what callers must
    // ask for.
    struct Field {
        const char *label;
        QString TovelCustomTheme::*field;
    };
    const Field fields[] = {{"Window", &TovelCustomTheme::windowBg},       {"Page", &TovelCustomTheme::canvasBg},
                            {"Text", &TovelCustomTheme::textPrimary},      {"Quiet text", &TovelCustomTheme::textSecondary},
                            {"Dividers", &TovelCustomTheme::divider},       {"Accent", &TovelCustomTheme::accent}};
    for (const Field &field : fields) {
        auto *row = new QWidget(this);
        // The lambdas outlive both the loop and the local array, so they capture a copy of the
        // member pointer and not a reference to the entry.
        const auto member = field.field;
        addWell(row, QString::fromLatin1(field.label), [member](const TovelCustomTheme &t) { return t.*member; },
                [member](TovelCustomTheme &t, const QString &hex) { t.*member = hex; });
        m_stack->addWidget(row, 0, Qt::AlignLeading);
    }

    auto *lifted = new QWidget(this);
    // Without an override the well shows a colour worked out from the accent, so it moves along
    // when the accent is edited.
    addWell(lifted, QStringLiteral("Accent, lifted"),
            [](const TovelCustomTheme &t) { return t.accentLightOverride.value_or(TovelCustomTheme::lightened(t.accent)); },
            [](TovelCustomTheme &t, const QString &hex) { t.accentLightOverride = hex; });
    m_followAccent = new QCheckBox(QStringLiteral("Follow the accent"), lifted);
    lifted->layout()->addWidget(m_followAccent);
    // The signal is clicked, not toggled, because refresh() calls setChecked(): toggled would fire
    // there too and lead back into commit(). Unticking stores the derived colour as the override,
    // so the colour on screen stays the same and merely stops following the accent.
    connect(m_followAccent, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            m_theme.accentLightOverride.reset();
        else
            m_theme.accentLightOverride = m_theme.accentLightOverride.value_or(TovelCustomTheme::lightened(m_theme.accent));
        commit();
    });
    m_stack->addWidget(lifted, 0, Qt::AlignLeading);

    auto *links = new QWidget(this);
    addWell(links, QStringLiteral("Links"), [](const TovelCustomTheme &t) { return t.linkOverride.value_or(t.accent); },
            [](TovelCustomTheme &t, const QString &hex) { t.linkOverride = hex; });
    m_linksMatch = new QCheckBox(QStringLiteral("Links match the accent"), links);
    links->layout()->addWidget(m_linksMatch);
    // Works like the box above, but the starting value is the accent itself. With accent 567195
    // and no override, unticking stores 567195 for links, and later accent edits leave it alone.
    connect(m_linksMatch, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            m_theme.linkOverride.reset();
        else
            m_theme.linkOverride = m_theme.linkOverride.value_or(m_theme.accent);
        commit();
    });
    m_stack->addWidget(links, 0, Qt::AlignLeading);

    m_dark = new SettingsSwitch(QStringLiteral("Treat this as a dark theme"), this);
    m_dark->setToolTip(plainToolTip(QStringLiteral("Decides which appearance system controls, sheets and scrollbars use.")));
    connect(m_dark, &QCheckBox::clicked, this, [this](bool on) {
        m_theme.prefersDark = on;
        commit();
    });
    m_stack->addWidget(m_dark, 0, Qt::AlignLeading);

    m_readings = new QWidget(this);
    m_readingRows = new QVBoxLayout(m_readings);
    m_readingRows->setContentsMargins(0, 0, 0, 0);
    m_readingRows->setSpacing(4);
    // Caps the rows at 440 pixels. Each row has a stretch between label and ratio, which would
    // otherwise pull the two far apart in a wide pane.
    m_readings->setMaximumWidth(previewMaximumWidth + 140);
    m_stack->addWidget(m_readings);
    m_stack->addWidget(captionBlock(
        QStringLiteral("4.5:1 is the readable bar. Tovel will not stop you going under it, but it will not pretend either.")));

    auto *buttons = new QWidget(this);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    m_paper = new QPushButton(QStringLiteral("Start again from Paper"), buttons);
    m_black = new QPushButton(QStringLiteral("Start again from True Black"), buttons);
    connect(m_paper, &QPushButton::clicked, this, [this] { startAgain(CustomThemeLooks::paper()); });
    connect(m_black, &QPushButton::clicked, this, [this] { startAgain(CustomThemeLooks::black()); });
    buttonRow->addWidget(m_paper);
    buttonRow->addWidget(m_black);
    buttonRow->addStretch(1);
    m_stack->addWidget(buttons, 0, Qt::AlignLeading);

    refresh();
}

// Must run before anything else is added to the row, because it installs the layout that the
// constructor then extends with a tick box. The label has to be unique: a second well with the
// same one would replace the first in m_wellsByLabel, although m_wells would keep both.
SettingsColourWell *CustomThemeEditor::addWell(QWidget *row, const QString &label, Getter get, Setter set)
{
    auto *line = qobject_cast<QHBoxLayout *>(row->layout());
    if (!line) {
        line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
    }
    auto *text = new QLabel(label, row);
    setWidgetTextColour(text, ZanthTheme::textPrimary().resolved());
    // One label width for every well, so that the wells line up.
    text->setMinimumWidth(labelWidth);
    line->addWidget(text);
    auto *well = new SettingsColourWell(shown(get(m_theme)), QSize(38, 22), row);
    well->setAccessibleName(label);
    line->addWidget(well);
    connect(well, &SettingsColourWell::picked, this, [this, set](const QColor &colour) {
        set(m_theme, TovelCustomTheme::hex(Color(colour)));
        commit();
    });
    // The getter is moved away here, so its use for the first colour has to stay above this line.
    m_wells.append({well, std::move(get)});
    m_wellsByLabel.insert(label, well);
    return well;
}

// Returns null for a label that no well was given.
SettingsColourWell *CustomThemeEditor::well(const QString &label) const
{
    return m_wellsByLabel.value(label);
}

// Searches direct children only, so the result holds just the rows that refresh() put into
// m_readings.
QList<ContrastReadingRow *> CustomThemeEditor::readingRows() const
{
    return m_readings->findChildren<ContrastReadingRow *>(Qt::FindDirectChildrenOnly);
}

// Replaces the theme as a whole, overrides included, so the tick boxes may change along with the
// wells. Nothing of the earlier edits is kept in m_theme.
void CustomThemeEditor::startAgain(const TovelCustomTheme &look)
{
    m_theme = look;
    commit();
}

// Saving comes first because neither of the following steps carries the colours, only the name
// "custom". If another theme is chosen, or none, which reads as "system", the name is written. If
// the name is already "custom" it would not change, so the theme is applied directly to bring out
// the new colours.
void CustomThemeEditor::commit()
{
    m_theme.save(m_defaults);
    if (m_defaults.stringValue(QStringLiteral("TovelTheme")).value_or(QStringLiteral("system")) != QLatin1String("custom"))
        m_defaults.setValue(QStringLiteral("TovelTheme"), QStringLiteral("custom"));
    else
        TovelThemeManager::apply(QStringLiteral("custom"));
    refresh();
}

void CustomThemeEditor::refresh()
{
    for (const auto &[well, get] : std::as_const(m_wells))
        well->setColour(shown(get(m_theme)));
    // An absent override is what "following" means, so the box and the well are always opposites:
    // box ticked, well disabled. The labels used here must match those given to addWell(), since
    // well() would return null otherwise.
    m_followAccent->setChecked(!m_theme.accentLightOverride);
    well(QStringLiteral("Accent, lifted"))->setEnabled(m_theme.accentLightOverride.has_value());
    m_linksMatch->setChecked(!m_theme.linkOverride);
    well(QStringLiteral("Links"))->setEnabled(m_theme.linkOverride.has_value());
    m_dark->setChecked(m_theme.prefersDark);

    // The miniature takes its palette when it is made, so a change means a new widget.
    // replaceWidget() leaves the old one alive as a child, hence the explicit delete. A pointer
    // obtained from preview() therefore lasts only until the next edit.
    auto *preview = new ThemeMiniPreview(ThemePreviewPalette::custom(CustomThemeLooks::colours(m_theme)), previewHeight, this);
    preview->setFixedSize(previewMaximumWidth, int(previewHeight));
    m_stack->replaceWidget(m_preview, preview);
    delete m_preview;
    m_preview = preview;

    // Rows are deleted at once and not with deleteLater(), so readingRows() never returns old and
    // new rows together. The loop runs over a returned list of pointers, which the deletions do
    // not alter.
    for (ContrastReadingRow *row : readingRows())
        delete row;
    for (const TovelCustomTheme::Reading &reading : m_theme.readings())
        m_readingRows->addWidget(new ContrastReadingRow(reading, m_readings));
}
