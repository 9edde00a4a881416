/*
 * Draws a segmented control and a stepper glyph by hand and gives both an accessible interface.
 * The segmented control keeps no selection: it reads the binding whenever it needs the selected
 * index, and a press or an accessible action goes through select(), which writes the binding and
 * asks for a repaint. Painting, hit testing and the accessible rectangles share segmentRects(), so
 * they agree on where a segment is. The constructors install the factory through which Qt gets the
 * interfaces. Lengths are given for scale 1 and multiplied by the scale, except the blur and
 * offset of the pill's shadow.
 */
#include "Shared/UIComponents/MockControls.h"
#include "Shared/UIComponents/ToolbarPopUpFace.h"

#include "Shared/Themes/SystemColors.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr qreal fittedVerticalPadding = 2;
constexpr qreal fittedHorizontalPadding = 10;
constexpr qreal glyphWidth = 15;
constexpr qreal glyphHeight = 22;
constexpr qreal chevronHalfWidth = 2.15;
constexpr qreal chevronTip = 4.55;
constexpr qreal chevronDepth = 2.1;
constexpr qreal pillShadowOpacity = 0.12;
constexpr qreal pillShadowBlur = 1;
constexpr qreal pillShadowOffsetY = 1;

// A rounded rectangle's shadow: its shape in black, blurred by a Gaussian and tinted to `opacity`.
// The blur radius is taken as the Gaussian's deviation in points, and the image is made in device
// pixels so the falloff stays as soft on a dense screen.
struct Shadow {
    QImage image;
    QPointF offset; // where the image goes relative to the rectangle's top left
};

// Draws the shape into an image with a margin on each side, blurs only its alpha and scales that
// by `opacity`. With blur 1 at a ratio of 2, sigma is 2 and reach 6, so a 40 by 20 rectangle gives
// an image of 92 by 52 pixels, placed 3 points up and left. The blur must be above zero, since the
// kernel divides by sigma.
Shadow roundedRectShadow(const QSizeF &size, qreal cornerRadius, qreal blur, qreal opacity, qreal devicePixelRatio)
{
    const qreal sigma = blur * devicePixelRatio;
    const int reach = std::max(1, int(std::ceil(3 * sigma)));
    const QSize body(int(std::ceil(size.width() * devicePixelRatio)), int(std::ceil(size.height() * devicePixelRatio)));
    QImage image(body + QSize(2 * reach, 2 * reach), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The scope ends the painter before the pixels are read below.
        QPainter shape(&image);
        shape.setRenderHint(QPainter::Antialiasing);
        shape.setPen(Qt::NoPen);
        shape.setBrush(Qt::black);
        const qreal r = cornerRadius * devicePixelRatio;
        shape.drawRoundedRect(QRectF(QPointF(reach, reach), size * devicePixelRatio), r, r);
    }
    std::vector<float> kernel(size_t(2 * reach + 1));
    float total = 0;
    for (int i = -reach; i <= reach; ++i)
        total += kernel[size_t(i + reach)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    // The weights have to add up to 1, or the blur would also darken or lighten the shadow.
    for (float &weight : kernel)
        weight /= total;
    const int w = image.width();
    const int h = image.height();
    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y * w + x)] = float(qAlpha(row[x]));
    }
    std::vector<float> pass(alpha.size());
    // A two-dimensional Gaussian splits into a horizontal and a vertical pass, which costs 2 * (2
    // * reach + 1) samples per pixel instead of the square of that width. Samples outside the
    // image count as transparent.
    auto blurAlong = [&](bool horizontal) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (int i = -reach; i <= reach; ++i) {
                    const int sx = horizontal ? x + i : x;
                    const int sy = horizontal ? y : y + i;
                    if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                        sum += kernel[size_t(i + reach)] * alpha[size_t(sy * w + sx)];
                }
                pass[size_t(y * w + x)] = sum;
            }
        }
        // The result goes back into alpha, so the second pass reads what the first wrote.
        alpha.swap(pass);
    };
    blurAlong(true);
    blurAlong(false);
    for (int y = 0; y < h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgba(0, 0, 0, std::clamp(int(std::lround(alpha[size_t(y * w + x)] * opacity)), 0, 255));
    }
    image.setDevicePixelRatio(devicePixelRatio);
    return {image, QPointF(-reach / devicePixelRatio, -reach / devicePixelRatio)};
}

