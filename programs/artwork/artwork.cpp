// tessaro-artwork: draws the program's pictures and writes them to a folder.
//
//   tessaro-artwork <output-folder>
//
// It writes horse1.jpg ... horse8.jpg, the runners shown on the track,
// about.bmp, the picture in the About box, and the program's icon:
// icon-16.png ... icon-256.png and icon.svg for the desktop, tessaro.ico for
// the Windows program. The horses share one drawing and differ only in the
// number on the saddle cloth; the icon shows the same horse, without a number,
// on a patch of turf.
//
// For screens of more device pixels to a logical pixel, the horses and the
// About picture come twice and three times as large as well, drawn afresh at
// that size: horse1@2x.jpg ... horse8@3x.jpg, about@2x.png and about@3x.png.
// The larger About pictures are PNG: as lossless as the BMP, at a small part
// of its size.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QSvgGenerator>
#include <QTransform>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "resources/icon_sizes.h"

namespace {

constexpr int kHorseWidth = 96;
constexpr int kHorseHeight = 57;
// The horse is drawn this many times larger and then scaled down, which gives
// smoother edges than drawing at the final size.
constexpr int kHorseScale = 4;
constexpr int kHorseJpegQuality = 92;

constexpr int kAboutWidth = 83;
constexpr int kAboutHeight = 71;

// The scales the horses and the About picture are drawn at, beside the design
// size: for screens of two and three device pixels to a logical pixel.
constexpr int kLargerScales[] = {2, 3};

// Where the number sits, in the picture's own pixels at the design size. It
// stays within one 16 x 16 block of the JPEG grid, so the pictures' other blocks
// are equal; in the larger pictures it covers the few blocks it is scaled over.
const QRectF kNumberBox(37.0, 20.5, 10.0, 10.5);

struct Joint {
    QPointF at;
    qreal radius;
};

// A round-ended limb piece running from one joint to the next, its width
// changing evenly along the way.
QPainterPath Segment(const Joint& from, const Joint& to) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const QPointF along = to.at - from.at;
    const qreal length = std::hypot(along.x(), along.y());
    if (length > 0.0) {
        const QPointF normal(-along.y() / length, along.x() / length);
        path.addPolygon(QPolygonF({from.at + normal * from.radius, to.at + normal * to.radius,
                                   to.at - normal * to.radius, from.at - normal * from.radius}));
        path.closeSubpath();
    }
    path.addEllipse(from.at, from.radius, from.radius);
    path.addEllipse(to.at, to.radius, to.radius);
    return path.simplified();
}

// A limb through the given joints, starting at joint `from`.
QPainterPath Limb(std::initializer_list<Joint> joints, int from = 0) {
    const Joint* list = joints.begin();
    const int last = static_cast<int>(joints.size()) - 1;
    QPainterPath path;
    for (int i = from; i < last; ++i) {
        path = path.united(Segment(list[i], list[i + 1]));
    }
    return path;
}

struct Leg {
    QPainterPath whole;
    QPainterPath lower;  // below the knee or hock: the horse's black points
};

// A leg from its top (inside the body) down to the hoof; the joints from
// `knee` on are the dark lower leg.
Leg MakeLeg(std::initializer_list<Joint> joints, int knee) {
    return {Limb(joints), Limb(joints, knee)};
}

QPainterPath HorseBody() {
    QPainterPath path;
    path.moveTo(58.5, 20.5);                           // withers
    path.cubicTo(53.0, 22.5, 44.0, 22.5, 38.0, 21.0);  // back
    path.cubicTo(34.0, 19.5, 29.5, 19.0, 27.0, 21.0);  // croup
    path.cubicTo(23.5, 23.5, 23.5, 30.0, 26.5, 34.0);  // quarters
    path.cubicTo(28.5, 36.5, 32.0, 37.0, 36.0, 36.5);  // flank
    path.cubicTo(43.0, 38.5, 53.0, 39.5, 60.0, 37.5);  // belly
    path.cubicTo(65.0, 36.5, 69.0, 34.0, 70.0, 30.0);  // chest
    path.cubicTo(71.0, 26.5, 74.5, 23.0, 79.5, 20.5);  // throat
    path.cubicTo(83.0, 20.5, 86.0, 22.5, 89.5, 22.8);  // jaw
    path.cubicTo(91.5, 22.8, 92.5, 21.0, 91.8, 19.5);  // muzzle
    path.cubicTo(89.0, 17.0, 85.0, 14.0, 81.5, 11.5);  // face
    path.cubicTo(80.0, 10.5, 78.0, 10.5, 76.5, 11.5);  // poll
    path.cubicTo(70.0, 11.0, 63.0, 14.0, 58.5, 20.5);  // crest
    path.closeSubpath();
    // The ears, pricked forward.
    path.addPolygon(QPolygonF({{77.0, 12.0}, {77.6, 7.2}, {80.2, 11.2}}));
    path.closeSubpath();
    return path.simplified();
}

