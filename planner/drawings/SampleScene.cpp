#include "planner/drawings/SampleScene.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace planner {

namespace {

constexpr double W = SampleScene::WidthM;
constexpr double H = SampleScene::HeightM;
constexpr double Floor = 0.12; // the floor's height in the picture

const QColor Wall(218, 223, 229);
const QColor FloorColour(148, 140, 128);
const QColor Skin(226, 180, 140);
const QColor Hair(58, 44, 36);
const QColor Jacket(46, 98, 160);
const QColor Trousers(48, 52, 64);
const QColor Shoes(28, 28, 30);
const QColor Black(20, 20, 22);

// Scene metres (x from the left, y up from the bottom) to the painter's
// units, which are metres downwards.
QRectF box(double x, double y, double w, double h)
{
    return QRectF(x, H - y - h, w, h);
}
QPointF pt(double x, double y)
{
    return QPointF(x, H - y);
}

// Sizes of the calibrated features, in sensor pixels at their rating's
// Minimum density: the plate's cell, the face's brow, gap and eye height,
// the details' bar width (as wide as the gaps between them). Found by
// measuring (SampleSceneTest): about the least that reads through the
// model's blur at the threshold and does not a fifth below it.
constexpr double PlateCellPixels = 3.0;
constexpr double FacePixels = 2.5;
constexpr double DetailsBarPixels = 2.2;

double plateCell()
{
    return PlateCellPixels / ScenarioThresholds[scPlate].Minimum;
}
double faceFeature()
{
    return FacePixels / ScenarioThresholds[scFace].Minimum;
}
double detailsBar()
{
    return DetailsBarPixels / ScenarioThresholds[scDetails].Minimum;
}

// The plate's characters on a grid of 3 by 5 square cells, rows from the
// top: the least a character is read by, so that reading it is telling
// neighbouring cells apart. Drawn without a font, the same everywhere.
const char* glyph(char c)
{
    switch (c) {
    case 'B':
        return "XX."
               "X.X"
               "XX."
               "X.X"
               "XX.";
    case 'F':
        return "XXX"
               "X.."
               "XX."
               "X.."
               "X..";
    case '2':
        return "XXX"
               "..X"
               "XXX"
               "X.."
               "XXX";
    case '3':
        return "XXX"
               "..X"
               "XXX"
               "..X"
               "XXX";
    case '4':
        return "X.X"
               "X.X"
               "XXX"
               "..X"
               "..X";
    case '7':
        return "XXX"
               "..X"
               "..X"
               ".X."
               ".X.";
    default:
        return "..."
               "..."
               "..."
               "..."
               "...";
    }
}

constexpr int GlyphColumns = 3;
constexpr int GlyphRows = 5;
const char* const PlateText = "FB 2437";
constexpr double PlateX = 0.88; // the plate's lower left corner on the board
constexpr double PlateY = 0.9;
constexpr double PlateW = 0.52;
constexpr double PlateH = 0.11;
constexpr double PlateBand = 0.046; // the blue band on the left

// The plate's text as one grid of cells, a blank column between
// characters, rows from the top.
struct PlateGrid {
    std::vector<std::string> rows;
    double cell; // metres
    double left; // scene metres of the grid's left and bottom edges
    double bottom;

    bool dark(int row, int column) const
    {
        return row >= 0 && row < int(rows.size()) && column >= 0 && column < int(rows[row].size())
            && rows[row][column] == 'X';
    }
    // Painter units, as box() gives them.
    QRectF cellRect(int row, int column) const
    {
        return box(left + column * cell, bottom + (GlyphRows - 1 - row) * cell, cell, cell);
    }
};

PlateGrid plateGrid()
{
    PlateGrid grid;
    grid.rows.assign(GlyphRows, std::string());
    const std::string text(PlateText);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* g = glyph(text[i]);
        for (int r = 0; r < GlyphRows; ++r) {
            if (i > 0)
                grid.rows[r] += '.';
            grid.rows[r].append(g + r * GlyphColumns, GlyphColumns);
        }
    }
    grid.cell = plateCell();
    const double width = double(grid.rows[0].size()) * grid.cell;
    const double height = GlyphRows * grid.cell;
    grid.left = PlateX + PlateBand + (PlateW - PlateBand - width) / 2;
    grid.bottom = PlateY + (PlateH - height) / 2;
    return grid;
}

