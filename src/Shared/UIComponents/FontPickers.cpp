/*
 * Three toolbar pop-ups choose a font family, a style of a family and a font size, each wrapping a
 * button from makeToolbarPickerButton. A user's choice arrives as the button's activated signal
 * and goes out through the stored bindings or callbacks, taken from the selected title. updateView
 * brings outside changes in. The family and style pickers keep the bindings they were made with,
 * whereas the size picker replaces all its inputs on every update.
 */
#include "Shared/UIComponents/FontPickers.h"
#include "Shared/UIComponents/ToolbarFontLookup.h"
#include "Shared/UIComponents/ToolbarPickerButton.h"

#include "Shared/Themes/SystemColors.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal familyItemSize = 12;
constexpr qreal familyItemLineHeight = 16;
constexpr qreal variantItemSize = 11;

// A fitted button's width depends on its title, so the layout has to ask for its size again after
// a selection; other buttons are left alone.
void fitAfterUpdate(PopUpButton *button)
{
    if (qobject_cast<FittedPopUpButton *>(button))
        button->updateGeometry();
}

QSize fittedSize(PopUpButton *button)
{
    return QSize(int(std::ceil(ToolbarPopUpChrome::fittedWidth(*button))), button->sizeHint().height());
}
} // namespace

// The button is made from m_parent because inputs has been moved from by then, which requires
// m_parent to be declared ahead of m_button.
SystemFontPicker::SystemFontPicker(Inputs inputs, QWidget *parent)
    : QWidget(parent), m_parent(std::move(inputs)), m_button(makeToolbarPickerButton(m_parent.width, m_parent.chrome, this))
{
    connect(m_button, &PopUpButton::activated, this, &SystemFontPicker::fontChanged);
    if (auto *fitted = qobject_cast<FittedPopUpButton *>(m_button); fitted && m_parent.titleInItsFace) {
        fitted->setDrawsTitleInItsFace(true);
        fitted->updateGeometry();
        fitted->update();
    }
    m_button->removeAllItems();
    const QStringList families = ToolbarFontLookup::sortedFamilies();
    for (const QString &family : families)
        m_button->addItem(family);
    for (int i = 0; i < m_button->numberOfItems(); ++i) {
        const QString &title = m_button->items()[i].title;
        // Each title is tried first as a font name, then as a family at normal weight; if neither
        // gives a face, the item gets no attributes of its own.
        std::optional<Font> face = ToolbarFontLookup::named(title, familyItemSize);
        if (!face)
            face = ToolbarFontLookup::family(title, familyItemSize, QFont::Normal);
        if (face)
            m_button->setAttributes(i, PopUpItemAttributes{*face, SystemColors::label(), familyItemLineHeight});
    }
    m_button->selectItemWithTitle(m_parent.selectedFont.get ? m_parent.selectedFont.get() : QString());
}

void SystemFontPicker::updateView(const Inputs &inputs)
{
    const QString wanted = inputs.selectedFont.get ? inputs.selectedFont.get() : QString();
    if (m_button->titleOfSelectedItem() != wanted) {
        m_button->selectItemWithTitle(wanted);
        // Still different means that selecting by title did not take. The name is then appended
        // and selected by index, so the button shows the font really in use, and a repeated call
        // with the same name adds nothing.
        if (m_button->titleOfSelectedItem() != wanted) {
            m_button->addMenuItem(PopUpItem{wanted, std::nullopt, true, false});
            m_button->selectItem(m_button->numberOfItems() - 1);
        }
    }
    fitAfterUpdate(m_button);
}

std::optional<QSize> SystemFontPicker::sizeThatFits() const
{
    // With a fixed width there is no fitted size to answer, and the caller decides.
    if (m_parent.width)
        return std::nullopt;
    return fittedSize(m_button);
}

void SystemFontPicker::fontChanged()
{
    const std::optional<QString> title = m_button->titleOfSelectedItem();
    if (title && m_parent.selectedFont.set)
        m_parent.selectedFont.set(*title);
}

FontVariantPicker::FontVariantPicker(Inputs inputs, QWidget *parent)
    : QWidget(parent), m_parent(std::move(inputs)), m_button(makeToolbarPickerButton(m_parent.width, m_parent.chrome, this))
{
    connect(m_button, &PopUpButton::activated, this, &FontVariantPicker::variantChanged);
    populateItems(m_parent);
}

