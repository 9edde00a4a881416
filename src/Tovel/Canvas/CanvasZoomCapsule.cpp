/*
 * Lays out the zoom buttons in a fixed-size row and keeps the percentage between them in step with
 * the controller. Clicks go out as controller commands; the new percentage comes back through the
 * controller's signal, so a click never sets the text itself. The percentage button draws its own
 * text and has its own accessible interface, which a factory hands to Qt.
 */
#include "Tovel/Canvas/CanvasControllerCommand.h"
#include "Tovel/Canvas/CanvasZoomCapsule.h"

#include "Shared/CanvasBoardKit/CanvasController.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Canvas/ChromeIconButton.h"
#include "Tovel/ShortcutTable.h"
#include "TovelText/Font.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int itemGap = 2;
constexpr int padding = 4;
constexpr double textSize = 12;

QFont percentFont()
{
    return Font::systemFont(textSize, QFont::Medium).qfont();
}

class PercentAccessible : public QAccessibleWidget {
public:
    explicit PercentAccessible(CanvasZoomPercentButton *button) : QAccessibleWidget(button, QAccessible::Button) {}

    // Only the value is answered here; the name and the other texts come from the widget through
    // the base class.
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return static_cast<CanvasZoomPercentButton *>(widget())->accessibleValue();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        // click() goes through the button's clicked signal, so a screen reader's press takes the
        // same path as the mouse.
        if (action == pressAction())
            static_cast<CanvasZoomPercentButton *>(widget())->click();
    }
};

QAccessibleInterface *percentFactory(const QString &className, QObject *object)
{
    // Qt offers a factory the object's class name and then those of its base classes. Null for a
    // name that isn't this one leaves the object to other factories.
    if (className != QLatin1StringView(CanvasZoomPercentButton::staticMetaObject.className()))
        return nullptr;
    auto *button = qobject_cast<CanvasZoomPercentButton *>(object);
    return button ? new PercentAccessible(button) : nullptr;
}

QString hinted(const char *name, QKeyCombination keys)
{
    return QString::fromLatin1(name) + QStringLiteral(" (") + ShortcutTable::text(QKeySequence(keys)) + u')';
}

} // namespace

CanvasZoomPercentButton::CanvasZoomPercentButton(QWidget *parent) : QAbstractButton(parent)
{
    // The static's initialiser runs for the first button only, so the factory is installed once
    // for the whole process.
    static const bool factory = [] {
        QAccessible::installFactory(percentFactory);
        return true;
    }();
    Q_UNUSED(factory);
    setFont(percentFont());
    setToolTip(hinted("Actual size", Qt::CTRL | Qt::Key_1));
    setAccessibleName(QStringLiteral("Actual size"));
    // A click leaves the keyboard focus where it was, so typing and focus-based commands still
    // reach the same widget.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setPercent(100);
}

void CanvasZoomPercentButton::setPercent(int percent)
{
    m_percent = percent;
    // The wider or narrower text changes the size hint, and updateGeometry has the capsule's
    // layout ask for it again.
    setText(QString::number(percent) + u'%');
    updateGeometry();
    update();
}

QString CanvasZoomPercentButton::accessibleValue() const
{
    return QString::number(m_percent) + QStringLiteral(" per cent");
}

QSize CanvasZoomPercentButton::sizeHint() const
{
    // Eight pixels are added to the text's width, but the button is never narrower than the
    // minimum: text 30 wide gives 38 and so 44, text 40 wide gives 48.
    return {std::max(minimumWidth, fontMetrics().horizontalAdvance(text()) + 8), height};
}

void CanvasZoomPercentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(ZanthTheme::textSecondary().resolved());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

CanvasZoomCapsule::CanvasZoomCapsule(CanvasController &controller, QWidget *parent)
    : CanvasChromeSurface(Outline::capsule, 0, false, parent), m_controller(&controller)
{
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(padding, padding, padding, padding);
    line->setSpacing(itemGap);
    line->setSizeConstraint(QLayout::SetFixedSize);
    const QPointer<CanvasController> c = m_controller;
    line->addWidget(new ChromeIconButton(QStringLiteral("plus"), hinted("Zoom in", Qt::CTRL | Qt::Key_Plus), {},
                                         canvasControllerCommand(c, &CanvasController::zoomIn)));
    line->addWidget(new ChromeIconButton(QStringLiteral("minus"), hinted("Zoom out", Qt::CTRL | Qt::Key_Minus), {},
                                         canvasControllerCommand(c, &CanvasController::zoomOut)));
    m_percent = new CanvasZoomPercentButton;
    connect(m_percent, &QAbstractButton::clicked, this, canvasControllerCommand(c, &CanvasController::actualSize));
    line->addWidget(m_percent);
    line->addWidget(new ChromeIconButton(QStringLiteral("arrow.up.left.and.arrow.down.right"),
                                         hinted("Zoom to fit", Qt::CTRL | Qt::Key_0), {},
                                         canvasControllerCommand(c, &CanvasController::zoomToFit)));
    // The current value is read once here, since the signal below brings only later changes.
    m_percent->setPercent(controller.zoomPercent());
    connect(&controller, &CanvasController::zoomPercentChanged, m_percent, &CanvasZoomPercentButton::setPercent);
}

QList<ChromeIconButton *> CanvasZoomCapsule::buttons() const
{
    // The percentage button isn't a ChromeIconButton, so the list holds zoom in, zoom out and fit,
    // in that order.
    return findChildren<ChromeIconButton *>();
}
