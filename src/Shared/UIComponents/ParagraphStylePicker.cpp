/*
 * Offers paragraph styles in a pop-up button: the document's own first under a header, then the
 * built-in ones. The constructor fills the menu and selects the bound style; updateView() compares
 * the menu with menuTitles() and refills it only on a difference. populate() and menuTitles() must
 * therefore list the same titles in the same order. A user's choice goes from the button through
 * styleChanged() to the onStyleChange callback kept in m_parent.
 */
#include "Shared/UIComponents/ParagraphStylePicker.h"
#include "Shared/UIComponents/ToolbarFontLookup.h"
#include "Shared/UIComponents/ToolbarPickerButton.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelText/SystemFonts.h"

#include <algorithm>
#include <cmath>

namespace UIComponents {

namespace {
constexpr qreal largestItemSize = 14;
constexpr qreal itemLineHeight = 18;
const QString bodyStyle = QStringLiteral("Body");

QString wantedStyle(const ToolbarBinding<QString> &binding)
{
    const QString style = binding.get ? binding.get() : QString();
    return style.isEmpty() ? bodyStyle : style;
}

// Previews the style in its own weight and slant but caps the size to suit the common line height
// of 18: Title at 18 is drawn at 14, Caption stays at 10. If the lookup finds no font, the system
// font of that size steps in.
PopUpItemAttributes itemAttributes(const ParagraphStylePicker::BuiltInStyle &style)
{
    const qreal size = std::min(style.size, largestItemSize);
    const std::optional<Font> font = ToolbarFontLookup::family(SystemFonts::family(FontDesign::standard), size,
                                                               style.bold ? QFont::Bold : QFont::Normal, style.italic);
    return {font.value_or(Font::systemFont(size)), SystemColors::label(), itemLineHeight};
}
} // namespace


// m_button is made from m_parent, so m_parent has to be declared before it in the class.
ParagraphStylePicker::ParagraphStylePicker(Inputs inputs, QWidget *parent)
    : QWidget(parent), m_parent(std::move(inputs)), m_button(makeToolbarPickerButton(m_parent.width, m_parent.chrome, this))
{
    connect(m_button, &PopUpButton::activated, this, &ParagraphStylePicker::styleChanged);
    // Only a fitted button takes the title font; its geometry is updated because the font can
    // change the title's width.
    if (auto *fitted = qobject_cast<FittedPopUpButton *>(m_button); fitted && m_parent.titleInStyle) {
        fitted->setTitleFontTransform(&ParagraphStylePicker::toolbarTitleFont);
        fitted->updateGeometry();
        fitted->update();
    }
    m_button->removeAllItems();
    populate(m_parent);
    m_button->selectItemWithTitle(wantedStyle(m_parent.selectedStyle));
}

const QList<ParagraphStylePicker::BuiltInStyle> &ParagraphStylePicker::builtInStyles()
{
    static const QList<BuiltInStyle> styles{
        {QStringLiteral("Body"), 12, false, false},      {QStringLiteral("Title"), 18, true, false},
        {QStringLiteral("Heading 1"), 16, true, false},  {QStringLiteral("Heading 2"), 14, true, false},
        {QStringLiteral("Heading 3"), 13, true, false},  {QStringLiteral("Heading 4"), 12, true, false},
        {QStringLiteral("Caption"), 10, false, true},    {QStringLiteral("Quote"), 12, false, true},
        {QStringLiteral("Term"), 12, true, false},       {QStringLiteral("Definition"), 12, false, false},
    };
    return styles;
}

// Styles named in `builtInOrder` come first, in its order; the rest share the rank after the last,
// and the stable sort keeps them in table order. The order {Quote, Title} gives ranks 0 and 1 and
// 2 for the others: Quote, Title, Body, Heading 1 and so on. Names outside the table have no
// effect.
QList<ParagraphStylePicker::BuiltInStyle> ParagraphStylePicker::orderedBuiltInStyles(const std::optional<QStringList> &builtInOrder, bool *isCustom)
{
    QList<BuiltInStyle> styles = builtInStyles();
    if (builtInOrder && !builtInOrder->isEmpty()) {
        const auto rank = [&](const BuiltInStyle &style) {
            const qsizetype at = builtInOrder->indexOf(style.name);
            return at < 0 ? builtInOrder->size() : at;
        };
        std::stable_sort(styles.begin(), styles.end(), [&](const BuiltInStyle &a, const BuiltInStyle &b) { return rank(a) < rank(b); });
    }
    // An order that leaves the table's sequence as it is does not count as custom.
    if (isCustom) {
        const QList<BuiltInStyle> &table = builtInStyles();
        *isCustom = !std::equal(styles.begin(), styles.end(), table.begin(), table.end(),
                                [](const BuiltInStyle &a, const BuiltInStyle &b) { return a.name == b.name; });
    }
    return styles;
}

// Takes weight and slant from the style but keeps the size of `base`, so the title does not grow
// with a large style; names outside the table get `base` unchanged.
Font ParagraphStylePicker::toolbarTitleFont(const QString &name, const Font &base)
{
    const QList<BuiltInStyle> &styles = builtInStyles();
    const auto style = std::find_if(styles.begin(), styles.end(), [&](const BuiltInStyle &s) { return s.name == name; });
    if (style == styles.end())
        return base;
    Font font = Font::systemFont(base.pointSize(), style->bold ? QFont::DemiBold : QFont::Normal);
    if (style->italic)
        font = font.withItalic(true);
    return font;
}

QStringList ParagraphStylePicker::menuTitles(const QStringList &documentStyles, const std::optional<QStringList> &builtInOrder)
{
    QStringList titles = documentStyles;
    for (const BuiltInStyle &style : orderedBuiltInStyles(builtInOrder))
        titles.append(style.name);
    return titles;
}

void ParagraphStylePicker::populate(const Inputs &inputs)
{
    if (!inputs.documentStyles.isEmpty()) {
        m_button->addMenuItem(PopUpItem{inputs.documentStylesHeader, std::nullopt, false, false});
        for (const QString &name : inputs.documentStyles)
            m_button->addItem(name);
        m_button->addSeparator();
    }
    bool custom = false;
    for (const BuiltInStyle &style : orderedBuiltInStyles(inputs.builtInOrder, &custom)) {
        m_button->addItem(style.name);
        m_button->setAttributes(m_button->numberOfItems() - 1, itemAttributes(style));
        // These separators close the groups of the table's order; in a custom order the names may
        // stand anywhere, so none are added.
        if (!custom && (style.name == QLatin1String("Heading 4") || style.name == QLatin1String("Quote")))
            m_button->addSeparator();
    }
}

void ParagraphStylePicker::updateView(const Inputs &inputs)
{
    QStringList enabled;
    // The header and the separators are left out, since menuTitles() does not list them either.
    for (const PopUpItem &item : m_button->items()) {
        if (item.enabled && !item.separator)
            enabled.append(item.title);
    }
    if (enabled != menuTitles(inputs.documentStyles, inputs.builtInOrder)) {
        m_button->removeAllItems();
        populate(inputs);
    }
    const QString wanted = wantedStyle(inputs.selectedStyle);
    if (m_button->titleOfSelectedItem() != wanted)
        m_button->selectItemWithTitle(wanted);
    if (!inputs.width)
        m_button->updateGeometry();
}

// With a fixed width there is nothing to fit, so no size is proposed.
std::optional<QSize> ParagraphStylePicker::sizeThatFits() const
{
    if (m_parent.width)
        return std::nullopt;
    return QSize(int(std::ceil(ToolbarPopUpChrome::fittedWidth(*m_button))), m_button->sizeHint().height());
}

void ParagraphStylePicker::styleChanged()
{
    const std::optional<QString> title = m_button->titleOfSelectedItem();
    if (title && m_parent.onStyleChange)
        m_parent.onStyleChange(*title);
}

} // namespace UIComponents
