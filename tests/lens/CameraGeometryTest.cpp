// The camera geometry against values worked out by hand (a sensor of
// 4.8 x 3.6 mm behind a 4 mm lens: tan of half the angles 0.6 and 0.45),
// against the calculator window's lens model, and at its edges.
#include "lens/CameraGeometry.h"
#include "lens/LensText.h"
#include "lens/VizaDaziulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace {

using namespace lens;

// Relative tolerance: expectNear multiplies it by max(1, |want|), so values under 1 are held to
// 1e-9 absolute and larger ones scale with size (want 63.96 allows about 6.4e-8).
constexpr double Close = 1e-9;

// 4.8 x 3.6 mm at 1920x1440 (4:3), 4 mm.
CameraSpec handSpec()
{
    // The hand-worked spec: half the sensor over the focal length gives the tangents of the half
    // angles, 2.4 / 4 = 0.6 and 1.8 / 4 = 0.45. One focal length gives a single lens end. No scene
    // width is set, so the lens and distance determine everything else.
    CameraSpec s;
    s.Sensor.WidthMm = 4.8;
    s.Sensor.HeightMm = 3.6;
    s.Pixels = {1920, 1440};
    s.Lens = LensSpec{4, 4};
    s.DistanceM = 15;
    return s;
}

// Takes the spec by value and returns the mounted copy, so handSpec() can be reused. A missing
// tilt leaves the camera aimed at the object, as the atan2 expectations below show.
CameraSpec mounted(CameraSpec s, double height, double object = DefaultObjectHeightM,
                   std::optional<double> tilt = std::nullopt)
{
    s.Mounting = MountingSpec{height, object, tilt};
    return s;
}

void expectNear(double got, double want, const char* what)
{
    // The failure message names the quantity because many values are checked against one literal
    // table.
    EXPECT_NEAR(got, want, Close * std::max(1.0, std::fabs(want))) << what;
}

void expectNear(const std::optional<double>& got, const std::optional<double>& want, const char* what)
{
    // An ASSERT in a helper returns only from the helper, which is enough to keep *got from being
    // read when it is empty; the test itself goes on.
    ASSERT_EQ(got.has_value(), want.has_value()) << what;
    if (want)
        expectNear(*got, *want, what);
}

// Checks every chip from index 1 and every resolution against the lens model, to exact equality
// for focal length, scene width, distance and density. Angles are checked only to the tolerance.
TEST(CameraGeometry, ChipSensorsAndResultsAreTheWindowsForEveryChipAndResolution)
{
    const TVizaDaziulate model;
    for (int c = 1; c < ChipSizeCount; ++c) {
        for (int r = 0; r < LensResolutionCount; ++r) {
            const auto chip = TCameraChipSize(c);
            const auto res = TLensResolution(r);
            std::string why;
            // The resolution's name is turned back into pixels, so the parser and the name table
            // must agree for every enumerated resolution.
            const auto pixels = ParseResolution(ResolutionName(res), why);
            ASSERT_TRUE(pixels) << why;
            SCOPED_TRACE(ChipSizeName(chip) + " " + ResolutionName(res));
            // The model's focal length for 1 m at 1 m is its sensor width.
            EXPECT_EQ(ChipSensorWidthMm(chip, *pixels), model.getObjectiveSize(chip, res, 1, 1).Value);

            // Distance and scene width are set with no lens, so Evaluate solves for the focal
            // length. Exactly two of lens, distance and scene width must be given; the Inputs
            // cases further down reject three or one.
            CameraSpec spec;
            spec.Sensor.Chip = chip;
            spec.Pixels = *pixels;
            spec.DistanceM = 37;
            spec.SceneWidthM = 7.5;
            const TVizaDaziResult focal = model.getObjectiveSize(chip, res, 37, 7.5);
            const CameraView a = Evaluate(spec);
            ASSERT_TRUE(a.Ok());
            EXPECT_EQ(a.Ends[0].FocalMm, focal.Value);
            EXPECT_EQ(a.Ends[0].PixelPerMeter, focal.PixelPerMeter);
            expectNear(a.Ends[0].HorizontalAngleDeg, focal.Angle, "angle");

            // Dropping the width and fixing a 6.3 mm lens makes Evaluate solve for the scene width
            // at 37 m instead.
            spec.SceneWidthM.reset();
            spec.Lens = LensSpec{6.3, 6.3};
            const TVizaDaziResult width = model.getSceneWidth(chip, res, 6.3, 37);
            const CameraView b = Evaluate(spec);
            EXPECT_EQ(b.Ends[0].SceneWidthM, width.Value);
            EXPECT_EQ(b.Ends[0].PixelPerMeter, width.PixelPerMeter);
            expectNear(b.Ends[0].HorizontalAngleDeg, width.Angle, "angle");

            // Lens and width without a distance make Evaluate solve for the distance.
            spec.DistanceM.reset();
            spec.SceneWidthM = 7.5;
            const TVizaDaziResult distance = model.getDistanceMeter(chip, res, 6.3, 7.5);
            const CameraView d = Evaluate(spec);
            EXPECT_EQ(d.Ends[0].DistanceM, distance.Value);
            EXPECT_EQ(d.Ends[0].PixelPerMeter, distance.PixelPerMeter);
            expectNear(d.Ends[0].HorizontalAngleDeg, distance.Angle, "angle");
        }
    }
}

