// Draws the program's artwork: navigation icons (48 px), action icons (16 px)
// and the splash picture.  Not part of the build; compile and run by hand:
//
//   g++ -std=c++20 -fPIC -O1 tools/draw_artwork.cpp -o /tmp/draw_artwork \
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/draw_artwork        (from the repository root)
//
// Style: soft flat shapes with gentle top-to-bottom gradients and thin darker
// outlines, steel blue and silver with green / red / amber accents.

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

// ---------------------------------------------------------------- palette
const QColor kBlueDark(0x2c, 0x58, 0x88);
const QColor kBlue(0x4a, 0x86, 0xc5);
const QColor kBlueLight(0x8f, 0xb9, 0xe3);
const QColor kBluePale(0xe3, 0xee, 0xf8);
const QColor kSilverDark(0x6b, 0x7b, 0x8c);
const QColor kSilver(0xbf, 0xca, 0xd6);
const QColor kSilverLight(0xee, 0xf2, 0xf6);
const QColor kSlate(0x4a, 0x5b, 0x6e);
const QColor kGreen(0x3c, 0xa7, 0x68);
const QColor kGreenDark(0x23, 0x7c, 0x48);
const QColor kRed(0xdc, 0x55, 0x4f);
const QColor kRedDark(0xa8, 0x32, 0x2d);
const QColor kAmber(0xec, 0xb0, 0x48);
const QColor kAmberDark(0xb4, 0x7a, 0x1c);
const QColor kWhite(0xff, 0xff, 0xff);

// Top to bottom gradient from c lightened by `lighter` percent down to c itself; 122 means 22%
// lighter at the top, and 100 would give a flat fill. The gradient uses painter coordinates, so
// callers pass the shape's own rect to make it span that shape.
QBrush vgrad(const QColor& c, const QRectF& r, int lighter = 122)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, c.lighter(lighter));
    g.setColorAt(1.0, c);
    return QBrush(g);
}

// Round joins and caps keep the corners of thin outlines soft at both 48 and 16 px; the default
// width is 1.5.
QPen outline(const QColor& c, qreal w = 1.5)
{
    QPen pen(c, w);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// The transparent fill is needed because a newly constructed QImage's pixels are not initialised.
QImage blank(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Creates the parent folder first. On failure it prints to stderr and returns false instead of
// stopping, so main still draws and writes every other file. A quality of -1 keeps the format's
// default.
bool saveImage(const QImage& img, const QString& path, const char* fmt = "PNG", int quality = -1)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!img.save(path, fmt, quality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(path));
    return true;
}

// ------------------------------------------------------- 48 px primitives

// A head-and-shoulders figure filling `box`.
QPainterPath personPath(const QRectF& box)
{
    const qreal w = box.width(), h = box.height();
    const qreal headR = w * 0.24;
    const QPointF headC(box.center().x(), box.top() + headR);
    QPainterPath head;
    head.addEllipse(headC, headR, headR);

    // The body starts 5% of the height below the head, leaving a gap between the two subpaths. ry
    // is capped at 85% of the body height so the shoulders stay inside the box. For example, box
    // (3,21,20,24) gives headR 4.8, bodyTop 31.8, bodyH 13.2 and ry = min(10, 11.22) = 10.
    const qreal bodyTop = box.top() + 2 * headR + h * 0.05;
    const qreal bodyH = box.bottom() - bodyTop;
    const qreal ry = qMin(w * 0.5, bodyH * 0.85);
    QPainterPath body;
    body.moveTo(box.left(), box.bottom());
    body.lineTo(box.left(), bodyTop + ry);
    // The arc starts at the left point (180 degrees) and sweeps -180 over the top to the right
    // point, forming rounded shoulders on the straight sides.
    body.arcTo(QRectF(box.left(), bodyTop, w, 2 * ry), 180, -180);
    body.lineTo(box.right(), box.bottom());
    body.closeSubpath();

    QPainterPath all = head;
    all.addPath(body);
    return all;
}

// With separator set, the figure is first filled and stroked in white with a 3.5 px pen. This
// leaves a white halo outside the 1.3 px outline that separates the figure from whatever it
// overlaps.
void person(QPainter& p, const QRectF& box, const QColor& fill, const QColor& line, bool separator = false)
{
    const QPainterPath path = personPath(box);
    if (separator) {
        p.setPen(QPen(kWhite, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(kWhite);
        p.drawPath(path);
    }
    p.setPen(outline(line, 1.3));
    p.setBrush(vgrad(fill, box));
    p.drawPath(path);
}

// Page outline whose top right corner is cut diagonally, from `fold` left of the right edge to
// `fold` below the top.
QPainterPath documentPath(const QRectF& r, qreal fold)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    return path;
}

// The silver triangle drawn second uses the same corner points as documentPath's cut, so it fills
// that corner exactly as a folded-over dog-ear.
void document(QPainter& p, const QRectF& r, qreal fold = 7)
{
    p.setPen(outline(kSilverDark, 1.4));
    p.setBrush(vgrad(kSilverLight, r, 106));
    p.drawPath(documentPath(r, fold));
    QPainterPath dog;
    dog.moveTo(r.right() - fold, r.top());
    dog.lineTo(r.right() - fold, r.top() + fold);
    dog.lineTo(r.right(), r.top() + fold);
    dog.closeSubpath();
    p.setBrush(kSilver);
    p.drawPath(dog);
}

// Draws n strokes `step` apart starting at y0. The last one ends 35% short of x1, like the end of
// a paragraph: with x0 21 and x1 37 it ends at 31.4. With n of 1, the only line is the shortened
// one.
void textLines(QPainter& p, qreal x0, qreal x1, qreal y0, qreal step, int n, const QColor& c, qreal w = 2.0)
{
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < n; ++i) {
        const qreal shorten = (i == n - 1) ? (x1 - x0) * 0.35 : 0;
        p.drawLine(QPointF(x0, y0 + i * step), QPointF(x1 - shorten, y0 + i * step));
    }
}

// A white disc 2 px larger in radius is painted first, so the badge stands apart from the figure
// or building it overlaps.
void badge(QPainter& p, const QPointF& c, qreal r, const QColor& fill, const QColor& line)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawEllipse(c, r + 2, r + 2);
    p.setPen(outline(line, 1.3));
    p.setBrush(vgrad(fill, QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 125));
    p.drawEllipse(c, r, r);
}

