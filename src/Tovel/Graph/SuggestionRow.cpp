/*
 * Builds one suggestion row: the mentioning note's name on the left, then the link and dismiss
 * buttons at the right edge. The row connects no signals itself; its owner reaches the buttons
 * through the accessors. DashedName keeps the full name apart from the text on show, which it cuts
 * again at each resize.
 */
#include "Tovel/Graph/SuggestionRow.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Graph/GraphTextButton.h"
#include "TovelText/SystemFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

// The name in a dashed rounded frame, cut short at its end when the row is narrow.
class DashedName : public QLabel {
public:
    DashedName(const QString &name, QWidget *parent) : QLabel(parent), m_name(name)
    {
        // Keeps a name that contains markup, such as <b>, from being read as rich text.
        setTextFormat(Qt::PlainText);
        setFont(SystemFonts::font(11.5).qfont());
        setContentsMargins(8, 3, 8, 3);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setMinimumWidth(30);
        setText(name);
        bindForeground(this, &ZanthTheme::textPrimary);
    }
    // QLabel's own minimum would be the width of its whole text; 30 lets the layout squeeze the
    // name so that the buttons keep their room.
    QSize minimumSizeHint() const override { return QSize(30, QLabel::sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Cuts the full name, not the text on show, so an already shortened name is not shortened
        // again. contentsRect leaves out the side margins: a label 100 wide has 84 for text.
        const QString shown = fontMetrics().elidedText(m_name, Qt::ElideRight, contentsRect().width());
        if (shown != text())
            setText(shown);
    }
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Pen dashes count in pen widths; at 1 point they are points.
        QPen pen(ZanthTheme::dividerColor().resolved(), 1);
        pen.setDashPattern({3, 3});
        pen.setMiterLimit(10);
        painter.setPen(pen);
        // The half-point inset keeps the 1-point line inside the widget, where it would otherwise
        // be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
    }

private:
    QString m_name;
};

} // namespace

SuggestionRow::SuggestionRow(const QString &mentionerName, const QString &centreName, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_name = new DashedName(mentionerName, this);
    row->addWidget(m_name, 0, Qt::AlignVCenter);
    // Takes the spare width, which pushes both buttons to the right.
    row->addStretch(1);
    m_link = new GraphTextButton(QStringLiteral("Link"), SystemFonts::font(11).qfont(), &SystemColors::controlAccent, this);
    m_link->setToolTip(QStringLiteral("Add [[") + centreName + QStringLiteral("]] to the end of ") + mentionerName);
    m_link->setAccessibleName(QStringLiteral("Link ") + mentionerName + QStringLiteral(" to ") + centreName);
    row->addWidget(m_link, 0, Qt::AlignVCenter);
    m_dismiss = GraphTextButton::symbol(QStringLiteral("xmark"), 9, &ZanthTheme::textSecondary, this);
    m_dismiss->setToolTip(QStringLiteral("Not a link. Do not suggest this again."));
    // A symbol button has no text, so a screen reader needs this name.
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss suggestion from ") + mentionerName);
    row->addWidget(m_dismiss, 0, Qt::AlignVCenter);
}