// The chip's sensor depends on the pixel aspect. 1500x1000 (exactly 3:2) gives 4.92 mm wide,
// 1499x1000 gives 13.6 / 3. The height is always the width times pixel height over pixel width,
// e.g. 4.92 * 1000 / 1500 = 3.28. A datasheet width overrides the chip, and a datasheet height
// overrides the one derived from pixels (3.2, not 3.15).
TEST(CameraGeometry, SensorOfAnyResolution)
{
    const struct {
        const char* what;
        TCameraChipSize chip;
        std::optional<double> width, height;
        Resolution pixels;
        double wantWidth, wantHeight;
    } cases[] = {
        {"3:2 is a wide format", ccs1_3, {}, {}, {1500, 1000}, 4.92, 3.28},
        {"just below 3:2 is not", ccs1_3, {}, {}, {1499, 1000}, 13.6 / 3, 13.6 / 3 * 1000 / 1499},
        {"square", ccs1_2, {}, {}, {1000, 1000}, 6.8, 6.8},
        {"a line camera", css1, {}, {}, {20000, 16}, 14.76, 14.76 * 16 / 20000},
        {"a datasheet's width, the height from the resolution", ccsNONE, 5.6, {}, {1920, 1080}, 5.6, 3.15},
        {"a datasheet's width and height", ccs1_3, 5.6, 3.2, {1920, 1080}, 5.6, 3.2},
    };
    // Each case starts from handSpec, so the 4 mm lens and 15 m keep the rest valid and only the
    // sensor is under test.
    for (const auto& c : cases) {
        CameraSpec spec = handSpec();
        spec.Sensor = SensorSpec{c.chip, c.width, c.height};
        spec.Pixels = c.pixels;
        const CameraView view = Evaluate(spec);
        ASSERT_TRUE(view.Ok()) << c.what;
        expectNear(view.SensorWidthMm, c.wantWidth, c.what);
        expectNear(view.SensorHeightMm, c.wantHeight, c.what);
    }
}