// `half` is each arm's length from the centre; the white strokes are meant to sit on a coloured
// badge.
void plusMark(QPainter& p, const QPointF& c, qreal half, qreal w)
{
    p.setPen(QPen(kWhite, w, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - half), QPointF(c.x(), c.y() + half));
}

// Printer body with a slot; content sheet sticking out at the top is drawn by caller first.
void printerBody(QPainter& p)
{
    // Fixed to the 48 px canvas. The body spans y 20 to 37 and the slot y 31 to 34, which the
    // sheet drawn by paperOut (from y 32.5) comes out of.
    const QRectF body(4, 20, 40, 17);
    p.setPen(outline(kSlate, 1.4));
    p.setBrush(vgrad(kSilver, body, 118));
    p.drawRoundedRect(body, 4, 4);
    // front slot
    p.setPen(Qt::NoPen);
    p.setBrush(kSlate);
    p.drawRoundedRect(QRectF(11, 31, 26, 3), 1.5, 1.5);
    // status light
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(38.5, 25), 1.8, 1.8);
}

// Must come after printerBody so the sheet covers the slot and hangs below the body's bottom edge,
// down to y 44.5.
void paperOut(QPainter& p)
{
    const QRectF out(13, 32.5, 22, 12);
    p.setPen(outline(kSilverDark, 1.3));
    p.setBrush(kWhite);
    p.drawRect(out);
    textLines(p, 16.5, 31.5, 37, 4, 2, kBlueLight, 1.6);
}

// Stylised institutional building (pediment, columns, base) inside `r`.
void building(QPainter& p, const QRectF& r, const QColor& fill, const QColor& line, int columns, qreal lw = 1.3)
{
    // The height is split into roof 30%, beam 10% and base 14%, leaving 46% for the columns.
    const qreal w = r.width(), h = r.height();
    const qreal roofH = h * 0.30;
    const qreal beamH = h * 0.10;
    const qreal baseH = h * 0.14;
    p.setPen(outline(line, lw));
    p.setBrush(vgrad(fill, r, 115));
    QPainterPath roof;
    roof.moveTo(r.left(), r.top() + roofH);
    roof.lineTo(r.center().x(), r.top());
    roof.lineTo(r.right(), r.top() + roofH);
    roof.closeSubpath();
    p.drawPath(roof);
    p.drawRect(QRectF(r.left() + w * 0.05, r.top() + roofH, w * 0.90, beamH));
    p.drawRect(QRectF(r.left(), r.bottom() - baseH, w, baseH));
    const qreal colTop = r.top() + roofH + beamH;
    const qreal colBot = r.bottom() - baseH;
    // Columns and gaps alternate as equal slots across 80% of the width, starting 10% in. With 4
    // columns there are 7 slots, so a width of 36 gives columns 4.11 px wide starting at left +
    // 3.6 + i times 8.23.
    const qreal span = w * 0.80;
    const qreal colW = span / (columns * 2 - 1);
    for (int i = 0; i < columns; ++i) {
        const qreal x = r.left() + w * 0.10 + i * 2 * colW;
        p.drawRect(QRectF(x, colTop, colW, colBot - colTop));
    }
}

// ---------------------------------------------------------- 48 px icons

void icon00(QPainter& p) // candidate list
{
    // The card sits at the right; the person is drawn last, with a separator halo, so it overlaps
    // the card's lower left corner.
    const QRectF card(12, 4, 32, 36);
    p.setPen(outline(kBlueDark, 1.4));
    p.setBrush(vgrad(kBluePale, card, 104));
    p.drawRoundedRect(card, 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // A rounded bar plus a plain rect over its lower half gives a title strip with rounded top
    // corners and a square bottom edge.
    p.drawRoundedRect(QRectF(12.7, 4.7, 30.6, 6), 3, 3);
    p.drawRect(QRectF(12.7, 8, 30.6, 3));
    for (int i = 0; i < 3; ++i) {
        const qreal y = 17 + i * 7;
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(27, y), 1.8, 1.8);
        p.setPen(QPen(kBlueLight.darker(112), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(31, y), QPointF(i == 2 ? 35 : 40, y));
    }
    person(p, QRectF(3, 21, 20, 24), kBlue, kBlueDark, true);
}

void icon01(QPainter& p) // new candidate
{
    person(p, QRectF(5, 4, 30, 40), kBlue, kBlueDark);
    // The badge centre at (36,35) with radius 9 overlaps the figure's lower right, and its white
    // ring cuts it off cleanly.
    const QPointF c(36, 35);
    badge(p, c, 9, kGreen, kGreenDark);
    plusMark(p, c, 4.5, 2.6);
}

void icon02(QPainter& p) // print candidate list (table sheet)
{
    // The table sheet is drawn before printerBody, so the body hides its lower part and the sheet
    // seems to feed into the printer.
    const QRectF sheet(11, 3, 26, 22);
    p.setPen(outline(kSilverDark, 1.3));
    p.setBrush(kWhite);
    p.drawRect(sheet);
    // table grid
    p.setPen(Qt::NoPen);
    p.setBrush(kBlueLight);
    p.drawRect(QRectF(13.5, 5.5, 21, 3.5));
    p.setPen(QPen(kBlue, 1.0));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(13.5, 12 + i * 3.2), QPointF(34.5, 12 + i * 3.2));
    p.drawLine(QPointF(20.5, 5.5), QPointF(20.5, 19));
    p.drawLine(QPointF(27.5, 5.5), QPointF(27.5, 19));
    printerBody(p);
    paperOut(p);
}