// The face on the poster: its eyes (the eye line at FaceEyesY), the brows
// one feature above them, each a feature high.
constexpr double FaceX = 1.04;
constexpr double FaceEyesY = 1.41;
constexpr double FaceEyeDx = 0.036; // from the middle to each eye

void paintPerson(QPainter& p)
{
    const double cx = 0.42;
    const double f = Floor;
    p.setPen(Qt::NoPen);
    // Shoes, legs, arms with the hands, the jacket, neck, head with the hair.
    p.setBrush(Shoes);
    p.drawRoundedRect(box(cx - 0.16, f, 0.14, 0.05), 0.02, 0.02);
    p.drawRoundedRect(box(cx + 0.02, f, 0.14, 0.05), 0.02, 0.02);
    p.setBrush(Trousers);
    p.drawRect(box(cx - 0.145, f + 0.04, 0.125, 0.92));
    p.drawRect(box(cx + 0.02, f + 0.04, 0.125, 0.92));
    p.setBrush(Skin);
    p.drawEllipse(box(cx - 0.265, f + 0.72, 0.075, 0.1));
    p.drawEllipse(box(cx + 0.19, f + 0.72, 0.075, 0.1));
    p.setBrush(Jacket.darker(112));
    QPainterPath arms;
    arms.moveTo(pt(cx - 0.2, f + 1.47));
    arms.lineTo(pt(cx - 0.27, f + 0.8));
    arms.lineTo(pt(cx - 0.19, f + 0.8));
    arms.lineTo(pt(cx - 0.15, f + 1.3));
    arms.closeSubpath();
    arms.moveTo(pt(cx + 0.2, f + 1.47));
    arms.lineTo(pt(cx + 0.27, f + 0.8));
    arms.lineTo(pt(cx + 0.19, f + 0.8));
    arms.lineTo(pt(cx + 0.15, f + 1.3));
    arms.closeSubpath();
    p.drawPath(arms);
    p.setBrush(Skin);
    p.drawRect(box(cx - 0.04, f + 1.44, 0.08, 0.16));
    p.setBrush(Jacket);
    QPainterPath jacket;
    jacket.moveTo(pt(cx - 0.17, f + 0.9));
    jacket.lineTo(pt(cx + 0.17, f + 0.9));
    jacket.lineTo(pt(cx + 0.2, f + 1.42));
    jacket.quadTo(pt(cx + 0.2, f + 1.5), pt(cx + 0.12, f + 1.5));
    jacket.lineTo(pt(cx - 0.12, f + 1.5));
    jacket.quadTo(pt(cx - 0.2, f + 1.5), pt(cx - 0.2, f + 1.42));
    jacket.closeSubpath();
    p.drawPath(jacket);
    p.setBrush(Hair);
    p.drawEllipse(box(cx - 0.088, f + 1.62, 0.176, 0.185));
    p.setBrush(Skin);
    p.drawEllipse(box(cx - 0.078, f + 1.57, 0.156, 0.215));
    p.setBrush(Black);
    p.drawEllipse(pt(cx - 0.033, f + 1.69), 0.008, 0.008);
    p.drawEllipse(pt(cx + 0.033, f + 1.69), 0.008, 0.008);
    p.setPen(QPen(QColor(150, 70, 60), 0.008));
    p.drawLine(pt(cx - 0.025, f + 1.61), pt(cx + 0.025, f + 1.61));
}

