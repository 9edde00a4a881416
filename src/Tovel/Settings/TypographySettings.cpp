/*
 * Builds the typography, caret and selection sections and keeps their controls in step with the
 * preferences. A control's handler only writes a preference; followPreferences() then calls
 * refresh(), which reads the stored values again and sets the controls from them. That makes
 * changes from elsewhere show up the same way as clicks here. The typeface features depend on the
 * chosen face, so their switches are built again when the offered list changes. The handlers
 * listen to signals for user action, so setting a control in refresh() does not write back.
 */
#include "Tovel/Settings/TypographySettings.h"

#include "Shared/Themes/PlainToolTip.h"
#include "Tovel/Editor/TovelSpacing.h"
#include "Tovel/Editor/TovelTextWidth.h"
#include "Tovel/Settings/EditorColourPreview.h"
#include "Tovel/Settings/EditorColourRow.h"
#include "Tovel/Settings/FaceTiles.h"
#include "Tovel/Settings/PreferenceFollower.h"
#include "Tovel/Settings/SettingsBindings.h"
#include "Tovel/TovelEditorFont.h"
#include "Tovel/Settings/SettingsCaption.h"
#include "Tovel/Settings/SettingsForm.h"
#include "Tovel/Settings/SettingsSegments.h"
#include "TovelCore/Support/CustomFontPreference.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelEditorKit/EditorCaretStyle.h"
#include "TovelEditorKit/EditorTypeface.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Each key is used three times, in the handler that writes it, in refresh() and in the followed
// list, and must be the same in all of them.
const QString shapeKey = QStringLiteral("TovelCaretShape");
const QString weightKey = QStringLiteral("TovelCaretWeight");
const QString blinkKey = QStringLiteral("TovelCaretBlink");

struct Width {
    const char *label;
    double points;
};
// The number is what gets stored and what refresh() looks up again, so changing one leaves values
// stored earlier without an entry. Full window is stored as 0.
constexpr Width widths[] = {{"Narrow", 560}, {"Standard", 640}, {"Wide", 860}, {"Full window", 0}};

QString shapeSymbol(EditorCaretStyle::Shape shape)
{
    switch (shape) {
    case EditorCaretStyle::Shape::block:
        return QStringLiteral("square.fill");
    case EditorCaretStyle::Shape::underline:
        return QStringLiteral("minus");
    case EditorCaretStyle::Shape::bar:
        break;
    }
    return QStringLiteral("character.cursor.ibeam");
}

QString description(const QString &rawValue)
{
    return EditorFace::stored(rawValue).caption();
}
} // namespace