TEST(CameraGeometry, EverythingBelongsToTheSlantDistance)
{
    // Camera 4 m up, a head at 1.7 m, 15 m away: S = sqrt(15^2 + 2.3^2).
    const CameraView view = Evaluate(mounted(handSpec(), 4));
    ASSERT_TRUE(view.Ok());
    ASSERT_EQ(view.EndCount, 1);
    // Worked: S = sqrt(225 + 5.29) = 15.1753; width = 15.1753 * 4.8 / 4 = 18.21; 1920 / 18.21 =
    // 105.4, rounded to 105.
    const LensEnd& e = view.Ends[0];
    expectNear(e.DistanceM, 15, "D");
    expectNear(e.SlantM, 15.175308893067053, "S");
    expectNear(e.HorizontalAngleDeg, 61.92751306414704, "2 atan 0.6");
    expectNear(e.VerticalAngleDeg, 48.45549063590834, "2 atan 0.45");
    expectNear(e.SceneWidthM, 18.21037067168046, "S 4.8 / 4");
    expectNear(e.SceneHeightM, 13.657778003760347, "S 3.6 / 4");
    EXPECT_EQ(e.PixelPerMeter, 105); // 1920 / 18.21
    EXPECT_EQ(e.Ratings[scGroup], srGreen);
    EXPECT_EQ(e.Ratings[scFace], srRed);
    ASSERT_TRUE(e.Ground);
    // Aimed at the head, the tilt is atan2(2.3, 15) = 8.717 degrees. Adding and subtracting half
    // of 48.455 gives edges of 32.945 and -15.510. A negative edge points above the horizon, so
    // the ground has no far end.
    expectNear(e.Ground->TiltDeg, 8.71745696459966, "aimed: atan2(2.3, 15)");
    expectNear(e.Ground->LowerEdgeDeg, 32.94520228255383, "tilt + v/2");
    expectNear(e.Ground->UpperEdgeDeg, -15.510288353354511, "tilt - v/2");
    expectNear(e.Ground->BlindM, 6.172375690607735, "4 / tan(lower edge)");
    EXPECT_FALSE(e.Ground->FarM) << "the upper edge looks above the horizon";

    // Without a mounting the same distance is the slant one, and nothing of
    // the ground is told.
    const CameraView flat = Evaluate(handSpec());
    expectNear(flat.Ends[0].SlantM, 15, "S = D");
    expectNear(flat.Ends[0].SceneWidthM, 18, "15 4.8 / 4");
    EXPECT_EQ(flat.Ends[0].PixelPerMeter, 107); // 106.67
    EXPECT_FALSE(flat.Ends[0].Ground);
}

TEST(CameraGeometry, GroundCoverageAtItsEdges)
{
    // 3 m up, the vertical angle 2 atan 0.45 = 48.455 degrees.
    const std::optional<double> horizon;
    // Half the vertical angle is 24.228 degrees. At tilt 30 the edges are 54.23 and 5.77, so 3 /
    // tan gives 2.16 and 29.68. At 90 the lower edge passes the vertical, so the blind zone is 0,
    // and the upper edge at 65.77 gives 3 * 0.45 = 1.35. At 150 both edges pass the vertical and
    // there is no ground.
    const struct {
        const char* what;
        double height, tilt;
        std::optional<double> blind, far;
    } cases[] = {
        {"both edges meet the ground", 3, 30, 2.161460607145796, 29.67738417402478},
        {"the upper edge above the horizon", 3, 5, 5.3617694656754455, horizon},
        {"the whole view above the horizon: no ground", 3, -30, horizon, horizon},
        {"straight down: from the foot to 3 tan(v/2)", 3, 90, 0, 1.35},
        {"tilted past the vertical: no blind zone", 3, 100, 0, 0.7606626510090501},
        {"both edges past the vertical: the view is behind the mast", 3, 150, horizon, horizon},
        {"looking straight up", 3, -90, horizon, horizon},
        {"a camera on the ground sees the ground at its foot", 0, 30, 0, 0},
    };
    for (const auto& c : cases) {
        const CameraView view = Evaluate(mounted(handSpec(), c.height, DefaultObjectHeightM, c.tilt));
        ASSERT_TRUE(view.Ok()) << c.what;
        const GroundCoverage& g = *view.Ends[0].Ground;
        // A given tilt is passed through unchanged, so exact equality holds.
        EXPECT_EQ(g.TiltDeg, c.tilt) << c.what;
        expectNear(g.BlindM, c.blind, c.what);
        expectNear(g.FarM, c.far, c.what);
    }
}

// The far end of a range may be open (empty ToM); the optional overload of expectNear compares
// that case.
void expectRange(const std::optional<DistanceRange>& got, const std::optional<DistanceRange>& want, const char* what)
{
    ASSERT_EQ(got.has_value(), want.has_value()) << what;
    if (want) {
        expectNear(got->FromM, want->FromM, what);
        expectNear(got->ToM, want->ToM, what);
    }
}

