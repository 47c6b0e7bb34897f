#pragma once

// What a camera will show: a test scene the program draws itself, modelled
// in metres (a board 2.4 m wide and 2 m high with a person of 1.8 m, a face
// on a poster, a licence plate of 0.52 m by 0.11 m and a chart of bars of
// decreasing width), recorded at a pixel density the way a camera delivers
// it and shown larger without smoothing, so that "125 px/m" becomes a
// picture of what the camera resolves.
//
// The picture is a model, not a photograph. A camera's picture is the scene
// (1) averaged over each sensor pixel: drawn with antialiasing at the
// camera's own pixels, round(WidthM * density) across, which gives each
// pixel the mean of the scene over its area; (2) blurred by a Gaussian of
// BlurSigmaPixels sensor pixels, for the lens, the colour filter's
// interpolation and the compression's loss of fine detail together; and
// (3) cut to QuantisationLevels steps in each colour channel, as coarse
// compression keeps no faint detail. Steps (2) and (3) are integer
// arithmetic, so they add nothing that could differ between runs.
//
// The plate's characters, the face's brows and eyes and one group of the
// bar chart (the "details") are calibrated against the calculator's ratings
// (lens/VizaDaziulate.h): each is dark strokes with light gaps, sized so
// that its gaps stand out from their strokes by ReadableContrast from the
// rating's Minimum density on, and not below it. The sizes follow from the
// model, not from life: the plate's characters are as tall as a European
// plate's (75 mm) but drawn on a coarse grid of 15 mm cells, and the face's
// brows and eyes are bolder than a real face's (about 21 mm): they stand
// for all that tells one face from another. SampleSceneTest measures
// the contrast on the recorded pixels at each threshold and a fifth below
// it.
//
// The strip shows the camera's own density beside the four DORI levels
// (25, 62.5, 125 and 250 px/m), each captioned, all of the same part of the
// scene: the whole of it where the pictures are large enough to show every
// recorded pixel, else the middle of the board, magnified. The scene uses no
// font: the same density gives the same pixels on every run.

#include "lens/VizaDaziulate.h"
#include "planner/drawings/DrawingStyle.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QPainter;

namespace planner {

class SampleScene : public QWidget {
    Q_OBJECT

public:
    static constexpr double WidthM = 2.4;
    static constexpr double HeightM = 2.0;
    // Beyond this many pixels across, finer pixels show nothing a display
    // or a page could: the scene is drawn at this width instead.
    static constexpr int MaxPixelsAcross = 1200;

    // The model of the camera (see above).
    static constexpr double BlurSigmaPixels = 1.0;
    static constexpr int QuantisationLevels = 16;

    // The parts of the scene that three of the calculator's ratings ask to
    // read; each is readable from its rating's Minimum density on.
    enum class Feature {
        Plate, // the plate's characters, 3 by 5 square cells each
        Face, // the poster face's brows above its eyes
        Details, // a group of the bar chart
    };
    static TScenario Scenario(Feature feature);
    // A light gap between two dark strokes of a feature, in painter units
    // (metres from the scene's top left), each the part to measure: the gap
    // is read when its brightest pixel stands out from the darkest pixel of
    // the lighter of the two strokes.
    struct Gap {
        QRectF Light;
        std::array<QRectF, 2> Dark;
    };
    static std::vector<Gap> Gaps(Feature feature);
    // Michelson contrast, (light - dark) / (light + dark) in grey values,
    // from which a gap counts as read. Below it the blur has all but filled
    // the gap: in the enlarged picture the two strokes run into one.
    static constexpr double ReadableContrast = 0.25;

    // One group of three black bars on the chart, as wide as the gaps
    // between them. Metres from the scene's left edge and from the floor.
    struct BarGroup {
        double BarM;
        double LeftM;
        double BottomM;
        double WidthM; // five bar widths
        double HeightM;
    };
    static constexpr int BarGroupCount = 6;
    // The group that is Feature::Details.
    static constexpr int DetailsGroup = 3;
    static std::array<BarGroup, BarGroupCount> BarGroups();

    // The scene as recorded at pixelsPerMetre: round(WidthM * density)
    // pixels across (at least 1, at most maxAcross), through the model
    // above. A camera finer than maxAcross is shown as one of that many
    // pixels: the picture could show no more. Nothing for a density that
    // is not a positive number. The last few are kept: the same density
    // gives the same image again (and the report embeds it once).
    static QImage Render(double pixelsPerMetre, int maxAcross = MaxPixelsAcross);
    // The pixels source of Render's picture (cut to it), the same pixels,
    // with only that part and the blur's reach around it recorded: a
    // report's page shows a part of each camera's own picture. Not kept.
    static QImage RenderPart(double pixelsPerMetre, int maxAcross, const QRect& source);
    // Render scaled to fit size without smoothing, each recorded pixel a
    // block.
    static QImage Picture(double pixelsPerMetre, const QSize& size);

    // The part of the scene (painter units: metres from the top left) that
    // pictures of frame's size show at displayScale device pixels per unit
    // when the finest density among them is finestDensity: the whole scene
    // where every recorded pixel of it gets a device pixel at least (up to
    // MaxPixelsAcross), else the middle of the board (face, plate, fine
    // bars) at that magnification.
    static QRectF ShownRegion(const QSizeF& frame, double displayScale, double finestDensity);
    // A picture at a camera's own density (a zoom lens has two).
    struct OwnPicture {
        QString Caption;
        double PixelsPerMetre = 0;
    };
    // The camera's pictures beside the four DORI levels, each captioned
    // with its name and density. Pictures at no positive density are left
    // out.
    static void PaintStrip(QPainter& painter, const QRectF& area, const std::vector<OwnPicture>& own,
                           const DrawingStyle& style);
    // The same with one picture captioned "This camera" (none: the DORI
    // levels only).
    static void PaintStrip(QPainter& painter, const QRectF& area, std::optional<double> density,
                           const DrawingStyle& style);

    explicit SampleScene(QWidget* parent = nullptr);
    // One picture, captioned with the style's "This camera".
    void SetDensity(std::optional<double> pixelsPerMetre);
    void SetPictures(const std::vector<OwnPicture>& own);
    void SetStyle(const DrawingStyle& style);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateDescription();

    std::optional<double> m_density;
    std::vector<OwnPicture> m_own;
    DrawingStyle m_style;
};

} // namespace planner
