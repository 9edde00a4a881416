#pragma once

#include "Shared/UIComponents/FittedPopUpButton.h"
#include "Shared/UIComponents/ToolbarBinding.h"
#include "Shared/UIComponents/ToolbarPopUpChrome.h"

#include <QWidget>

#include <functional>
#include <optional>

// A pop-up of the installed font families, sorted, each item in its own face. The family list is
// read once, when the picker is made.
class SystemFontPicker : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ToolbarBinding<QString> selectedFont{};
        std::optional<qreal> width = 160;
        ToolbarPopUpChrome chrome = ToolbarPopUpChrome::bordered;
        bool titleInItsFace = false;
    };

    explicit SystemFontPicker(Inputs inputs, QWidget *parent = nullptr);

    // Selects the bound family, adding it as a plain last item when the menu lacks it.
    void updateView(const Inputs &inputs);
    std::optional<QSize> sizeThatFits() const;
    PopUpButton *button() const { return m_button; }

private:
    void fontChanged();

    Inputs m_parent;
    PopUpButton *m_button;
};

// A pop-up of the members (weights and styles) of one family, each in its own face.
class FontVariantPicker : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString fontFamily{};
        ToolbarBinding<QString> selectedVariant{};
        // Runs after the binding has been written.
        std::function<void(const QString &)> onVariantChange{};
        std::optional<qreal> width = 100;
        ToolbarPopUpChrome chrome = ToolbarPopUpChrome::bordered;
    };

    explicit FontVariantPicker(Inputs inputs, QWidget *parent = nullptr);

    void updateView(const Inputs &inputs);
    std::optional<QSize> sizeThatFits() const;
    PopUpButton *button() const { return m_button; }

private:
    void populateItems(const Inputs &inputs);
    void variantChanged();

    Inputs m_parent;
    PopUpButton *m_button;
};

// A toolbar-look pop-up of point sizes that always lists the current size. It keeps no size of
// its own: a choice goes to `onChange`, and the owner's next update shows it.
class ToolbarFontSizePopUp : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        double size = 0;
        QList<double> sizes{};
        QString accessibilityName{};
        std::function<void(double)> onChange{};
    };

    explicit ToolbarFontSizePopUp(Inputs inputs, QWidget *parent = nullptr);

    // Takes the new inputs, the reporting closure among them.
    void updateView(const Inputs &inputs);
    QSize sizeThatFits() const;
    FittedPopUpButton *button() const { return m_button; }

    // "12" for a whole size, the shortest general form otherwise ("10.5").
    static QString title(double size);

private:
    void fill();
    void changed();

    Inputs m_parent;
    FittedPopUpButton *m_button;
};
