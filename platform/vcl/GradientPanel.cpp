/*
 * Paints a gradient title panel. calcolor fills the colour table from the normal or the selection
 * colour pair. GradientFill draws that table as bands into an off-screen pixmap. paintEvent draws
 * the caption over the gradient and applies a rounded mask once per shape change. Setters that
 * affect the shape clear pDone so the next paint re-applies the mask; the direction, fill, label
 * and base colour setters only repaint.
 */
#include "platform/vcl/GradientPanel.h"

#include "platform/vcl/Image.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <cmath>

namespace {

// The nearest integer to num / den (den > 0), halves away from zero.
int roundedQuotient(int num, int den)
{
    // Adding den before the division rounds halves up. For example, 7/2 gives (14+2)/4 = 4 and
    // -7/2 gives -4.
    const int magnitude = (2 * std::abs(num) + den) / (2 * den);
    return num < 0 ? -magnitude : magnitude;
}

} // namespace

TgradientPanel::TgradientPanel(QWidget* parent)
    : TPanel(parent)
    , fPainted(QDateTime::currentDateTime())
    , fSelBeginColor(0x80, 0xFF, 0x00)
    , fSelEndColor(0x00, 0x80, 0x00)
    , FBeginColor(0x59, 0x87, 0xD6)
    , FEndColor(0x03, 0x38, 0x93)
{
    // The gradient covers the whole panel; no bevel is drawn over it.
    setFrameStyle(QFrame::NoFrame);
    resize(377, 121);
    QFont f(QStringLiteral("Arial Narrow"));
    f.setPointSize(16);
    f.setBold(true);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    FImage = new TImage(this);
    FImage->setGeometry(8, 8, 4, 4);
    FImage->setScaledContents(true);
    FImage->setEnabled(false);
    // The table is filled at construction, so GradientColor is valid before the first paint.
    calcolor();
}

void TgradientPanel::shapeChanged()
{
    // Clearing pDone makes the next paintEvent rebuild the corner mask.
    pDone = false;
    update();
}

void TgradientPanel::SetIsEnabled(bool value)
{
    if (value == fEnabled)
        return;
    fEnabled = value;
    shapeChanged();
}

void TgradientPanel::SetSelected(bool value)
{
    if (value == fSelected)
        return;
    fSelected = value;
    shapeChanged();
}

void TgradientPanel::SetSelBeginColor(const QColor& value)
{
    if (value == fSelBeginColor)
        return;
    fSelBeginColor = value;
    shapeChanged();
}

void TgradientPanel::SetSelEndColor(const QColor& value)
{
    if (value == fSelEndColor)
        return;
    fSelEndColor = value;
    shapeChanged();
}

void TgradientPanel::SetFillGradient(bool value)
{
    if (value == FFillGradient)
        return;
    FFillGradient = value;
    update();
}

void TgradientPanel::SetBigLabelLeft(int value)
{
    if (value == FBigLabelLeft)
        return;
    FBigLabelLeft = value;
    update();
}

void TgradientPanel::SetBigLabelTop(int value)
{
    if (value == FBigLabeltop)
        return;
    FBigLabeltop = value;
    update();
}

void TgradientPanel::SetVertical(bool value)
{
    if (value == FVertical)
        return;
    FVertical = value;
    update();
}

void TgradientPanel::SetBeginColor(const QColor& value)
{
    if (value == FBeginColor)
        return;
    FBeginColor = value;
    update();
}

void TgradientPanel::SetEndColor(const QColor& value)
{
    if (value == FEndColor)
        return;
    FEndColor = value;
    update();
}

void TgradientPanel::calcolor()
{
    const QColor begin = fSelected ? fSelBeginColor : FBeginColor;
    const QColor end = fSelected ? fSelEndColor : FEndColor;
    // Dividing by one less than the count makes colour 0 the begin colour and the last one the end
    // colour. With 255 colours and red going from 89 to 3, n=127 gives 89 + round(127*-86/254) =
    // 89 - 43 = 46.
    const int steps = FNumberOfColors - 1;
    for (int n = 0; n < FNumberOfColors; ++n) {
        Colors.at(std::size_t(n)) = QColor(begin.red() + roundedQuotient(n * (end.red() - begin.red()), steps),
                                           begin.green() + roundedQuotient(n * (end.green() - begin.green()), steps),
                                           begin.blue() + roundedQuotient(n * (end.blue() - begin.blue()), steps));
    }
}

void TgradientPanel::GradientFill(QPaintDevice* canvas, int width, int height)
{
    if (!FFillGradient && !fSelected)
        return;
    if (width <= 0 || height <= 0)
        return;
    calcolor();
    QPixmap bitmap(width, height);
    {
        QPainter p(&bitmap);
        const int N = FNumberOfColors;
        // Bands run across the width when vertical and down the height otherwise.
        const int extent = FVertical ? width : height;
        for (int n = 0; n <= N; ++n) {
            const int from = int(std::lround(double(n) * extent / N));
            const int to = int(std::lround(double(n + 1) * extent / N));
            // Bands to which rounding gives no pixels are skipped. With a height of 121 and 255
            // colours, only about 121 colours appear, one per row.
            if (to <= from)
                continue;
            // The index is clamped to the table's last entry.
            const QColor& c = Colors.at(std::size_t(std::min(n, int(Colors.size()) - 1)));
            if (FVertical)
                p.fillRect(from, 0, to - from, height, c);
            else
                p.fillRect(0, from, width, to - from, c);
        }
    }
    // The inner scope ends the pixmap's painter before the pixmap is drawn onto the target.
    QPainter target(canvas);
    target.drawPixmap(0, 0, bitmap);
}

void TgradientPanel::paintEvent(QPaintEvent*)
{
    // GradientFill opens and closes its own painter on the panel before this one starts, so the
    // caption lands on top of the gradient.
    GradientFill(this, width(), height());
    {
        QPainter p(this);
        p.setFont(font());
        // A disabled panel draws its caption in the begin colour instead of the palette's text
        // colour.
        p.setPen(fEnabled ? palette().color(QPalette::WindowText) : FBeginColor);
        // The text box runs from the label offset to the panel's far edges and is clamped at zero
        // when the offset exceeds the size.
        const QRect area(FBigLabelLeft, FBigLabeltop, std::max(0, width() - FBigLabelLeft),
                         std::max(0, height() - FBigLabeltop));
        p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Caption());
    }
    // With Rounded at 0 no mask is set, but pDone is still set, so a later SetRounded shows only
    // after another shape change.
    if (!pDone && fRounded > 0) {
        // A rectangle with elliptic corners of Rounded x Rounded pixels.
        QPainterPath path;
        // addRoundedRect takes radii, so half of Rounded gives corner ellipses Rounded pixels
        // across.
        path.addRoundedRect(QRectF(rect()), fRounded / 2.0, fRounded / 2.0);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    pDone = true;
}