// Where a standing person is seen: the feet on the ground in view, the head
// between the edges at its height, each cut to where the level's density is
// reached. Worked by hand on the 4.8 x 3.6 mm sensor at 1920 pixels.
TEST(CameraGeometry, DoriLevelsAreSeenWhereThePersonIsInView)
{
    // none means not in view at any distance; range(from, {}) is a stretch open to the far.
    const std::optional<DistanceRange> none;
    const auto range = [](double from, std::optional<double> to) { return DistanceRange{from, to}; };
    // A plate camera at a barrier: 12 mm (half the vertical angle
    // atan 0.15), 3.4 m up tilted 15 degrees. The head (1.7 m, half the
    // camera's height) is in view over half the feet's distances.
    CameraSpec plate = mounted(handSpec(), 3.4, 1.7, 15.0);
    plate.Lens = LensSpec{12, 12};
    plate.DistanceM = 12;
    // A car-park camera, 2.8 mm, 5 m up tilted 10 degrees: identify reaches
    // 3.03 m, inside the blind zone (5.41 m) and short of where the head
    // comes into the picture (3.57 m).
    CameraSpec carPark = mounted(handSpec(), 5, 1.7, 10.0);
    carPark.Lens = LensSpec{2.8, 2.8};
    carPark.DistanceM = 10;
    // Without a mounting the camera hangs at the head's height looking
    // level: the head is seen from the mast on, the feet from 1.7 / 0.45.
    const CameraSpec unmounted = handSpec();
    // The head above a camera 1 m up looking level: seen from 0.7 / 0.45.
    const CameraSpec low = mounted(handSpec(), 1, 1.7, 0.0);
    const struct {
        const char* what;
        CameraSpec spec;
        std::optional<DistanceRange> feet, head; // at any density
        std::optional<DistanceRange> identifyFeet, identifyHead, recogniseFeet;
    } cases[] = {
        {"plate camera", plate, range(7.807996691841725, 29.984555343226514),
         range(3.9039983459208627, 14.992277671613257), range(7.807996691841725, 19.12459149890528),
         range(3.9039983459208627, 14.992277671613257), range(7.807996691841725, 29.984555343226514)},
        {"car park: identify in the blind zone", carPark, range(5.41176834039386, {}), range(3.5717671046599473, {}),
         none, none, range(5.41176834039386, 8.33016206324943)},
        {"no mounting", unmounted, range(1.7 / 0.45, {}), range(0, {}), range(1.7 / 0.45, 6.4), range(0, 6.4),
         range(1.7 / 0.45, 12.8)},
        {"head above the camera", low, range(1 / 0.45, {}), range(0.7 / 0.45, {}),
         range(1 / 0.45, std::sqrt(6.4 * 6.4 - 0.49)), range(0.7 / 0.45, std::sqrt(6.4 * 6.4 - 0.49)),
         range(1 / 0.45, std::sqrt(12.8 * 12.8 - 0.49))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is evaluated whole; the traces name the case and the stretch.
        const CameraView view = Evaluate(c.spec);
        ASSERT_TRUE(view.Ok());
        const LensEnd& e = view.Ends[0];
        expectRange(e.FeetInView, c.feet, "feet");
        expectRange(e.HeadInView, c.head, "head");
        expectRange(e.Dori[doriIdentify].FeetInView, c.identifyFeet, "identify, feet");
        expectRange(e.Dori[doriIdentify].HeadInView, c.identifyHead, "identify, head");
        expectRange(e.Dori[doriRecognise].FeetInView, c.recogniseFeet, "recognise, feet");
        // The feet's stretch is the ground in view, to the last digit.
        if (e.Ground && e.FeetInView) {
            EXPECT_EQ(e.Ground->BlindM, e.FeetInView->FromM);
            EXPECT_EQ(e.Ground->FarM, e.FeetInView->ToM);
        }
    }

    // A zoom lens: the tele end's levels as the wide end's, each cut to its
    // own distances; the head's stretch stays half the feet's.
    CameraSpec zoom = mounted(handSpec(), 3.4, 1.7, 30.0);
    zoom.Lens = LensSpec{12, 4};
    const CameraView view = Evaluate(zoom);
    ASSERT_EQ(view.EndCount, 2);
    for (const LensEnd& e : view.Ends) {
        ASSERT_TRUE(e.FeetInView && e.HeadInView && e.FeetInView->ToM);
        expectNear(e.HeadInView->FromM, e.FeetInView->FromM / 2, "head from");
        for (int l = 0; l < DoriLevelCount; ++l) {
            SCOPED_TRACE(std::string(DoriNames[l]) + " at " + std::to_string(e.FocalMm));
            // value() would throw if a level were not reached; at this height and tilt every level
            // is reached at both ends.
            const double reach = e.Dori[l].DistanceM.value();
            const DistanceRange& feet = *e.FeetInView;
            // The rule under test: the level's stretch starts where the feet come into view and
            // ends at the nearer of the far edge and the level's reach. It is absent when the
            // reach falls short of the near edge.
            if (feet.FromM > reach)
                EXPECT_FALSE(e.Dori[l].FeetInView);
            else
                expectRange(e.Dori[l].FeetInView, range(feet.FromM, std::min(*feet.ToM, reach)), "feet");
        }
    }
    // Ends are ordered shortest first, so end 1 is 12 mm and identifies further away.
    EXPECT_GT(view.Ends[1].Dori[doriIdentify].FeetInView->ToM.value(),
              view.Ends[0].Dori[doriIdentify].FeetInView->ToM.value());

    // A level that is not reached at all is nowhere in view; a view above
    // the horizon sees no feet.
    const CameraView up = Evaluate(mounted(handSpec(), 30, 1.7, -40.0));
    ASSERT_TRUE(up.Ok());
    EXPECT_FALSE(up.Ends[0].FeetInView);
    EXPECT_FALSE(up.Ends[0].HeadInView);
    EXPECT_FALSE(up.Ends[0].Dori[doriIdentify].DistanceM);
    EXPECT_FALSE(up.Ends[0].Dori[doriIdentify].HeadInView);
}

// Without where the person is in view, everything else is the same, to
// the bit: mounted or not, tilted or aimed, a zoom or a given width.
TEST(CameraGeometry, WithoutThePersonInViewTheRestIsTheSame)
{
    // Four shapes of input: unmounted, tilted, a tilted zoom, and a scene width with no lens at an
    // object height of 1.2.
    CameraSpec zoom = mounted(handSpec(), 5, 1.7, 10.0);
    zoom.Lens = LensSpec{2.8, 12};
    CameraSpec width = mounted(handSpec(), 3, 1.2);
    width.Lens.reset();
    width.SceneWidthM = 4;
    for (const CameraSpec& spec : {handSpec(), mounted(handSpec(), 3.4, 1.7, 15.0), zoom, width}) {
        const CameraView all = Evaluate(spec);
        // WithoutPersonInView must leave only the person's stretches empty; every other value is
        // compared bitwise below.
        const CameraView part = Evaluate(spec, Extent::WithoutPersonInView);
        ASSERT_TRUE(all.Ok());
        ASSERT_TRUE(part.Ok());
        EXPECT_EQ(part.SensorWidthMm, all.SensorWidthMm);
        EXPECT_EQ(part.SensorHeightMm, all.SensorHeightMm);
        ASSERT_EQ(part.EndCount, all.EndCount);
        for (int e = 0; e < all.EndCount; ++e) {
            const LensEnd& a = all.Ends[e];
            const LensEnd& p = part.Ends[e];
            // Confirms the full evaluation does produce a stretch, so the empty ones in part are
            // not empty for some other reason.
            EXPECT_TRUE(a.FeetInView || a.HeadInView);
            EXPECT_FALSE(p.FeetInView || p.HeadInView);
            // Pointers to members let one exact comparison cover each plain field of both ends.
            for (const auto field :
                 {&LensEnd::FocalMm, &LensEnd::HorizontalAngleDeg, &LensEnd::VerticalAngleDeg, &LensEnd::DistanceM,
                  &LensEnd::SlantM, &LensEnd::SceneWidthM, &LensEnd::SceneHeightM})
                EXPECT_EQ(p.*field, a.*field);
            EXPECT_EQ(p.PixelPerMeter, a.PixelPerMeter);
            EXPECT_EQ(p.Ratings, a.Ratings);
            ASSERT_EQ(p.Ground.has_value(), a.Ground.has_value());
            if (a.Ground) {
                EXPECT_EQ(p.Ground->TiltDeg, a.Ground->TiltDeg);
                EXPECT_EQ(p.Ground->LowerEdgeDeg, a.Ground->LowerEdgeDeg);
                EXPECT_EQ(p.Ground->UpperEdgeDeg, a.Ground->UpperEdgeDeg);
                EXPECT_EQ(p.Ground->BlindM, a.Ground->BlindM);
                EXPECT_EQ(p.Ground->FarM, a.Ground->FarM);
                EXPECT_EQ(p.Ground->ObjectInView, a.Ground->ObjectInView);
            }
            for (int l = 0; l < DoriLevelCount; ++l) {
                EXPECT_EQ(p.Dori[l].SlantM, a.Dori[l].SlantM);
                EXPECT_EQ(p.Dori[l].DistanceM, a.Dori[l].DistanceM);
                EXPECT_EQ(p.Dori[l].FocalMm, a.Dori[l].FocalMm);
                EXPECT_FALSE(p.Dori[l].FeetInView || p.Dori[l].HeadInView);
            }
        }
    }
}

// The head is in view while 8.717 lies within tilt ± 24.228. At 33 the upper edge is 8.772, just
// past it; at -15.6 the lower edge is 8.628, just short. So 32.9 and -15.5 are the last in view.
TEST(CameraGeometry, AGivenTiltMayLeaveTheObjectOutOfThePicture)
{
    // The head 15 m away lies atan2(2.3, 15) = 8.7 degrees down; the view
    // spans the tilt +- 24.2 degrees.
    const struct {
        std::optional<double> tilt;
        bool inView;
    } cases[] = {{{}, true}, {30, true}, {32.9, true}, {33, false}, {-15.5, true}, {-15.6, false}};
    for (const auto& c : cases) {
        const CameraView view = Evaluate(mounted(handSpec(), 4, DefaultObjectHeightM, c.tilt));
        // value_or(-999) only labels the aimed case in the failure output.
        EXPECT_EQ(view.Ends[0].Ground->ObjectInView, c.inView) << c.tilt.value_or(-999);
    }
}

TEST(CameraGeometry, DoriDistancesAndTheFocalLengthsTheyNeed)
{
    // S_L = 4 1920 / (4.8 L): 64, 25.6, 12.8 and 6.4 m; f_L = L 4.8 S / 1920.
    const struct {
        const char* what;
        std::optional<double> height;
        double object;
        std::optional<double> distances[DoriLevelCount];
    } cases[] = {
        {"no mounting: the slant distances", {}, 1.7, {64, 25.6, 12.8, 6.4}},
        {"2.3 m above the head",
         4,
         1.7,
         {63.958658522517496, 25.496470343951536, 12.591663909110663, 5.9724366886556455}},
        {"8.3 m above: identify is never reached",
         10,
         1.7,
         {63.45951465304474, 24.217142688599747, 9.74422906134703, {}}},
        {"2 m below the object", 1, 3, {63.968742366877905, 25.521755425518837, 12.642784503423288, 6.079473661428266}},
        {"exactly at the limit: reached right under the camera",
         6.4,
         0,
         {63.67919597482368, 24.78709341572747, 11.085125168440817, 0}},
    };
    for (const auto& c : cases) {
        CameraSpec spec = handSpec();
        // Only the mounted cases use the object height; the first case's 1.7 is ignored.
        if (c.height)
            spec = mounted(spec, *c.height, c.object);
        const CameraView view = Evaluate(spec);
        ASSERT_TRUE(view.Ok()) << c.what;
        const LensEnd& e = view.Ends[0];
        for (int l = 0; l < DoriLevelCount; ++l) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::string(DoriNames[l]));
            // The slant reach depends only on lens, sensor and pixels, so it is the same in every
            // case.
            expectNear(e.Dori[l].SlantM, 4 * 1920 / (4.8 * DoriPixelsPerMeter[l]), "S_L");
            expectNear(e.Dori[l].DistanceM, c.distances[l], "D_L");
            // f_L is the focal length needed to reach level L at the spec's own slant distance,
            // e.g. 25 * 4.8 * 15.1753 / 1920 = 0.9485 mm to detect.
            expectNear(e.Dori[l].FocalMm, DoriPixelsPerMeter[l] * 4.8 * e.SlantM / 1920, "f_L");
        }
    }
    // f_L by hand at S = 15.1753: 0.94846 mm to detect, 9.48457 mm to identify.
    const CameraView view = Evaluate(mounted(handSpec(), 4));
    expectNear(view.Ends[0].Dori[doriDetect].FocalMm, 0.9484568058166908, "f_detect");
    expectNear(view.Ends[0].Dori[doriIdentify].FocalMm, 9.484568058166907, "f_identify");
}

