/*
 * Builds the toolbar's rows of buttons from a copy of the selection's summary and the flags for
 * open rows, and sends clicks to the controller. A summary with new content or a changed flag
 * leads to rebuild, which throws the whole content widget away and makes it again, so no button is
 * updated in place. Flag changes go through setRows, which also tells listeners that the size
 * changed. The size comes from the constants below and not from the layout, so what rebuild adds
 * and what the static size counts have to stay in step.
 */
#include "Tovel/Canvas/CanvasSelectionToolbar.h"

#include "Shared/CanvasBoardKit/CanvasColor.h"
#include "Tovel/Canvas/CanvasColourSwatch.h"
#include "Tovel/Canvas/CanvasShapeButton.h"
#include "Tovel/Canvas/ChromeIconButton.h"
#include "Tovel/ShortcutTable.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr double actionGap = 2;
constexpr double rowItemGap = 5;
constexpr double rowGap = 4;
constexpr double rowBottomPadding = 2;
constexpr double paddingX = 8;
constexpr double paddingY = 6;

// These must agree with what the rows lay out. The shape row is 160 wide for five buttons of 28
// and four gaps of 5, and 24 high for a 22 high button and 2 of padding below.
constexpr double shapeRowWidth = 160;
constexpr double colourRowWidth = 219;
constexpr double hueRowWidth = 331;
constexpr double shapeRowHeight = 24;
constexpr double swatchRowHeight = 25;

// What the rows show, leaving out where the selection is.
bool sameContent(const CanvasController::Selection &a, const CanvasController::Selection &b)
{
    // A field that rebuild starts to use has to be added here, or a change in it would leave stale
    // buttons on show.
    return a.colour == b.colour && a.shape == b.shape && a.canReshape == b.canReshape && a.canEdit == b.canEdit &&
           a.canConnect == b.canConnect && a.canGroup == b.canGroup && a.isGroup == b.isGroup;
}

QString hinted(const QString &name, const QKeySequence &keys)
{
    return name + QStringLiteral(" (") + ShortcutTable::text(keys) + u')';
}

QHBoxLayout *row(QVBoxLayout *column, double spacing, bool padded)
{
    // The holder gives the row a widget of its own, so that a row narrower than the toolbar can be
    // centred in the column.
    auto *holder = new QWidget;
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, padded ? int(rowBottomPadding) : 0);
    line->setSpacing(int(spacing));
    column->addWidget(holder, 0, Qt::AlignHCenter);
    return line;
}

} // namespace

CanvasSelectionToolbar::CanvasSelectionToolbar(CanvasController &controller, QWidget *parent)
    : CanvasChromeSurface(Outline::roundedRectangle, cornerRadius, true, parent), m_controller(&controller)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(int(paddingX), int(paddingY), int(paddingX), int(paddingY));
    layout->setSpacing(0);
}

// Takes the widest open row and adds up the heights. With colours and hues open the width is at
// least 331 + 16 = 347, and the height is the action button's side + 29 + 29 + 12.
QSizeF CanvasSelectionToolbar::size(const CanvasController::Selection &selection, const Rows &rows)
{
    const int n = selection.buttonCount();
    double width = ChromeIconButton::side * n + actionGap * (n - 1);
    double height = ChromeIconButton::side;
    if (rows.shapesShown) {
        width = std::max(width, shapeRowWidth);
        height += rowGap + shapeRowHeight;
    }
    if (rows.swatchesShown) {
        width = std::max(width, colourRowWidth);
        height += rowGap + swatchRowHeight;
        // Hues count only inside the colour row's branch, as in rebuild: the flag may stay set
        // while the colours are closed.
        if (rows.huesShown) {
            width = std::max(width, hueRowWidth);
            height += rowGap + swatchRowHeight;
        }
    }
    return {width + 2 * paddingX, height + 2 * paddingY};
}

QSizeF CanvasSelectionToolbar::size() const
{
    return m_selection ? size(*m_selection, m_rows) : QSizeF();
}

