#pragma once

#include <QStringList>
#include <QWidget>

class EditorColourPreview;
class EditorColourRow;
class FaceTiles;
class Preferences;
class QComboBox;
class QLabel;
class SettingsSection;
class SettingsSegments;
class SettingsSwitch;

// The lower half of the appearance pane: how the editor and the reading view set text (column
// width, face or installed family, a reading face of its own, line spacing), then the caret and
// the selection. Every control writes one preference that the editor reads; nothing here calls
// the editor. The typeface features section is there only while the face offers a feature.
class TypographySettings : public QWidget {
    Q_OBJECT
public:
    explicit TypographySettings(Preferences &defaults, QWidget *parent = nullptr);

    // The caption under the face controls, from the preferences as they are now.
    QString faceCaption() const;
    // The caption under the reading face's tiles.
    QString readerCaption() const;

    // The families offered, taken when the view was made.
    const QStringList &installedFamilies() const { return m_installedFamilies; }

    // The sections present, top to bottom.
    QList<SettingsSection *> sections() const;
    // One switch per feature the face offers, in the catalogue's order.
    QList<SettingsSwitch *> featureSwitches() const { return m_featureSwitches; }
    QComboBox *textWidth() const { return m_textWidth; }
    FaceTiles *faceTiles() const { return m_faces; }
    QComboBox *otherFont() const { return m_otherFont; }
    QLabel *faceCaptionLabel() const { return m_faceCaption; }
    SettingsSwitch *readingSwitch() const { return m_readingSwitch; }
    // Shown only while a reading face is stored.
    FaceTiles *readerTiles() const { return m_readerFaces; }
    QLabel *readerCaptionLabel() const { return m_readerCaption; }
    SettingsSegments *lineSpacing() const { return m_spacing; }
    SettingsSegments *caretShape() const { return m_shape; }
    SettingsSegments *caretThickness() const { return m_weight; }
    QComboBox *caretBlink() const { return m_blink; }
    EditorColourRow *caretColour() const { return m_caretColour; }
    EditorColourRow *selectionColour() const { return m_selectionColour; }
    EditorColourPreview *caretPreview() const { return m_caretPreview; }
    EditorColourPreview *selectionPreview() const { return m_selectionPreview; }

private:
    QString string(const QString &key) const;
    bool usesInstalledFamily() const;
    void refresh();
    void refreshOtherFont();
    void refreshFeatures();

    Preferences &m_defaults;
    QStringList m_installedFamilies;
    QList<SettingsSection *> m_sections;
    QComboBox *m_textWidth = nullptr;
    FaceTiles *m_faces = nullptr;
    QComboBox *m_otherFont = nullptr;
    QLabel *m_faceCaption = nullptr;
    SettingsSwitch *m_readingSwitch = nullptr;
    QWidget *m_reader = nullptr;
    FaceTiles *m_readerFaces = nullptr;
    QLabel *m_readerCaption = nullptr;
    SettingsSegments *m_spacing = nullptr;
    SettingsSection *m_features = nullptr;
    QWidget *m_featureRows = nullptr;
    QStringList m_offeredFeatures;
    QList<SettingsSwitch *> m_featureSwitches;
    SettingsSegments *m_shape = nullptr;
    SettingsSegments *m_weight = nullptr;
    QComboBox *m_blink = nullptr;
    EditorColourRow *m_caretColour = nullptr;
    EditorColourRow *m_selectionColour = nullptr;
    EditorColourPreview *m_caretPreview = nullptr;
    EditorColourPreview *m_selectionPreview = nullptr;
};