TEST(CameraGeometry, AnObjectAboveTheCameraIsLookedUpAt)
{
    // The object is 2 m above the camera, so S = sqrt(229) and the aimed tilt is negative, looking
    // up.
    const CameraView view = Evaluate(mounted(handSpec(), 1, 3));
    ASSERT_TRUE(view.Ok());
    const LensEnd& e = view.Ends[0];
    expectNear(e.SlantM, std::sqrt(15.0 * 15 + 4), "S");
    expectNear(e.Ground->TiltDeg, -7.594643368591445, "atan2(-2, 15)");
    // The lower edge still looks down, at 16.6 degrees: 1 / tan of it.
    expectNear(e.Ground->BlindM, 1 / std::tan((-7.594643368591445 + 48.45549063590834 / 2) * M_PI / 180), "blind");
    // The upper edge at -7.59 - 24.23 is above the horizon, so there is no far end.
    EXPECT_FALSE(e.Ground->FarM);
}

TEST(CameraGeometry, AZoomLensGivesBothEndsShortestFirst)
{
    // Focal lengths given in either order must yield the same ends, sorted.
    CameraSpec spec = mounted(handSpec(), 4);
    spec.Lens = LensSpec{12, 4};
    const CameraView swapped = Evaluate(spec);
    spec.Lens = LensSpec{4, 12};
    const CameraView inOrder = Evaluate(spec);
    const CameraView fixed4 = Evaluate(mounted(handSpec(), 4));
    ASSERT_TRUE(swapped.Ok() && inOrder.Ok());
    ASSERT_EQ(swapped.EndCount, 2);
    for (const CameraView* v : {&swapped, &inOrder}) {
        EXPECT_EQ(v->Ends[0].FocalMm, 4);
        EXPECT_EQ(v->Ends[1].FocalMm, 12);
        // The short end must equal a fixed 4 mm lens bitwise.
        EXPECT_EQ(v->Ends[0].SceneWidthM, fixed4.Ends[0].SceneWidthM);
        EXPECT_EQ(v->Ends[0].Ground->BlindM, fixed4.Ends[0].Ground->BlindM);
        // A focal length three times as long narrows the scene to a third and triples the slant
        // reach: 3 * 64 = 192 m to detect.
        expectNear(v->Ends[1].SceneWidthM, fixed4.Ends[0].SceneWidthM / 3, "three times the focal length");
        expectNear(v->Ends[1].Dori[doriDetect].SlantM, 3 * 64, "three times as far");
    }
    // Equal short and long focal lengths collapse to one end.
    spec.Lens = LensSpec{4, 4};
    EXPECT_EQ(Evaluate(spec).EndCount, 1);
}