// The installed families are read once, so a font installed while this widget exists does not
// appear in the list.
TypographySettings::TypographySettings(Preferences &defaults, QWidget *parent)
    : QWidget(parent), m_defaults(defaults), m_installedFamilies(EditorTypeface::availableFamilies())
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(18);

    auto *typography = new SettingsSection(QStringLiteral("Typography"), this);
    m_textWidth = new QComboBox;
    for (const Width &width : widths)
        m_textWidth->addItem(QString::fromLatin1(width.label), width.points);
    // activated comes from a choice by the user and not from setCurrentIndex(), so refresh() can
    // move the box without storing anything.
    connect(m_textWidth, &QComboBox::activated, this, [this](int index) {
        m_defaults.setValue(TovelTextWidth::key, m_textWidth->itemData(index).toDouble());
    });
    typography->addRow(QStringLiteral("Text width"), m_textWidth);

    m_faces = new FaceTiles(QStringLiteral("Face"), QString(), defaults);
    connect(m_faces, &FaceTiles::picked, this, [this](const QString &raw) {
        m_defaults.setValue(EditorFace::editorKey, raw);
        // Picking a tile also clears the other font. Left in place, an installed family would
        // still be used instead of the face and no tile would be selected.
        m_defaults.setValue(CustomFontPreference::familyKey, QString());
    });
    typography->addWidget(m_faces);

    m_otherFont = new QComboBox;
    m_otherFont->setMaxVisibleItems(16);
    connect(m_otherFont, &QComboBox::activated, this, [this](int index) {
        // The None entry carries an empty string, so choosing it clears the family. The stored
        // face was never touched and takes over again.
        m_defaults.setValue(CustomFontPreference::familyKey, m_otherFont->itemData(index).toString());
    });
    typography->addRow(QStringLiteral("Other font"), m_otherFont);
    m_faceCaption = settingsCaption(QString());
    typography->addWidget(m_faceCaption);

    m_readingSwitch = new SettingsSwitch(QStringLiteral("Use a different face in reading mode"));
    // clicked is used because setChecked() in refresh() does not emit it; with toggled, each
    // refresh could write the preference.
    connect(m_readingSwitch, &QCheckBox::clicked, this, [this](bool on) {
        // Reading mode starts with the current writing face, so switching it on changes nothing
        // until another tile is picked. An unset or unknown writing face gives sans. Switching it
        // off stores an empty string, which stands for no separate face.
        const QString face = EditorFace::fromRawValue(string(EditorFace::editorKey)).value_or(EditorFace::sans).rawValue();
        m_defaults.setValue(EditorFace::readerKey, on ? face : QString());
    });
    typography->addWidget(m_readingSwitch);

    // The reading tiles and their caption share one container, so refresh() shows or hides them
    // together.
    m_reader = new QWidget;
    auto *reader = new QVBoxLayout(m_reader);
    reader->setContentsMargins(0, 0, 0, 0);
    reader->setSpacing(6);
    m_readerFaces = new FaceTiles(QStringLiteral("Reading face"), QString(), defaults, m_reader);
    connect(m_readerFaces, &FaceTiles::picked, this, [this](const QString &raw) { m_defaults.setValue(EditorFace::readerKey, raw); });
    reader->addWidget(m_readerFaces);
    m_readerCaption = settingsCaption(QString(), m_reader);
    reader->addWidget(m_readerCaption);
    typography->addWidget(m_reader);

    QList<SettingsSegments::Item> densities;
    for (TovelSpacing::Density density : TovelSpacing::Density::allCases()) {
        QString label = density.rawValue();
        // Turns a raw value such as "normal" into "Normal". The first character is accessed
        // directly, so a raw value must not be empty.
        label[0] = label[0].toUpper();
        densities.append({density.rawValue(), label});
    }
    m_spacing = new SettingsSegments(densities, QString());
    connect(m_spacing, &SettingsSegments::picked, this,
            [this](const QString &value) { m_defaults.setValue(TovelSpacing::densityKey, value); });
    typography->addRow(QStringLiteral("Line spacing"), m_spacing);
    stack->addWidget(typography);
    m_sections.append(typography);

    m_features = new SettingsSection(QStringLiteral("Typeface features"), this);
    // The switches have a container of their own, so refreshFeatures() can replace them and they
    // still stand above the caption that follows.
    m_featureRows = new QWidget;
    auto *featureRows = new QVBoxLayout(m_featureRows);
    featureRows->setContentsMargins(0, 0, 0, 0);
    m_features->addWidget(m_featureRows);
    m_features->addWidget(settingsCaption(QStringLiteral("What this typeface can do, and nothing it cannot. The list changes with the face.")));
    stack->addWidget(m_features);
    m_sections.append(m_features);

    auto *caret = new SettingsSection(QStringLiteral("Caret"), this);
    QList<SettingsSegments::Item> shapes;
    for (EditorCaretStyle::Shape shape : EditorCaretStyle::Shape::allCases())
        shapes.append({shape.rawValue(), QString(), shapeSymbol(shape), shape.label()});
    m_shape = new SettingsSegments(shapes, QString());
    connect(m_shape, &SettingsSegments::picked, this, [this](const QString &value) { m_defaults.setValue(shapeKey, value); });
    caret->addRow(QStringLiteral("Caret"), m_shape);
    QList<SettingsSegments::Item> weights;
    for (EditorCaretStyle::Weight weight : EditorCaretStyle::Weight::allCases())
        weights.append({weight.rawValue(), weight.label()});
    m_weight = new SettingsSegments(weights, QString());
    connect(m_weight, &SettingsSegments::picked, this, [this](const QString &value) { m_defaults.setValue(weightKey, value); });
    caret->addRow(QStringLiteral("Thickness"), m_weight);
    m_blink = new QComboBox;
    for (EditorCaretStyle::Blink blink : EditorCaretStyle::Blink::allCases())
        m_blink->addItem(blink.label(), blink.rawValue());
    m_blink->setToolTip(
        plainToolTip(QStringLiteral("Smooth fades the caret in and out. With Reduce Motion on, it blinks as the system does.")));
    connect(m_blink, &QComboBox::activated, this,
            [this](int index) { m_defaults.setValue(blinkKey, m_blink->itemData(index).toString()); });
    caret->addRow(QStringLiteral("Blink"), m_blink);
    // The colour row is given the preferences and its two keys directly. refresh() sets neither
    // the colour rows nor the previews, and their keys are not in the followed list below.
    m_caretColour = new EditorColourRow(defaults, QStringLiteral("TovelCaretColour"), QStringLiteral("TovelCaretCustom"));
    caret->addRow(QStringLiteral("Colour"), m_caretColour);
    m_caretPreview = new EditorColourPreview(EditorColourPreview::Kind::caret, defaults);
    caret->addWidget(m_caretPreview);
    stack->addWidget(caret);
    m_sections.append(caret);

    auto *selection = new SettingsSection(QStringLiteral("Selection"), this);
    m_selectionColour =
        new EditorColourRow(defaults, QStringLiteral("TovelSelectionColour"), QStringLiteral("TovelSelectionCustom"));
    selection->addRow(QStringLiteral("Colour"), m_selectionColour);
    m_selectionPreview = new EditorColourPreview(EditorColourPreview::Kind::selection, defaults);
    selection->addWidget(m_selectionPreview);
    stack->addWidget(selection);
    m_sections.append(selection);

    // Comes after every control has been created, since refresh() touches nearly all of them
    // without testing for null.
    refresh();
    // Every preference that refresh() reads has to be listed here. A key left out would still be
    // stored by its control, but a change made elsewhere would not show.
    followPreferences(this, defaults,
                      {TovelTextWidth::key, EditorFace::editorKey, EditorFace::readerKey, CustomFontPreference::familyKey,
                       TovelSpacing::densityKey, shapeKey, weightKey, blinkKey},
                      [this] { refresh(); });
}

