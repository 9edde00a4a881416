#include "Shared/UIComponents/FontSizePicker.h"
#include "TovelCore/Support/DecimalText.h"
#include "TovelCore/Support/TextRules.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelText/Font.h"
#include "TovelText/SystemFonts.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <cmath>

namespace {
constexpr qreal fieldPointSize = 11;
constexpr double smallestSize = 1;
constexpr double largestSize = 999;

// Qt cannot switch a face to tabular figures, so the field takes the interface face when its
// digits already share one width, and the monospaced face otherwise.
Font digitFont()
{
    const Font standard = Font::systemFont(fieldPointSize);
    const QFontMetricsF metrics = standard.metrics();
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(digit)), zero))
            return Font::monospacedFont(fieldPointSize);
    }
    return standard;
}


} // namespace

FontSizeComboBox::FontSizeComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setFrame(true);
    // Painting is our own: without a background, the toolbar shows through.
    setAttribute(Qt::WA_TranslucentBackground);
    lineEdit()->setAlignment(Qt::AlignCenter);
    lineEdit()->setFrame(false);
    lineEdit()->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The combo box re-polishes its line edit, which resets a palette; a style sheet stays.
    lineEdit()->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    lineEdit()->setAutoFillBackground(false);
}

void FontSizeComboBox::paintEvent(QPaintEvent *)
{
    // The rounded bezel and the arrow, with no field background and no focus frame; the line
    // edit draws the centred text above it.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(SystemColors::separator().resolved(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 5, 5);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    const QPointF centre = QRectF(arrow).center();
    painter.setPen(QPen(SystemColors::secondaryLabel().resolved(), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QList<QPointF>{centre + QPointF(-2.5, -1.2), centre + QPointF(0, 1.3), centre + QPointF(2.5, -1.2)});
    // There is no font panel here to restyle the field, so nothing needs blocking.
}

const QList<int> &FontSizePicker::standardSizes()
{
    static const QList<int> sizes{9, 10, 11, 12, 13, 14, 18, 24, 36, 48, 64, 72, 96};
    return sizes;
}

QString FontSizePicker::integerText(double size)
{
    // Doubles at or beyond 2^63 have no 64-bit whole part; the field shows a dash, not garbage.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(size) || size >= limit || size < -limit)
        return QStringLiteral("—");
    return QString::number(qint64(std::trunc(size)));
}

FontSizePicker::FontSizePicker(Inputs inputs, QWidget *parent) : QWidget(parent), m_parent(std::move(inputs))
{
    m_combo = new FontSizeComboBox(this);
    const Font font = digitFont();
    m_combo->setFont(font.qfont());
    m_combo->lineEdit()->setFont(font.qfont());
    m_combo->setMaxVisibleItems(int(standardSizes().size()));
    m_combo->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (int size : standardSizes())
        m_combo->addItem(QString::number(size));
    auto *completer = new QCompleter(m_combo->model(), m_combo);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    m_combo->setCompleter(completer);
    m_combo->setCurrentIndex(-1);
    m_combo->setEditText(integerText(m_parent.fontSize.get ? m_parent.fontSize.get() : 0));

    connect(m_combo->lineEdit(), &QLineEdit::textEdited, this, [this] { m_edited = true; });
    connect(m_combo->lineEdit(), &QLineEdit::returnPressed, this, &FontSizePicker::comboAction);
    connect(m_combo->lineEdit(), &QLineEdit::editingFinished, this, &FontSizePicker::applyValue);
    connect(m_combo, &QComboBox::activated, this, &FontSizePicker::selectionDidChange);

    m_combo->setFixedSize(int(std::lround(m_parent.width)), fieldHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_combo);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusProxy(m_combo);
}

bool FontSizePicker::isEditing() const
{
    return m_edited && m_combo->lineEdit()->hasFocus();
}

void FontSizePicker::updateView(const Inputs &inputs)
{
    if (isEditing())
        return;
    const QString text = integerText(inputs.fontSize.get ? inputs.fontSize.get() : 0);
    if (m_combo->currentText() != text)
        m_combo->setEditText(text);
}

void FontSizePicker::selectionDidChange(int index)
{
    if (index >= 0 && index < standardSizes().size())
        commitSize(standardSizes()[index]);
}

void FontSizePicker::comboAction()
{
    applyValue();
}

void FontSizePicker::applyValue()
{
    m_edited = false;
    const std::optional<double> value = DecimalText::parse(TextRules::trimmedSpacesAndTabs(m_combo->currentText()));
    if (value && *value >= smallestSize && *value <= largestSize) {
        commitSize(std::round(*value * 2) / 2);
        return;
    }
    m_combo->setEditText(integerText(m_parent.fontSize.get ? m_parent.fontSize.get() : 0));
}

void FontSizePicker::commitSize(double size)
{
    if (m_isUpdating)
        return;
    const double current = m_parent.fontSize.get ? m_parent.fontSize.get() : 0;
    // A NaN current size compares false here, so any valid size replaces it.
    if (!(std::fabs(size - current) <= 0.1)) {
        m_isUpdating = true;
        if (m_parent.fontSize.set)
            m_parent.fontSize.set(size);
        if (m_parent.onSizeChange)
            m_parent.onSizeChange(size);
        m_combo->setEditText(size != std::trunc(size) ? QString::asprintf("%.1f", size) : integerText(size));
        m_isUpdating = false;
    }
}