TEST(CameraGeometry, LensAndSceneWidthGiveTheDistanceForEachEnd)
{
    CameraSpec spec = mounted(handSpec(), 4);
    spec.DistanceM.reset();
    spec.SceneWidthM = 5;
    const CameraView view = Evaluate(spec);
    ASSERT_TRUE(view.Ok());
    // With no distance given, the slant comes from the width: 4 * 5 / 4.8 = 4.167 m. The
    // horizontal distance is sqrt(17.36 - 5.29) = 3.474.
    expectNear(view.Ends[0].SlantM, 4 * 5 / 4.8, "S = f width / w");
    expectNear(view.Ends[0].DistanceM, 3.4743504588787695, "sqrt(S^2 - 2.3^2)");
    expectNear(view.Ends[0].Ground->TiltDeg, std::atan2(2.3, 3.4743504588787695) * 180 / M_PI, "aimed");

    spec.Lens = LensSpec{3, 8};
    const CameraView zoom = Evaluate(spec);
    ASSERT_TRUE(zoom.Ok());
    ASSERT_EQ(zoom.EndCount, 2);
    // Each zoom end solves its own slant from the same scene width.
    expectNear(zoom.Ends[0].SlantM, 3 * 5 / 4.8, "S of the short end");
    expectNear(zoom.Ends[1].SlantM, 8 * 5 / 4.8, "S of the long end");

    // 4.17 m of slant cannot reach an object 8.3 m below.
    spec.Lens = LensSpec{4, 4};
    // A 10 m mast puts the object 8.3 m below, further than the 4.167 m slant, so no horizontal
    // distance exists.
    spec.Mounting->HeightM = 10;
    EXPECT_EQ(Evaluate(spec).Problem, ViewProblem::TooClose);
}

