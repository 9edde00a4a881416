#pragma once

#include "TovelEditorKit/EditorFace.h"
#include "TovelEditorKit/EditorTypeface.h"

#include <QList>
#include <QString>
#include <optional>

class Preferences;

// The one place that turns the user's font preferences into the editor's and the reading view's
// fonts. Every operation reads the preferences it is handed; only the registration of the bundled
// faces, the built-in faces' width factors and the features they offer are kept, computed once.
namespace TovelEditorFont {

inline const QString sizeKey = QStringLiteral("TovelEditorFontSize");
inline const QString featureKeyPrefix = QStringLiteral("TovelEditorFeature.");
inline const QString bundleName = QStringLiteral("HalvoZanth_Tovel.bundle");
constexpr qreal defaultSize = 15;

// The ladder the text-size commands step through, in points; wider above 18.
const QList<qreal> &sizes();
// The next ladder value above (below) the size, staying at the ladder's last (first) value.
qreal largerSize(qreal size);
qreal smallerSize(qreal size);

// One OpenType feature switch the settings window may offer.
struct Feature {
    // The feature selector's name exactly as the font reports it.
    QString fontName;
    QString label;
    QString caption;

    QString storageKey() const { return featureKeyPrefix + fontName; }
    friend bool operator==(const Feature &, const Feature &) = default;
};
const QList<Feature> &catalogue();

// A catalogue feature a font offers, with the identifiers that switch it on.
struct OfferedFeature {
    Feature feature;
    int type = 0;
    int selector = 0;
    friend bool operator==(const OfferedFeature &, const OfferedFeature &) = default;
};

// A font's feature list as the font system describes it: types with their selectors, any field of
// which may be missing.
struct FontFeatureSelector {
    std::optional<QString> name;
    std::optional<qint64> identifier;
    bool isDefault = false;
};
struct FontFeatureType {
    std::optional<qint64> identifier;
    QList<FontFeatureSelector> selectors;
};

// The catalogue features that a feature list offers, in catalogue order, each with the first
// selector found for it. A type or selector without a usable identifier or name, and a selector
// that is the font's default setting, are skipped. No list offers nothing.
QList<OfferedFeature> offeredFeatures(const std::optional<QList<FontFeatureType>> &features);
// The features switched on in the preferences among those offered, in catalogue order.
QList<OfferedFeature> enabledFeatures(const QList<OfferedFeature> &offered, const Preferences &defaults);

// Whether the bundled faces were registered; registers them on the first call.
bool duoRegistered();

Font body(const Preferences &defaults);
Font resolve(EditorFace face, qreal size, const Preferences &defaults);
EditorTypeface readingTypeface(const Preferences &defaults);
qreal storedSize(const Preferences &defaults);
QList<OfferedFeature> available(EditorFace face);
qreal widthFactor(const EditorTypeface &typeface);

} // namespace TovelEditorFont