// The test board on the wall, with a photograph of a face (what tells one
// person from another), a licence plate below it (0.52 m by 0.11 m) and the
// bars.
void paintBoard(QPainter& p)
{
    p.setPen(QPen(QColor(90, 96, 106), 0.012));
    p.setBrush(QColor(252, 252, 250));
    p.drawRect(box(0.8, 0.62, 1.52, 1.28));

    const double cx = FaceX;
    const double cy = FaceEyesY;
    const double f = faceFeature();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(232, 228, 218));
    p.drawRect(box(0.88, 1.14, 0.32, 0.48));
    p.setBrush(QColor(120, 60, 60));
    p.drawRoundedRect(box(cx - 0.15, 1.14, 0.30, 0.11), 0.04, 0.04); // shoulders
    p.setBrush(Skin);
    p.drawRect(box(cx - 0.04, 1.2, 0.08, 0.1));
    p.setBrush(Hair);
    p.drawEllipse(box(cx - 0.095, cy - 0.08, 0.19, 0.25));
    p.setBrush(Skin);
    p.drawEllipse(box(cx - 0.082, cy - 0.13, 0.164, 0.24));
    p.drawEllipse(box(cx - 0.1, cy - 0.04, 0.03, 0.06)); // ears
    p.drawEllipse(box(cx + 0.07, cy - 0.04, 0.03, 0.06));
    // Brows and eyes, the details a face is known by, a feature high with
    // a feature of skin between them; then nose and mouth.
    for (const double side : {-1.0, 1.0}) {
        const double ex = cx + side * FaceEyeDx;
        p.setBrush(Hair);
        p.drawRoundedRect(box(ex - 1.3 * f, cy + 1.5 * f, 2.6 * f, f), 0.3 * f, 0.3 * f);
        p.setBrush(QColor(78, 58, 52)); // the lids' and lashes' shadow
        p.drawEllipse(box(ex - 1.15 * f, cy - 0.5 * f, 2.3 * f, f));
        p.setBrush(QColor(34, 30, 32)); // iris and pupil
        p.drawEllipse(box(ex - 0.5 * f, cy - 0.5 * f, f, f));
    }
    p.setPen(QPen(QColor(170, 120, 95), 0.006, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(pt(cx, cy - 0.6 * f), pt(cx - 0.008, cy - 0.05));
    p.drawLine(pt(cx - 0.008, cy - 0.05), pt(cx + 0.008, cy - 0.052));
    p.setPen(QPen(QColor(160, 60, 60), 0.008, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(pt(cx - 0.025, cy - 0.08), pt(cx + 0.025, cy - 0.08));

    p.setPen(QPen(Black, 0.008));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box(PlateX, PlateY, PlateW, PlateH), 0.01, 0.01);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 60, 160));
    p.drawRect(box(PlateX + 0.006, PlateY + 0.006, PlateBand - 0.006, PlateH - 0.012));
    // The characters as one shape, so that neighbouring cells meet without
    // a seam.
    const PlateGrid grid = plateGrid();
    QPainterPath characters;
    characters.setFillRule(Qt::WindingFill);
    for (int r = 0; r < GlyphRows; ++r) {
        for (int c = 0; c < int(grid.rows[r].size()); ++c) {
            if (grid.dark(r, c))
                characters.addRect(grid.cellRect(r, c));
        }
    }
    p.setBrush(Black);
    p.drawPath(characters);

    for (const SampleScene::BarGroup& group : SampleScene::BarGroups()) {
        for (int bar = 0; bar < 3; ++bar)
            p.drawRect(box(group.LeftM + 2 * bar * group.BarM, group.BottomM, group.BarM, group.HeightM));
    }
}

QString densityText(double density, const DrawingStyle& style)
{
    return style.DensityText(density);
}

// The strongest DORI level a density reaches, if any.
std::optional<int> levelReached(double density)
{
    std::optional<int> level;
    for (int l = 0; l < lens::DoriLevelCount; ++l) {
        if (density >= lens::DoriPixelsPerMeter[l])
            level = l;
    }
    return level;
}

// The last pictures made, the most recently used last, up to a memory
// budget: the report shows the four levels' pictures on every page between
// each camera's own, and cameras of a plan often share a density; the same
// picture must be the same image for a PDF file to hold it once.
template<typename Key, qsizetype BudgetBytes>
class KeptImages {
public:
    std::optional<QImage> Find(const Key& key)
    {
        const std::lock_guard lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->first == key) {
                std::rotate(it, it + 1, m_entries.end());
                return m_entries.back().second;
            }
        }
        return std::nullopt;
    }
    QImage Add(const Key& key, const QImage& image)
    {
        const std::lock_guard lock(m_mutex);
        m_entries.emplace_back(key, image);
        m_bytes += image.sizeInBytes();
        while (m_entries.size() > 1 && m_bytes > BudgetBytes) {
            m_bytes -= m_entries.front().second.sizeInBytes();
            m_entries.pop_front();
        }
        return image;
    }

private:
    // A report may be written on a thread of its own.
    std::mutex m_mutex;
    std::deque<std::pair<Key, QImage>> m_entries;
    qsizetype m_bytes = 0;
};

// The density a picture at most maxAcross pixels across really has.
double recordedDensity(double pixelsPerMetre, int maxAcross)
{
    return std::min(pixelsPerMetre, maxAcross / W);
}