void CanvasSelectionToolbar::setSelection(const CanvasController::Selection &selection)
{
    // Compared before the old summary is overwritten; the new one is stored either way, since it
    // may differ in what sameContent leaves out.
    const bool same = m_selection && sameContent(*m_selection, selection);
    m_selection = selection;
    if (!same)
        rebuild();
}

void CanvasSelectionToolbar::setRows(const Rows &rows)
{
    if (rows == m_rows)
        return;
    m_rows = rows;
    rebuild();
    // Sent after the rebuild, so a listener that asks for the size gets the new one.
    emit rowsChanged();
}

void CanvasSelectionToolbar::toggleSwatches()
{
    Rows next = m_rows;
    next.swatchesShown = !next.swatchesShown;
    // Opening one row closes the other, while huesShown is left alone, so the hues come back when
    // the colours are opened again.
    if (next.swatchesShown)
        next.shapesShown = false;
    setRows(next);
}

void CanvasSelectionToolbar::toggleShapes()
{
    Rows next = m_rows;
    next.shapesShown = !next.shapesShown;
    if (next.shapesShown)
        next.swatchesShown = false;
    setRows(next);
}

void CanvasSelectionToolbar::rebuild()
{
    // The old rows go on a later turn: the press that asked for this may still be under way in one.
    if (m_content) {
        // Hidden and unparented at once, the old content leaves the layout before the new one is
        // added.
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
        m_content = nullptr;
    }
    if (!m_selection)
        return;
    const CanvasController::Selection s = *m_selection;
    // The handlers hold a guarded pointer, so a click after the controller is gone does nothing.
    const QPointer<CanvasController> controller = m_controller;
    const auto command = [controller](void (CanvasController::*call)()) {
        return [controller, call] {
            if (controller)
                (controller.data()->*call)();
        };
    };

    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(rowGap));

    // The static size takes the number of these buttons from buttonCount, so a condition changed
    // here has to change there too.
    QHBoxLayout *actions = row(column, actionGap, false);
    const auto add = [actions](ChromeIconButton *button) { actions->addWidget(button); };
    add(new ChromeIconButton(QStringLiteral("trash"),
                             s.isGroup ? QStringLiteral("Delete group (its cards stay)") : QStringLiteral("Delete"),
                             {.destructive = true}, command(&CanvasController::deleteSelection)));
    add(new ChromeIconButton(QStringLiteral("paintpalette"), QStringLiteral("Colour"),
                             {.tinted = s.colour.has_value(), .isOn = m_rows.swatchesShown},
                             [this] { toggleSwatches(); }));
    if (s.canReshape)
        add(new ChromeIconButton(QStringLiteral("diamond"), QStringLiteral("Shape"),
                                 {.tinted = s.shape != CanvasShape::rectangle, .isOn = m_rows.shapesShown},
                                 [this] { toggleShapes(); }));
    add(new ChromeIconButton(QStringLiteral("dot.viewfinder"),
                             hinted(QStringLiteral("Zoom to selection"), QKeySequence(Qt::SHIFT | Qt::Key_2)), {},
                             command(&CanvasController::zoomToSelection)));
    if (s.canEdit)
        add(new ChromeIconButton(QStringLiteral("square.and.pencil"),
                                 s.isGroup ? QStringLiteral("Rename group") : QStringLiteral("Edit"), {},
                                 command(&CanvasController::edit)));
    if (s.isGroup)
        add(new ChromeIconButton(QStringLiteral("rectangle.3.group"), QStringLiteral("Select the cards inside"), {},
                                 command(&CanvasController::selectContents)));
    if (s.canConnect)
        add(new ChromeIconButton(QStringLiteral("arrow.up.forward"), QStringLiteral("Connect to another card"), {},
                                 command(&CanvasController::connect)));
    if (s.canGroup)
        add(new ChromeIconButton(QStringLiteral("square.on.square"),
                                 hinted(QStringLiteral("Group"), QKeySequence(Qt::CTRL | Qt::Key_G)), {},
                                 command(&CanvasController::group)));

    if (m_rows.shapesShown) {
        QHBoxLayout *shapes = row(column, rowItemGap, true);
        for (const CanvasShape shape : CanvasShape::allCases()) {
            auto *button = new CanvasShapeButton(shape, s.shape);
            connect(button, &QAbstractButton::clicked, this, [controller, shape] {
                if (controller)
                    controller->reshape(shape);
            });
            shapes->addWidget(button);
        }
    }
    if (m_rows.swatchesShown) {
        const auto recolour = [this, controller](CanvasColourSwatch *swatch) {
            connect(swatch, &QAbstractButton::clicked, this, [controller, value = swatch->value()] {
                if (controller)
                    controller->recolour(value);
            });
            return swatch;
        };
        QHBoxLayout *colours = row(column, rowItemGap, true);
        // The order matters: colourSwatches and hueSwatches split the found swatches by position,
        // with no colour first, then the presets, then the hues.
        colours->addWidget(recolour(new CanvasColourSwatch(std::nullopt, QStringLiteral("No colour"), s.colour)));
        for (const CanvasColor::Preset &preset : CanvasColor::presets())
            colours->addWidget(recolour(new CanvasColourSwatch(preset.value, preset.name, s.colour)));
        // This one does not recolour: it opens or closes the hue row, through setRows so that the
        // new size is announced.
        auto *own = new CanvasOwnColourSwatch(s.colour, m_rows.huesShown);
        connect(own, &QAbstractButton::clicked, this, [this] {
            Rows next = m_rows;
            next.huesShown = !next.huesShown;
            setRows(next);
        });
        colours->addWidget(own);
        if (m_rows.huesShown) {
            QHBoxLayout *hues = row(column, rowItemGap, true);
            for (int i = 0; i < CanvasColor::Custom::steps; ++i)
                hues->addWidget(recolour(
                    new CanvasColourSwatch(CanvasColor::Custom::hex(i), CanvasColor::Custom::name(i), s.colour)));
        }
    }
    layout()->addWidget(m_content);
    // Fixed to the computed size, rounded to whole pixels, whatever the layout would ask for.
    setFixedSize(size().toSize());
    m_content->show();
}

