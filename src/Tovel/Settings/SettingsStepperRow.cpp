/*
 * Keeps a number within a range and shows it as a label beside two small buttons. A click on
 * either button goes through step(), which clamps the new value, stores it, redraws the row and
 * only then emits stepped. setValue() stores and redraws without clamping or emitting, so an owner
 * can write a value back from its stepped handler without starting a loop.
 */
#include "Tovel/Settings/SettingsStepperRow.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace {
constexpr int buttonSize = 22;

QToolButton *stepButton(const QString &symbol, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(SymbolIcon::named(symbol).icon(ZanthTheme::textPrimary().resolved()));
    button->setIconSize(QSize(12, 12));
    button->setFixedSize(buttonSize, buttonSize);
    button->setAccessibleName(name);
    // Holding the button down repeats the click, so one long press can emit stepped many times.
    button->setAutoRepeat(true);
    return button;
}
} // namespace

SettingsStepperRow::SettingsStepperRow(std::function<QString(int)> label, int minimum, int maximum, int stepSize,
                                       QWidget *parent)
    : QWidget(parent), m_text(std::move(label)), m_minimum(minimum), m_maximum(maximum), m_step(stepSize)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_label = new QLabel(this);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, ZanthTheme::textPrimary().resolved());
    m_label->setPalette(palette);
    row->addWidget(m_label);
    row->addStretch(1);
    m_decrease = stepButton(QStringLiteral("minus"), QStringLiteral("Decrease"), this);
    m_increase = stepButton(QStringLiteral("plus"), QStringLiteral("Increase"), this);
    row->addWidget(m_decrease);
    row->addWidget(m_increase);
    connect(m_decrease, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_increase, &QToolButton::clicked, this, [this] { step(1); });
    m_value = minimum;
    refresh();
}

void SettingsStepperRow::setValue(int value)
{
    m_value = value;
    refresh();
}

QString SettingsStepperRow::text() const
{
    return m_label->text();
}

void SettingsStepperRow::step(int direction)
{
    // With a range of 10 to 20 and a step of 4, 18 goes up to 20 rather than 22, and an outside
    // value of 25 comes down to 20. The clamp needs the minimum to be no greater than the maximum.
    const int next = std::clamp(m_value + direction * m_step, m_minimum, m_maximum);
    if (next == m_value)
        return;
    m_value = next;
    refresh();
    emit stepped(next);
}

void SettingsStepperRow::refresh()
{
    // The label function runs on every refresh, the constructor's included, so it must not be
    // empty.
    m_label->setText(m_text(m_value));
    setAccessibleName(m_label->text());
    // A value above the range leaves only the decrease button enabled and one below it only the
    // increase button, so the way back stays open.
    m_decrease->setEnabled(m_value > m_minimum);
    m_increase->setEnabled(m_value < m_maximum);
}