// What the camera makes of the light on its sensor: the blur of the lens,
// the colour filter's interpolation and the compression, a Gaussian of
// BlurSigmaPixels, then each channel in QuantisationLevels steps. Integer
// arithmetic, so that the same image comes out the same on every machine.
void deliver(QImage& image)
{
    if (image.isNull())
        return;
    constexpr double Sigma = SampleScene::BlurSigmaPixels;
    constexpr int Radius = int(3 * Sigma + 0.999);
    constexpr int Taps = 2 * Radius + 1;
    // The weights' sum: a weighted sum of 8-bit values fits 16 bits.
    constexpr int One = 256;
    static const std::array<std::uint16_t, Taps> weights = [] {
        std::array<double, Taps> g{};
        double sum = 0;
        for (int i = 0; i < Taps; ++i)
            sum += g[i] = std::exp(-double((i - Radius) * (i - Radius)) / (2 * Sigma * Sigma));
        std::array<std::uint16_t, Taps> w{};
        int total = 0;
        for (int i = 0; i < Taps; ++i)
            total += w[i] = std::uint16_t(std::lround(g[i] / sum * One));
        w[Radius] = std::uint16_t(w[Radius] + One - total);
        return w;
    }();
    constexpr int Steps = SampleScene::QuantisationLevels - 1;
    static const std::array<std::uint8_t, 256> levels = [] {
        std::array<std::uint8_t, 256> l{};
        for (int value = 0; value < 256; ++value)
            l[value] = std::uint8_t((value * Steps + 127) / 255 * 255 / Steps);
        return l;
    }();

    const int width = image.width();
    const int height = image.height();
    // Each channel across into a plane, then down, Lane pixels at a time
    // in 16-bit sums: loops of a fixed length that the compiler turns into
    // vector instructions. Rows are padded to whole lanes.
    constexpr int Lane = 16;
    const int span = (width + Lane - 1) / Lane * Lane;
    std::array<std::vector<std::uint8_t>, 3> across;
    for (std::vector<std::uint8_t>& plane : across)
        plane.resize(std::size_t(span) * height);
    std::array<std::vector<std::uint8_t>, 3> padded;
    for (std::vector<std::uint8_t>& row : padded)
        row.resize(std::size_t(span) + 2 * Radius);
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto put = [&](int x, QRgb c) {
            padded[0][std::size_t(x + Radius)] = std::uint8_t(qRed(c));
            padded[1][std::size_t(x + Radius)] = std::uint8_t(qGreen(c));
            padded[2][std::size_t(x + Radius)] = std::uint8_t(qBlue(c));
        };
        for (int x = 0; x < width; ++x)
            put(x, line[x]);
        for (int x = -Radius; x < 0; ++x)
            put(x, line[0]);
        for (int x = width; x < span + Radius; ++x)
            put(x, line[width - 1]);
        for (int channel = 0; channel < 3; ++channel) {
            std::uint8_t* to = across[channel].data() + std::size_t(y) * span;
            for (int x0 = 0; x0 < span; x0 += Lane) {
                std::array<std::uint16_t, Lane> sum;
                sum.fill(One / 2); // rounded
                for (int i = 0; i < Taps; ++i) {
                    const std::uint8_t* from = padded[channel].data() + x0 + i;
                    for (int k = 0; k < Lane; ++k)
                        sum[k] = std::uint16_t(sum[k] + weights[i] * from[k]);
                }
                for (int k = 0; k < Lane; ++k)
                    to[x0 + k] = std::uint8_t(sum[k] / One);
            }
        }
    }
    std::array<std::vector<std::uint8_t>, 3> delivered;
    for (std::vector<std::uint8_t>& row : delivered)
        row.resize(std::size_t(span));
    for (int y = 0; y < height; ++y) {
        for (int channel = 0; channel < 3; ++channel) {
            std::array<const std::uint8_t*, Taps> rows;
            for (int i = 0; i < Taps; ++i)
                rows[i] = across[channel].data() + std::size_t(std::clamp(y + i - Radius, 0, height - 1)) * span;
            for (int x0 = 0; x0 < span; x0 += Lane) {
                std::array<std::uint16_t, Lane> sum;
                sum.fill(One / 2);
                for (int i = 0; i < Taps; ++i) {
                    for (int k = 0; k < Lane; ++k)
                        sum[k] = std::uint16_t(sum[k] + weights[i] * rows[i][x0 + k]);
                }
                for (int k = 0; k < Lane; ++k)
                    delivered[channel][x0 + k] = std::uint8_t(sum[k] / One);
            }
        }
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(levels[delivered[0][x]], levels[delivered[1][x]], levels[delivered[2][x]]);
    }
}

} // namespace

