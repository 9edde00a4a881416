#include "ReferenceDetailsDisclosure.h"

#include "Shared/Themes/ZanthTheme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <functional>

namespace {
constexpr int triangleBox = 13;
constexpr int labelSpacing = 6;
constexpr int contentSpacing = 6;
constexpr int contentIndent = triangleBox + labelSpacing;
} // namespace

// The disclosure triangle: points right while collapsed, down while expanded.
class ReferenceDetailsDisclosure::Triangle : public QWidget {
public:
    explicit Triangle(ReferenceDetailsDisclosure *owner) : QWidget(owner), m_owner(owner)
    {
        setFixedSize(triangleBox, triangleBox);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        if (m_owner->isExpanded())
            painter.rotate(90);
        QPainterPath triangle;
        triangle.moveTo(-2.5, -4);
        triangle.lineTo(3.5, 0);
        triangle.lineTo(-2.5, 4);
        triangle.closeSubpath();
        painter.fillPath(triangle, ZanthTheme::textSecondary().resolved());
    }

private:
    ReferenceDetailsDisclosure *m_owner;
};

namespace {

// The header row takes clicks anywhere on it, as a disclosure group's label does.
class DisclosureHeader : public QWidget {
public:
    std::function<void()> onClick;
    using QWidget::QWidget;

protected:
    // The press is taken so that the release comes here; a label that handles clicks itself (a
    // link, a selection) keeps them.
    void mousePressEvent(QMouseEvent *event) override { event->setAccepted(event->button() == Qt::LeftButton); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
    }
};

} // namespace

ReferenceDetailsDisclosure::ReferenceDetailsDisclosure(bool isExpanded, QWidget *label, QWidget *content, QWidget *parent)
    : QWidget(parent), m_label(label), m_content(content), m_expanded(isExpanded)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(contentSpacing);

    auto *header = new DisclosureHeader(this);
    header->onClick = [this] { setExpanded(!m_expanded); };
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(labelSpacing);
    m_triangle = new Triangle(this);
    row->addWidget(m_triangle, 0, Qt::AlignTop);
    if (m_label) {
        row->addWidget(m_label, 1);
    } else {
        row->addStretch(1);
    }
    m_header = header;
    layout->addWidget(header);

    if (m_content) {
        auto *indent = new QWidget(this);
        auto *indented = new QVBoxLayout(indent);
        indented->setContentsMargins(contentIndent, 0, 0, 0);
        indented->addWidget(m_content);
        layout->addWidget(indent);
        indent->setVisible(m_expanded);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ReferenceDetailsDisclosure::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    if (m_content)
        m_content->parentWidget()->setVisible(expanded);
    m_triangle->update();
    // Measured at once by the reading view's stack, before the layout's own deferred pass.
    layout()->invalidate();
    updateGeometry();
    emit expandedChanged(expanded);
}

int ReferenceDetailsDisclosure::heightForWidth(int width) const
{
    // Children without a height for width (a one-line label) give the layout none either.
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalSizeHint().height();
}
