#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The units a length may be typed in, with the size of one unit in typographic points.
class LengthUnit {
public:
    enum Case { point, inch, centimetre, millimetre, pica };

    constexpr LengthUnit(Case value) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<LengthUnit> allCases() { return {point, inch, centimetre, millimetre, pica}; }
    // The first unit one of whose spellings is the text, trimmed of spaces and tabs and lowered.
    static std::optional<LengthUnit> named(const QString &text);

    double points() const;
    QStringList spellings() const;

private:
    Case m_case;
};

// Typed lengths such as "12", "12 pt", "1.5in" or "2,5 cm" read into numbers. A text the parser
// does not understand whole gives nothing, so the caller keeps its previous value. The locale is
// accepted and changes nothing: a comma and a point are both decimal separators everywhere.
namespace LengthInput {

struct Split {
    QString number;
    QString suffix;
    friend bool operator==(const Split &, const Split &) = default;
};

Split split(const QString &text);
std::optional<double> parseNumber(const QString &text, const QLocale &locale = QLocale());
// The length in the field's unit. `fieldUnitPoints` is absent when that unit is no length;
// `fieldSymbols` are the suffixes that mean the field's own unit.
std::optional<double> value(const QString &text, std::optional<double> fieldUnitPoints, const QStringList &fieldSymbols,
                            const QLocale &locale = QLocale());
std::optional<double> points(const QString &text, double fieldUnitPoints, const QStringList &fieldSymbols,
                             const QLocale &locale = QLocale());

} // namespace LengthInput