std::array<SampleScene::BarGroup, SampleScene::BarGroupCount> SampleScene::BarGroups()
{
    // The coarse bars on the right of the board, the fine ones beside the
    // face, where a detail of the scene shows them with the face and plate:
    // the details' group, then half and a quarter of it.
    const double details = detailsBar();
    return {{
        {0.08, 1.62, 1.58, 0.4, 0.24},
        {0.04, 1.62, 1.24, 0.2, 0.24},
        {0.02, 1.62, 0.9, 0.1, 0.24},
        {details, 1.28, 1.48, 5 * details, 0.12},
        {details / 2, 1.28, 1.32, 2.5 * details, 0.12},
        {details / 4, 1.28, 1.16, 1.25 * details, 0.12},
    }};
}

TScenario SampleScene::Scenario(Feature feature)
{
    switch (feature) {
    case Feature::Plate:
        return scPlate;
    case Feature::Face:
        return scFace;
    case Feature::Details:
        break;
    }
    return scDetails;
}

std::vector<SampleScene::Gap> SampleScene::Gaps(Feature feature)
{
    std::vector<Gap> gaps;
    switch (feature) {
    case Feature::Plate: {
        // Every cell of the text between two dark ones, across or down:
        // inside a character and between neighbours.
        const PlateGrid grid = plateGrid();
        for (int r = 0; r < GlyphRows; ++r) {
            for (int c = 0; c < int(grid.rows[r].size()); ++c) {
                if (grid.dark(r, c))
                    continue;
                if (grid.dark(r, c - 1) && grid.dark(r, c + 1))
                    gaps.push_back({grid.cellRect(r, c), {grid.cellRect(r, c - 1), grid.cellRect(r, c + 1)}});
                if (grid.dark(r - 1, c) && grid.dark(r + 1, c))
                    gaps.push_back({grid.cellRect(r, c), {grid.cellRect(r - 1, c), grid.cellRect(r + 1, c)}});
            }
        }
        break;
    }
    case Feature::Face: {
        // The skin between each brow and its eye, over the pupil.
        const double f = faceFeature();
        for (const double side : {-1.0, 1.0}) {
            const double left = FaceX + side * FaceEyeDx - f / 2;
            gaps.push_back({box(left, FaceEyesY + 0.5 * f, f, f),
                            {box(left, FaceEyesY + 1.5 * f, f, f), box(left, FaceEyesY - 0.5 * f, f, f)}});
        }
        break;
    }
    case Feature::Details: {
        // Between the group's bars, along their middle half.
        const BarGroup group = BarGroups()[DetailsGroup];
        const double bottom = group.BottomM + group.HeightM / 4;
        const double height = group.HeightM / 2;
        for (int bar = 0; bar < 2; ++bar) {
            const double x = group.LeftM + 2 * bar * group.BarM;
            gaps.push_back({box(x + group.BarM, bottom, group.BarM, height),
                            {box(x, bottom, group.BarM, height), box(x + 2 * group.BarM, bottom, group.BarM, height)}});
        }
        break;
    }
    }
    return gaps;
}