// One segment as assistive technologies see it: a radio button that selects on press.
class SegmentAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SegmentAccessible(MockSegmentedControl *control, int index) : m_control(control), m_index(index) {}

    bool isValid() const override { return m_control && m_index < m_control->items().size(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_control->window()->windowHandle(); }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_control); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? m_control->items()[m_index].title : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        // toAlignedRect() rounds outwards, so the whole segment is covered even when its edges
        // fall between pixels.
        const QRect local = m_control->segmentRects()[m_index].toAlignedRect();
        return QRect(m_control->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::RadioButton; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.checkable = true;
        state.checked = m_control->selectedIndex() == m_index;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            m_control->select(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    MockSegmentedControl *m_control;
    int m_index;
};

// The group around the segments. It makes their interfaces on demand and registers them with
// QAccessible, keeping only the ids. The segments have no QObject whose end would remove them, so
// the destructor deletes them by id.
class SegmentedAccessible : public QAccessibleWidget {
public:
    explicit SegmentedAccessible(MockSegmentedControl *control) : QAccessibleWidget(control, QAccessible::Grouping) {}
    ~SegmentedAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    MockSegmentedControl *control() const { return static_cast<MockSegmentedControl *>(widget()); }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? control()->label() : QAccessibleWidget::text(t);
    }
    int childCount() const override { return int(control()->items().size()); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Fills the list up to the wanted index, so that position i holds segment i whatever the
        // order of requests: a first call for child 2 creates 0, 1 and 2.
        while (m_children.size() <= index) {
            auto *segment = new SegmentAccessible(control(), int(m_children.size()));
            m_children.append(QAccessible::registerAccessibleInterface(segment));
        }
        return QAccessible::accessibleInterface(m_children[index]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < m_children.size(); ++i) {
            if (QAccessible::accessibleInterface(m_children[i]) == child)
                return i;
        }
        return -1;
    }

private:
    mutable QList<QAccessible::Id> m_children;
};

// Reports one spin box and maps its increase and decrease actions to the callbacks a mouse press
// runs.
class StepperAccessible : public QAccessibleWidget {
public:
    explicit StepperAccessible(MockStepperGlyph *glyph) : QAccessibleWidget(glyph, QAccessible::SpinBox) {}
    MockStepperGlyph *glyph() const { return static_cast<MockStepperGlyph *>(widget()); }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? glyph()->label() : QAccessibleWidget::text(t);
    }
    // The glyph stands alone: its two halves are no elements of their own.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    void doAction(const QString &name) override
    {
        if (name == increaseAction())
            glyph()->increment();
        else if (name == decreaseAction())
            glyph()->decrement();
    }
};

// Qt calls this with an object's class name; a null result leaves the object to other factories.
// The names must match the classes' own, as the casts rely on them.
QAccessibleInterface *mockControlsAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("MockSegmentedControl"))
        return new SegmentedAccessible(static_cast<MockSegmentedControl *>(object));
    if (className == QLatin1String("MockStepperGlyph"))
        return new StepperAccessible(static_cast<MockStepperGlyph *>(object));
    return nullptr;
}

