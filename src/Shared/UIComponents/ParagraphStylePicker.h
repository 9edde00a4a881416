#pragma once

#include "Shared/UIComponents/FittedPopUpButton.h"
#include "Shared/UIComponents/ToolbarBinding.h"
#include "Shared/UIComponents/ToolbarPopUpChrome.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// The editor kit has a paragraph-style picker of its own (the formatting bar's); this toolbar one
// lives in the module's namespace so that both can be linked into one program.
namespace UIComponents {

// A pop-up of paragraph styles: those the document uses under a header, then the built-in styles,
// each shown in its own weight and slant. The picker reports a choice and leaves the binding to
// its owner, who then updates it.
class ParagraphStylePicker : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ToolbarBinding<QString> selectedStyle{};
        // A fixed width; none fits the button to its title.
        std::optional<qreal> width = 110;
        ToolbarPopUpChrome chrome = ToolbarPopUpChrome::bordered;
        QStringList documentStyles{};
        QString documentStylesHeader = QStringLiteral("In This Document");
        std::optional<QStringList> builtInOrder{};
        bool titleInStyle = false;
        std::function<void(const QString &)> onStyleChange{};
    };

    struct BuiltInStyle {
        QString name;
        qreal size;
        bool bold;
        bool italic;
    };

    explicit ParagraphStylePicker(Inputs inputs, QWidget *parent = nullptr);

    // Brings the menu and selection in line with new inputs; the reporting closure stays the one
    // the picker was made with.
    void updateView(const Inputs &inputs);
    // The size the picker asks for; none while a fixed width decides.
    std::optional<QSize> sizeThatFits() const;

    PopUpButton *button() const { return m_button; }

    static const QList<BuiltInStyle> &builtInStyles();
    // The built-in styles in the preferred order, and whether that differs from the table's.
    static QList<BuiltInStyle> orderedBuiltInStyles(const std::optional<QStringList> &builtInOrder, bool *isCustom = nullptr);
    static Font toolbarTitleFont(const QString &name, const Font &base);
    // The enabled titles the menu should hold, in order.
    static QStringList menuTitles(const QStringList &documentStyles, const std::optional<QStringList> &builtInOrder = std::nullopt);

private:
    void populate(const Inputs &inputs);
    void styleChanged();

    Inputs m_parent;
    PopUpButton *m_button;
};

} // namespace UIComponents
