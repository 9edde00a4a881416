/*
 * Builds the content of a formatting bar and keeps one form of it in view. When floating, three
 * contents are wrapped in painted capsules, and each resize runs place(), which picks the first
 * capsule whose ideal width fits and centres it. Otherwise a single strip fills the whole widget.
 * The presentation is chosen once, in the constructor, and the size hints and place() branch on
 * it.
 */
#include "TovelEditorKit/FormattingCapsule.h"

#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/Themes/ZanthTheme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

// One form of the floating bar: its content at its ideal size in a capsule. There is no glass
// here, so the capsule is painted in the window colour.
class CapsuleShape : public QWidget {
public:
    explicit CapsuleShape(QWidget *content, QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(FormattingCapsule::horizontalPadding, 0, FormattingCapsule::horizontalPadding, 0);
        row->setSpacing(0);
        row->addWidget(content, 0, Qt::AlignCenter);
        setFixedHeight(FormattingCapsule::capsuleHeight);
    }

    QSize sizeHint() const override
    {
        return {layout()->sizeHint().width(), FormattingCapsule::capsuleHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZanthTheme::windowBg().resolved());
        // Half the height as the radius gives fully round ends: 18 for a height of 36.
        const qreal r = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), r, r);
    }
};

// A widget's ideal width: its size hint, never below its minimum.
int idealWidth(const QWidget *widget)
{
    return std::max(widget->sizeHint().width(), widget->minimumWidth());
}

} // namespace

FormattingCapsule::FormattingCapsule(const Builder &expanded, const Builder &compact, const Builder &collapsed,
                                     const Builder &strip, QWidget *parent)
    : QWidget(parent), m_floating(floatingAvailable())
{
    if (m_floating) {
        for (const Builder *builder : {&expanded, &compact, &collapsed}) {
            // An empty builder yields a blank widget, so the lists still hold three entries in the
            // order place() tries them.
            QWidget *content = *builder ? (*builder)() : new QWidget;
            m_contents.append(content);
            m_alternatives.append(new CapsuleShape(content, this));
        }
    } else {
        QWidget *content = strip ? strip() : new QWidget;
        content->setParent(this);
        m_contents.append(content);
        m_alternatives.append(content);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    place();
}

QSize FormattingCapsule::sizeHint() const
{
    if (!m_floating)
        return m_alternatives.first()->sizeHint();
    return {idealWidth(m_alternatives.first()), topGap + capsuleHeight + bottomGap};
}

QSize FormattingCapsule::minimumSizeHint() const
{
    if (!m_floating)
        return m_alternatives.first()->minimumSizeHint();
    // Width 0 lets a parent layout squeeze the bar below its expanded form, so that place() can
    // fall back to a smaller one. The height is 8 + 36 + 44 = 88.
    return {0, topGap + capsuleHeight + bottomGap};
}

void FormattingCapsule::resizeEvent(QResizeEvent *)
{
    place();
}

void FormattingCapsule::place()
{
    if (!m_floating) {
        m_shown = 0;
        m_alternatives.first()->setGeometry(rect());
        return;
    }
    // The last form is the fallback when no ideal width fits, so one capsule is shown at any
    // width.
    m_shown = int(m_alternatives.size()) - 1;
    for (int i = 0; i < m_alternatives.size(); ++i) {
        if (idealWidth(m_alternatives[i]) <= width()) {
            m_shown = i;
            break;
        }
    }
    for (int i = 0; i < m_alternatives.size(); ++i) {
        QWidget *capsule = m_alternatives[i];
        capsule->setVisible(i == m_shown);
        if (i == m_shown) {
            // Only the fallback can be cut down here. A capsule 300 wide in a bar 500 wide starts
            // at x = 100.
            const int w = std::min(idealWidth(capsule), width());
            capsule->setGeometry((width() - w) / 2, topGap, w, capsuleHeight);
        }
    }
}
