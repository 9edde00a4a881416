/*
 * Draws the small controls a properties card is built from: text that elides, symbols, click areas
 * and a strip of suggestions. The labels and symbol widgets take their colour as a function and
 * call it on every paint, so a repaint is enough to show a changed colour. Setters store the new
 * state and ask for a repaint, and where a size hint depends on that state, for a new layout as
 * well. The line edit switches between two ways of painting by its focus state. Clicks leave
 * through callbacks or through the button's own signal.
 */
#include "Tovel/Properties/PropertyCardWidgets.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Inspector/InspectorWidgets.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStyleOptionFrame>
#include <QPainter>
#include <QPainterPath>

ElidedLabel::ElidedLabel(const QString &text, const QFont &font, std::function<Color()> role, Qt::TextElideMode mode,
                         QWidget *parent)
    : QWidget(parent), m_text(text), m_role(std::move(role)), m_mode(mode)
{
    // The font is kept as the widget's own, so fontMetrics() measures the hint, the cut and the
    // painted text with the same font.
    setFont(font);
    // Ignored sideways: the layout sets the width whatever the hint says, and a long text is cut
    // instead of widening the card.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const
{
    // Worked out afresh on each call, since the result depends on the current width: a narrower
    // widget gives a shorter text from the same m_text.
    return fontMetrics().elidedText(m_text, m_mode, width());
}

QSize ElidedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_role().resolved());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

ElidingLineEdit::ElidingLineEdit(const QString &text, QWidget *parent) : QLineEdit(text, parent)
{
    // Text set from outside (a value changed in the file, a commit) puts the cursor at its end.
    connect(this, &QLineEdit::textChanged, this, [this] {
        // Typing fires this signal too. Without the check, each typed character would send the
        // cursor back to the start, and the next one would go in before it.
        if (!m_editing)
            rest();
    });
    rest();
}

void ElidingLineEdit::rest()
{
    setCursorPosition(0);
    // A line edit works out how far its text is scrolled only while it paints, and a click maps to
    // a character through that offset: painted once unseen, a click on the drawn start lands there.
    m_plainPaint = true;
    // One pixel is enough: the image is thrown away, and only the offset computed during the base
    // class's paint is wanted. m_plainPaint forces that paint, because the eliding branch would
    // not touch the offset.
    QImage unseen(1, 1, QImage::Format_ARGB32_Premultiplied);
    render(&unseen);
    m_plainPaint = false;
}

QRect ElidingLineEdit::lineRect() const
{
    // Where a line edit lays its line: inside the style's contents and the text margins, two pixels
    // in from either side, centred as the line edit centres it.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    const int lineHeight = fontMetrics().height();
    // With contents 200 wide and 22 high and a line height of 15, the line starts 2 in and (22 -
    // 15 + 1) / 2 = 4 down, and is 196 wide.
    return QRect(contents.x() + 2, contents.y() + (contents.height() - lineHeight + 1) / 2, contents.width() - 4, lineHeight);
}

