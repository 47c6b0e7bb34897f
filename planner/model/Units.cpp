/*
 * Converts lengths and pixel densities between metres and feet, writes numbers with the locale's
 * decimal mark and no group separators, and reads typed numbers and lengths back. The formatting
 * side is layered: FormatShort and FormatLength build on FormatNumber, and FormatDensity combines
 * DensityToUnit with DensityDecimals. The parsing side runs the other way. ParseLength strips an
 * optional unit suffix, ParseNumber rewrites what is left as plain ASCII for std::from_chars, and
 * FromUnit turns the result into metres.
 */
#include "planner/model/Units.h"

#include <charconv>
#include <cmath>
#include <string>

namespace planner {

double ToUnit(double metres, LengthUnit unit)
{
    return unit == LengthUnit::Foot ? metres / MetresPerFoot : metres;
}

double FromUnit(double value, LengthUnit unit)
{
    return unit == LengthUnit::Foot ? value * MetresPerFoot : value;
}

QString UnitSymbol(LengthUnit unit)
{
    return unit == LengthUnit::Foot ? QStringLiteral("ft") : QStringLiteral("m");
}

QString FormatNumber(double value, int decimals, const QLocale& locale)
{
    // A copy of the locale, so the caller's number options stay as they were while group
    // separators are switched off here.
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(value, 'f', decimals);
    // -0.04 with one decimal is 0.0, not -0.0.
    const QString minus = plain.negativeSign();
    // Drops a minus that only survived rounding: every digit after it must be '0', and the decimal
    // mark is skipped as a non-digit. "-0.0" becomes "0.0", while "-0.1" keeps its sign.
    if (text.startsWith(minus)) {
        bool zero = true;
        for (const QChar c : QStringView(text).mid(minus.size()))
            zero = zero && (c == u'0' || !c.isDigit());
        if (zero)
            text.remove(0, minus.size());
    }
    return text;
}

QString FormatShort(double value, int maxDecimals, const QLocale& locale)
{
    QString text = FormatNumber(value, maxDecimals, locale);
    const QString mark = locale.decimalPoint();
    // Trims only when a fraction was written. With maxDecimals 0 the text has no mark, and "100"
    // must not lose its zeros. With two decimals, 12.50 gives "12.50", then "12.5"; 4.00 gives
    // "4.", then "4".
    if (maxDecimals > 0 && text.contains(mark)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(mark))
            text.chop(mark.size());
    }
    return text;
}

QString FormatLength(double metres, LengthUnit unit, int decimals, bool withSymbol, const QLocale& locale)
{
    const QString number = FormatNumber(ToUnit(metres, unit), decimals, locale);
    return withSymbol ? number + u' ' + UnitSymbol(unit) : number;
}

double DensityToUnit(double pixelsPerMetre, LengthUnit unit)
{
    // A foot holds 0.3048 of a metre, so it holds that share of the metre's pixels: 250 px/m times
    // 0.3048 gives 76.2 px/ft.
    return unit == LengthUnit::Foot ? pixelsPerMetre * MetresPerFoot : pixelsPerMetre;
}

QString DensitySymbol(LengthUnit unit)
{
    return unit == LengthUnit::Foot ? QStringLiteral("px/ft") : QStringLiteral("px/m");
}

int DensityDecimals(LengthUnit unit)
{
    // Per foot the figures are about a third of the per-metre ones, so one decimal keeps a
    // comparable precision.
    return unit == LengthUnit::Foot ? 1 : 0;
}

QString FormatDensity(double pixelsPerMetre, LengthUnit unit, bool withSymbol, const QLocale& locale)
{
    const QString number = FormatNumber(DensityToUnit(pixelsPerMetre, unit), DensityDecimals(unit), locale);
    return withSymbol ? number + u' ' + DensitySymbol(unit) : number;
}

std::optional<double> ParseNumber(const QString& text, QString* why, const QLocale& locale)
{
    // Every rejection goes through here, so why is written only on failure and is left alone on
    // success.
    const auto fail = [&](const QString& reason) -> std::optional<double> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QString s = text.trimmed();
    if (s.isEmpty())
        return fail(QStringLiteral("no number given"));
    const QString mark = locale.decimalPoint();
    std::string plain;
    plain.reserve(std::size_t(s.size()));
    int marks = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // The dot is always taken, and so is the locale's mark. A mark of several characters is
        // skipped whole by advancing i past its extra characters. Either kind becomes '.' and is
        // counted, so "1.5" and "1,5" in a comma locale both reach from_chars as "1.5".
        if (c == u'.' || QStringView(s).mid(i).startsWith(mark)) {
            if (c != u'.')
                i += mark.size() - 1;
            ++marks;
            plain += '.';
        } else if (c >= u'0' && c <= u'9') {
            plain += char(c.unicode());
        } else if ((c == u'-' || c == u'+' || c == QChar(0x2212)) && i == 0) {
            plain += c == u'+' ? '+' : '-';
        } else {
            return fail(QStringLiteral("\"%1\" is not a number").arg(s.left(40)));
        }
    }
    // Two marks, as in "1.234,5" or "1.2.3", most likely come from thousands separators, so the
    // message says how to write the number instead.
    if (marks > 1)
        return fail(QStringLiteral("\"%1\" is not a number: write it with one decimal mark and no thousands separators")
                        .arg(s.left(40)));
    const char* begin = plain.data();
    // from_chars does not accept a leading '+', so the '+' kept in plain is stepped over here.
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto [end, ec] = std::from_chars(begin, plain.data() + plain.size(), value, std::chars_format::fixed);
    // A value too large for a double is reported apart from text that is simply malformed.
    if (ec == std::errc::result_out_of_range)
        return fail(QStringLiteral("\"%1\" is out of range").arg(s.left(40)));
    // A lone sign or mark fails in from_chars. Anything from_chars leaves unread also rejects the
    // whole text, as does a result that is not finite.
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
        return fail(QStringLiteral("\"%1\" is not a number").arg(s.left(40)));
    return value;
}

std::optional<double> ParseLength(const QString& text, LengthUnit unit, QString* why, const QLocale& locale)
{
    QString s = text.trimmed();
    LengthUnit given = unit;
    // The suffix test ignores letter case. "ft" is tried before "m", and only one suffix is
    // removed. "40 ft" in a metre project leaves "40 ", which ParseNumber trims and reads as 40;
    // FromUnit then gives 12.192 m.
    const auto ending = [&](QStringView suffix) { return s.endsWith(suffix, Qt::CaseInsensitive); };
    if (ending(u"ft")) {
        given = LengthUnit::Foot;
        s.chop(2);
    } else if (ending(u"m")) {
        given = LengthUnit::Metre;
        s.chop(1);
    }
    const auto value = ParseNumber(s, why, locale);
    if (!value)
        return std::nullopt;
    return FromUnit(*value, given);
}

} // namespace planner
