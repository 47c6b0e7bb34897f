/*
 * Draws the program's pictures with QPainter instead of loading files. Draw checks the scale and
 * picks one of eight functions; each gets a transparent canvas from canvas(), paints in logical
 * pixels with antialiasing and returns the image. Scenario pictures share an 80 x 65 layout and
 * the contact icons a 16 x 16 one, using a small set of shared colours. DrawApplicationIcon
 * instead draws at scale 1 on a canvas of the requested size and scales the painter from a 32-unit
 * design.
 */
#include "calculator/ScenarioPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace ScenarioPictures {

namespace {

const QColor kInk(52, 64, 84);
const QColor kSkin(240, 200, 160);
const QColor kAccent(0, 120, 215);

// Head and shoulders of a person standing at (cx, top), scaled by s.
void drawPerson(QPainter& p, double cx, double top, double s, const QColor& body)
{
    // The figure is filled shapes only: a rounded torso, two legs from its lower part and a
    // skin-coloured head. At s = 1 it spans from top + 1.5 (top of the head) to top + 54 (end of
    // the legs), and 18 px across.
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    QPainterPath torso;
    torso.addRoundedRect(QRectF(cx - 9 * s, top + 16 * s, 18 * s, 26 * s), 6 * s, 6 * s);
    p.drawPath(torso);
    p.drawRect(QRectF(cx - 7 * s, top + 38 * s, 5 * s, 16 * s));
    p.drawRect(QRectF(cx + 2 * s, top + 38 * s, 5 * s, 16 * s));
    p.setBrush(kSkin);
    p.drawEllipse(QPointF(cx, top + 8 * s), 6.5 * s, 6.5 * s);
}

// A transparent picture of w x h logical pixels at the given scale: the
// painter draws in logical pixels, and every line and curve is drawn anew
// at the scale's resolution.
QImage canvas(int w, int h, qreal scale)
{
    // The pixel size is rounded up so the logical area is fully covered: 80 x 65 at scale 1.5
    // gives 120 x 98.
    QImage image(qCeil(w * scale), qCeil(h * scale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

QImage group(qreal scale)
{
    QImage pm = canvas(80, 65, scale);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The two side figures are smaller and greyer, and the middle one, drawn last at full size,
    // sits 6 px higher.
    drawPerson(p, 18, 12, 0.85, QColor(120, 132, 150));
    drawPerson(p, 62, 12, 0.85, QColor(120, 132, 150));
    drawPerson(p, 40, 6, 1.0, kInk);
    return pm;
}

QImage person(qreal scale)
{
    QImage pm = canvas(80, 65, scale);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawPerson(p, 40, 5, 1.05, kInk);
    // A detection frame around the figure.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kAccent, 2));
    // At scale 1.05 from top 5 the legs end near 61.7, so the frame from 2 to 63 encloses the
    // whole figure.
    p.drawRect(QRectF(24, 2, 32, 61));
    return pm;
}

QImage face(qreal scale)
{
    QImage pm = canvas(80, 65, scale);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 2));
    p.setBrush(kSkin);
    p.drawEllipse(QRectF(22, 6, 36, 46));
    p.setBrush(kInk);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(33, 24), 3, 3);
    p.drawEllipse(QPointF(47, 24), 3, 3);
    p.setPen(QPen(kInk, 2));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(40, 28), QPointF(38, 36));
    // Angles are in sixteenths of a degree: a 140 degree arc starting at 200 degrees covers the
    // ellipse's lower part, the mouth.
    p.drawArc(QRectF(32, 34, 16, 9), 200 * 16, 140 * 16);
    // Recognition corners.
    p.setPen(QPen(kAccent, 2));
    const QRectF r(14, 2, 52, 58);
    const double c = 9;
    // Each corner of r gets two 9 px strokes running inward along its edges, leaving the middle of
    // each side open.
    p.drawLine(r.topLeft(), r.topLeft() + QPointF(c, 0));
    p.drawLine(r.topLeft(), r.topLeft() + QPointF(0, c));
    p.drawLine(r.topRight(), r.topRight() + QPointF(-c, 0));
    p.drawLine(r.topRight(), r.topRight() + QPointF(0, c));
    p.drawLine(r.bottomLeft(), r.bottomLeft() + QPointF(c, 0));
    p.drawLine(r.bottomLeft(), r.bottomLeft() + QPointF(0, -c));
    p.drawLine(r.bottomRight(), r.bottomRight() + QPointF(-c, 0));
    p.drawLine(r.bottomRight(), r.bottomRight() + QPointF(0, -c));
    return pm;
}

