/*
 * Shows a diagram as a picture, or a notice with the source text when there is none to draw. Each
 * rebuild asks the picture source once and leaves exactly one of the two in place, a picture or a
 * fallback widget. The size methods and painting rely on that: they use the picture if it is set
 * and otherwise leave the work to the fallback.
 */
#include "Tovel/Reading/TovelMermaidBlockView.h"

#include "Shared/MermaidReading/Mermaid.h"
#include "Shared/MermaidReading/MermaidTiles.h"
#include "Shared/MermaidReading/TovelMermaidBlock.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Reading/ReadingWidgets.h"
#include "TovelText/SystemFonts.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

TovelMermaidBlockView::TovelMermaidBlockView(const QString &source, const QString &themeKey, bool dark,
                                             PictureSource pictures, QWidget *parent)
    : QWidget(parent), m_pictures(std::move(pictures))
{
    // Calling an empty std::function throws, so rebuild() needs one that is set.
    if (!m_pictures)
        m_pictures = &TovelMermaidBlock::picture;
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Assigned here and not through show(), which returns early when nothing differs: an empty
    // source and theme with dark false match the defaults, and no fallback would be built.
    m_source = source;
    m_themeKey = themeKey;
    m_dark = dark;
    rebuild();
}

// This overload hides QWidget::show() for callers that use this type, who must name the base class
// to reach it.
void TovelMermaidBlockView::show(const QString &source, const QString &themeKey, bool dark)
{
    if (source == m_source && themeKey == m_themeKey && dark == m_dark)
        return;
    m_source = source;
    m_themeKey = themeKey;
    m_dark = dark;
    rebuild();
}

void TovelMermaidBlockView::rebuild()
{
    m_picture = m_pictures(m_source, m_themeKey, m_dark);
    // An undrawn picture counts as none, so a set m_picture can be measured and painted.
    if (m_picture && !m_picture->isDrawn())
        m_picture.reset();
    // Deleting the fallback deletes the labels inside it, so their pointers are cleared too, or
    // notice() and sourceText() would return dangling ones.
    delete m_fallback;
    m_fallback = nullptr;
    m_notice = nullptr;
    m_sourceText = nullptr;
    if (m_picture) {
        setAccessibleName(QStringLiteral("Diagram"));
    } else {
        setAccessibleName(QString());
        m_fallback = new QWidget(this);
        auto *stack = new QVBoxLayout(m_fallback);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(6);
        m_notice = new QLabel(QStringLiteral("Mermaid ") + Mermaid::kind(m_source) + QStringLiteral(" is not drawn in Tovel yet. The source:"));
        m_notice->setTextFormat(Qt::PlainText);
        m_notice->setWordWrap(true);
        m_notice->setTextInteractionFlags(Qt::NoTextInteraction);
        m_notice->setFont(Font::systemFont(11).qfont());
        // The colours are resolved once for the current appearance, so a change of m_dark needs
        // new labels.
        setForeground(m_notice, SystemColors::secondaryLabel().resolved(m_dark));
        auto *box = new RoundedBox(Color(QColor(128, 128, 128)).withAlpha(0.12), 9);
        auto *inset = new QVBoxLayout(box);
        inset->setContentsMargins(12, 12, 12, 12);
        m_sourceText = new QLabel(m_source);
        m_sourceText->setTextFormat(Qt::PlainText);
        m_sourceText->setWordWrap(true);
        m_sourceText->setFont(SystemFonts::font(12.5, QFont::Normal, FontDesign::monospaced).qfont());
        m_sourceText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setForeground(m_sourceText, ZanthTheme::textPrimary().resolved(m_dark));
        inset->addWidget(m_sourceText);
        stack->addWidget(m_notice);
        stack->addWidget(box);
        // No layout manages the fallback, and a rebuild at an unchanged size brings no resize
        // event, so it is placed by hand.
        m_fallback->setGeometry(rect());
        // A child added to a parent already on screen stays hidden until it is shown.
        m_fallback->show();
    }
    updateGeometry();
    update();
}

// Shrinks but never enlarges, keeping the proportions: an 800 by 400 picture is 600 by 300 at
// width 600 and stays 800 by 400 at width 1000. An empty picture gives an empty size, which also
// avoids dividing by zero.
QSizeF TovelMermaidBlockView::drawnSize(qreal width) const
{
    if (!m_picture)
        return {};
    const QSizeF natural = m_picture->size;
    if (natural.width() <= 0 || natural.height() <= 0)
        return {};
    const qreal w = std::min(width, natural.width());
    return {w, w * natural.height() / natural.width()};
}

bool TovelMermaidBlockView::hasHeightForWidth() const
{
    return true;
}

int TovelMermaidBlockView::heightForWidth(int width) const
{
    // Rounded up so that the last partial row is not cut off: 900 by 500 at width 601 is 333.9
    // high and gets 334.
    if (m_picture)
        return int(std::ceil(drawnSize(width).height()));
    return m_fallback->heightForWidth(width);
}

QSize TovelMermaidBlockView::sizeHint() const
{
    if (m_picture)
        return drawnSize(m_picture->size.width()).toSize();
    return m_fallback->sizeHint();
}

void TovelMermaidBlockView::resizeEvent(QResizeEvent *)
{
    if (m_fallback)
        m_fallback->setGeometry(rect());
}

void TovelMermaidBlockView::paintEvent(QPaintEvent *event)
{
    if (!m_picture)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF drawn(QPointF(0, 0), drawnSize(width()));
    // Tiles are given the exposed rectangle as well as the full one, while a single bitmap is
    // scaled into the whole drawn size.
    if (m_picture->tiles)
        m_picture->tiles->paint(painter, drawn, event->rect());
    else
        painter.drawImage(drawn, m_picture->bitmap);
}
