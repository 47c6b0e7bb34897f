#pragma once

// What a camera will show: a test scene the program draws itself, modelled
// in metres (a board 2.4 m wide and 2 m high with a person of 1.8 m, a face
// on a poster, a licence plate of 0.52 m by 0.11 m and a chart of bars of
// decreasing width), drawn at a pixel density the way a camera records it
// (scene metres times pixels per metre) and shown larger without smoothing,
// so that "125 px/m" becomes a picture of what the camera resolves.
//
// The strip shows the camera's own density beside the four DORI levels
// (25, 62.5, 125 and 250 px/m), each captioned, all of the same part of the
// scene: the whole of it where the pictures are large enough to show every
// recorded pixel, else the middle of the board, magnified. The scene uses no
// font: the same density gives the same pixels on every run.

#include "planner/DrawingStyle.h"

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
    static std::array<BarGroup, BarGroupCount> BarGroups();

    // The scene as recorded at pixelsPerMetre: round(WidthM * density)
    // pixels across (at least 1, at most maxAcross). Nothing for a density
    // that is not a positive number. The last few are kept: the same
    // density gives the same image again (and the report embeds it once).
    static QImage Render(double pixelsPerMetre, int maxAcross = MaxPixelsAcross);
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
    std::optional<double> m_density;
    std::vector<OwnPicture> m_own;
    DrawingStyle m_style;
};

} // namespace planner