void installAccessibleFactory()
{
    // Both constructors call this, and the static's initialiser runs only once, so the factory is
    // installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(mockControlsAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

Color MockSegmentedControl::trackFill()
{
    // The opacities become 8-bit alphas: 0.06 * 255 rounds to 15 and 0.08 * 255 to 20.
    return Color(QColor(0, 0, 0, int(std::lround(0.06 * 255))), QColor(255, 255, 255, int(std::lround(0.08 * 255))));
}

Color MockSegmentedControl::pillFill()
{
    return Color(QColor(255, 255, 255), QColor(99, 99, 102));
}

MockSegmentedControl::MockSegmentedControl(const QString &label, ToolbarBinding<QVariant> selection, QList<Item> items, bool fitted,
                                           qreal scale, QWidget *parent)
    : QWidget(parent), m_label(label), m_selection(std::move(selection)), m_items(std::move(items)), m_fitted(fitted), m_scale(scale)
{
    installAccessibleFactory();
    setAccessibleName(label);
    // A fitted control keeps the width its titles need, an equal-width one may grow or shrink; the
    // height stays fixed either way.
    setSizePolicy(fitted ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Asks the binding anew on each call. With equal values the first item wins; without a getter an
// invalid QVariant is looked for.
int MockSegmentedControl::selectedIndex() const
{
    const QVariant selected = m_selection.get ? m_selection.get() : QVariant();
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].value == selected)
            return i;
    }
    return -1;
}

Font MockSegmentedControl::titleFont(int index) const
{
    // In a fitted control the widths come from the titles, so a heavier selected title would shift
    // its neighbours; there the weight stays normal.
    const bool medium = !m_fitted && index == selectedIndex();
    return Font::systemFont(fontSize * m_scale, medium ? QFont::Medium : QFont::Normal);
}

qreal MockSegmentedControl::segmentHeight() const
{
    const qreal padding = (m_fitted ? fittedVerticalPadding : verticalPadding) * m_scale;
    return std::ceil(Font::systemFont(fontSize * m_scale).defaultLineHeight()) + 2 * padding;
}

// Centres the segments vertically and lays them out from left to right inside the track's padding.
// Fitted ones are as wide as their title plus padding; otherwise the width is shared equally: 304
// wide with three items at scale 1 gives (304 - 4) / 3 = 100 each, starting at 2, 102 and 202.
QList<QRectF> MockSegmentedControl::segmentRects() const
{
    QList<QRectF> rects;
    const qreal inset = trackPadding * m_scale;
    const qreal height = segmentHeight();
    const qreal top = (this->height() - height) / 2;
    if (m_fitted) {
        qreal x = inset;
        for (int i = 0; i < m_items.size(); ++i) {
            const qreal w = std::ceil(titleFont(i).width(m_items[i].title)) + 2 * fittedHorizontalPadding * m_scale;
            rects.append(QRectF(x, top, w, height));
            x += w;
        }
        return rects;
    }
    const qreal each = m_items.isEmpty() ? 0 : (width() - 2 * inset) / qreal(m_items.size());
    for (int i = 0; i < m_items.size(); ++i)
        rects.append(QRectF(inset + i * each, top, each, height));
    return rects;
}

// At scale 1, titles 30, 42 and 36 wide give 50 + 62 + 56 + 4 = 172 when fitted, and 3 * 42 + 4 =
// 130 otherwise, where equal segments each take the width of the widest title.
QSize MockSegmentedControl::sizeHint() const
{
    const qreal inset = trackPadding * m_scale;
    qreal widest = 0;
    qreal total = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        const qreal w = std::ceil(titleFont(i).width(m_items[i].title));
        widest = std::max(widest, w);
        total += w + 2 * fittedHorizontalPadding * m_scale;
    }
    const qreal width = m_fitted ? total : widest * m_items.size();
    return QSize(int(std::ceil(width + 2 * inset)), int(std::ceil(segmentHeight() + 2 * inset)));
}

QSize MockSegmentedControl::minimumSizeHint() const
{
    // An equal-width control may be squeezed, since its segments shrink with it; a fitted one may
    // not.
    return m_fitted ? sizeHint() : QSize(0, sizeHint().height());
}

// Out-of-range indexes are ignored. The choice lives behind the binding, so the repaint picks it
// up from there; choosing the selected item again still calls the setter.
void MockSegmentedControl::select(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    if (m_selection.set)
        m_selection.set(m_items[index].value);
    update();
}

void MockSegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackFill().resolved());
    const QList<QRectF> rects = segmentRects();
    // The track hugs the segments' height however tall the control is laid out.
    const qreal inset = trackPadding * m_scale;
    const qreal trackHeight = segmentHeight() + 2 * inset;
    QRectF track(0, (height() - trackHeight) / 2, width(), trackHeight);
    if (m_fitted && !rects.isEmpty())
        track.setRight(rects.last().right() + inset);
    painter.drawRoundedRect(track, trackRadius * m_scale, trackRadius * m_scale);
    const int selected = selectedIndex();
    // With nothing selected the index is -1, so there is no rectangle to read and no pill to draw.
    if (selected >= 0) {
        const QRectF pill = rects[selected];
        const qreal radius = pillRadius * m_scale;
        // The shadow keeps its one-point offset and softness whatever the zoom.
        const Shadow shadow = roundedRectShadow(pill.size(), radius, pillShadowBlur, pillShadowOpacity, devicePixelRatioF());
        // The shadow goes first so that the pill covers its middle and the soft edge is left
        // showing.
        painter.drawImage(pill.topLeft() + QPointF(0, pillShadowOffsetY) + shadow.offset, shadow.image);
        painter.setBrush(pillFill().resolved());
        painter.drawRoundedRect(pill, radius, radius);
    }
    painter.setPen(SystemColors::label().resolved());
    for (int i = 0; i < m_items.size(); ++i) {
        painter.setFont(titleFont(i).qfont());
        painter.drawText(rects[i], Qt::AlignCenter | Qt::TextSingleLine, m_items[i].title);
    }
}

void MockSegmentedControl::mousePressEvent(QMouseEvent *event)
{
    const QList<QRectF> rects = segmentRects();
    for (int i = 0; i < rects.size(); ++i) {
        // Edges count as inside, so a press on the line shared by two segments picks the left one;
        // a press on the track's padding picks none.
        if (rects[i].contains(event->position())) {
            select(i);
            return;
        }
    }
}

MockStepperGlyph::MockStepperGlyph(const QString &label, qreal scale, std::function<void()> increment, std::function<void()> decrement,
                                   QWidget *parent)
    : QWidget(parent), m_label(label), m_scale(scale), m_increment(std::move(increment)), m_decrement(std::move(decrement))
{
    installAccessibleFactory();
    setAccessibleName(label);
    setFixedSize(sizeHint());
}

void MockStepperGlyph::increment() const
{
    if (m_increment)
        m_increment();
}

void MockStepperGlyph::decrement() const
{
    if (m_decrement)
        m_decrement();
}

// Rounded to whole numbers: 15 by 22 at scale 1, while at 1.5 the width 22.5 becomes 23 and the
// height is 33.
QSize MockStepperGlyph::sizeHint() const
{
    return QSize(int(std::lround(glyphWidth * m_scale)), int(std::lround(glyphHeight * m_scale)));
}

// Two open chevrons mirrored about the centre, tips pointing outwards. At scale 1 the centre is
// (7.5, 11): the upper tip lies at y 6.45 with its feet at 8.55, the lower tip at 15.55 with its
// feet at 13.45.
void MockStepperGlyph::paintEvent(QPaintEvent *)
{
    const qreal s = m_scale;
    const qreal cx = glyphWidth * s / 2;
    const qreal cy = glyphHeight * s / 2;
    QPainterPath path;
    path.moveTo(cx - chevronHalfWidth * s, cy - chevronTip * s + chevronDepth * s);
    path.lineTo(cx, cy - chevronTip * s);
    path.lineTo(cx + chevronHalfWidth * s, cy - chevronTip * s + chevronDepth * s);
    path.moveTo(cx - chevronHalfWidth * s, cy + chevronTip * s - chevronDepth * s);
    path.lineTo(cx, cy + chevronTip * s);
    path.lineTo(cx + chevronHalfWidth * s, cy + chevronTip * s - chevronDepth * s);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ToolbarPopUpFace::chevronColor().resolved(), strokeWidth(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.drawPath(path);
}

void MockStepperGlyph::mousePressEvent(QMouseEvent *event)
{
    // The middle belongs to the lower half: at a height of 22, y 10.9 increments and y 11
    // decrements.
    if (event->position().y() < height() / 2.0)
        increment();
    else
        decrement();
}