QList<ChromeIconButton *> CanvasSelectionToolbar::actionButtons() const
{
    return m_content ? m_content->findChildren<ChromeIconButton *>() : QList<ChromeIconButton *>();
}

ChromeIconButton *CanvasSelectionToolbar::actionButton(const QString &symbol) const
{
    // Null when the button is not in the present row, such as the diamond when the selection
    // cannot be reshaped.
    for (ChromeIconButton *button : actionButtons())
        if (button->symbol() == symbol)
            return button;
    return nullptr;
}

QList<CanvasShapeButton *> CanvasSelectionToolbar::shapeButtons() const
{
    return m_content ? m_content->findChildren<CanvasShapeButton *>() : QList<CanvasShapeButton *>();
}

QList<CanvasColourSwatch *> CanvasSelectionToolbar::colourSwatches() const
{
    QList<CanvasColourSwatch *> all = m_content ? m_content->findChildren<CanvasColourSwatch *>() : QList<CanvasColourSwatch *>();
    // QList's first must not be asked for more than the list holds, so a closed colour row, with
    // nothing found, asks for 0 here.
    return all.first(std::min<qsizetype>(all.size(), 1 + CanvasColor::presets().size()));
}

CanvasOwnColourSwatch *CanvasSelectionToolbar::ownColourSwatch() const
{
    return m_content ? m_content->findChild<CanvasOwnColourSwatch *>() : nullptr;
}

QList<CanvasColourSwatch *> CanvasSelectionToolbar::hueSwatches() const
{
    QList<CanvasColourSwatch *> all = m_content ? m_content->findChildren<CanvasColourSwatch *>() : QList<CanvasColourSwatch *>();
    // Asking mid for a start past the end gives an empty list, so closed rows need no check.
    return all.mid(1 + CanvasColor::presets().size());
}
