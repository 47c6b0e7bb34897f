#pragma once

// Lengths as a planner reads and types them. Everything is kept in metres;
// a project shows metres or feet (1 ft = 0.3048 m exactly). Numbers are
// written with the locale's decimal mark and without thousands separators,
// so that what is shown can be typed back; typed numbers take the locale's
// mark or the dot.

#include <QLocale>
#include <QString>

#include <optional>

namespace planner {

enum class LengthUnit {
    Metre,
    Foot
};

inline constexpr double MetresPerFoot = 0.3048;

// metres in the unit, and back.
double ToUnit(double metres, LengthUnit unit);
double FromUnit(double value, LengthUnit unit);

// "m" or "ft".
QString UnitSymbol(LengthUnit unit);

// value with exactly decimals digits after the mark ("12.50"), never "-0.0".
QString FormatNumber(double value, int decimals, const QLocale& locale = QLocale());
// The same with the zeros at the end of the fraction left out ("12.5", "4").
QString FormatShort(double value, int maxDecimals, const QLocale& locale = QLocale());

// metres in the unit with decimals digits, the symbol after a blank when
// withSymbol: "12.5 m", "41.0 ft".
QString FormatLength(double metres, LengthUnit unit, int decimals = 1, bool withSymbol = true,
                     const QLocale& locale = QLocale());

// Pixel densities follow the length unit: pixels per metre, or per foot
// (0.3048 of the metre's figure).
double DensityToUnit(double pixelsPerMetre, LengthUnit unit);
// "px/m" or "px/ft".
QString DensitySymbol(LengthUnit unit);
// The density in the unit, whole pixels per metre or a tenth per foot (a
// foot holds less than a third as many): "250 px/m", "76.2 px/ft".
QString FormatDensity(double pixelsPerMetre, LengthUnit unit, bool withSymbol = true,
                      const QLocale& locale = QLocale());
// The decimals FormatDensity writes in the unit.
int DensityDecimals(LengthUnit unit);

// A number as typed: blanks around it, the locale's decimal mark or the dot,
// no thousands separators, no exponent. why says what is wrong otherwise.
std::optional<double> ParseNumber(const QString& text, QString* why = nullptr, const QLocale& locale = QLocale());

// A length typed in unit, in metres. "m" or "ft" after the number (any
// letter case) says the unit of its own: "40 ft" is 12.192 m in a project
// shown in metres.
std::optional<double> ParseLength(const QString& text, LengthUnit unit, QString* why = nullptr,
                                  const QLocale& locale = QLocale());

} // namespace planner