QPainterPath HorseTail() {
    QPainterPath path;
    path.moveTo(29.0, 21.0);
    path.cubicTo(22.0, 17.5, 15.0, 16.0, 5.0, 18.5);
    path.cubicTo(10.0, 20.0, 12.0, 21.0, 7.0, 23.5);
    path.cubicTo(14.0, 22.5, 16.0, 24.0, 10.0, 28.0);
    path.cubicTo(18.0, 26.5, 23.0, 26.0, 27.5, 26.5);
    path.closeSubpath();
    return path;
}

QPainterPath HorseMane() {
    QPainterPath path;
    path.moveTo(77.0, 11.5);
    path.cubicTo(70.0, 11.0, 63.0, 14.0, 58.0, 20.5);
    path.lineTo(57.0, 17.0);
    path.lineTo(62.0, 16.5);
    path.lineTo(62.0, 14.0);
    path.lineTo(66.0, 13.5);
    path.lineTo(67.0, 11.0);
    path.lineTo(71.0, 11.0);
    path.lineTo(73.5, 9.0);
    path.closeSubpath();
    return path;
}

void DrawOutlined(QPainter& painter, const QPainterPath& path, const QBrush& fill,
                  const QColor& line, qreal width) {
    painter.setPen(QPen(line, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(fill);
    painter.drawPath(path);
}

// The horse and its rider without the number, drawn in the picture's own
// coordinates (the painter is already scaled).
void DrawHorseAndRider(QPainter& painter) {
    const QColor outline(0x2a, 0x15, 0x08);
    const QColor points(0x1c, 0x14, 0x10);
    const QColor farCoat(0x5e, 0x30, 0x14);
    const qreal line = 0.8;

    const Leg farFore = MakeLeg(
        {{{60.0, 34.0}, 3.2}, {{66.5, 44.0}, 2.0}, {{60.5, 49.5}, 1.3}, {{57.0, 48.5}, 1.5}}, 1);
    const Leg farHind = MakeLeg({{{38.0, 32.0}, 4.5},
                                 {{36.5, 40.0}, 3.0},
                                 {{32.5, 45.5}, 2.0},
                                 {{39.5, 51.0}, 1.3},
                                 {{43.0, 51.5}, 1.5}},
                                2);
    const Leg nearFore = MakeLeg(
        {{{63.0, 33.0}, 3.6}, {{74.0, 41.0}, 2.2}, {{81.0, 48.0}, 1.4}, {{84.5, 49.5}, 1.6}}, 1);
    const Leg nearHind = MakeLeg({{{33.0, 29.0}, 6.5},
                                  {{30.0, 38.0}, 3.8},
                                  {{22.0, 44.0}, 2.3},
                                  {{12.5, 48.5}, 1.4},
                                  {{9.0, 49.0}, 1.6}},
                                 2);

    // The far legs first, in shadow behind the body.
    for (const Leg* leg : {&farFore, &farHind}) {
        DrawOutlined(painter, leg->whole, farCoat, outline, line);
        painter.setPen(Qt::NoPen);
        painter.setBrush(points);
        painter.drawPath(leg->lower);
    }

    DrawOutlined(painter, HorseTail(), QColor(0x24, 0x16, 0x0e), outline, line * 0.7);

    QPainterPath horse = HorseBody().united(nearFore.whole).united(nearHind.whole);
    QLinearGradient coat(0.0, 10.0, 0.0, 40.0);
    coat.setColorAt(0.0, QColor(0xa8, 0x5e, 0x2a));
    coat.setColorAt(1.0, QColor(0x74, 0x3a, 0x16));
    painter.setPen(Qt::NoPen);
    painter.setBrush(coat);
    painter.drawPath(horse);
    painter.setBrush(points);
    painter.drawPath(nearFore.lower);
    painter.drawPath(nearHind.lower);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(outline, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(horse);

    DrawOutlined(painter, HorseMane(), points, outline, line * 0.6);

    // Eye and nostril.
    painter.setPen(Qt::NoPen);
    painter.setBrush(points);
    painter.drawEllipse(QPointF(81.8, 14.6), 1.0, 1.0);
    painter.drawEllipse(QPointF(90.0, 19.8), 0.7, 0.6);

    // The saddle cloth, then the saddle on top of it.
    QPainterPath cloth;
    cloth.addRoundedRect(QRectF(34.0, 19.0, 16.5, 14.0), 1.5, 1.5);
    DrawOutlined(painter, cloth, QColor(0xfb, 0xfb, 0xf8), QColor(0x40, 0x40, 0x40), 0.6);
    QPainterPath saddle;
    saddle.moveTo(43.0, 19.0);
    saddle.cubicTo(46.0, 20.5, 51.0, 20.5, 54.0, 19.0);
    saddle.lineTo(53.5, 21.5);
    saddle.cubicTo(50.0, 22.0, 46.0, 22.0, 43.5, 21.0);
    saddle.closeSubpath();
    DrawOutlined(painter, saddle, QColor(0x3a, 0x22, 0x12), outline, 0.4);

    // The jockey, crouched over the withers.
    const QColor silk(0xd0, 0x1c, 0x24);
    const QColor silkLine(0x5a, 0x08, 0x0c);
    const QColor skin(0xf2, 0xc8, 0x9e);
    const QColor cap(0xff, 0xd4, 0x1a);

    const QPainterPath thigh = Limb({{{48.5, 17.0}, 2.6}, {{57.5, 21.5}, 2.0}});
    DrawOutlined(painter, thigh, QColor(0xf6, 0xf6, 0xf2), QColor(0x30, 0x30, 0x30), 0.5);
    const QPainterPath boot = Limb({{{57.5, 21.5}, 1.8}, {{54.5, 28.5}, 1.4}, {{57.0, 29.5}, 1.0}});
    DrawOutlined(painter, boot, QColor(0x14, 0x14, 0x14), QColor(0x10, 0x10, 0x10), 0.4);

    QPainterPath body;
    body.moveTo(45.0, 17.5);
    body.cubicTo(45.0, 13.0, 52.0, 9.5, 59.0, 8.8);
    body.cubicTo(61.5, 8.6, 63.0, 10.5, 62.5, 12.5);
    body.cubicTo(61.0, 15.0, 55.0, 16.5, 50.0, 19.0);
    body.cubicTo(48.0, 19.8, 45.0, 19.5, 45.0, 17.5);
    body.closeSubpath();
    DrawOutlined(painter, body, silk, silkLine, 0.5);
    const QPainterPath arm = Limb({{{60.0, 11.0}, 1.7}, {{62.5, 15.5}, 1.3}, {{69.0, 15.5}, 1.2}});
    DrawOutlined(painter, arm, silk, silkLine, 0.5);

    // Reins from the hands to the bit.
    painter.setPen(QPen(outline, 0.45));
    painter.drawLine(QPointF(69.5, 16.0), QPointF(88.0, 21.5));
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 0.4));
    painter.setBrush(QColor(0xf6, 0xf6, 0xf2));
    painter.drawEllipse(QPointF(69.5, 15.7), 1.2, 1.2);

    painter.setPen(QPen(QColor(0x60, 0x40, 0x30), 0.4));
    painter.setBrush(skin);
    painter.drawEllipse(QPointF(64.8, 8.8), 2.5, 2.5);
    QPainterPath capShape;
    capShape.moveTo(62.0, 9.0);
    capShape.cubicTo(62.0, 5.0, 67.5, 4.8, 67.6, 8.2);
    capShape.lineTo(69.6, 8.8);
    capShape.lineTo(67.0, 9.4);
    capShape.closeSubpath();
    DrawOutlined(painter, capShape, cap, QColor(0x60, 0x48, 0x00), 0.4);
}

// The saddle-cloth number, scaled so every digit is equally tall.
void DrawNumber(QPainter& painter, int number) {
    QFont font("DejaVu Sans");
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Bold);
    font.setPixelSize(100);

    QPainterPath reference;
    reference.addText(0.0, 0.0, font, QStringLiteral("8"));
    QPainterPath digit;
    digit.addText(0.0, 0.0, font, QString::number(number));

    const qreal scale = kNumberBox.height() / reference.boundingRect().height();
    const QRectF glyph = digit.boundingRect();
    QTransform place;
    place.translate(kNumberBox.center().x(), kNumberBox.center().y());
    place.scale(scale, scale);
    place.translate(-glyph.center().x(), -reference.boundingRect().center().y());

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x14, 0x14, 0x14));
    painter.drawPath(place.map(digit));
}

