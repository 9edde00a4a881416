/*
 * Provides the building blocks of a settings page: a scrolling form, titled sections with a
 * painted box behind their rows, and a check box drawn as a switch. The form stacks sections and
 * loose blocks above a trailing stretch, and a section stacks its rows inside its box. Added
 * widgets are reparented into the form or section, which then owns them. Looking up sections walks
 * the live widget tree, so it reflects what is nested and hidden at that moment.
 */
#include "Tovel/Settings/SettingsForm.h"
#include "Tovel/Theme/WidgetTextColour.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"

#include <QHBoxLayout>

#include <algorithm>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

namespace {
constexpr qreal boxRadius = 8;
constexpr int trackWidth = 32;
constexpr int trackHeight = 18;
constexpr int labelGap = 12;


// The rounded box behind a section's rows, a shade off the page so that groups read as groups.
class SectionBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        QColor fill = ZanthTheme::textPrimary().resolved();
        // A faint layer of the text colour sets the box off from the page in light and dark themes
        // alike.
        fill.setAlphaF(0.035);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(shape, boxRadius, boxRadius);
        QColor border = ZanthTheme::dividerColor().resolved();
        painter.setPen(QPen(border, 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shape, boxRadius, boxRadius);
    }
};
} // namespace

SettingsSection::SettingsSection(const QString &title, QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    m_header = new QLabel(title, this);
    QFont headerFont = ZanthTheme::bodyFont().qfont();
    headerFont.setWeight(QFont::DemiBold);
    m_header->setFont(headerFont);
    m_header->setContentsMargins(10, 0, 0, 0);
    setWidgetTextColour(m_header, ZanthTheme::textSecondary().resolved());
    outer->addWidget(m_header);
    m_box = new SectionBox(this);
    m_rows = new QVBoxLayout(m_box);
    m_rows->setContentsMargins(12, 10, 12, 10);
    m_rows->setSpacing(8);
    outer->addWidget(m_box);
    setAccessibleName(title);
}

QString SettingsSection::title() const
{
    return m_header->text();
}

void SettingsSection::addWidget(QWidget *widget)
{
    widget->setParent(m_box);
    m_rows->addWidget(widget);
}

void SettingsSection::addRow(const QString &label, QWidget *control)
{
    auto *row = new QWidget(m_box);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(labelGap);
    auto *text = new QLabel(label, row);
    setWidgetTextColour(text, ZanthTheme::textPrimary().resolved());
    // As the label's buddy, the control gets the focus when a shortcut marked with & in the label
    // is pressed.
    text->setBuddy(control);
    line->addWidget(text);
    line->addStretch(1);
    control->setParent(row);
    line->addWidget(control);
    // A name the control already has is kept, so a more telling one must be set before the control
    // is added.
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(label);
    m_rows->addWidget(row);
}

SettingsGroupedForm::SettingsGroupedForm(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_page = new QWidget;
    m_page->setAutoFillBackground(true);
    QPalette palette = m_page->palette();
    palette.setColor(QPalette::Window, ZanthTheme::canvasBg().resolved());
    m_page->setPalette(palette);
    // The viewport gets the same colour, so any area the page leaves uncovered does not stand out.
    viewport()->setAutoFillBackground(true);
    viewport()->setPalette(palette);
    m_stack = new QVBoxLayout(m_page);
    m_stack->setContentsMargins(20, 12, 20, 20);
    m_stack->setSpacing(18);
    // The stretch keeps the sections at the top and must stay the last item, because addSection()
    // and addWidget() insert just before it.
    m_stack->addStretch(1);
    // The page gets its layout before it is handed over, as QScrollArea requires for a widget to
    // be shown properly.
    setWidget(m_page);
}

SettingsSection *SettingsGroupedForm::addSection(const QString &title)
{
    auto *section = new SettingsSection(title, m_page);
    // With two sections and the stretch the count is 3, so the new section goes in at index 2,
    // right before the stretch.
    m_stack->insertWidget(m_stack->count() - 1, section);
    return section;
}

void SettingsGroupedForm::addWidget(QWidget *widget)
{
    widget->setParent(m_page);
    m_stack->insertWidget(m_stack->count() - 1, widget);
}

QList<SettingsSection *> SettingsGroupedForm::sections() const
{
    // The search is recursive, which finds sections inside added blocks, but its order follows the
    // widget tree and not the screen.
    QList<SettingsSection *> found = m_page->findChildren<SettingsSection *>();
    // A section hidden because it has nothing to offer now is not part of the form.
    found.removeIf([](SettingsSection *section) { return section->isHidden(); });
    // Tops are mapped to the page so that nested sections compare with direct ones. Equal tops, as
    // before the layout has run, keep the order in which they were found.
    std::stable_sort(found.begin(), found.end(), [this](SettingsSection *a, SettingsSection *b) {
        return a->mapTo(m_page, QPoint()).y() < b->mapTo(m_page, QPoint()).y();
    });
    return found;
}

// Hidden sections are not found, and of several with the same title the topmost is returned; null
// when none matches.
SettingsSection *SettingsGroupedForm::section(const QString &title) const
{
    for (SettingsSection *section : sections()) {
        if (section->title() == title)
            return section;
    }
    return nullptr;
}

SettingsSwitch::SettingsSwitch(const QString &label, QWidget *parent) : QCheckBox(label, parent)
{
    setCursor(Qt::PointingHandCursor);
    setWidgetTextColour(this, ZanthTheme::textPrimary().resolved());
}

QSize SettingsSwitch::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A label 50 wide gives 50 + 12 + 32 + 2 = 96 in width, and an empty one just 34, without the
    // gap. With a text height of 15 the height is 18 + 4 = 22.
    const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text()) + labelGap;
    return QSize(textWidth + trackWidth + 2, std::max(metrics.height(), trackHeight) + 4);
}

void SettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track sits at the right edge with 1 to spare. At a width of 96 it starts at 63, and the
    // label has the 51 up to the gap before it.
    const QRectF track(width() - trackWidth - 1, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(0, 0, track.left() - labelGap, height()), Qt::AlignLeading | Qt::AlignVCenter, text());

    QColor fill = isChecked() ? SystemColors::controlAccent().resolved() : ZanthTheme::textPrimary().resolved();
    if (!isChecked())
        fill.setAlphaF(0.18);
    // Halves whatever opacity the fill has, so a disabled switch that is off goes from 0.18 to
    // 0.09.
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
    const qreal knob = trackHeight - 4;
    // The knob is 14 wide and keeps 2 from the track's edges. With a track from 63 to 95 it starts
    // at 65 when off and at 79 when on.
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        QColor ring = SystemColors::controlAccent().resolved();
        ring.setAlphaF(0.5);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // The radius grows by the same 1 as the rectangle, from 9 to 10, so the ring's curve runs
        // parallel to the track's.
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), trackHeight / 2.0 + 1, trackHeight / 2.0 + 1);
    }
}
