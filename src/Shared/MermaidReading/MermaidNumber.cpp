#include "Shared/MermaidReading/MermaidNumber.h"

#include "TovelCore/Support/DecimalText.h"

std::optional<double> MermaidNumber::decimal(const QString &text)
{
    return DecimalText::parse(text);
}