// A horse at `scale` times its design size.
QImage DrawHorse(int number, int scale) {
    const int width = kHorseWidth * scale;
    const int height = kHorseHeight * scale;
    QImage large(width * kHorseScale, height * kHorseScale, QImage::Format_RGB32);
    large.fill(Qt::white);
    {
        QPainter painter(&large);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(kHorseScale * scale, kHorseScale * scale);
        DrawHorseAndRider(painter);
        DrawNumber(painter, number);
    }
    return large.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The icon: the horse on a rounded patch of turf, in a square of `side`
// pixels.
void PaintIcon(QPainter& painter, qreal side) {
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = side * 0.03;
    const QRectF turf(inset, inset, side - 2 * inset, side - 2 * inset);
    QLinearGradient grass(0.0, turf.top(), 0.0, turf.bottom());
    grass.setColorAt(0.0, QColor(0x5c, 0xb8, 0x4a));
    grass.setColorAt(1.0, QColor(0x2d, 0x7a, 0x2a));
    painter.setPen(QPen(QColor(0x1e, 0x4d, 0x1b), side / 64.0));
    painter.setBrush(grass);
    painter.drawRoundedRect(turf, side * 0.18, side * 0.18);

    // The horse fills the turf's width, a little below its middle.
    const qreal scale = turf.width() * 0.96 / kHorseWidth;
    painter.save();
    painter.translate(turf.center().x() - scale * kHorseWidth / 2.0,
                      turf.center().y() - scale * kHorseHeight / 2.0 + side * 0.03);
    painter.scale(scale, scale);
    DrawHorseAndRider(painter);
    painter.restore();
}

QImage DrawIcon(int side) {
    QImage large(side * kHorseScale, side * kHorseScale, QImage::Format_ARGB32_Premultiplied);
    large.fill(Qt::transparent);
    {
        QPainter painter(&large);
        PaintIcon(painter, large.width());
    }
    return large.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A Windows icon file holding the icon at several sizes, each stored as PNG,
// which Windows reads since Vista: a six-byte header, a sixteen-byte entry per
// picture, then the pictures.
bool SaveIconIco(const QDir& folder, const QString& name) {
    constexpr int kSides[] = {16, 24, 32, 48, 64, 128, 256};
    constexpr int kCount = std::size(kSides);
    std::vector<QByteArray> pictures;
    for (const int side : kSides) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        DrawIcon(side).save(&buffer, "PNG");
        pictures.push_back(png);
    }
    QByteArray file;
    const auto put16 = [&file](int value) {
        file.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
    };
    const auto put32 = [&put16](qsizetype value) {
        put16(int(value & 0xffff));
        put16(int((value >> 16) & 0xffff));
    };
    put16(0);  // reserved
    put16(1);  // an icon
    put16(kCount);
    qsizetype offset = 6 + 16 * kCount;
    for (int i = 0; i < kCount; ++i) {
        const int side = kSides[i] >= 256 ? 0 : kSides[i];  // 0 stands for 256
        file.append(char(side)).append(char(side));
        file.append(char(0)).append(char(0));  // no palette, reserved
        put16(1);                              // colour planes
        put16(32);                             // bits per pixel
        put32(pictures[i].size());
        put32(offset);
        offset += pictures[i].size();
    }
    for (const QByteArray& picture : pictures) {
        file.append(picture);
    }
    QFile out(folder.filePath(name));
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) {
        std::fprintf(stderr, "tessaro-artwork: cannot write %s\n", qPrintable(out.fileName()));
        return false;
    }
    return true;
}

