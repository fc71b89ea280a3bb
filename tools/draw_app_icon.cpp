// Draws the program's icon for the desktop menu: a steel-blue tile with a candidate's
// dossier, the candidate and the academy's amber seal, in the style of the navigation icons.
// Run at build time:
//   draw_app_icon OUTPUT_FOLDER NAME SIZE...
// writes OUTPUT_FOLDER/SIZExSIZE/apps/NAME.png for each size (the hicolor theme's layout).
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>

namespace {

const QColor kBlueDark(0x2c, 0x58, 0x88);
const QColor kBlue(0x4a, 0x86, 0xc5);
const QColor kBlueLight(0x8f, 0xb9, 0xe3);
const QColor kBluePale(0xe3, 0xee, 0xf8);
const QColor kAmber(0xec, 0xb0, 0x48);
const QColor kAmberDark(0xb4, 0x7a, 0x1c);
const QColor kRed(0xdc, 0x55, 0x4f);
const QColor kWhite(0xff, 0xff, 0xff);

QBrush topToBottom(const QColor& top, const QColor& bottom, const QRectF& r)
{
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0.0, top);
    gradient.setColorAt(1.0, bottom);
    return QBrush(gradient);
}

QPen outline(const QColor& colour, qreal width)
{
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// Drawn on a 48 by 48 canvas; the painter scales it to the size asked for.
void drawIcon(QPainter& p)
{
    const QRectF tile(2, 2, 44, 44);
    p.setPen(outline(kBlueDark, 1.2));
    p.setBrush(topToBottom(kBlue.lighter(125), kBlueDark, tile));
    p.drawRoundedRect(tile, 9, 9);

    // The dossier: a white card with a title bar and three lines of text.
    const QRectF card(12, 7, 25, 32);
    p.setPen(outline(kBlueDark, 1.0));
    p.setBrush(topToBottom(kWhite, kBluePale, card));
    p.drawRoundedRect(card, 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(15, 10.5, 19, 4), 1.5, 1.5);
    p.setPen(QPen(kBlueLight.darker(115), 2.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(24, 19.5 + i * 5), QPointF(i == 2 ? 30 : 34, 19.5 + i * 5));

    // The candidate: head and shoulders on the card's left.
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(18.5, 20), 3.2, 3.2);
    QPainterPath shoulders;
    shoulders.moveTo(13.5, 31);
    shoulders.cubicTo(13.5, 25.5, 23.5, 25.5, 23.5, 31);
    shoulders.closeSubpath();
    p.drawPath(shoulders);

    // The seal: an amber rosette with two red ribbons, over the card's lower right corner.
    const QPointF centre(34, 34);
    p.setBrush(kRed);
    p.setPen(outline(kRed.darker(130), 0.8));
    for (const qreal side : {-1.0, 1.0}) {
        QPainterPath ribbon;
        ribbon.moveTo(centre + QPointF(side * 2.5, 2));
        ribbon.lineTo(centre + QPointF(side * 5.5, 10.5));
        ribbon.lineTo(centre + QPointF(side * 2.5, 8.5));
        ribbon.lineTo(centre + QPointF(0, 10.5));
        ribbon.closeSubpath();
        p.drawPath(ribbon);
    }
    QPainterPath rosette;
    const int points = 12;
    for (int i = 0; i < points * 2; ++i) {
        const qreal angle = M_PI * i / points;
        const qreal radius = i % 2 ? 6.2 : 7.4;
        const QPointF at = centre + QPointF(radius * qCos(angle), radius * qSin(angle));
        i == 0 ? rosette.moveTo(at) : rosette.lineTo(at);
    }
    rosette.closeSubpath();
    p.setPen(outline(kAmberDark, 0.9));
    p.setBrush(topToBottom(kAmber.lighter(120), kAmber, rosette.boundingRect()));
    p.drawPath(rosette);
    p.setPen(outline(kWhite, 1.1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 3.8, 3.8);
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4) {
        std::fputs("usage: draw_app_icon OUTPUT_FOLDER NAME SIZE...\n", stderr);
        return 2;
    }
    for (const QString& sizeText : arguments.mid(3)) {
        const int size = sizeText.toInt();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 48.0, size / 48.0);
        drawIcon(p);
        p.end();
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments.at(1)).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(folder, arguments.at(2));
        if (!QDir().mkpath(folder) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