TEST(CameraGeometry, DensityRoundsHalvesToEven)
{
    CameraSpec spec = handSpec();
    spec.Lens.reset();
    // 20 / 8 = 2.5 rounds to 2, 28 / 8 = 3.5 to 4, and 20 / 40 = 0.5 to 0. With the lens reset,
    // the scene width and distance set the density.
    for (const auto& [pixels, width, density] : {std::tuple{20, 8.0, 2}, {28, 8.0, 4}, {20, 40.0, 0}}) {
        spec.Pixels = {pixels, 16};
        spec.SceneWidthM = width;
        EXPECT_EQ(Evaluate(spec).Ends[0].PixelPerMeter, density) << pixels << " / " << width;
    }
}

TEST(CameraGeometry, WhatCannotBeComputedIsNamedNotComputed)
{
    // A NaN must be caught as a bad size or height, not carried into results.
    const double nan = std::nan("");
    const struct {
        ViewProblem problem;
        std::function<void(CameraSpec&)> change;
    } cases[] = {
        {ViewProblem::NoSensor, [](CameraSpec& s) { s.Sensor = SensorSpec{}; }},
        {ViewProblem::NoSensor,
         [](CameraSpec& s) {
             s.Sensor = SensorSpec{TCameraChipSize(16), {}, {}};
         }},
        {ViewProblem::SensorSize, [](CameraSpec& s) { s.Sensor.WidthMm = 0; }},
        {ViewProblem::SensorSize, [=](CameraSpec& s) { s.Sensor.HeightMm = nan; }},
        {ViewProblem::Pixels,
         [](CameraSpec& s) {
             // 20000x16 is accepted elsewhere; 15 pixels wide and 20001 high are not.
             s.Pixels = {15, 1080};
         }},
        {ViewProblem::Pixels,
         [](CameraSpec& s) {
             s.Pixels = {1920, 20001};
         }},
        {ViewProblem::Inputs, [](CameraSpec& s) { s.SceneWidthM = 5; }},
        {ViewProblem::Inputs, [](CameraSpec& s) { s.Lens.reset(); }},
        {ViewProblem::Focal,
         [](CameraSpec& s) {
             s.Lens = LensSpec{0, 12};
         }},
        {ViewProblem::Focal,
         [](CameraSpec& s) {
             s.Lens = LensSpec{4, -12};
         }},
        {ViewProblem::Distance, [](CameraSpec& s) { s.DistanceM = 0; }},
        {ViewProblem::Distance, [](CameraSpec& s) { s.DistanceM = -1; }},
        {ViewProblem::Distance, [](CameraSpec& s) { s.DistanceM = INFINITY; }},
        {ViewProblem::SceneWidth,
         [](CameraSpec& s) {
             s.Lens.reset();
             s.SceneWidthM = 0;
         }},
        {ViewProblem::Heights,
         [](CameraSpec& s) {
             s.Mounting = MountingSpec{-1, 1.7, {}};
         }},
        {ViewProblem::Heights,
         [=](CameraSpec& s) {
             s.Mounting = MountingSpec{4, nan, {}};
         }},
        {ViewProblem::Tilt,
         [](CameraSpec& s) {
             s.Mounting = MountingSpec{4, 1.7, 180.5};
         }},
        {ViewProblem::Tilt,
         [](CameraSpec& s) {
             s.Mounting = MountingSpec{4, 1.7, -90.5};
         }},
        {ViewProblem::ObjectAtCamera,
         [](CameraSpec& s) {
             s.DistanceM = 0;
             s.Mounting = MountingSpec{1.7, 1.7, {}};
         }},
        {ViewProblem::OutOfRange,
         [](CameraSpec& s) {
             s.Lens = LensSpec{1e-320, 1e-320};
         }},
    };
    for (const auto& c : cases) {
        CameraSpec spec = handSpec();
        c.change(spec);
        const CameraView view = Evaluate(spec);
        // ProblemText is printed on failure, and every problem must have nonempty text.
        EXPECT_EQ(view.Problem, c.problem) << ProblemText(c.problem);
        EXPECT_FALSE(view.Ok());
        EXPECT_FALSE(ProblemText(c.problem).empty());
    }
    // Right under a mounted camera is a place, not a problem: looking
    // straight down.
    CameraSpec below = mounted(handSpec(), 4);
    below.DistanceM = 0;
    const CameraView view = Evaluate(below);
    ASSERT_TRUE(view.Ok());
    EXPECT_EQ(view.Ends[0].Ground->TiltDeg, 90);
    EXPECT_EQ(view.Ends[0].Ground->BlindM, 0);
}

} // namespace