QList<SettingsSection *> TypographySettings::sections() const
{
    QList<SettingsSection *> present;
    // The features section counts only while the face offers something. This is judged by the
    // offered list and not by isVisible(), which is also false when a parent is hidden.
    for (SettingsSection *section : m_sections)
        if (section != m_features || !m_offeredFeatures.isEmpty())
            present.append(section);
    return present;
}

// A preference that was never stored and one stored as empty give the same result, so callers can
// test for isEmpty() alone.
QString TypographySettings::string(const QString &key) const
{
    return m_defaults.stringValue(key).value_or(QString());
}

// Asks EditorTypeface whether the stored face and family together amount to a custom font. When
// this is false although a family is stored, faceCaption() reports that family as not installed.
bool TypographySettings::usesInstalledFamily() const
{
    const EditorFace face = EditorFace::stored(m_defaults.stringValue(EditorFace::editorKey));
    return EditorTypeface(face, CustomFontPreference::stored(string(CustomFontPreference::familyKey))).isCustom();
}

QString TypographySettings::faceCaption() const
{
    // Reads "Used for writing and for reading mode." without a separate reading face, and "Used
    // for writing." with one.
    const QString reading = QStringLiteral("Used for writing")
                            + (string(EditorFace::readerKey).isEmpty() ? QStringLiteral(" and for reading mode.")
                                                                        : QStringLiteral("."));
    const EditorFace face = EditorFace::stored(m_defaults.stringValue(EditorFace::editorKey));
    const QString family = string(CustomFontPreference::familyKey);
    // The order of these tests matters: an installed family first, then a stored family that
    // cannot be used, and last no family at all. With the first two swapped, an installed font
    // would be called missing.
    if (usesInstalledFamily())
        return family + QStringLiteral(". ") + reading + QStringLiteral(" If it is ever missing, Tovel uses ") + face.label()
               + QLatin1Char('.');
    if (CustomFontPreference::stored(family))
        return family + QStringLiteral(" is not installed on this computer, so Tovel uses ") + face.label()
               + QStringLiteral(". ") + face.caption();
    return face.caption() + QLatin1Char(' ') + reading;
}

QString TypographySettings::readerCaption() const
{
    const QString reader = string(EditorFace::readerKey);
    // An empty or unknown reading face falls back to the writing face, so the caption describes a
    // face even when the reader part is hidden.
    const QString shown = EditorFace::fromRawValue(reader) ? reader : string(EditorFace::editorKey);
    return description(shown) + QStringLiteral(" Size and typeface features stay shared with writing.");
}

