#pragma once

#include "Shared/CanvasBoardKit/CanvasController.h"
#include "Tovel/Canvas/CanvasChromeSurface.h"

#include <QList>
#include <QPointer>

class CanvasColourSwatch;
class CanvasOwnColourSwatch;
class CanvasShapeButton;
class ChromeIconButton;

// The toolbar that floats by the selected cards: a row of actions and, below it, the shape row or
// the colour row (with the hue row under it), each opened from the row of actions. Its size is
// worked out from what it shows, never measured, so that it can be placed before it is laid out.
class CanvasSelectionToolbar : public CanvasChromeSurface {
    Q_OBJECT
public:
    // Which rows are open. They outlive selections: a row left open opens again with the next one.
    struct Rows {
        bool swatchesShown = false;
        bool shapesShown = false;
        bool huesShown = false;
        friend bool operator==(const Rows &, const Rows &) = default;
    };

    explicit CanvasSelectionToolbar(CanvasController &controller, QWidget *parent = nullptr);

    // Shows the summary's buttons, rebuilding the rows only when something they show changed.
    void setSelection(const CanvasController::Selection &selection);
    const Rows &rows() const { return m_rows; }

    static QSizeF size(const CanvasController::Selection &selection, const Rows &rows);
    QSizeF size() const;

    // What it shows now, for the pane and for tests.
    QList<ChromeIconButton *> actionButtons() const;
    ChromeIconButton *actionButton(const QString &symbol) const;
    QList<CanvasShapeButton *> shapeButtons() const;
    // The "No colour" swatch and the presets, in row order.
    QList<CanvasColourSwatch *> colourSwatches() const;
    CanvasOwnColourSwatch *ownColourSwatch() const;
    QList<CanvasColourSwatch *> hueSwatches() const;

    static constexpr double cornerRadius = 14;

signals:
    // A row opened or closed: the toolbar's size changed.
    void rowsChanged();

private:
    void rebuild();
    void setRows(const Rows &rows);
    void toggleSwatches();
    void toggleShapes();

    QPointer<CanvasController> m_controller;
    std::optional<CanvasController::Selection> m_selection;
    Rows m_rows;
    QWidget *m_content = nullptr;
};
