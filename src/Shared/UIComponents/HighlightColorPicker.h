#pragma once

#include "Shared/UIComponents/ToolbarBinding.h"
#include "Shared/UIComponents/ToolbarPopUpChrome.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "Shared/UIComponents/Popover.h"
class QAbstractButton;
class ToolbarSwatchIcon;

// The control a text toolbar applies, changes or removes a highlight colour with. It owns no
// document: every choice goes out through the callbacks and the colour binding.
class HighlightColorPicker : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ToolbarBinding<std::optional<QColor>> color{};
        std::function<void(const std::optional<QColor> &)> onColorChange{};
        std::function<void()> onCustomColourRequested{};
        QString applyHelp = QStringLiteral("Apply Highlight");
        QString chooseHelp = QStringLiteral("Choose Highlight Color");
        ToolbarPopUpChrome chrome = ToolbarPopUpChrome::bordered;
        // Accepted and kept; no look shows it.
        QString removeTitle = QStringLiteral("Remove Highlight");
    };

    struct Preset {
        QString name;
        QColor color;
    };

    // The popover's texts; a host may replace them before building pickers.
    struct Strings {
        QStringList colourNames;
        QString customColour;
        QString noHighlight;
        QString lastUsed;
    };

    static const QList<Preset> &presetColors();
    static QColor toolbarDefault();
    static Strings &strings();

    explicit HighlightColorPicker(Inputs inputs, QWidget *parent = nullptr);
    ~HighlightColorPicker() override;

    // Redraws from the binding after the owner changed it.
    void updateView();

    bool showPopover() const { return m_popover != nullptr; }
    void setShowPopover(bool show);
    Popover *popover() const { return m_popover; }
    const std::optional<QColor> &lastAppliedColor() const { return m_lastApplied; }
    bool isSelected(const QColor &candidate) const;
    // The colour the toolbar glyph shows now.
    QColor toolbarGlyphColor() const;

    // The bordered look's two buttons, or the toolbar look's one (as the swatch).
    QAbstractButton *swatchButton() const { return m_swatch; }
    QAbstractButton *chevronButton() const { return m_chevron; }

    // Grid actions, as the popover's buttons run them.
    void choosePreset(int index);
    void chooseLastUsed();
    void requestCustomColour();
    void removeHighlight();

private:
    std::optional<QColor> current() const;
    void swatchClicked();
    QWidget *makeGrid();

    Inputs m_inputs;
    std::optional<QColor> m_lastApplied;
    QPointer<Popover> m_popover;
    QAbstractButton *m_swatch = nullptr;
    QAbstractButton *m_chevron = nullptr;
    ToolbarSwatchIcon *m_glyph = nullptr;
};