void icon03(QPainter& p) // system settings (gear)
{
    const QPointF c(24, 24);
    const int teeth = 8;
    const qreal rOut = 21, rIn = 16;
    QPolygonF poly;
    // Each tooth has four points, at 14 and 8 degrees either side of its centre angle. The outer
    // pair lies on the inner radius and the inner pair on the outer radius, giving a trapezoid.
    // With 8 teeth 45 degrees apart, each gap follows the inner radius from a+14 to a+31.
    for (int i = 0; i < teeth; ++i) {
        const qreal a = i * 360.0 / teeth;
        const qreal angs[4] = {a - 14, a - 8, a + 8, a + 14};
        const qreal rads[4] = {rIn, rOut, rOut, rIn};
        for (int k = 0; k < 4; ++k) {
            const qreal t = qDegreesToRadians(angs[k]);
            poly << QPointF(c.x() + rads[k] * qCos(t), c.y() + rads[k] * qSin(t));
        }
    }
    QPainterPath gear;
    gear.addPolygon(poly);
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, 6.5, 6.5);
    // Subtracting the 6.5 radius circle punches a real hole, so the transparent background shows
    // through the centre.
    gear = gear.subtracted(hole);
    p.setPen(outline(kBlueDark, 1.5));
    // The gradient rect covers the gear's full extent, 24 plus or minus 21.
    p.setBrush(vgrad(kBlue, QRectF(3, 3, 42, 42), 135));
    p.drawPath(gear);
    p.setPen(QPen(kBlueLight, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 11, 11);
}

void floppy(QPainter& p, const QRectF& r)
{
    // All corners are rounded with a 3 px quadratic curve except the top right, which is cut off
    // by 18% of the width.
    const qreal cut = r.width() * 0.18;
    QPainterPath body;
    body.moveTo(r.left() + 3, r.top());
    body.lineTo(r.right() - cut, r.top());
    body.lineTo(r.right(), r.top() + cut);
    body.lineTo(r.right(), r.bottom() - 3);
    body.quadTo(r.right(), r.bottom(), r.right() - 3, r.bottom());
    body.lineTo(r.left() + 3, r.bottom());
    body.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - 3);
    body.lineTo(r.left(), r.top() + 3);
    body.quadTo(r.left(), r.top(), r.left() + 3, r.top());
    p.setPen(outline(kBlueDark, 1.4));
    p.setBrush(vgrad(kBlue, r, 125));
    p.drawPath(body);
    // shutter
    const qreal w = r.width();
    p.setPen(Qt::NoPen);
    p.setBrush(kSilverLight);
    p.drawRect(QRectF(r.left() + w * 0.22, r.top() + 1, w * 0.50, r.height() * 0.30));
    p.setBrush(kSlate);
    p.drawRect(QRectF(r.left() + w * 0.54, r.top() + 3, w * 0.11, r.height() * 0.20));
    // label
    p.setBrush(kWhite);
    p.drawRoundedRect(QRectF(r.left() + w * 0.16, r.top() + r.height() * 0.52, w * 0.68, r.height() * 0.40), 1.5, 1.5);
    p.setPen(QPen(kBlueLight, 1.3, Qt::SolidLine, Qt::RoundCap));
    const qreal ly = r.top() + r.height() * 0.66;
    p.drawLine(QPointF(r.left() + w * 0.26, ly), QPointF(r.right() - w * 0.26, ly));
    p.drawLine(QPointF(r.left() + w * 0.26, ly + 4), QPointF(r.right() - w * 0.34, ly + 4));
}

void arrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& fill, const QColor& line, qreal shaft,
           qreal head)
{
    // Filled arrow polygon from `from` to `to` with a white halo.
    const QLineF l(from, to);
    // The arrow is built along +x from the origin, with a shaft of width `shaft` and a head `head`
    // long and 1.5 times head wide. For icon04, from (20,14) to (35,14) gives len 15: a shaft of 7
    // and barbs reaching 6 above and below.
    const qreal len = l.length();
    QPainterPath a;
    a.moveTo(0, -shaft / 2);
    a.lineTo(len - head, -shaft / 2);
    a.lineTo(len - head, -head * 0.75);
    a.lineTo(len, 0);
    a.lineTo(len - head, head * 0.75);
    a.lineTo(len - head, shaft / 2);
    a.lineTo(0, shaft / 2);
    a.closeSubpath();
    QTransform t;
    t.translate(from.x(), from.y());
    // QLineF::angle counts counter-clockwise on screen, while QTransform::rotate turns clockwise
    // in y-down coordinates, so the angle is negated to point the arrow from `from` to `to`.
    t.rotate(-l.angle());
    const QPainterPath path = t.map(a);
    p.setPen(QPen(kWhite, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kWhite);
    p.drawPath(path);
    p.setPen(outline(line, 1.2));
    p.setBrush(vgrad(fill, path.boundingRect(), 125));
    p.drawPath(path);
}

void icon04(QPainter& p) // save data to disk (export to a file)
{
    // Document first, floppy over its lower left, and the arrow last, so its white halo cuts
    // across both.
    document(p, QRectF(25, 3, 19, 24), 6);
    textLines(p, 28.5, 39.5, 13, 4, 3, kBlueLight, 1.6);
    floppy(p, QRectF(3, 17, 28, 28));
    arrow(p, QPointF(20, 14), QPointF(35, 14), kGreen, kGreenDark, 5, 8);
}

void icon05(QPainter& p) // read data (file with arrow in)
{
    document(p, QRectF(15, 3, 28, 41), 9);
    textLines(p, 21, 37, 14, 5, 2, kBlueLight, 2.0);
    // The two line blocks sit at y 14 to 19 and y 34 to 39, leaving the middle clear for the
    // arrow. Its head spans y 18.5 to 33.5 around y 26.
    textLines(p, 27, 37, 34, 5, 2, kBlueLight, 2.0);
    arrow(p, QPointF(3, 26), QPointF(31, 26), kBlue, kBlueDark, 6, 10);
}

void smallBuilding(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    QPainterPath roof;
    // The roof takes the top 38%. The body below is inset 1 px on each side and holds two white
    // column slits at 28% and 58% of its width.
    roof.moveTo(r.left(), r.top() + r.height() * 0.38);
    roof.lineTo(r.center().x(), r.top());
    roof.lineTo(r.right(), r.top() + r.height() * 0.38);
    roof.closeSubpath();
    p.drawPath(roof);
    const QRectF body(r.left() + 1, r.top() + r.height() * 0.38, r.width() - 2, r.height() * 0.62);
    p.drawRect(body);
    p.setBrush(kWhite);
    const qreal cw = 1.4;
    for (int i = 0; i < 2; ++i)
        p.drawRect(QRectF(body.left() + body.width() * (0.28 + 0.3 * i), body.top() + 1.2, cw, body.height() - 2.8));
}

void icon06(QPainter& p) // nominating unit list
{
    const QRectF card(4, 4, 40, 40);
    p.setPen(outline(kBlueDark, 1.4));
    p.setBrush(vgrad(kBluePale, card, 104));
    p.drawRoundedRect(card, 5, 5);
    for (int i = 0; i < 3; ++i) {
        // Rows are 11.5 px apart, and the middle row's line is shorter.
        const qreal y = 9 + i * 11.5;
        smallBuilding(p, QRectF(8.5, y, 11, 9.5));
        p.setPen(QPen(kBlueLight.darker(112), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(24, y + 5), QPointF(i == 1 ? 34 : 39, y + 5));
    }
}

void icon07(QPainter& p) // selection unit information
{
    building(p, QRectF(3, 5, 36, 34), kSilver, kSlate, 4);
    const QPointF c(35.5, 35.5);
    badge(p, c, 9.5, kBlue, kBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    // A white dot over a rounded bar, centred on the badge.
    p.drawEllipse(QPointF(c.x(), c.y() - 4.6), 1.6, 1.6);
    p.drawRoundedRect(QRectF(c.x() - 1.4, c.y() - 1.6, 2.8, 7.6), 1.2, 1.2);
}

void icon08(QPainter& p) // selection committee
{
    // The two pale side figures are drawn first, so the larger centre figure, with its separator
    // halo, overlaps both.
    person(p, QRectF(1, 10, 19, 27), kBlueLight, kBlue);
    person(p, QRectF(28, 10, 19, 27), kBlueLight, kBlue);
    person(p, QRectF(12, 8, 24, 37), kBlue, kBlueDark, true);
}

void tray(QPainter& p, const QRectF& r, const QColor& fill, const QColor& line)
{
    // The top edge is full width; the sides taper 1.5 px inward down to rounded bottom corners,
    // and the lighter stroke 4 px below the top acts as the rim.
    p.setPen(outline(line, 1.3));
    p.setBrush(vgrad(fill, r, 118));
    QPainterPath box;
    box.moveTo(r.left(), r.top());
    box.lineTo(r.right(), r.top());
    box.lineTo(r.right() - 1.5, r.bottom() - 2);
    box.quadTo(r.right() - 1.5, r.bottom(), r.right() - 3.5, r.bottom());
    box.lineTo(r.left() + 3.5, r.bottom());
    box.quadTo(r.left() + 1.5, r.bottom(), r.left() + 1.5, r.bottom() - 2);
    box.closeSubpath();
    p.drawPath(box);
    p.setPen(QPen(fill.lighter(150), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(r.left() + 5, r.top() + 4), QPointF(r.right() - 5, r.top() + 4));
}

void icon09(QPainter& p) // group assignment
{
    // split arrow from the top centre into the two boxes
    QPainterPath fork;
    fork.moveTo(24, 3);
    fork.lineTo(24, 9);
    // Each branch starts again at (24,9) as its own subpath, so the stroke draws no connecting
    // line between the branch ends; the arrowheads at y 17 to 22 cap the curve ends at y 18.
    fork.moveTo(24, 9);
    fork.cubicTo(24, 13, 12, 12, 12, 18);
    fork.moveTo(24, 9);
    fork.cubicTo(24, 13, 36, 12, 36, 18);
    p.setPen(QPen(kSlate, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(fork);
    p.setPen(Qt::NoPen);
    p.setBrush(kSlate);
    for (qreal x : {12.0, 36.0}) {
        QPolygonF head;
        head << QPointF(x - 4, 17) << QPointF(x + 4, 17) << QPointF(x, 22);
        p.drawPolygon(head);
    }
    // people inside the boxes
    person(p, QRectF(5.5, 23, 13, 16), kBlue, kBlueDark);
    person(p, QRectF(29.5, 23, 13, 16), kAmber, kAmberDark);
    tray(p, QRectF(2, 33, 20, 12), kBlueLight, kBlueDark);
    tray(p, QRectF(26, 33, 20, 12), kAmber.lighter(125), kAmberDark);
}

QPainterPath bubblePath(const QRectF& r, qreal radius, const QPointF& tailBase, qreal tailW, const QPointF& tip)
{
    QPainterPath b;
    b.addRoundedRect(r, radius, radius);
    QPainterPath tail;
    // The tail starts 2 px above tailBase, inside the rounded rect, so uniting the two gives one
    // seamless outline. For the front bubble, the rect ends at y 36 and the tail begins at y 34.
    tail.moveTo(tailBase.x(), tailBase.y() - 2);
    tail.lineTo(tip);
    tail.lineTo(tailBase.x() + tailW, tailBase.y() - 2);
    tail.closeSubpath();
    return b.united(tail);
}

void icon10(QPainter& p) // selection opinions
{
    // The back bubble is drawn first in silver; the front one gets a white halo so its edge stays
    // clear where they overlap.
    const QPainterPath back = bubblePath(QRectF(20, 3, 25, 19), 6, QPointF(34, 22), 6, QPointF(41, 28));
    p.setPen(outline(kSilverDark, 1.3));
    p.setBrush(vgrad(kSilver, back.boundingRect(), 115));
    p.drawPath(back);

    const QPainterPath front = bubblePath(QRectF(3, 11, 33, 25), 7, QPointF(9, 36), 8, QPointF(7, 45));
    p.setPen(QPen(kWhite, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kWhite);
    p.drawPath(front);
    p.setPen(outline(kBlueDark, 1.4));
    p.setBrush(vgrad(kBlue, front.boundingRect(), 130));
    p.drawPath(front);
    p.setPen(QPen(kWhite, 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath check;
    check.moveTo(11.5, 23.5);
    check.lineTo(17, 29);
    check.lineTo(27.5, 17.5);
    p.setBrush(Qt::NoBrush);
    p.drawPath(check);
}

void icon11(QPainter& p) // print nomination dossier
{
    const QRectF sheet(12, 5, 24, 20);
    p.setPen(outline(kSilverDark, 1.3));
    p.setBrush(kWhite);
    p.drawRect(sheet);
    textLines(p, 15.5, 32.5, 9.5, 4, 3, kBlueLight, 1.6);
    printerBody(p);
    // dossier in front, with a red seal
    const QRectF doc(22, 23, 21, 23);
    p.setPen(QPen(kWhite, 3.0));
    p.setBrush(kWhite);
    p.drawPath(documentPath(doc, 6));
    document(p, doc, 6);
    p.setPen(QPen(kBlue, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(25.5, 28.5), QPointF(34, 28.5));
    textLines(p, 25.5, 39.5, 33, 4, 2, kBlueLight, 1.5);
    p.setPen(outline(kRedDark, 1.0));
    p.setBrush(kRed);
    p.drawEllipse(QPointF(37.5, 41), 2.8, 2.8);
}

void icon12(QPainter& p) // statistics (bar chart with a pie in front)
{
    const QRectF board(4, 4, 38, 34);
    p.setPen(outline(kSilverDark, 1.3));
    p.setBrush(vgrad(kSilverLight, board, 104));
    p.drawRoundedRect(board, 3, 3);
    p.setPen(QPen(kSlate, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 9), QPointF(9, 33));
    p.drawLine(QPointF(9, 33), QPointF(37, 33));
    const qreal heights[] = {10, 18, 14, 21};
    for (int i = 0; i < 4; ++i) {
        // Bars are 4.4 px wide at x 12, 18.2, 24.4 and 30.6, all standing on the axis at y 33.
        const QRectF bar(12 + i * 6.2, 33 - heights[i], 4.4, heights[i]);
        p.setPen(outline(kBlueDark, 1.0));
        p.setBrush(vgrad(kBlue, bar, 135));
        p.drawRect(bar);
    }
    const QPointF centre(35, 36);
    const qreal r = 9;
    p.setPen(QPen(kWhite, 3.0));
    p.setBrush(kWhite);
    p.drawEllipse(centre, r, r);
    p.setPen(outline(kGreenDark, 1.1));
    p.setBrush(kGreen);
    p.drawEllipse(centre, r, r);
    p.setPen(outline(kAmberDark, 1.1));
    p.setBrush(kAmber);
    // drawPie takes sixteenths of a degree: the slice starts at 12 o'clock and sweeps 120 degrees
    // counter-clockwise, covering one third of the green disc.
    p.drawPie(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 90 * 16, 120 * 16);
}

// ---------------------------------------------------------- 16 px icons
// Drawn directly at 16 px; straight edges sit on pixel boundaries.

void fillRing(QPainter& p, const QPainterPath& outer, const QPainterPath& inner, const QColor& dark,
              const QColor& light)
{
    // Fills the outer path dark, then the inner path light on top. When the inner path is inset by
    // one pixel, a 1 px dark rim remains; callers turn antialiasing off so the rim lands on whole
    // pixels.
    p.setPen(Qt::NoPen);
    p.setBrush(dark);
    p.drawPath(outer);
    p.setBrush(light);
    p.drawPath(inner);
}

// Uniting the rects one by one gives a single outline with no inner edges where they overlap, such
// as the crossing bars of a plus.
QPainterPath rects(std::initializer_list<QRectF> rs)
{
    QPainterPath path;
    for (const QRectF& r : rs) {
        QPainterPath one;
        one.addRect(r);
        path = path.united(one);
    }
    return path;
}

void small00(QPainter& p) // save / confirm
{
    QPainterPath check;
    check.moveTo(2.5, 8.5);
    check.lineTo(6.2, 12.2);
    check.lineTo(13.5, 4);
    p.setBrush(Qt::NoBrush);
    // The same check is stroked wide and dark, then narrower and lighter, leaving a dark border of
    // (3.6 - 1.8) / 2 = 0.9 px on each side.
    p.setPen(QPen(kGreenDark, 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(check);
    p.setPen(QPen(kGreen.lighter(112), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(check);
}

void small01(QPainter& p) // cancel
{
    QPainterPath x;
    x.moveTo(4, 4);
    x.lineTo(12, 12);
    x.moveTo(12, 4);
    x.lineTo(4, 12);
    p.setBrush(Qt::NoBrush);
    // Like the check, the dark 3.8 px stroke under the 2.0 px one leaves a 0.9 px border.
    p.setPen(QPen(kRedDark, 3.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(x);
    p.setPen(QPen(kRed.lighter(110), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(x);
}

void small02(QPainter& p) // add
{
    p.setRenderHint(QPainter::Antialiasing, false);
    // The outer plus has 4 px arms and the inner plus 2 px arms set one pixel in, so fillRing
    // leaves a 1 px dark rim on every side.
    fillRing(p, rects({QRectF(6, 2, 4, 12), QRectF(2, 6, 12, 4)}), rects({QRectF(7, 3, 2, 10), QRectF(3, 7, 10, 2)}),
             kGreenDark, kGreen.lighter(115));
    p.setRenderHint(QPainter::Antialiasing, true);
}

void small03(QPainter& p) // delete
{
    p.setRenderHint(QPainter::Antialiasing, false);
    // A single bar: the 12 by 4 outer rect with the 10 by 2 inner rect one pixel in.
    fillRing(p, rects({QRectF(2, 6, 12, 4)}), rects({QRectF(3, 7, 10, 2)}), kRedDark, kRed.lighter(110));
    p.setRenderHint(QPainter::Antialiasing, true);
}

void small04(QPainter& p) // refresh
{
    const QColor col(0x2f, 0x6d, 0xb3);
    const QRectF r(3, 3, 10, 10);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(col, 2.1, Qt::SolidLine, Qt::FlatCap));
    // drawArc uses sixteenths of a degree, counter-clockwise from 3 o'clock. The arcs run 40 to
    // 162 and 220 to 342 degrees, leaving two 58 degree gaps.
    p.drawArc(r, 40 * 16, 122 * 16);
    p.drawArc(r, 220 * 16, 122 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(col);
    // arrowheads at the arc ends, pointing on round the circle (counter-clockwise)
    auto head = [&](qreal deg) {
        const qreal t = qDegreesToRadians(deg);
        // A point on the 5 px circle around (8,8); y is subtracted because the angle runs
        // counter-clockwise as in drawArc while screen y grows downward. `tangent` is that point's
        // derivative, pointing further counter-clockwise. The head's base spans 3.4 px either side
        // of the ring, and its tip lies 3.9 px ahead.
        const QPointF c(8 + 5 * qCos(t), 8 - 5 * qSin(t));
        const QPointF radial(qCos(t), -qSin(t));
        const QPointF tangent(-qSin(t), -qCos(t));
        QPolygonF tri;
        tri << c + radial * 3.4 << c - radial * 3.4 << c + tangent * 3.9;
        p.drawPolygon(tri);
    };
    // 160 and 340 are 2 degrees short of the arc ends at 162 and 342, so each head continues its
    // arc into the gap.
    head(160);
    head(340);
}

void small05(QPainter& p) // search
{
    // The handle is drawn first so the lens covers its inner end; the white arc on the lens's
    // upper left is a glint.
    p.setPen(QPen(kSlate, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(13.8, 13.8));
    p.setPen(QPen(kSlate, 1.6));
    p.setBrush(kBluePale);
    p.drawEllipse(QPointF(6.5, 6.5), 4.4, 4.4);
    p.setPen(QPen(kWhite, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(4, 4, 5, 5), 100 * 16, 70 * 16);
}

void small06(QPainter& p) // print
{
    p.setRenderHint(QPainter::Antialiasing, false);
    // sheet at the back
    fillRing(p, rects({QRectF(4, 1, 8, 6)}), rects({QRectF(5, 2, 6, 5)}), kSilverDark, kWhite);
    // body
    fillRing(p, rects({QRectF(1, 6, 14, 7)}), rects({QRectF(2, 7, 12, 5)}), kSlate, kSilver);
    // A light top row inside the body and one green pixel for the status light, both on whole
    // pixels since antialiasing is off.
    p.fillRect(QRect(2, 7, 12, 1), kSilverLight);
    p.fillRect(QRect(12, 8, 1, 1), kGreen);
    // output sheet
    fillRing(p, rects({QRectF(4, 10, 8, 5)}), rects({QRectF(5, 10, 6, 4)}), kSilverDark, kWhite);
    p.fillRect(QRect(6, 11, 4, 1), kBlueLight);
    p.fillRect(QRect(6, 13, 3, 1), kBlueLight);
    p.setRenderHint(QPainter::Antialiasing, true);
}

void small07(QPainter& p) // open (folder)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    // back with tab
    fillRing(p, rects({QRectF(1, 2, 6, 3), QRectF(1, 4, 13, 10)}), rects({QRectF(2, 3, 4, 2), QRectF(2, 5, 11, 8)}),
             kAmberDark, kAmber);
    p.setRenderHint(QPainter::Antialiasing, true);
    // front flap, slanted (opened)
    QPainterPath flap;
    // The flap uses half-pixel coordinates, so with antialiasing back on its 1 px pen falls on
    // pixel centres and stays crisp.
    flap.moveTo(3.5, 7.5);
    flap.lineTo(15.5, 7.5);
    flap.lineTo(13.5, 13.5);
    flap.lineTo(1.5, 13.5);
    flap.closeSubpath();
    p.setPen(QPen(kAmberDark, 1.0));
    p.setBrush(kAmber.lighter(128));
    p.drawPath(flap);
}

QPainterPath upArrow16()
{
    QPainterPath a;
    // Half-pixel coordinates with a 1 px pen, square caps and miter joins keep the arrow's
    // straight edges sharp at 16 px.
    a.moveTo(8, 1.5);
    a.lineTo(14.5, 8);
    a.lineTo(10.5, 8);
    a.lineTo(10.5, 14.5);
    a.lineTo(5.5, 14.5);
    a.lineTo(5.5, 8);
    a.lineTo(1.5, 8);
    a.closeSubpath();
    return a;
}

void small08(QPainter& p) // move up
{
    p.setPen(QPen(kBlueDark, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(vgrad(kBlue, QRectF(0, 1, 16, 14), 135));
    p.drawPath(upArrow16());
}

void small09(QPainter& p) // move down
{
    // Maps y to 16 - y, turning the up arrow upside down: the tip at y 1.5 moves to y 14.5. The
    // gradient still lightens toward the top.
    QTransform flip(1, 0, 0, -1, 0, 16);
    const QPainterPath a = flip.map(upArrow16());
    p.setPen(QPen(kBlueDark, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(vgrad(kBlue, QRectF(0, 1, 16, 14), 135));
    p.drawPath(a);
}

void small10(QPainter& p) // edit / apply (pencil)
{
    p.save();
    p.translate(8, 8);
    // The pencil is built along the x axis around the canvas centre, then turned 45 degrees
    // counter-clockwise on screen, putting the tip at the lower left. The parts run tip -8.6 to
    // -4.2, body to 4.2, ferrule to 5.8 and eraser to 8.0.
    p.rotate(-45);
    // pencil along x from -8 (tip) to +7 (eraser), 4.6 px thick
    const qreal h = 2.3;
    QPainterPath tip;
    tip.moveTo(-8.6, 0);
    tip.lineTo(-4.2, -h);
    tip.lineTo(-4.2, h);
    tip.closeSubpath();
    p.setPen(QPen(kSlate, 0.9, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(QColor(0xf1, 0xd9, 0xb0));
    p.drawPath(tip);
    p.setBrush(kAmber);
    p.drawRect(QRectF(-4.2, -h, 8.4, 2 * h));
    p.setBrush(kSilver);
    p.drawRect(QRectF(4.2, -h, 1.6, 2 * h));
    p.setBrush(QColor(0xe8, 0x8a, 0x8a));
    p.drawRect(QRectF(5.8, -h, 2.2, 2 * h));
    p.setPen(Qt::NoPen);
    p.setBrush(kSlate);
    QPainterPath lead;
    lead.moveTo(-8.6, 0);
    lead.lineTo(-7.0, -0.85);
    lead.lineTo(-7.0, 0.85);
    lead.closeSubpath();
    p.drawPath(lead);
    // Undoes the translate and rotate.
    p.restore();
}

// -------------------------------------------------------------- splash

QPainterPath leafPath(const QPointF& base, qreal angleDeg, qreal len, qreal width)
{
    QPainterPath leaf;
    leaf.moveTo(0, 0);
    // Two quadratic curves with control points `width` either side of the axis make a lens of
    // length len. Its widest point is only width/2 from the axis, because a quadratic curve
    // reaches halfway to its control point.
    leaf.quadTo(len * 0.5, -width, len, 0);
    leaf.quadTo(len * 0.5, width, 0, 0);
    QTransform t;
    t.translate(base.x(), base.y());
    t.rotate(angleDeg);
    return t.map(leaf);
}

void laurelBranch(QPainter& p, const QPointF& c, qreal r, bool right, const QColor& col)
{
    // Arc from the bottom (90 deg below centre) up one side, leaves on both sides.
    const int leaves = 7;
    // Angles run toward +y because y adds r times sin, so 100 is just left of the bottom and 215
    // is upper left: the branch climbs the left side of the circle.
    const qreal startDeg = 100, endDeg = 215; // measured clockwise from +x (screen)
    QPainterPath stem;
    // The stem is 41 points along the arc; on the right branch each x is mirrored about c.x.
    for (int i = 0; i <= 40; ++i) {
        const qreal deg = startDeg + (endDeg - startDeg) * i / 40.0;
        const qreal t = qDegreesToRadians(deg);
        QPointF pt(c.x() + r * qCos(t), c.y() + r * qSin(t));
        if (right)
            pt.setX(2 * c.x() - pt.x());
        if (i == 0)
            stem.moveTo(pt);
        else
            stem.lineTo(pt);
    }
    p.setPen(QPen(col, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(stem);
    p.setPen(Qt::NoPen);
    p.setBrush(col);
    for (int i = 0; i < leaves; ++i) {
        // Seven leaf pairs are spaced from 108 to 215 degrees and shrink by 0.9 px each, from 15
        // to 9.6. Each pair splays 32 degrees either side of the direction of growth.
        const qreal deg = startDeg + 8 + (endDeg - startDeg - 8) * i / (leaves - 1.0);
        const qreal t = qDegreesToRadians(deg);
        QPointF pt(c.x() + r * qCos(t), c.y() + r * qSin(t));
        // direction of growth along the arc (increasing deg), in screen coords
        qreal tangent = deg + 90;
        if (right) {
            pt.setX(2 * c.x() - pt.x());
            // Mirroring x turns a direction at angle a into 180 - a, so the leaves follow the
            // mirrored stem.
            tangent = 180 - tangent;
        }
        const qreal size = 15 - i * 0.9;
        const qreal spread = 32;
        p.drawPath(leafPath(pt, tangent - spread, size, size * 0.32));
        p.drawPath(leafPath(pt, tangent + spread, size, size * 0.32));
    }
    // top leaf
    const qreal t = qDegreesToRadians(endDeg);
    QPointF pt(c.x() + r * qCos(t), c.y() + r * qSin(t));
    qreal tangent = endDeg + 90;
    if (right) {
        pt.setX(2 * c.x() - pt.x());
        tangent = 180 - tangent;
    }
    // The single top leaf at 215 degrees points straight along the stem, ending the branch.
    p.drawPath(leafPath(pt, tangent, 13, 4));
}

QImage drawSplash()
{
    const int W = 573, H = 365;
    // RGB32 has no alpha, and the first fillRect covers every pixel, so nothing uninitialised
    // reaches the JPEG.
    QImage img(W, H, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The background gradient runs diagonally from the top left to (W times 0.35, H), from
    // near-white to a pale blue.
    QLinearGradient bg(0, 0, W * 0.35, H);
    bg.setColorAt(0.0, QColor(0xf6, 0xf8, 0xfb));
    bg.setColorAt(0.55, QColor(0xdc, 0xe5, 0xef));
    bg.setColorAt(1.0, QColor(0xae, 0xc3, 0xda));
    p.fillRect(img.rect(), bg);

    QRadialGradient glow(QPointF(W / 2.0, 150), 300);
    glow.setColorAt(0.0, QColor(255, 255, 255, 140));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), glow);

    // subtle concentric arcs, lower right and upper left
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 9; ++i) {
        const qreal r = 120 + i * 42;
        p.setPen(QPen(QColor(255, 255, 255, 70 - i * 5), 1.3));
        // Nine rings around centres outside the canvas, with radii 120 to 456. The white rings
        // fade in alpha from 70 to 30. The blue rings at the upper left are scaled by 0.9, giving
        // 108 to 410, and fade from 26 to 10.
        p.drawEllipse(QPointF(W + 40, H + 70), r, r);
        p.setPen(QPen(QColor(0x4a, 0x78, 0xa8, 26 - i * 2), 1.0));
        p.drawEllipse(QPointF(-70, -90), r * 0.9, r * 0.9);
    }

    // emblem: laurel wreath around a small classical pediment
    const QPointF ec(W / 2.0, 82);
    const QColor laurel(0x4f, 0x77, 0xa3, 210);
    laurelBranch(p, ec, 46, false, laurel);
    laurelBranch(p, ec, 46, true, laurel);
    p.setPen(QPen(QColor(0x3b, 0x63, 0x90, 200), 1.4));
    p.setBrush(QColor(255, 255, 255, 120));
    // The translucent disc of radius 30 sits inside the 46 radius wreath, behind the pediment
    // drawn next.
    p.drawEllipse(ec, 30, 30);
    {
        const QColor ink(0x2c, 0x58, 0x88, 220);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        QPainterPath roof;
        roof.moveTo(ec.x() - 18, ec.y() - 6);
        roof.lineTo(ec.x(), ec.y() - 17);
        roof.lineTo(ec.x() + 18, ec.y() - 6);
        roof.closeSubpath();
        p.drawPath(roof);
        p.drawRect(QRectF(ec.x() - 16, ec.y() - 5, 32, 3));
        // Four columns 4 px wide at x offsets -13, -5, 3 and 11 from the centre; below them are
        // two base steps, 36 and 40 px wide.
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(ec.x() - 13 + i * 8, ec.y() - 1, 4, 13));
        p.drawRect(QRectF(ec.x() - 18, ec.y() + 13, 36, 3));
        p.drawRect(QRectF(ec.x() - 20, ec.y() + 17, 40, 2.5));
    }

    const QString family = QStringLiteral("Noto Serif CJK SC");
    // This only warns: QFont substitutes another family and the splash is still drawn and saved.
    if (!QFontDatabase::families().contains(family))
        std::fprintf(stderr, "warning: font family %s not found\n", qPrintable(family));

    // title
    QFont title(family);
    title.setPixelSize(36);
    title.setWeight(QFont::Bold);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(title);
    const QRectF titleRect(0, 160, W, 54);
    const QString titleText = QStringLiteral("Qelmar院士候选人提名系统");
    p.setPen(QColor(255, 255, 255, 200));
    // The title is drawn first in translucent white, offset by (1, 1.5), then in dark blue in
    // place, leaving a light edge below and to the right.
    p.drawText(titleRect.translated(1, 1.5), Qt::AlignCenter, titleText);
    p.setPen(QColor(0x1d, 0x3d, 0x64));
    p.drawText(titleRect, Qt::AlignCenter, titleText);

    // divider with a small diamond
    {
        const qreal y = 228;
        // The divider's gradient is transparent at both ends and strongest at the centre. The two
        // segments stop 10 px either side of the centre, leaving room for the diamond, which
        // reaches 4 px out.
        QLinearGradient lg(130, y, W - 130, y);
        lg.setColorAt(0.0, QColor(0x3b, 0x63, 0x90, 0));
        lg.setColorAt(0.5, QColor(0x3b, 0x63, 0x90, 170));
        lg.setColorAt(1.0, QColor(0x3b, 0x63, 0x90, 0));
        p.setPen(QPen(QBrush(lg), 1.2));
        p.drawLine(QPointF(130, y), QPointF(W / 2.0 - 10, y));
        p.drawLine(QPointF(W / 2.0 + 10, y), QPointF(W - 130, y));
        QPolygonF d;
        d << QPointF(W / 2.0, y - 4) << QPointF(W / 2.0 + 4, y) << QPointF(W / 2.0, y + 4) << QPointF(W / 2.0 - 4, y);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3b, 0x63, 0x90, 190));
        p.drawPolygon(d);
    }

    // subtitle
    QFont sub(family);
    sub.setPixelSize(19);
    sub.setWeight(QFont::Medium);
    sub.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(sub);
    p.setPen(QColor(0x34, 0x52, 0x75));
    p.drawText(QRectF(0, 240, W, 34), Qt::AlignCenter, QStringLiteral("院士增选候选人提名与遴选管理"));

    // bottom band and status line
    p.fillRect(QRectF(0, H - 34, W, 34), QColor(0x2c, 0x4f, 0x78, 28));
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    // The line sits at H - 34.5, so the 1 px pen covers exactly the pixel row just above the band.
    p.drawLine(QPointF(0, H - 34.5), QPointF(W, H - 34.5));
    QFont small(family);
    small.setPixelSize(13);
    small.setWeight(QFont::Normal);
    p.setFont(small);
    p.setPen(QColor(0x2f, 0x4a, 0x6a));
    p.drawText(QRectF(0, H - 34, W, 34), Qt::AlignCenter, QStringLiteral("正在启动……"));

    p.end();
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    bool ok = true;

    // Each icon's index in this array becomes its two-digit file name, so reordering the array
    // renames the output files; the loop count 13 must match the array's size.
    const std::function<void(QPainter&)> large[] = {
        icon00, icon01, icon02, icon03, icon04, icon05, icon06, icon07, icon08, icon09, icon10, icon11, icon12,
    };
    for (int i = 0; i < 13; ++i) {
        QImage img = blank(48);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        large[i](p);
        // Painting is ended before the image is passed on to be saved.
        p.end();
        // &= lets every remaining file still be attempted after a failed write, while main returns
        // 1 if any write failed.
        ok &= saveImage(img, QStringLiteral("resources/icons/large/%1.png").arg(i, 2, 10, QLatin1Char('0')));
    }

    // Same scheme at 16 px: the position gives the name, and the count 11 must match the array.
    const std::function<void(QPainter&)> small[] = {
        small00, small01, small02, small03, small04, small05, small06, small07, small08, small09, small10,
    };
    for (int i = 0; i < 11; ++i) {
        QImage img = blank(16);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        small[i](p);
        p.end();
        ok &= saveImage(img, QStringLiteral("resources/icons/small/%1.png").arg(i, 2, 10, QLatin1Char('0')));
    }

    // Saved as JPEG at quality 90 rather than PNG.
    ok &= saveImage(drawSplash(), QStringLiteral("resources/splash.jpg"), "JPG", 90);
    return ok ? 0 : 1;
}
