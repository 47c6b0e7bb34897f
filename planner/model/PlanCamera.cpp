/*
 * Checks, compares, formats and parses the cameras of a plan, leaving the geometry to the lens
 * library. SameCamera and its bitwise helpers decide whether two cameras are identical field by
 * field, so that undo can tell a real change from a rounded one. NewCamera gives a default that
 * passes CheckCamera, and CheckCamera reports the first rule a camera's spec breaks as a sentence,
 * or an empty string. The sensor and lens texts are written and read in a given locale, and
 * NextName numbers a copy past every name already taken.
 */
#include "planner/model/PlanCamera.h"

#include "lens/LensText.h"
#include "planner/model/Units.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstring>

namespace planner {

namespace {

// Equal to the last bit, so that an undo that restores "the same" value
// cannot pass for one that restores a value a rounding away.
bool same(double a, double b)
{
    // Compares the bit patterns, so 0.0 and -0.0 count as different, and a NaN equals only a NaN
    // with the same bits.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same(const std::optional<double>& a, const std::optional<double>& b)
{
    // Two empty values are the same; the second value is dereferenced only when the first has one,
    // and the has_value test has then proved it has one too.
    return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

QString rangeText(lens::Limits limits, const char* unit)
{
    return QString::fromStdString(lens::RangeText(limits, unit));
}

} // namespace

// Returns false at the first field that differs, comparing every double with same() rather than
// ==.
bool SameCamera(const PlanCamera& a, const PlanCamera& b)
{
    const lens::CameraSpec& x = a.Spec;
    const lens::CameraSpec& y = b.Spec;
    if (a.Name != b.Name || a.Purpose != b.Purpose || a.Extra != b.Extra || a.Place.has_value() != b.Place.has_value())
        return false;
    // Both places exist here, since the check above returned on a mismatch.
    if (a.Place
        && (!same(a.Place->Position.X, b.Place->Position.X) || !same(a.Place->Position.Y, b.Place->Position.Y)
            || !same(a.Place->AzimuthDeg, b.Place->AzimuthDeg) || !same(a.Place->FocalMm, b.Place->FocalMm)))
        return false;
    if (x.Sensor.Chip != y.Sensor.Chip || !same(x.Sensor.WidthMm, y.Sensor.WidthMm)
        || !same(x.Sensor.HeightMm, y.Sensor.HeightMm) || !(x.Pixels == y.Pixels))
        return false;
    if (x.Lens.has_value() != y.Lens.has_value()
        || (x.Lens && (!same(x.Lens->MinMm, y.Lens->MinMm) || !same(x.Lens->MaxMm, y.Lens->MaxMm))))
        return false;
    if (!same(x.DistanceM, y.DistanceM) || !same(x.SceneWidthM, y.SceneWidthM))
        return false;
    if (x.Mounting.has_value() != y.Mounting.has_value())
        return false;
    // The mounting fields are compared only when both cameras are mounted; two unmounted cameras
    // match here.
    return !x.Mounting
        || (same(x.Mounting->HeightM, y.Mounting->HeightM) && same(x.Mounting->ObjectHeightM, y.Mounting->ObjectHeightM)
            && same(x.Mounting->TiltDeg, y.Mounting->TiltDeg));
}

PlanCamera NewCamera(const QString& name)
{
    PlanCamera camera;
    camera.Name = name;
    // A fixed 4 mm lens with no scene width, a set distance and a mounting with no tilt meet
    // CheckCamera's rules.
    camera.Spec.Sensor.Chip = ccs1_2_8;
    camera.Spec.Pixels = {1920, 1080};
    camera.Spec.Lens = lens::LensSpec{4, 4};
    camera.Spec.DistanceM = 10;
    camera.Spec.Mounting = lens::MountingSpec{3, lens::DefaultObjectHeightM, std::nullopt};
    return camera;
}

// Checks in a fixed order (sensor, pixels, distance, lens or scene width, mounting) and returns
// the first failure's message, so a camera with several faults shows only one at a time.
QString CheckCamera(const PlanCamera& camera)
{
    const lens::CameraSpec& spec = camera.Spec;
    // False for an empty, infinite or NaN value as well as for one outside the limits.
    const auto within = [](const std::optional<double>& v, lens::Limits limits) {
        return v && std::isfinite(*v) && limits.Contains(*v);
    };
    // A width may stand alone, but a height without a width is refused below.
    if (spec.Sensor.WidthMm) {
        if (!within(spec.Sensor.WidthMm, lens::SensorLimits))
            return QStringLiteral("the sensor width must be from %1").arg(rangeText(lens::SensorLimits, "mm"));
        if (spec.Sensor.HeightMm && !within(spec.Sensor.HeightMm, lens::SensorLimits))
            return QStringLiteral("the sensor height must be from %1").arg(rangeText(lens::SensorLimits, "mm"));
    } else {
        if (spec.Sensor.HeightMm)
            return QStringLiteral("a sensor height goes with a sensor width, not with a chip size");
        // No chip at all is a camera whose sensor is still to be chosen (a
        // calculator that showed none): the row asks for it.
        if (spec.Sensor.Chip != ccsNONE && ChipFactor(spec.Sensor.Chip) == 0)
            return QStringLiteral("the camera has neither a chip size nor a sensor width");
    }
    // Both the width and the height in pixels must lie within MinPixels..MaxPixels.
    for (const std::int32_t p : {spec.Pixels.Width, spec.Pixels.Height}) {
        if (p < lens::MinPixels || p > lens::MaxPixels)
            return QStringLiteral("a resolution has %1 to %2 pixels across and down")
                .arg(lens::MinPixels)
                .arg(lens::MaxPixels);
    }
    // A mounted camera may look at an object right below it.
    const lens::Limits distance = lens::DistanceLimitsFor(spec.Mounting.has_value());
    if (!within(spec.DistanceM, distance))
        return QStringLiteral("the distance must be from %1").arg(rangeText(distance, "m"));
    // Exactly one of the two must be set: a camera with both, or with neither, fails.
    if (spec.Lens.has_value() == spec.SceneWidthM.has_value())
        return QStringLiteral("a camera has either its lens or the scene width it should show");
    if (spec.Lens) {
        for (const double f : {spec.Lens->MinMm, spec.Lens->MaxMm}) {
            // Rejects 0, negatives and non-finite values at either end of a zoom.
            if (!std::isfinite(f) || !(f > 0))
                return QStringLiteral("a focal length must be greater than 0");
        }
    } else if (!within(spec.SceneWidthM, lens::SceneWidthLimits)) {
        return QStringLiteral("the scene width must be from %1").arg(rangeText(lens::SceneWidthLimits, "m"));
    }
    if (spec.Mounting) {
        const lens::MountingSpec& m = *spec.Mounting;
        if (!within(m.HeightM, lens::HeightLimits))
            return QStringLiteral("the mounting height must be from %1").arg(rangeText(lens::HeightLimits, "m"));
        if (!within(m.ObjectHeightM, lens::HeightLimits))
            return QStringLiteral("the object height must be from %1").arg(rangeText(lens::HeightLimits, "m"));
        // The tilt is optional and is checked only when given.
        if (m.TiltDeg && !within(m.TiltDeg, lens::TiltLimits))
            return QStringLiteral("the tilt must be from %1").arg(rangeText(lens::TiltLimits, "degrees"));
    }
    return {};
}

bool HasSensor(const lens::SensorSpec& sensor)
{
    return sensor.WidthMm.has_value() || sensor.Chip != ccsNONE;
}

// Returns an empty string for no sensor and the chip's name when there is no width; otherwise the
// width, then "x" and the height if there is one, then " mm".
QString SensorText(const lens::SensorSpec& sensor, const QLocale& locale)
{
    if (!HasSensor(sensor))
        return {};
    if (!sensor.WidthMm)
        return QString::fromStdString(ChipSizeName(sensor.Chip));
    QString text = FormatShort(*sensor.WidthMm, 3, locale);
    if (sensor.HeightMm)
        text += u'x' + FormatShort(*sensor.HeightMm, 3, locale);
    return text + QStringLiteral(" mm");
}

std::optional<lens::SensorSpec> ParseSensor(const QString& text, QString* why, const QLocale& locale)
{
    const auto fail = [&](const QString& reason) -> std::optional<lens::SensorSpec> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QString s = text.trimmed();
    if (s.isEmpty())
        return fail(QStringLiteral("no sensor given: a chip size such as 1/2.7\" or a sensor in mm such as 5.6x3.1"));
    // A chip size is tried first, and only text that is not one is read as millimetres.
    if (const auto chip = lens::ParseChipSize(s.toStdString()))
        return lens::SensorSpec{*chip, std::nullopt, std::nullopt};
    QString sizes = s;
    if (sizes.endsWith(QStringLiteral("mm"), Qt::CaseInsensitive))
        sizes.chop(2);
    // Splits on x, X or the multiplication sign, so "5.6x3.1mm", after "mm" is chopped, yields
    // "5.6" and "3.1".
    static const QRegularExpression times(QStringLiteral("[x\u00D7]"), QRegularExpression::CaseInsensitiveOption);
    const QStringList parts = sizes.split(times);
    const QString unknown = QStringLiteral("\"%1\" is no sensor: write a chip size such as 1/2.7\" or a sensor in mm "
                                           "such as 5.6x3.1")
                                .arg(s.left(40));
    // One part gives a width with no height; three or more are refused.
    if (parts.size() > 2)
        return fail(unknown);
    lens::SensorSpec sensor;
    for (int i = 0; i < parts.size(); ++i) {
        const auto value = ParseNumber(parts[i], nullptr, locale);
        if (!value)
            return fail(unknown);
        if (!lens::SensorLimits.Contains(*value))
            return fail(
                QStringLiteral("a sensor's width and height must be from %1").arg(rangeText(lens::SensorLimits, "mm")));
        (i == 0 ? sensor.WidthMm : sensor.HeightMm) = *value;
    }
    return sensor;
}

QString LensText(const lens::LensSpec& lens, const QLocale& locale)
{
    if (lens.MinMm == lens.MaxMm)
        return FormatShort(lens.MinMm, 2, locale);
    return FormatShort(lens.MinMm, 2, locale) + u'-' + FormatShort(lens.MaxMm, 2, locale);
}

std::optional<lens::LensSpec> ParseLens(const QString& text, QString* why, const QLocale& locale)
{
    // The lens library reads numbers with a dot: the locale's mark becomes
    // one, and anything else that is no part of a lens stays an error.
    QString s = text.trimmed();
    const QString mark = locale.decimalPoint();
    // In a locale whose mark is a comma, "2,8-12" becomes "2.8-12" before the library reads it.
    if (mark != u".")
        s.replace(mark, QStringLiteral("."));
    std::string reason;
    const auto spec = lens::ParseLens(s.toStdString(), reason);
    if (!spec && why)
        *why = reason == "is empty" ? QStringLiteral("no lens given: write a focal length such as 4 or a zoom range "
                                                     "such as 2.8-12") :
                                      QString::fromStdString(reason);
    return spec;
}

QString NextName(const QString& base, const QStringList& taken)
{
    // The lazy stem and \s* leave the spaces before the number out of the stem, so "Camera 3"
    // gives the stem "Camera" and the number 3.
    static const QRegularExpression numbered(QStringLiteral("^(.*?)\\s*(\\d+)$"));
    const QRegularExpressionMatch m = numbered.match(base.trimmed());
    const QString stem = m.hasMatch() ? m.captured(1) : base.trimmed();
    // A base with no number starts at 1, so "Camera" with nothing taken becomes "Camera 2".
    qint64 highest = m.hasMatch() ? m.captured(2).toLongLong() : 1;
    for (const QString& name : taken) {
        const QRegularExpressionMatch t = numbered.match(name.trimmed());
        // Only taken names with the same stem and a trailing number count. With the base "Camera
        // 3" and "Camera 5" and "Gate 9" taken, highest ends at 5.
        if (t.hasMatch() && t.captured(1) == stem)
            highest = std::max(highest, t.captured(2).toLongLong());
    }
    // A base that is only a number, such as "7", has an empty stem and gives "8" with no space.
    return stem.isEmpty() ? QString::number(highest + 1) : stem + u' ' + QString::number(highest + 1);
}

} // namespace planner