namespace {

// How many pixels a picture recorded at pixelsPerMetre has, at most
// maxAcross across.
QSize recordedSize(double pixelsPerMetre, int maxAcross)
{
    const bool capped = W * pixelsPerMetre > maxAcross;
    const double density = recordedDensity(pixelsPerMetre, maxAcross);
    const int across = capped ? maxAcross : int(std::max(1.0, std::round(W * density)));
    const int down = std::max(1, int(std::round(H * (across / W))));
    return QSize(across, down);
}

// The pixels part of the picture of size: the scene drawn whole (drawn in
// part, the smoothing of some edges would come out a step apart), then
// delivered in part. Each delivered pixel depends only on the pixels within
// the blur's reach (clamped at the picture's edges), so that part is
// delivered with that much around it and cut after: the same pixels as the
// whole picture's, cut.
QImage recordedPart(const QSize& size, const QRect& part)
{
    const QRect whole(QPoint(0, 0), size);
    // A part is cut from a whole drawn into memory kept from the last time:
    // fresh pages for megabytes cost about as much as the drawing.
    thread_local std::vector<std::uint32_t> canvas;
    if (part != whole)
        canvas.resize(std::max(canvas.size(), std::size_t(size.width()) * std::size_t(size.height())));
    QImage image = part == whole ? QImage(size, QImage::Format_RGB32) :
                                   QImage(reinterpret_cast<uchar*>(canvas.data()), size.width(), size.height(),
                                          qsizetype(size.width()) * 4, QImage::Format_RGB32);
    image.fill(Wall);
    {
        QPainter p(&image);
        // Smoothing the edges is each sensor pixel taking in the light of
        // all that falls on it.
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size.width() / W, size.height() / H);
        p.fillRect(box(0, 0, W, Floor), FloorColour);
        paintBoard(p);
        paintPerson(p);
    }
    constexpr int Reach = int(3 * SampleScene::BlurSigmaPixels + 0.999);
    const QRect delivered = part.adjusted(-Reach, -Reach, Reach, Reach).intersected(whole);
    if (delivered != whole)
        image = image.copy(delivered);
    deliver(image);
    return delivered == part ? image : image.copy(part.translated(-delivered.topLeft()));
}

// The pixels of a recorded picture that show region, the rectangle of whole
// pixels around it.
QRect sourceOf(const QSize& size, const QRectF& region)
{
    const double perMetre = size.width() / W;
    return QRectF(region.left() * perMetre, region.top() * perMetre, region.width() * perMetre,
                  region.height() * perMetre)
        .toAlignedRect()
        .intersected(QRect(QPoint(0, 0), size));
}

// The part of a whole recorded picture that shows region, in frame: the
// whole picture drawn, enlarged as the part must be and cut to the frame.
// Every page shows a level's picture in a part of its own, and a PDF file
// holds the same image once however it is cut, where each part cut out
// would be an image of its own.
void drawRegionOf(QPainter& painter, const QRectF& frame, const QImage& recorded, const QRectF& region)
{
    if (recorded.isNull())
        return;
    const QRect source = sourceOf(recorded.size(), region);
    if (source.isEmpty())
        return;
    if (source == recorded.rect()) {
        painter.drawImage(frame, recorded);
        return;
    }
    const double scaleX = frame.width() / source.width();
    const double scaleY = frame.height() / source.height();
    painter.save();
    painter.setClipRect(frame, Qt::IntersectClip);
    painter.drawImage(QRectF(frame.left() - source.left() * scaleX, frame.top() - source.top() * scaleY,
                             recorded.width() * scaleX, recorded.height() * scaleY),
                      recorded);
    painter.restore();
}

// The part of the recorded scene a camera's own picture shows: only that
// part recorded, the same pixels as the whole picture's (a repaint of the
// window finds it kept).
QImage ownImage(double density, int maxAcross, const QRectF& region)
{
    struct Key {
        double density;
        QRectF region;
        bool operator==(const Key&) const = default;
    };
    static KeptImages<Key, (40 << 20)> kept;
    const Key key{recordedDensity(density, maxAcross), region};
    if (const std::optional<QImage> image = kept.Find(key))
        return *image;
    if (!(density > 0) || !std::isfinite(density) || maxAcross < 1)
        return QImage();
    const QSize size = recordedSize(density, maxAcross);
    const QRect source = sourceOf(size, region);
    if (source == QRect(QPoint(0, 0), size))
        return kept.Add(key, SampleScene::Render(density, maxAcross));
    return kept.Add(key, SampleScene::RenderPart(density, maxAcross, source));
}

} // namespace

QImage SampleScene::Render(double pixelsPerMetre, int maxAcross)
{
    if (!(pixelsPerMetre > 0) || !std::isfinite(pixelsPerMetre) || maxAcross < 1)
        return QImage();
    // The window and the report show the same few densities again and
    // again: the four levels on every page, one camera's own on each paint.
    // Densities beyond maxAcross all give the same picture.
    const double density = recordedDensity(pixelsPerMetre, maxAcross);
    static KeptImages<double, (24 << 20)> kept;
    if (const std::optional<QImage> image = kept.Find(density))
        return *image;
    const QSize size = recordedSize(pixelsPerMetre, maxAcross);
    return kept.Add(density, recordedPart(size, QRect(QPoint(0, 0), size)));
}

