#include "TovelEditorKit/EditorCaretStyle.h"

#include "TovelCore/Support/RawValues.h"

namespace {

// Raw values and labels in case order.
const char *const kShapeRaw[] = {"bar", "block", "underline"};
const char *const kShapeLabel[] = {"Line", "Block", "Underline"};
const char *const kWeightRaw[] = {"thin", "regular", "thick"};
const char *const kWeightLabel[] = {"Thin", "Regular", "Bold"};
const qreal kWeightWidth[] = {1, 2, 3};
const char *const kBlinkRaw[] = {"standard", "off", "smooth"};
const char *const kBlinkLabel[] = {"Standard", "Off", "Smooth"};

} // namespace

std::optional<EditorCaretStyle::Shape> EditorCaretStyle::Shape::fromRawValue(const QString &rawValue)
{
    return caseWithRawValue<Shape>(rawValue);
}

QString EditorCaretStyle::Shape::rawValue() const { return QString::fromLatin1(kShapeRaw[m_case]); }
QString EditorCaretStyle::Shape::label() const { return QString::fromLatin1(kShapeLabel[m_case]); }

std::optional<EditorCaretStyle::Weight> EditorCaretStyle::Weight::fromRawValue(const QString &rawValue)
{
    return caseWithRawValue<Weight>(rawValue);
}

QString EditorCaretStyle::Weight::rawValue() const { return QString::fromLatin1(kWeightRaw[m_case]); }
QString EditorCaretStyle::Weight::label() const { return QString::fromLatin1(kWeightLabel[m_case]); }
qreal EditorCaretStyle::Weight::width() const { return kWeightWidth[m_case]; }

std::optional<EditorCaretStyle::Blink> EditorCaretStyle::Blink::fromRawValue(const QString &rawValue)
{
    return caseWithRawValue<Blink>(rawValue);
}

QString EditorCaretStyle::Blink::rawValue() const { return QString::fromLatin1(kBlinkRaw[m_case]); }
QString EditorCaretStyle::Blink::label() const { return QString::fromLatin1(kBlinkLabel[m_case]); }