void ElidingLineEdit::paintEvent(QPaintEvent *event)
{
    const QRect line = lineRect();
    // The line edit paints itself whenever nothing has to be cut. An empty field needs that for
    // its placeholder, and an echo mode other than Normal must never reach the drawing below,
    // because text() returns the real characters.
    if (m_plainPaint || m_editing || text().isEmpty() || echoMode() != QLineEdit::Normal
        || fontMetrics().horizontalAdvance(text()) <= line.width()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    // The Active group is used in an inactive window as well, so the text keeps its colour when
    // the window loses activation.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, line.width()));
}

void ElidingLineEdit::focusInEvent(QFocusEvent *event)
{
    // Set before the base class handles the event, so any repaint or text change it causes already
    // counts as editing.
    m_editing = true;
    QLineEdit::focusInEvent(event);
}

void ElidingLineEdit::focusOutEvent(QFocusEvent *event)
{
    // The base class goes first and may emit editingFinished. A slot that sets the text then still
    // finds m_editing true, and the rest() below does the scrolling back once.
    QLineEdit::focusOutEvent(event);
    // A context menu or a trip to another window leaves the edit where it was.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    m_editing = false;
    deselect();
    rest();
    // rest() renders into an image, so the widget itself still needs a repaint to show the elided
    // text.
    update();
}

SymbolButton::SymbolButton(const QString &symbol, qreal pointSize, std::function<Color()> role, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_pointSize(pointSize), m_role(std::move(role))
{
    setCursor(Qt::PointingHandCursor);
    // Pressing the button leaves the keyboard focus in a field being edited.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolButton::setSymbol(const QString &symbol, std::function<Color()> role)
{
    // Stored functions cannot be compared, so there is no early return here. The size hint does
    // not depend on the symbol, and a repaint is enough.
    m_symbol = symbol;
    m_role = std::move(role);
    update();
}

void SymbolButton::setDrawn(bool drawn)
{
    if (drawn == m_drawn)
        return;
    m_drawn = drawn;
    update();
}

QSize SymbolButton::sizeHint() const
{
    // At 10.5 points the side is 11 + 4 = 15, and the paint centres the symbol with (15 - 10.5) /
    // 2 = 2.25 on each side.
    const int side = int(std::ceil(m_pointSize)) + 4;
    return {side, side};
}

void SymbolButton::paintEvent(QPaintEvent *)
{
    if (!m_drawn)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box((width() - m_pointSize) / 2, (height() - m_pointSize) / 2, m_pointSize, m_pointSize);
    SymbolIcon::named(m_symbol).paint(painter, box, m_role().resolved());
}

SymbolLabel::SymbolLabel(const QString &symbol, qreal pointSize, std::function<Color()> role, QWidget *parent)
    : QLabel(parent), m_symbol(symbol), m_pointSize(pointSize), m_role(std::move(role))
{
    // Rounded up to whole pixels, and the symbol is painted over the full rectangle: 10.5 points
    // gives an 11 by 11 symbol.
    const int side = int(std::ceil(pointSize));
    setFixedSize(side, side);
}

void SymbolLabel::setSymbol(const QString &symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void SymbolLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolIcon::named(m_symbol).paint(painter, QRectF(rect()), m_role().resolved());
}

ClickBox::ClickBox(std::function<void()> action, QWidget *parent) : QWidget(parent), m_action(std::move(action))
{
    setCursor(Qt::PointingHandCursor);
}

void ClickBox::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the rectangle cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action)
        m_action();
}

namespace {

// The entry at 10.5 points in the secondary colour on a capsule of that colour at 10 % opacity.
class SuggestionChip : public QAbstractButton {
public:
    explicit SuggestionChip(const QString &entry)
    {
        setText(entry);
        setObjectName(QStringLiteral("SuggestionChip"));
        setFont(InspectorWidgets::systemFont(10.5));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Used elsewhere in this vault"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // Leaves 7 pixels on either side of the centred text and 2 above and below.
        return {fontMetrics().horizontalAdvance(text()) + 14, fontMetrics().height() + 4};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        QPainterPath capsule;
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        painter.fillPath(capsule, ZanthTheme::textSecondary().withAlpha(0.10).resolved());
        painter.setPen(ZanthTheme::textSecondary().resolved());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

SuggestionStrip::SuggestionStrip(std::function<void(const QString &)> take, QWidget *parent)
    : QWidget(parent), m_take(std::move(take)), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
    // This stretch stays the last item for good. It pushes the chips to the left, and setEntries()
    // relies on it being there.
    m_layout->addStretch(1);
    hide();
}

void SuggestionStrip::setEntries(const QStringList &entries)
{
    // Cut before comparing, so a change past the fifth entry does not rebuild the chips.
    const QStringList shown = entries.mid(0, shownLimit);
    if (shown == m_entries)
        return;
    m_entries = shown;
    // Stops at the trailing stretch. A chip may be inside its own click when this runs, so it is
    // hidden now and deleted later; deleting the item frees only the layout's wrapper.
    while (m_layout->count() > 1) {
        QLayoutItem *item = m_layout->takeAt(0);
        if (QWidget *chip = item->widget()) {
            chip->hide();
            chip->deleteLater();
        }
        delete item;
    }
    int at = 0;
    for (const QString &entry : shown) {
        auto *chip = new SuggestionChip(entry);
        // The entry is captured by value, so it does not depend on m_entries, which the callback
        // may cause to be replaced.
        connect(chip, &QAbstractButton::clicked, this, [this, entry] { m_take(entry); });
        m_layout->insertWidget(at++, chip, 0, Qt::AlignVCenter);
    }
    setVisible(!shown.isEmpty());
}

QStringList SuggestionStrip::shownEntries() const
{
    // Asks whether the strip itself is hidden, not whether the window is on screen, so the answer
    // also holds before the card is shown.
    return isVisibleTo(parentWidget()) ? m_entries : QStringList();
}