bool SaveIconSvg(const QDir& folder, const QString& name) {
    constexpr int kSide = 256;
    QSvgGenerator svg;
    svg.setFileName(folder.filePath(name));
    svg.setSize(QSize(kSide, kSide));
    svg.setViewBox(QRect(0, 0, kSide, kSide));
    svg.setTitle(QStringLiteral("Tessaro"));
    svg.setDescription(QStringLiteral("A racehorse and its jockey on a patch of turf"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        std::fprintf(stderr, "tessaro-artwork: cannot write %s\n", qPrintable(svg.fileName()));
        return false;
    }
    PaintIcon(painter, kSide);
    return painter.end();
}

// The About picture at `scale` times its design size. Its one-pixel lines lie
// on the middle of a pixel row or column, so at a whole scale they still cover
// whole pixels.
QImage DrawComputer(int scale) {
    QImage image(kAboutWidth * scale, kAboutHeight * scale, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    const QPen ink(Qt::black, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    const QColor light(0xe8, 0xe8, 0xe8);
    const QColor mid(0x9a, 0x9a, 0x9a);
    const QColor dark(0x50, 0x50, 0x50);

    // Keyboard in front, seen slightly from above.
    painter.setPen(ink);
    painter.setBrush(light);
    painter.drawPolygon(QPolygonF({{12.5, 57.5}, {70.5, 57.5}, {76.5, 68.5}, {6.5, 68.5}}));
    painter.setPen(Qt::NoPen);
    painter.setBrush(mid);
    for (int row = 0; row < 3; ++row) {
        const qreal y = 59.0 + row * 2.5;
        const qreal spread = (y - 57.5) / 11.0 * 6.0;
        const qreal left = 15.0 - spread;
        const qreal right = 68.0 + spread;
        const int keys = 13;
        const qreal pitch = (right - left) / keys;
        for (int key = 0; key < keys; ++key) {
            painter.drawRect(QRectF(left + key * pitch, y, pitch - 1.0, 1.5));
        }
    }
    painter.drawRect(QRectF(24.0, 66.0, 35.0, 1.3));

    // System unit.
    painter.setPen(ink);
    painter.setBrush(light);
    painter.drawRect(QRectF(6.5, 40.5, 70.0, 13.0));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(46.5, 43.5, 25.0, 3.0));
    painter.drawRect(QRectF(46.5, 48.5, 25.0, 3.0));
    painter.setPen(QPen(dark, 1.0));
    painter.drawLine(QPointF(50.0, 45.5), QPointF(62.0, 45.5));
    painter.drawLine(QPointF(50.0, 50.5), QPointF(62.0, 50.5));
    for (int vent = 0; vent < 6; ++vent) {
        const qreal x = 20.5 + vent * 3.0;
        painter.drawLine(QPointF(x, 44.0), QPointF(x, 50.0));
    }
    painter.setPen(ink);
    painter.setBrush(mid);
    painter.drawRect(QRectF(10.5, 45.5, 4.0, 4.0));

    // Monitor stand and monitor.
    painter.setBrush(mid);
    painter.drawPolygon(QPolygonF({{36.5, 35.5}, {46.5, 35.5}, {49.5, 40.5}, {33.5, 40.5}}));
    painter.setBrush(light);
    painter.drawRoundedRect(QRectF(14.5, 2.5, 54.0, 33.0), 2.0, 2.0);
    painter.setBrush(dark);
    painter.drawRect(QRectF(19.5, 6.5, 44.0, 23.0));
    painter.setBrush(mid);
    painter.drawRect(QRectF(61.5, 31.5, 3.0, 2.0));

    // The monogram on the screen.
    QFont font("DejaVu Serif");
    font.setStyleHint(QFont::Serif);
    font.setWeight(QFont::Bold);
    font.setPixelSize(100);
    QPainterPath letter;
    letter.addText(0.0, 0.0, font, QStringLiteral("T"));
    const QRectF glyph = letter.boundingRect();
    const qreal letterScale = 15.0 / glyph.height();
    QTransform place;
    place.translate(41.5, 18.0);
    place.scale(letterScale, letterScale);
    place.translate(-glyph.center().x(), -glyph.center().y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf0, 0xf0, 0xf0));
    painter.drawPath(place.map(letter));
    return image;
}

bool Save(const QImage& image, const QDir& folder, const QString& name, const char* format,
          int quality = -1) {
    const QString path = folder.filePath(name);
    if (!image.save(path, format, quality)) {
        std::fprintf(stderr, "tessaro-artwork: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessaro-artwork <output-folder>\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "tessaro-artwork: cannot create %s\n", argv[1]);
        return 1;
    }

    bool written = true;
    for (int number = 1; number <= 8; ++number) {
        written = Save(DrawHorse(number, 1), folder, QStringLiteral("horse%1.jpg").arg(number),
                       "JPEG", kHorseJpegQuality) &&
                  written;
        for (const int scale : kLargerScales) {
            written = Save(DrawHorse(number, scale), folder,
                           QStringLiteral("horse%1@%2x.jpg").arg(number).arg(scale), "JPEG",
                           kHorseJpegQuality) &&
                      written;
        }
    }
    written = Save(DrawComputer(1), folder, QStringLiteral("about.bmp"), "BMP") && written;
    for (const int scale : kLargerScales) {
        written =
            Save(DrawComputer(scale), folder, QStringLiteral("about@%1x.png").arg(scale), "PNG") &&
            written;
    }
    for (const int side : tessaro::kIconSizes) {
        written =
            Save(DrawIcon(side), folder, QStringLiteral("icon-%1.png").arg(side), "PNG") && written;
    }
    written = SaveIconSvg(folder, QStringLiteral("icon.svg")) && written;
    written = SaveIconIco(folder, QStringLiteral("tessaro.ico")) && written;
    return written ? 0 : 1;
}