QImage SampleScene::RenderPart(double pixelsPerMetre, int maxAcross, const QRect& source)
{
    if (!(pixelsPerMetre > 0) || !std::isfinite(pixelsPerMetre) || maxAcross < 1)
        return QImage();
    const QSize size = recordedSize(pixelsPerMetre, maxAcross);
    const QRect part = source.intersected(QRect(QPoint(0, 0), size));
    if (part.isEmpty())
        return QImage();
    return recordedPart(size, part);
}

QImage SampleScene::Picture(double pixelsPerMetre, const QSize& size)
{
    if (size.isEmpty())
        return QImage();
    const QImage recorded = Render(pixelsPerMetre, size.width());
    if (recorded.isNull())
        return QImage();
    return recorded.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
}

QRectF SampleScene::ShownRegion(const QSizeF& frame, double displayScale, double finestDensity)
{
    const QRectF whole(0, 0, W, H);
    if (!(frame.width() > 0) || !(frame.height() > 0) || !(displayScale > 0))
        return whole;
    // Display pixels per scene metre when the whole scene is shown.
    const double shown = std::min(frame.width() / W, frame.height() / H) * displayScale;
    const double needed = std::clamp(finestDensity, lens::DoriPixelsPerMeter[lens::doriIdentify], MaxPixelsAcross / W);
    if (shown >= needed)
        return whole;
    // Too small a frame to show every recorded pixel of the whole scene: a
    // part of it as large as needed, but never less than the middle of the
    // board (face, plate, fine bars), in the frame's shape.
    const double aspect = frame.width() / frame.height();
    const QRectF detail(0.84, H - 1.66, 0.62, 0.8);
    QSizeF size = detail.width() / detail.height() < aspect ? QSizeF(detail.height() * aspect, detail.height()) :
                                                              QSizeF(detail.width(), detail.width() / aspect);
    const double across = frame.width() * displayScale / needed; // metres across at the needed density
    if (across > size.width())
        size = QSizeF(across, across / aspect);
    size = QSizeF(std::min(size.width(), W), std::min(size.height(), H));
    QRectF region(detail.center() - QPointF(size.width() / 2, size.height() / 2), size);
    region.moveLeft(std::clamp(region.left(), 0.0, W - size.width()));
    region.moveTop(std::clamp(region.top(), 0.0, H - size.height()));
    return region;
}

void SampleScene::PaintStrip(QPainter& painter, const QRectF& area, std::optional<double> density,
                             const DrawingStyle& style)
{
    std::vector<OwnPicture> own;
    if (density)
        own.push_back({style.Texts.ThisCamera, *density});
    PaintStrip(painter, area, own, style);
}

