#pragma once

#include <QPointer>
#include <QWidget>
#include <QWidgetAction>
#include <optional>

class ToolbarComposition;

// The centre spacer a composed window puts into its toolbar, right after its centre group.
namespace ToolbarComposerSpacer {

inline const QString identifierPrefix = QStringLiteral("compose.spacer.");
inline const QString centreIdentifier = QStringLiteral("compose.spacer.centre");

// The width the spacer draws at for a published width.
double drawnWidth(std::optional<double> width);

// A transparent strip one point high whose width follows the composition's published width.
class ComposedSpacerView final : public QWidget {
    Q_OBJECT
public:
    explicit ComposedSpacerView(ToolbarComposition *composition, QWidget *parent = nullptr);
    QSize sizeHint() const override;

private:
    void follow(std::optional<double> width);
    QPointer<ToolbarComposition> m_composition;
};

// The toolbar action that makes ComposedSpacerViews, named "compose.spacer.centre".
class CentreSpacerAction final : public QWidgetAction {
    Q_OBJECT
public:
    CentreSpacerAction(ToolbarComposition *composition, QObject *parent);

protected:
    QWidget *createWidget(QWidget *parent) override;

private:
    QPointer<ToolbarComposition> m_composition;
};

// The spacer item to add to the toolbar, or null when floating presentations are off (the
// composition does nothing then, so there is no item).
CentreSpacerAction *centre(ToolbarComposition *composition, QObject *parent);

} // namespace ToolbarComposerSpacer