QImage details(qreal scale)
{
    QImage pm = canvas(80, 65, scale);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A magnifying glass over a fine pattern.
    p.setPen(QPen(QColor(170, 178, 190), 1));
    // Vertical lines every 6 px from x = 8 to 68, eleven in all.
    for (int x = 8; x < 72; x += 6)
        p.drawLine(x, 8, x, 56);
    // The handle is drawn before the lens so the filled glass covers its inner end.
    p.setPen(QPen(kInk, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(50, 42), QPointF(68, 60));
    p.setPen(QPen(kInk, 3));
    p.setBrush(QColor(222, 236, 250));
    p.drawEllipse(QPointF(38, 30), 17, 17);
    p.setPen(QPen(kAccent, 2));
    p.drawLine(QPointF(31, 30), QPointF(45, 30));
    p.drawLine(QPointF(38, 23), QPointF(38, 37));
    return pm;
}

QImage plate(qreal scale)
{
    QImage pm = canvas(80, 65, scale);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(4, 19, 72, 26);
    p.setPen(QPen(kInk, 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRect(QRectF(5, 20, 9, 24));
    // The window's own font (11 px) as outlines, enlarged and made heavier:
    // a font of its own would cost the start a font look-up of its own.
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    QPainterPath glyphs;
    glyphs.addText(0, 0, f, QStringLiteral("AB 123"));
    // addText puts the baseline at y = 0, so the glyphs lie above the origin; after enlarging by
    // 1.25 the path is moved by the difference of centres into the box right of the blue strip.
    QPainterPath text = QTransform::fromScale(1.25, 1.25).map(glyphs);
    const QRectF box(15, 19, 60, 26);
    const QRectF bounds = text.boundingRect();
    text.translate(box.center() - bounds.center());
    // A thin pen of the text colour around the filled outlines makes the letters heavier.
    p.setPen(QPen(kInk, 0.8));
    p.setBrush(kInk);
    p.drawPath(text);
    return pm;
}

QImage mailIcon(qreal scale)
{
    QImage pm = canvas(16, 16, scale);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    p.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
    return pm;
}

QImage phoneIcon(qreal scale)
{
    QImage pm = canvas(16, 16, scale);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(4, 1, 8, 14), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 3, 5, 8));
    p.drawEllipse(QPointF(8, 13), 0.9, 0.9);
    return pm;
}

QImage webIcon(qreal scale)
{
    QImage pm = canvas(16, 16, scale);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kAccent, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.drawEllipse(QPointF(8, 8), 3, 6.5);
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    p.drawLine(QPointF(2.5, 5), QPointF(13.5, 5));
    p.drawLine(QPointF(2.5, 11), QPointF(13.5, 11));
    return pm;
}

} // namespace

QImage Draw(Scenario scenario, qreal scale)
{
    // The negated test also sends NaN to scale 1, which a plain out-of-range test would let
    // through.
    if (!(scale >= 0.25 && scale <= 16))
        scale = 1;
    switch (scenario) {
    case Group:
        return group(scale);
    case Person:
        return person(scale);
    case Face:
        return face(scale);
    case Details:
        return details(scale);
    case Plate:
        return plate(scale);
    case MailIcon:
        return mailIcon(scale);
    case PhoneIcon:
        return phoneIcon(scale);
    case WebIcon:
        return webIcon(scale);
    }
    // A value outside the enum gives a null image.
    return {};
}

QImage DrawApplicationIcon(int size)
{
    // A camera lens: dark barrel, glass, and a highlight.
    QImage pm = canvas(size, size, 1);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The lens is designed on a 32-unit grid; for size 64 every coordinate is doubled.
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 34, 40));
    p.drawEllipse(QPointF(16, 16), 15, 15);
    p.setBrush(QColor(70, 80, 96));
    p.drawEllipse(QPointF(16, 16), 11, 11);
    QRadialGradient glass(QPointF(13, 13), 10);
    glass.setColorAt(0, QColor(120, 190, 255));
    glass.setColorAt(1, QColor(0, 60, 140));
    p.setBrush(glass);
    p.drawEllipse(QPointF(16, 16), 8, 8);
    p.setBrush(QColor(230, 240, 255));
    p.drawEllipse(QPointF(13, 12.5), 2.2, 2.2);
    return pm;
}

} // namespace ScenarioPictures