void SampleScene::PaintStrip(QPainter& painter, const QRectF& area, const std::vector<OwnPicture>& own,
                             const DrawingStyle& style)
{
    const PlanColours& c = style.Colours;
    struct Tile {
        QString name;
        double density;
        QColor mark;
        bool own;
    };
    std::vector<Tile> tiles;
    for (const OwnPicture& picture : own) {
        if (!(picture.PixelsPerMetre > 0) || !std::isfinite(picture.PixelsPerMetre))
            continue;
        // Marked in the colour of the strongest level it reaches.
        const std::optional<int> level = levelReached(picture.PixelsPerMetre);
        tiles.push_back({picture.Caption, picture.PixelsPerMetre, level ? c.Dori[*level] : c.Blind, true});
    }
    for (int l = 0; l < lens::DoriLevelCount; ++l)
        tiles.push_back({style.Texts.Dori[l], lens::DoriPixelsPerMeter[l], c.Dori[l], false});

    painter.save();
    painter.fillRect(area, c.Paper);
    painter.setFont(style.Font);
    const QFontMetricsF metrics(style.Font);
    const double gap = 10;
    const double captionHeight = 2 * std::ceil(metrics.height()) + 12;
    const double tileWidth = (area.width() - gap * (tiles.size() + 1)) / tiles.size();
    const double pictureHeight = area.height() - captionHeight - gap;
    if (!(tileWidth >= 8) || !(pictureHeight >= 8)) {
        painter.restore();
        return;
    }
    // Every picture the same size and the same part of the scene, so that
    // they compare.
    QSizeF frameSize(tileWidth, tileWidth * H / W);
    if (frameSize.height() > pictureHeight)
        frameSize = QSizeF(pictureHeight * W / H, pictureHeight);
    // A page shows about 300 pixels an inch where a screen shows 96.
    const double deviceScale = std::abs(painter.deviceTransform().m11());
    const double displayScale = std::isfinite(deviceScale) ? std::clamp(deviceScale, 1.0, 3.2) : 1.0;
    double finest = 0;
    for (const Tile& tile : tiles)
        finest = std::max(finest, tile.density);
    const QRectF region = ShownRegion(frameSize, displayScale, finest);
    const QSizeF regionFrame = frameSize.width() / frameSize.height() > region.width() / region.height() ?
        QSizeF(frameSize.height() * region.width() / region.height(), frameSize.height()) :
        QSizeF(frameSize.width(), frameSize.width() * region.height() / region.width());
    // Recorded no finer than the device shows them: finer pixels would look
    // the same and only make a page's file larger.
    const int maxAcross = int(
        std::clamp(std::ceil(regionFrame.width() * displayScale * W / region.width()), 1.0, double(MaxPixelsAcross)));
    // Each recorded pixel becomes a block, on a screen and on paper alike;
    // a file keeps them as they are (no JPEG).
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::LosslessImageRendering);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const Tile& tile = tiles[i];
        const double left = area.left() + gap + i * (tileWidth + gap);
        const QRectF frame(std::round(left + (tileWidth - regionFrame.width()) / 2), std::round(area.top() + gap / 2),
                           std::round(regionFrame.width()), std::round(regionFrame.height()));
        if (tile.own)
            painter.drawImage(frame, ownImage(tile.density, maxAcross, region));
        else
            drawRegionOf(painter, frame, SampleScene::Render(tile.density, maxAcross), region);
        painter.setPen(QPen(tile.own ? c.Accent : c.Tint.darker(130), tile.own ? 2 : 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame);
        painter.fillRect(QRectF(frame.left(), frame.bottom() + 3, frame.width(), 5), tile.mark);
        const double captionTop = frame.bottom() + 10;
        QFont bold = style.Font;
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(tile.own ? c.Accent : c.Ink);
        painter.drawText(QRectF(left, captionTop, tileWidth, metrics.height()), Qt::AlignCenter, tile.name);
        painter.setFont(style.Font);
        painter.setPen(c.Ink);
        painter.drawText(QRectF(left, captionTop + metrics.height(), tileWidth, metrics.height()), Qt::AlignCenter,
                         densityText(tile.density, style));
    }
    painter.restore();
}

SampleScene::SampleScene(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateDescription();
}

void SampleScene::SetDensity(std::optional<double> pixelsPerMetre)
{
    m_density = pixelsPerMetre;
    m_own.clear();
    updateDescription();
    update();
}

void SampleScene::SetPictures(const std::vector<OwnPicture>& own)
{
    m_density.reset();
    m_own = own;
    updateDescription();
    update();
}

void SampleScene::SetStyle(const DrawingStyle& style)
{
    m_style = style;
    updateDescription();
    update();
}

void SampleScene::updateDescription()
{
    // The strip's captions in words, for a screen reader: each picture's
    // name and density, the camera's first.
    std::vector<OwnPicture> own = m_own;
    if (m_density)
        own.push_back({m_style.Texts.ThisCamera, *m_density});
    QStringList texts;
    for (const OwnPicture& picture : own) {
        if (picture.PixelsPerMetre > 0 && std::isfinite(picture.PixelsPerMetre))
            texts << picture.Caption + QStringLiteral(" ") + densityText(picture.PixelsPerMetre, m_style);
    }
    for (int l = 0; l < lens::DoriLevelCount; ++l)
        texts << m_style.Texts.Dori[l] + QStringLiteral(" ") + densityText(lens::DoriPixelsPerMeter[l], m_style);
    setAccessibleDescription(texts.join(QStringLiteral("; ")));
}

QSize SampleScene::sizeHint() const
{
    return QSize(720, 170);
}

QSize SampleScene::minimumSizeHint() const
{
    return QSize(300, 90);
}

void SampleScene::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_own.empty())
        PaintStrip(painter, QRectF(rect()), m_density, m_style);
    else
        PaintStrip(painter, QRectF(rect()), m_own, m_style);
}

} // namespace planner