void FontVariantPicker::populateItems(const Inputs &inputs)
{
    m_button->removeAllItems();
    for (const QString &style : ToolbarFontLookup::memberStyles(inputs.fontFamily)) {
        m_button->addItem(style);
        if (const std::optional<Font> face = ToolbarFontLookup::member(inputs.fontFamily, style, variantItemSize))
            m_button->setAttributes(m_button->numberOfItems() - 1, PopUpItemAttributes{*face, SystemColors::label(), 0});
    }
    // Keeps the pop-up from being empty when the family has no styles to list.
    if (m_button->numberOfItems() == 0)
        m_button->addItem(QStringLiteral("Regular"));
    m_button->selectItemWithTitle(inputs.selectedVariant.get ? inputs.selectedVariant.get() : QString());
}

void FontVariantPicker::updateView(const Inputs &inputs)
{
    if (ToolbarFontLookup::memberStyles(inputs.fontFamily) != m_button->itemTitles())
        populateItems(inputs);
    const QString wanted = inputs.selectedVariant.get ? inputs.selectedVariant.get() : QString();
    if (m_button->titleOfSelectedItem() != wanted)
        m_button->selectItemWithTitle(wanted);
    fitAfterUpdate(m_button);
}

std::optional<QSize> FontVariantPicker::sizeThatFits() const
{
    if (m_parent.width)
        return std::nullopt;
    return fittedSize(m_button);
}

void FontVariantPicker::variantChanged()
{
    const std::optional<QString> title = m_button->titleOfSelectedItem();
    if (!title)
        return;
    // The binding is written before the callback runs, so code called from there comes after the
    // new variant has been set.
    if (m_parent.selectedVariant.set)
        m_parent.selectedVariant.set(*title);
    if (m_parent.onVariantChange)
        m_parent.onVariantChange(*title);
}

ToolbarFontSizePopUp::ToolbarFontSizePopUp(Inputs inputs, QWidget *parent) : QWidget(parent), m_parent(std::move(inputs))
{
    // The static cast holds only while makeToolbarPickerButton returns a FittedPopUpButton for no
    // width and the toolbar chrome.
    m_button = static_cast<FittedPopUpButton *>(makeToolbarPickerButton(std::nullopt, ToolbarPopUpChrome::toolbar, this));
    connect(m_button, &PopUpButton::activated, this, &ToolbarFontSizePopUp::changed);
    m_button->setAccessibleName(m_parent.accessibilityName);
    m_button->setToolTip(m_parent.accessibilityName);
    fill();
}

QString ToolbarFontSizePopUp::title(double size)
{
    // Whole sizes lose their decimal point: 12.0 gives 12, while 10.5 falls through to the general
    // format and stays 10.5. The upper bound keeps the conversion to qint64 in range and sends
    // infinity to the general format too.
    if (size == std::round(size) && std::fabs(size) < 9.0e15)
        return QString::number(qint64(size));
    return QString::asprintf("%g", size);
}

void ToolbarFontSizePopUp::fill()
{
    QList<double> sizes = m_parent.sizes;
    // A size outside the presets gets its own entry: 13 with 10, 12 and 14 gives 10, 12, 13, 14. A
    // list that already holds the size keeps the order it came in.
    if (!sizes.contains(m_parent.size)) {
        sizes.append(m_parent.size);
        // A size that is not a number sorts last rather than breaking the ordering.
        std::sort(sizes.begin(), sizes.end(), [](double a, double b) {
            if (std::isnan(a))
                return false;
            return std::isnan(b) || a < b;
        });
    }
    QStringList titles;
    for (double size : sizes)
        titles.append(title(size));
    // The items are rebuilt only when their titles change, but the selection below is renewed
    // either way, since the size can move within an unchanged list.
    if (m_button->itemTitles() != titles) {
        m_button->removeAllItems();
        for (const QString &text : titles)
            m_button->addItem(text);
    }
    m_button->selectItemWithTitle(title(m_parent.size));
    ToolbarPopUpChrome::syncTitle(*m_button);
}

void ToolbarFontSizePopUp::updateView(const Inputs &inputs)
{
    m_parent = inputs;
    m_button->setAccessibleName(m_parent.accessibilityName);
    m_button->setToolTip(m_parent.accessibilityName);
    fill();
    m_button->updateGeometry();
}

QSize ToolbarFontSizePopUp::sizeThatFits() const
{
    return fittedSize(m_button);
}

void ToolbarFontSizePopUp::changed()
{
    const std::optional<QString> text = m_button->titleOfSelectedItem();
    if (!text)
        return;
    bool ok = false;
    // title() writes numbers in the C locale, so they are read back in it; a locale with a decimal
    // comma could misread 10.5.
    const double size = QLocale::c().toDouble(*text, &ok);
    if (ok && m_parent.onChange)
        m_parent.onChange(size);
}