void TypographySettings::refresh()
{
    double width = m_defaults.doubleValue(TovelTextWidth::key).value_or(TovelTextWidth::fallback);
    // Two widths that are not in the list are shown as entries that are: 600 selects Narrow and
    // 700 selects Standard. This changes only what the box shows; the stored number stays until
    // the user picks a width.
    if (width == 600)
        width = 560;
    else if (width == 700)
        width = 640;
    // A width without an entry, such as 650, is not found, and the resulting index of -1 leaves
    // the box with nothing selected.
    m_textWidth->setCurrentIndex(m_textWidth->findData(width));

    // No tile is selected while an installed family is in use. When the family is stored but not
    // installed, the tile of the face that stands in for it is selected, in line with the caption.
    m_faces->setSelection(usesInstalledFamily() ? QString()
                                                : m_defaults.stringValue(EditorFace::editorKey).value_or(QStringLiteral("sans")));
    refreshOtherFont();
    m_faceCaption->setText(faceCaption());

    const QString reader = string(EditorFace::readerKey);
    // There is no separate preference for this switch: it is on exactly when a reading face is
    // stored.
    m_readingSwitch->setChecked(!reader.isEmpty());
    m_reader->setVisible(!reader.isEmpty());
    m_readerFaces->setSelection(reader);
    m_readerCaption->setText(readerCaption());
    refreshFeatures();

    m_spacing->setSelection(m_defaults.stringValue(TovelSpacing::densityKey).value_or(QStringLiteral("normal")));
    m_shape->setSelection(m_defaults.stringValue(shapeKey).value_or(QStringLiteral("bar")));
    m_weight->setSelection(m_defaults.stringValue(weightKey).value_or(QStringLiteral("regular")));
    m_blink->setCurrentIndex(m_blink->findData(m_defaults.stringValue(blinkKey).value_or(QStringLiteral("standard"))));
}

void TypographySettings::refreshOtherFont()
{
    const QString family = string(CustomFontPreference::familyKey);
    // Rebuilt on each refresh, because the entry for a missing family depends on the stored value.
    // The user's choice is not lost, as it is read from the preference and selected again at the
    // end.
    m_otherFont->clear();
    m_otherFont->addItem(QStringLiteral("None"), QString());
    // A stored family that is gone gets an entry of its own. Without it the lookup below would
    // find nothing and the box would look empty, although the preference is still set.
    if (!family.isEmpty() && !m_installedFamilies.contains(family))
        m_otherFont->addItem(family + QStringLiteral(" (not installed)"), family);
    m_otherFont->insertSeparator(m_otherFont->count());
    for (const QString &installed : m_installedFamilies)
        m_otherFont->addItem(installed, installed);
    // An empty family finds None, the first entry, so the box has a selection in that case too.
    m_otherFont->setCurrentIndex(m_otherFont->findData(family));
}

void TypographySettings::refreshFeatures()
{
    // An installed family is drawn as it comes: its features are not switched here.
    QList<TovelEditorFont::OfferedFeature> offered;
    if (!usesInstalledFamily())
        offered = TovelEditorFont::available(EditorFace::stored(m_defaults.stringValue(EditorFace::editorKey)));
    QStringList names;
    for (const TovelEditorFont::OfferedFeature &feature : offered)
        names.append(feature.feature.fontName);
    // Done before the early return, so the visibility is right even when the switches are kept.
    m_features->setVisible(!offered.isEmpty());
    // Most refreshes have nothing to do with the face, and the switches then stay as they are,
    // with their focus. When nothing is offered the second test fails and the code runs on, with
    // no switches to delete or create.
    if (names == m_offeredFeatures && !m_featureSwitches.isEmpty())
        return;
    // Stored before the switches are built again, and used by sections() to decide whether the
    // features section counts.
    m_offeredFeatures = names;
    // Deleting a widget also takes it out of its layout. The list must be cleared right after,
    // since its pointers are no longer valid.
    qDeleteAll(m_featureSwitches);
    m_featureSwitches.clear();
    for (const TovelEditorFont::OfferedFeature &feature : offered) {
        SettingsSwitch *control = boundSwitch(m_defaults, feature.feature.storageKey(), false, feature.feature.label);
        control->setToolTip(plainToolTip(feature.feature.caption));
        // The switch is created without a parent here; adding it to the layout makes it a child of
        // the container, which then owns it.
        m_featureRows->layout()->addWidget(control);
        m_featureSwitches.append(control);
    }
}
