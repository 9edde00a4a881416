/*
 * Styles ordinary widgets from outside, through event filters and child objects. A text style sets
 * the font once, then attaches a binding that calls its colour role at each paint and writes the
 * result into the palette if it has changed. The divider is a child widget that filters its
 * parent's events to stay on the chosen edge and on top. Both helpers belong to the widget they
 * serve, so callers have nothing to delete.
 */
#include "Shared/Themes/ViewHelpers.h"

#include "Shared/Themes/ZanthTheme.h"
#include "TovelText/SystemFonts.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace {

class ForegroundBinding : public QObject {
public:
    ForegroundBinding(QWidget *widget, std::function<Color()> role) : QObject(widget), m_role(std::move(role))
    {
        widget->installEventFilter(this);
        refresh(widget);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            refresh(static_cast<QWidget *>(watched));
        // False lets the widget go on to paint, now with the fresh palette.
        return false;
    }

private:
    void refresh(QWidget *widget)
    {
        const QColor color = m_role().resolved();
        QPalette palette = widget->palette();
        // Setting the palette inside a paint schedules another paint. The next pass finds both
        // colours equal and stops here; without this return the widget would keep repainting.
        if (palette.color(QPalette::WindowText) == color && palette.color(QPalette::Text) == color)
            return;
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        widget->setPalette(palette);
    }

    std::function<Color()> m_role;
};

// Follows its parent's size and layout direction; painted over the parent's content.
class DividerLine : public QWidget {
public:
    DividerLine(QWidget *view, Edge edge) : QWidget(view), m_edge(edge)
    {
        // Clicks on the line reach the content beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        view->installEventFilter(this);
        place();
        raise();
        // A child added to a view that is already visible stays hidden until it is shown
        // explicitly.
        show();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() &&
            (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
            place();
        // Children added later would cover the line.
        if (watched == parent() && event->type() == QEvent::ChildAdded)
            raise();
        return false;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ZanthTheme::dividerColor().resolved());
    }

private:
    void place()
    {
        const QWidget *view = parentWidget();
        const int width = view->width();
        const int height = view->height();
        const bool rightToLeft = view->layoutDirection() == Qt::RightToLeft;
        switch (m_edge) {
        case Edge::top:
            setGeometry(0, 0, width, 1);
            break;
        case Edge::bottom:
            setGeometry(0, height - 1, width, 1);
            break;
        case Edge::leading:
        case Edge::trailing: {
            // Leading is left unless the layout runs right to left. In a view 200 wide, leading
            // gives x = 0 left to right and 200 - 1 = 199 right to left.
            const bool left = (m_edge == Edge::leading) != rightToLeft;
            setGeometry(left ? 0 : width - 1, 0, 1, height);
            break;
        }
        }
    }

    Edge m_edge;
};

void applyFont(QWidget *widget, const Font &font, qreal tracking, bool capitals)
{
    QFont qfont = font.qfont();
    qfont.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    // Capitals change only how the text is drawn; the widget's own string keeps its case.
    if (capitals)
        qfont.setCapitalization(QFont::AllUppercase);
    widget->setFont(qfont);
}

} // namespace

void bindForeground(QWidget *widget, std::function<Color()> role)
{
    // One binding per widget: a later style replaces the earlier one.
    for (QObject *child : widget->children()) {
        if (auto *old = dynamic_cast<ForegroundBinding *>(child))
            delete old;
    }
    new ForegroundBinding(widget, std::move(role));
}

void zanthLabelStyle(QWidget *label)
{
    applyFont(label, ZanthTheme::labelFont(), ZanthTheme::labelTracking, true);
    bindForeground(label, &ZanthTheme::textSecondary);
}

QWidget *zanthDivider(QWidget *view, Edge edge)
{
    return new DividerLine(view, edge);
}

void tovelDocumentTitleStyle(QWidget *title)
{
    applyFont(title, Font::systemFont(TovelDocumentTitle::size, QFont::DemiBold), TovelDocumentTitle::tracking, false);
    bindForeground(title, &ZanthTheme::textPrimary);
}

void tovelDocumentPathStyle(QWidget *path)
{
    applyFont(path, SystemFonts::font(TovelDocumentTitle::pathSize, QFont::Normal, FontDesign::monospaced), 0, false);
    bindForeground(path, &ZanthTheme::textSecondary);
}
