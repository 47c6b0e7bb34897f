#include "planner/SampleScene.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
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

// The plate's characters as strokes on a grid 4 wide and 6 high, so that
// the plate needs no font and comes out the same everywhere.
std::vector<std::vector<QPointF>> glyph(QChar c)
{
    switch (c.unicode()) {
    case 'A':
        return {{{0, 0}, {2, 6}, {4, 0}}, {{0.7, 2}, {3.3, 2}}};
    case 'B':
        return {{{0, 0}, {0, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}, {0, 3}}, {{3, 3}, {4, 2}, {4, 1}, {3, 0}, {0, 0}}};
    case 'F':
        return {{{4, 6}, {0, 6}, {0, 0}}, {{0, 3}, {3, 3}}};
    case '1':
        return {{{0.8, 4.8}, {2.2, 6}, {2.2, 0}}};
    case '2':
        return {{{0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 4}, {0, 0}, {4, 0}}};
    case '3':
        return {{{0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}, {1.5, 3}},
                {{3, 3}, {4, 2}, {4, 1}, {3, 0}, {1, 0}, {0, 1}}};
    case '4':
        return {{{3, 0}, {3, 6}, {0, 2}, {4, 2}}};
    case '7':
        return {{{0, 6}, {4, 6}, {1.5, 0}}};
    default:
        return {};
    }
}

// Text in the stroke font, cap height capM, from (x, y) up.
void strokeText(QPainter& p, const QString& text, double x, double y, double capM, double strokeM)
{
    const double unit = capM / 6;
    p.setPen(QPen(Black, strokeM, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    for (const QChar c : text) {
        for (const std::vector<QPointF>& line : glyph(c)) {
            QPainterPath path;
            for (std::size_t i = 0; i < line.size(); ++i) {
                const QPointF at = pt(x + line[i].x() * unit, y + line[i].y() * unit);
                if (i == 0)
                    path.moveTo(at);
                else
                    path.lineTo(at);
            }
            p.drawPath(path);
        }
        x += (c == ' ' ? 3.5 : 5.4) * unit;
    }
}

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

// The test board on the wall, with a photograph of a face at life size
// (what tells one person from another), a licence plate below it (0.52 m
// by 0.11 m, characters 75 mm high as on European plates) and the bars.
void paintBoard(QPainter& p)
{
    p.setPen(QPen(QColor(90, 96, 106), 0.012));
    p.setBrush(QColor(252, 252, 250));
    p.drawRect(box(0.8, 0.62, 1.52, 1.28));

    const double cx = 1.04;
    const double cy = 1.41; // the eyes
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
    // Brows, eyes, nose, mouth: the details a face is known by.
    p.setPen(QPen(Hair, 0.008, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(pt(cx - 0.055, cy + 0.025), pt(cx - 0.015, cy + 0.028));
    p.drawLine(pt(cx + 0.015, cy + 0.028), pt(cx + 0.055, cy + 0.025));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(pt(cx - 0.035, cy), 0.016, 0.009);
    p.drawEllipse(pt(cx + 0.035, cy), 0.016, 0.009);
    p.setBrush(QColor(60, 90, 120));
    p.drawEllipse(pt(cx - 0.035, cy), 0.007, 0.007);
    p.drawEllipse(pt(cx + 0.035, cy), 0.007, 0.007);
    p.setPen(QPen(QColor(170, 120, 95), 0.006, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(pt(cx, cy - 0.01), pt(cx - 0.008, cy - 0.045));
    p.drawLine(pt(cx - 0.008, cy - 0.045), pt(cx + 0.008, cy - 0.047));
    p.setPen(QPen(QColor(160, 60, 60), 0.008, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(pt(cx - 0.025, cy - 0.075), pt(cx + 0.025, cy - 0.075));

    const double x = 0.88;
    const double y = 0.9;
    p.setPen(QPen(Black, 0.008));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box(x, y, 0.52, 0.11), 0.01, 0.01);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 60, 160));
    p.drawRect(box(x + 0.006, y + 0.006, 0.04, 0.098));
    strokeText(p, QStringLiteral("FB 2437"), x + 0.075, y + 0.0175, 0.075, 0.011);

    p.setBrush(Black);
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

// The part of the recorded scene a picture shows.
QImage shownImage(double density, int maxAcross, const QRectF& region)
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
    const QImage recorded = SampleScene::Render(density, maxAcross);
    if (recorded.isNull())
        return recorded;
    const double perMetre = recorded.width() / W;
    const QRect source = QRectF(region.left() * perMetre, region.top() * perMetre, region.width() * perMetre,
                                region.height() * perMetre)
                             .toAlignedRect()
                             .intersected(recorded.rect());
    return kept.Add(key, source == recorded.rect() ? recorded : recorded.copy(source));
}

} // namespace

std::array<SampleScene::BarGroup, SampleScene::BarGroupCount> SampleScene::BarGroups()
{
    // The coarse bars on the right of the board, the fine ones beside the
    // face, where a detail of the scene shows them with the face and plate.
    return {{
        {0.08, 1.62, 1.58, 0.4, 0.24},
        {0.04, 1.62, 1.24, 0.2, 0.24},
        {0.02, 1.62, 0.9, 0.1, 0.24},
        {0.01, 1.28, 1.48, 0.05, 0.12},
        {0.005, 1.28, 1.32, 0.025, 0.12},
        {0.0025, 1.28, 1.16, 0.0125, 0.12},
    }};
}

QImage SampleScene::Render(double pixelsPerMetre, int maxAcross)
{
    if (!(pixelsPerMetre > 0) || !std::isfinite(pixelsPerMetre) || maxAcross < 1)
        return QImage();
    // The window and the report show the same few densities again and
    // again: the four levels on every page, one camera's own on each paint.
    // Densities beyond maxAcross all give the same picture.
    const bool capped = W * pixelsPerMetre > maxAcross;
    const double density = recordedDensity(pixelsPerMetre, maxAcross);
    static KeptImages<double, (24 << 20)> kept;
    if (const std::optional<QImage> image = kept.Find(density))
        return *image;
    const int across = capped ? maxAcross : int(std::max(1.0, std::round(W * density)));
    const double scale = across / W;
    const int down = std::max(1, int(std::round(H * scale)));
    QImage image(across, down, QImage::Format_RGB32);
    image.fill(Wall);
    {
        QPainter p(&image);
        // Smoothing the edges stands for each sensor pixel taking in the
        // light of all that falls on it.
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, down / H);
        p.fillRect(box(0, 0, W, Floor), FloorColour);
        paintBoard(p);
        paintPerson(p);
    }
    return kept.Add(density, image);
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
        painter.drawImage(frame, shownImage(tile.density, maxAcross, region));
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
}

void SampleScene::SetDensity(std::optional<double> pixelsPerMetre)
{
    m_density = pixelsPerMetre;
    m_own.clear();
    update();
}

void SampleScene::SetPictures(const std::vector<OwnPicture>& own)
{
    m_density.reset();
    m_own = own;
    update();
}

void SampleScene::SetStyle(const DrawingStyle& style)
{
    m_style = style;
    update();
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
