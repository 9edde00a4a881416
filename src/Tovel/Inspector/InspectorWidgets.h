#pragma once

#include "Tovel/Panels/FittedLabel.h"
#include "TovelText/Color.h"

#include <QFont>
#include <QLabel>
#include <functional>

class QWidget;

// Small pieces the inspector and the hover preview share.
namespace InspectorWidgets {

// The system font of the design at the size and weight.
QFont systemFont(qreal pointSize, QFont::Weight weight = QFont::Normal, bool monospaced = false);

// A plain-text label in a colour role, never interpreting its text as markup. `lines` 1 keeps
// it to one line; more wraps it and caps its height at that many lines; 0 wraps freely.
QLabel *label(const QString &text, const QFont &font, std::function<Color()> role, int lines, QWidget *parent);
// The same keeping to the width it is given, however long a word: one line elides at its end,
// more wrap (breaking a long word where they must) and the last one elides.
QLabel *fittedLabel(const QString &text, const QFont &font, std::function<Color()> role, int lines, QWidget *parent);

// A horizontal hairline in the divider colour, `leadingInset` points in from the leading edge.
QWidget *divider(qreal thickness, qreal leadingInset, QWidget *parent);

// The warning colour of notices.
Color warning();

} // namespace InspectorWidgets

// Text on a capsule filled with the accent colour at 12 % opacity, the text in the accent colour;
// a long text elides at its end.
class CapsuleChip : public FittedLabel {
public:
    CapsuleChip(const QString &text, const QFont &font, int horizontalInset, int verticalInset, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
