/*
 * Builds the small labels, lines and chips that the inspector is put together from, and paints the
 * ones that need their own drawing. Text colours arrive as role functions and are handed to
 * bindForeground, while the painted shapes look their colour up inside paintEvent. A widget made
 * here belongs to the parent passed in.
 */
#include "Tovel/Inspector/InspectorWidgets.h"

#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Panels/FittedLabel.h"
#include "TovelText/SystemFonts.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace InspectorWidgets {

QFont systemFont(qreal pointSize, QFont::Weight weight, bool monospaced)
{
    return SystemFonts::font(pointSize, weight, monospaced ? FontDesign::monospaced : FontDesign::standard).qfont();
}

QLabel *label(const QString &text, const QFont &font, std::function<Color()> role, int lines, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    bindForeground(l, std::move(role));
    if (lines == 1) {
        l->setWordWrap(false);
        // Ignored keeps the text's width out of the layout's sums, so a long line cannot push the
        // panel wider.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    } else {
        l->setWordWrap(true);
        // The height is rounded up so the last line is not cut: a spacing of 14.3 over 3 lines
        // gives 42.9, capped at 43.
        if (lines > 1)
            l->setMaximumHeight(int(std::ceil(QFontMetricsF(font).lineSpacing() * lines)));
    }
    return l;
}

QLabel *fittedLabel(const QString &text, const QFont &font, std::function<Color()> role, int lines, QWidget *parent)
{
    auto *l = new FittedLabel(text, lines, parent);
    l->setFont(font);
    l->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    bindForeground(l, std::move(role));
    return l;
}

namespace {

class Hairline : public QWidget {
public:
    Hairline(qreal thickness, qreal inset, QWidget *parent) : QWidget(parent), m_thickness(thickness), m_inset(inset)
    {
        // A thickness of 0.5 still takes one whole unit of height, since a widget's height is an
        // integer.
        setFixedHeight(std::max(1, int(std::ceil(thickness))));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Right to left, the line starts at 0 and its shorter width leaves the gap on the right,
        // the leading side there.
        const qreal x = layoutDirection() == Qt::RightToLeft ? 0 : m_inset;
        p.fillRect(QRectF(x, 0, width() - m_inset, m_thickness), ZanthTheme::dividerColor().resolved());
    }

private:
    qreal m_thickness;
    qreal m_inset;
};

} // namespace

QWidget *divider(qreal thickness, qreal leadingInset, QWidget *parent)
{
    auto *line = new Hairline(thickness, leadingInset, parent);
    line->setObjectName(QStringLiteral("divider"));
    return line;
}

Color warning()
{
    return Color(QColor::fromRgbF(0.78f, 0.47f, 0.0f, 1.0f));
}

} // namespace InspectorWidgets

CapsuleChip::CapsuleChip(const QString &text, const QFont &font, int horizontalInset, int verticalInset, QWidget *parent)
    : FittedLabel(text, 1, parent)
{
    setFont(font);
    setContentsMargins(horizontalInset, verticalInset, horizontalInset, verticalInset);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    bindForeground(this, ZanthTheme::tovelAccent);
}

void CapsuleChip::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base class opens its own: a widget takes
        // one active painter at a time.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath capsule;
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(capsule, ZanthTheme::tovelAccent().withAlpha(0.12).resolved());
    }
    FittedLabel::paintEvent(event);
}
