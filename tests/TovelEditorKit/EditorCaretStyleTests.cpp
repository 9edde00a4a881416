/*
 * Pins down the names, labels, widths and defaults of the caret settings. Raw values and labels
 * are compared as whole lists in the order of allCases, so an added, dropped or reordered case
 * shows up.
 */
#include "TovelEditorKit/EditorCaretStyle.h"

#include <gtest/gtest.h>

namespace {

// Takes a pointer to a member function, so one helper lists either the raw values or the labels of
// a kind.
template <typename Kind>
QStringList texts(QString (Kind::*text)() const)
{
    QStringList result;
    for (const Kind kind : Kind::allCases())
        result << (kind.*text)();
    return result;
}

TEST(EditorCaretStyle, CasesRawValuesAndLabels)
{
    using Style = EditorCaretStyle;
    // Raw values and labels may differ: bar is labelled "Line" and thick is labelled "Bold".
    EXPECT_EQ(texts(&Style::Shape::rawValue), (QStringList{"bar", "block", "underline"}));
    EXPECT_EQ(texts(&Style::Shape::label), (QStringList{"Line", "Block", "Underline"}));
    EXPECT_EQ(texts(&Style::Weight::rawValue), (QStringList{"thin", "regular", "thick"}));
    EXPECT_EQ(texts(&Style::Weight::label), (QStringList{"Thin", "Regular", "Bold"}));
    EXPECT_EQ(texts(&Style::Blink::rawValue), (QStringList{"standard", "off", "smooth"}));
    EXPECT_EQ(texts(&Style::Blink::label), (QStringList{"Standard", "Off", "Smooth"}));
    EXPECT_EQ(Style::Weight(Style::Weight::thin).width(), 1);
    EXPECT_EQ(Style::Weight(Style::Weight::regular).width(), 2);
    EXPECT_EQ(Style::Weight(Style::Weight::thick).width(), 3);

    // Raw values are read exactly: no other case, no label.
    EXPECT_EQ(Style::Shape::fromRawValue(QStringLiteral("underline")), Style::Shape::underline);
    EXPECT_FALSE(Style::Shape::fromRawValue(QStringLiteral("Line")).has_value());
    // The label of thick is "Bold", but neither that word nor its lower-case form is a raw value.
    EXPECT_FALSE(Style::Weight::fromRawValue(QStringLiteral("bold")).has_value());
    EXPECT_FALSE(Style::Blink::fromRawValue(QStringLiteral("Off")).has_value());

    const EditorCaretStyle defaults;
    EXPECT_EQ(defaults.shape, Style::Shape::bar);
    EXPECT_EQ(defaults.weight, Style::Weight::regular);
    EXPECT_EQ(defaults.blink, Style::Blink::standard);
}

} // namespace
