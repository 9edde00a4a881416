/*
 * Draws a heading over a row of tiles, one per editor face, with a painted "Aa" sample in each. A
 * click on a tile first moves the selection through setSelection() and then emits picked();
 * storing the choice is left to the receiver. The preferences are used only by the samples, which
 * keep a reference to them, so the store must outlive the widgets.
 */
#include "Tovel/Settings/FaceTiles.h"

#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/ZanthSettingsTile.h"
#include "Tovel/TovelEditorFont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr qreal sampleSize = 24;
constexpr qreal sampleRadius = 9;
} // namespace

FaceSample::FaceSample(EditorFace face, Preferences &defaults, QWidget *parent)
    : QWidget(parent), m_face(face), m_defaults(defaults)
{
    // Clicks fall through to the tile below, so pressing the sample works like pressing the tile.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FaceSample::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half of the 0.5 border line lies outside its path, so an inset of 0.25 keeps the whole line
    // within the widget.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ZanthTheme::canvasBg().resolved());
    painter.drawRoundedRect(box, sampleRadius, sampleRadius);
    QColor border = ZanthTheme::textPrimary().resolved();
    border.setAlphaF(0.14);
    painter.setPen(QPen(border, 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, sampleRadius, sampleRadius);
    // The font is resolved at each paint, so a changed feature switch shows with the next repaint.
    painter.setFont(TovelEditorFont::resolve(m_face, sampleSize, m_defaults).qfont());
    painter.setPen(ZanthTheme::textPrimary().resolved());
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Aa"));
}

FaceTiles::FaceTiles(const QString &title, const QString &selection, Preferences &defaults, QWidget *parent)
    : QWidget(parent), m_selection(selection)
{
    setAccessibleName(title);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto *heading = new QLabel(title, this);
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, ZanthTheme::textPrimary().resolved());
    heading->setPalette(palette);
    stack->addWidget(heading);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    for (EditorFace face : EditorFace::allCases()) {
        const QString raw = face.rawValue();
        auto *tile = new ZanthSettingsTile(face.label(), raw == selection, face.caption(),
                                           [this, raw] {
                                               // Selecting before the signal means a receiver that
                                               // reads selection() already gets the new value.
                                               setSelection(raw);
                                               emit picked(raw);
                                           },
                                           new FaceSample(face, defaults), this);
        tile->setAccessibleName(face.label());
        row->addWidget(tile, 1);
        m_tiles.append(tile);
    }
    row->addStretch(0);
    stack->addLayout(row);
}

void FaceTiles::setSelection(const QString &selection)
{
    m_selection = selection;
    const QList<EditorFace> &faces = EditorFace::allCases();
    // Tiles were appended in the order of allCases(), so the same index finds a tile's face; that
    // order must stay shared.
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->setSelected(faces[i].rawValue() == selection);
}
