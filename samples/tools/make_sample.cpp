// Writes the sample database samples/DaubrixProImagesHR.PDB: a dozen drawings in the
// Palm colours, as the painting application keeps them.
//
//   cmake --build build/debug --target dxr_make_sample
//   QT_QPA_PLATFORM=offscreen build/debug/samples/dxr_make_sample samples/DaubrixProImagesHR.PDB
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

#include "database/bitmap_file.h"
#include "tests/support/pdb_fixture.h"

namespace {

using Drawing = std::function<void(QPainter&)>;

// Thick round strokes and flat fills, as a finger or stylus paints them.
QPen Stroke(const QColor& color, qreal width) {
  // The round cap also shapes single points: QPainter draws a point as a dot of the pen's width,
  // and Lettering and House use drawPoint that way.
  return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The drawings share a 320 by 256 canvas with y growing downwards, and later shapes cover earlier
// ones. Here the ground starts at y = 165 and is filled after the mountains, so it hides their
// lower edge at 170.
void Landscape(QPainter& p) {
  p.fillRect(0, 0, 320, 150, QColor(102, 204, 255));
  p.fillRect(0, 110, 320, 40, QColor(153, 204, 255));
  p.setPen(Stroke(QColor(255, 153, 0), 3));
  p.setBrush(QColor(255, 255, 0));
  p.drawEllipse(QPointF(250, 50), 26, 26);
  // Twelve rays, 30 degrees apart, run from radius 34 to 46, clear of the disc, whose radius is
  // 26. Ray 0 goes from (284, 50) to (296, 50); since y grows downwards, ray 3 points down.
  for (int k = 0; k < 12; ++k) {
    const qreal a = k * M_PI / 6;
    p.drawLine(QPointF(250 + 34 * std::cos(a), 50 + 34 * std::sin(a)),
               QPointF(250 + 46 * std::cos(a), 50 + 46 * std::sin(a)));
  }
  QPainterPath mountains;
  mountains.moveTo(0, 160);
  mountains.lineTo(70, 70);
  mountains.lineTo(120, 120);
  mountains.lineTo(180, 60);
  mountains.lineTo(260, 150);
  mountains.lineTo(320, 110);
  mountains.lineTo(320, 170);
  mountains.lineTo(0, 170);
  p.setPen(Stroke(QColor(51, 51, 102), 3));
  p.setBrush(QColor(102, 102, 153));
  p.drawPath(mountains);
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  p.drawPolygon(QPolygonF({QPointF(70, 70), QPointF(55, 90), QPointF(70, 86), QPointF(85, 90)}));
  p.drawPolygon(
      QPolygonF({QPointF(180, 60), QPointF(162, 80), QPointF(180, 76), QPointF(198, 80)}));
  p.fillRect(0, 165, 320, 91, QColor(51, 153, 0));
  p.setBrush(QColor(0, 102, 204));
  p.setPen(Stroke(QColor(0, 51, 153), 2));
  p.drawEllipse(QRectF(150, 185, 150, 45));
  for (int k = 0; k < 3; ++k) {
    const qreal x = 40 + 45 * k, y = 200 + 10 * (k % 2);
    p.setPen(Stroke(QColor(102, 51, 0), 6));
    p.drawLine(QPointF(x, y), QPointF(x, y + 40));
    p.setPen(Stroke(QColor(0, 102, 0), 2));
    p.setBrush(QColor(0, 153, 51));
    p.drawEllipse(QPointF(x, y - 12), 22, 26);
  }
}

void Face(QPainter& p) {
  p.fillRect(0, 0, 320, 256, QColor(255, 255, 204));
  p.setPen(Stroke(QColor(102, 51, 0), 4));
  p.setBrush(QColor(153, 102, 51));
  p.drawEllipse(QRectF(70, 20, 180, 150));
  p.setBrush(QColor(255, 204, 153));
  p.drawEllipse(QRectF(85, 45, 150, 180));
  p.setBrush(QColor(153, 102, 51));
  QPainterPath fringe;
  fringe.moveTo(85, 110);
  fringe.cubicTo(90, 40, 230, 40, 235, 110);
  fringe.cubicTo(200, 70, 150, 90, 85, 110);
  p.drawPath(fringe);
  p.setBrush(Qt::white);
  p.setPen(Stroke(Qt::black, 3));
  p.drawEllipse(QPointF(130, 125), 16, 12);
  p.drawEllipse(QPointF(190, 125), 16, 12);
  p.setBrush(QColor(0, 102, 204));
  p.drawEllipse(QPointF(132, 126), 6, 6);
  p.drawEllipse(QPointF(192, 126), 6, 6);
  p.setPen(Stroke(QColor(204, 102, 51), 4));
  p.drawLine(QPointF(160, 135), QPointF(152, 165));
  p.drawLine(QPointF(152, 165), QPointF(164, 168));
  p.setPen(Stroke(QColor(204, 0, 0), 6));
  p.setBrush(Qt::NoBrush);
  // drawArc takes sixteenths of a degree, counted anticlockwise from three o'clock. Starting at
  // 200 degrees and going on for 140 gives the lower part of the ellipse, so the mouth smiles.
  p.drawArc(QRectF(120, 150, 80, 45), 200 * 16, 140 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 153, 153));
  p.drawEllipse(QPointF(112, 165), 12, 8);
  p.drawEllipse(QPointF(208, 165), 12, 8);
}

void Shapes(QPainter& p) {
  p.fillRect(0, 0, 320, 256, Qt::white);
  p.setPen(Stroke(Qt::black, 4));
  p.setBrush(QColor(255, 0, 0));
  p.drawEllipse(QRectF(20, 20, 110, 110));
  p.setBrush(QColor(0, 0, 255));
  p.drawRect(QRectF(170, 30, 120, 90));
  p.setBrush(QColor(255, 255, 0));
  p.drawPolygon(QPolygonF({QPointF(90, 240), QPointF(150, 140), QPointF(210, 240)}));
  p.setBrush(QColor(0, 204, 0));
  QPolygonF star;
  // Ten corners, 36 degrees apart, alternate between radius 42 and 18. Starting at -90 degrees
  // puts the first one at the top, (262, 148); the next is an inner corner near (272.6, 175.4).
  for (int k = 0; k < 10; ++k) {
    const qreal r = k % 2 ? 18 : 42, a = -M_PI / 2 + k * M_PI / 5;
    star << QPointF(262 + r * std::cos(a), 190 + r * std::sin(a));
  }
  p.drawPolygon(star);
  p.setBrush(QColor(255, 102, 255));
  p.drawEllipse(QRectF(20, 160, 60, 70));
}

void Lettering(QPainter& p) {
  p.fillRect(0, 0, 320, 256, QColor(255, 255, 255));
  // Qt puts another family in place of one that is not installed, so the pixels of this drawing
  // depend on the fonts of the machine it is made on.
  QFont font(QStringLiteral("Liberation Sans"));
  font.setBold(true);
  font.setPixelSize(64);
  QPainterPath words;
  // addText turns the letters into outlines, so one drawPath can fill them and stroke their edges
  // in another colour. The point is the left end of the baseline, not the top of the text.
  words.addText(QPointF(22, 100), font, QStringLiteral("Hello"));
  words.addText(QPointF(40, 170), font, QStringLiteral("Palm!"));
  p.setPen(Stroke(QColor(0, 0, 153), 4));
  p.setBrush(QColor(255, 102, 0));
  p.drawPath(words);
  p.setPen(Stroke(QColor(204, 0, 153), 7));
  // drawPath fills an open path as if its ends were joined, so without this the orange brush would
  // fill the area between the curve and that line.
  p.setBrush(Qt::NoBrush);
  QPainterPath underline;
  underline.moveTo(30, 200);
  underline.cubicTo(110, 230, 190, 180, 290, 205);
  p.drawPath(underline);
  p.setPen(Stroke(QColor(0, 153, 0), 3));
  for (int k = 0; k < 5; ++k) p.drawPoint(QPointF(250 + 12 * k, 60 + (k % 2) * 10));
}

void House(QPainter& p) {
  p.fillRect(0, 0, 320, 256, QColor(204, 255, 255));
  p.fillRect(0, 200, 320, 56, QColor(102, 204, 51));
  p.setPen(Stroke(QColor(102, 0, 0), 3));
  p.setBrush(QColor(255, 204, 153));
  p.drawRect(QRectF(80, 110, 160, 100));
  p.setBrush(QColor(204, 0, 0));
  p.drawPolygon(QPolygonF({QPointF(60, 115), QPointF(160, 40), QPointF(260, 115)}));
  p.setBrush(QColor(153, 102, 51));
  p.drawRect(QRectF(145, 150, 34, 60));
  p.setBrush(QColor(153, 204, 255));
  p.drawRect(QRectF(96, 130, 34, 30));
  p.drawRect(QRectF(196, 130, 34, 30));
  p.setPen(Stroke(QColor(102, 0, 0), 2));
  p.drawLine(QPointF(113, 130), QPointF(113, 160));
  p.drawLine(QPointF(213, 130), QPointF(213, 160));
  p.setBrush(QColor(102, 102, 102));
  p.setPen(Stroke(QColor(51, 51, 51), 2));
  // The chimney comes after the roof and overlaps it: the right slope is at y = 70 for x = 200 and
  // at y = 85 for x = 220, so a lower end at 95 leaves no gap.
  p.drawRect(QRectF(200, 55, 20, 40));
  p.setPen(Stroke(QColor(204, 204, 204), 5));
  p.setBrush(Qt::NoBrush);
  QPainterPath smoke;
  smoke.moveTo(210, 50);
  smoke.cubicTo(230, 30, 190, 20, 220, 5);
  p.drawPath(smoke);
  for (int k = 0; k < 6; ++k) {
    const qreal x = 20 + 55 * k;
    p.setPen(Stroke(QColor(0, 102, 0), 3));
    p.drawLine(QPointF(x, 240), QPointF(x, 220));
    p.setPen(Stroke(k % 2 ? QColor(255, 0, 255) : QColor(255, 255, 0), 8));
    p.drawPoint(QPointF(x, 216));
  }
}

void Flowers(QPainter& p) {
  p.fillRect(0, 0, 320, 256, QColor(255, 255, 204));
  const QColor petals[] = {QColor(255, 0, 102), QColor(153, 51, 255), QColor(255, 153, 0)};
  for (int f = 0; f < 3; ++f) {
    const QPointF c(70 + 90 * f, 90 + 25 * (f % 2));
    p.setPen(Stroke(QColor(0, 102, 0), 6));
    p.drawLine(c, QPointF(c.x() + 5, 250));
    p.setBrush(QColor(0, 153, 0));
    p.setPen(Stroke(QColor(0, 102, 0), 2));
    p.drawEllipse(QRectF(c.x() - 30, 180, 34, 16));
    p.setBrush(petals[f]);
    p.setPen(Stroke(petals[f].darker(150), 2));
    // Neighbouring petals have centres 24 pixels apart and a radius of 16, so they overlap. Their
    // inner edges are 8 pixels from the centre, and the disc of radius 15 drawn afterwards covers
    // them.
    for (int k = 0; k < 6; ++k) {
      const qreal a = k * M_PI / 3;
      p.drawEllipse(QPointF(c.x() + 24 * std::cos(a), c.y() + 24 * std::sin(a)), 16, 16);
    }
    p.setBrush(QColor(255, 255, 0));
    p.drawEllipse(c, 15, 15);
  }
}

void Sailboat(QPainter& p) {
  p.fillRect(0, 0, 320, 160, QColor(153, 204, 255));
  p.fillRect(0, 160, 320, 96, QColor(0, 102, 204));
  p.setPen(Stroke(QColor(255, 255, 255), 3));
  for (int row = 0; row < 4; ++row) {
    for (int k = 0; k < 6; ++k) {
      // Odd rows move 25 pixels to the right so that the waves do not line up. Their last wave
      // starts at x = 310 and is cut off at the edge of the image.
      const qreal x = 10 + 55 * k + (row % 2) * 25, y = 180 + 20 * row;
      p.drawArc(QRectF(x, y, 24, 10), 0, 180 * 16);
    }
  }
  p.setPen(Stroke(QColor(102, 51, 0), 3));
  p.setBrush(QColor(153, 51, 0));
  p.drawPolygon(
      QPolygonF({QPointF(90, 160), QPointF(230, 160), QPointF(205, 190), QPointF(115, 190)}));
  p.setPen(Stroke(QColor(51, 51, 51), 4));
  p.drawLine(QPointF(160, 160), QPointF(160, 40));
  p.setPen(Stroke(QColor(153, 153, 153), 2));
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF({QPointF(165, 45), QPointF(165, 150), QPointF(225, 150)}));
  p.setBrush(QColor(255, 0, 0));
  p.drawPolygon(QPolygonF({QPointF(155, 60), QPointF(155, 150), QPointF(105, 150)}));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(20, 25, 60, 22));
  p.drawEllipse(QRectF(45, 15, 50, 26));
  p.drawEllipse(QRectF(230, 45, 70, 20));
}

void Cat(QPainter& p) {
  p.fillRect(0, 0, 320, 256, QColor(204, 255, 204));
  p.setPen(Stroke(Qt::black, 3));
  p.setBrush(QColor(255, 153, 51));
  p.drawEllipse(QRectF(100, 130, 140, 110));
  QPainterPath tail;
  tail.moveTo(230, 210);
  tail.cubicTo(300, 200, 290, 120, 260, 110);
  // The tail is one wide stroke in the body's colour. It starts inside the body and is drawn after
  // it, so it covers the black edge where the two meet.
  p.setPen(Stroke(QColor(255, 153, 51), 14));
  p.setBrush(Qt::NoBrush);
  p.drawPath(tail);
  p.setPen(Stroke(Qt::black, 3));
  p.setBrush(QColor(255, 153, 51));
  // The lower corners of both ears lie inside the head's ellipse, so the head has to be drawn
  // after them to hide their base.
  p.drawPolygon(QPolygonF({QPointF(105, 70), QPointF(110, 20), QPointF(140, 50)}));
  p.drawPolygon(QPolygonF({QPointF(215, 70), QPointF(210, 20), QPointF(180, 50)}));
  p.drawEllipse(QRectF(95, 35, 130, 110));
  p.setBrush(QColor(0, 204, 0));
  p.drawEllipse(QPointF(135, 85), 12, 14);
  p.drawEllipse(QPointF(185, 85), 12, 14);
  p.setBrush(Qt::black);
  p.drawEllipse(QPointF(135, 85), 3, 10);
  p.drawEllipse(QPointF(185, 85), 3, 10);
  p.setBrush(QColor(255, 102, 153));
  p.drawPolygon(QPolygonF({QPointF(152, 105), QPointF(168, 105), QPointF(160, 114)}));
  p.setPen(Stroke(Qt::black, 2));
  for (int k = -1; k <= 1; ++k) {
    p.drawLine(QPointF(140, 112 + 5 * k), QPointF(95, 105 + 10 * k));
    p.drawLine(QPointF(180, 112 + 5 * k), QPointF(225, 105 + 10 * k));
  }
}

void Night(QPainter& p) {
  p.fillRect(0, 0, 320, 256, QColor(0, 0, 102));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 153));
  p.drawEllipse(QPointF(80, 70), 40, 40);
  // The crescent is what a second disc in the sky's colour leaves of the first, so this colour
  // must equal the background's. The stars must come later: the one at (120, 30) is about 34
  // pixels from this disc's centre, inside its radius of 36.
  p.setBrush(QColor(0, 0, 102));
  p.drawEllipse(QPointF(100, 58), 36, 36);
  p.setPen(Stroke(QColor(255, 255, 255), 2));
  const QPointF stars[] = {{180, 40}, {230, 80},  {280, 30},  {150, 120}, {260, 140},
                           {40, 160}, {200, 170}, {300, 100}, {120, 30}};
  for (const QPointF& s : stars) {
    p.drawLine(s - QPointF(5, 0), s + QPointF(5, 0));
    p.drawLine(s - QPointF(0, 5), s + QPointF(0, 5));
  }
  p.setBrush(QColor(0, 0, 51));
  p.setPen(Stroke(QColor(0, 0, 0), 2));
  QPainterPath hills;
  hills.moveTo(0, 256);
  hills.lineTo(0, 210);
  hills.quadTo(80, 170, 160, 205);
  hills.quadTo(240, 180, 320, 200);
  hills.lineTo(320, 256);
  p.drawPath(hills);
  p.setBrush(QColor(255, 204, 0));
  p.setPen(Qt::NoPen);
  p.drawRect(QRectF(240, 190, 8, 8));
  p.drawRect(QRectF(254, 190, 8, 8));
}

void Aquarium(QPainter& p) {
  p.fillRect(0, 0, 320, 256, QColor(0, 153, 204));
  p.fillRect(0, 220, 320, 36, QColor(255, 204, 102));
  // The offsets in the loop are multiplied by s, so a fish keeps its proportions. With s = 0.6 at
  // x = 120 the body reaches 24 pixels to each side, and the tail runs from 141.6 to 159.6,
  // starting inside the body.
  const struct {
    qreal x, y, s;
    QColor c;
  } fish[] = {{90, 80, 1.0, QColor(255, 102, 0)},
              {220, 140, 0.8, QColor(255, 255, 0)},
              {120, 180, 0.6, QColor(255, 0, 153)}};
  for (const auto& f : fish) {
    p.setPen(Stroke(Qt::black, 2));
    p.setBrush(f.c);
    p.drawEllipse(QPointF(f.x, f.y), 40 * f.s, 24 * f.s);
    p.drawPolygon(QPolygonF({QPointF(f.x + 36 * f.s, f.y), QPointF(f.x + 66 * f.s, f.y - 22 * f.s),
                             QPointF(f.x + 66 * f.s, f.y + 22 * f.s)}));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(f.x - 20 * f.s, f.y - 5 * f.s), 6 * f.s, 6 * f.s);
  }
  p.setPen(Stroke(QColor(0, 153, 0), 6));
  for (int k = 0; k < 4; ++k) {
    QPainterPath weed;
    const qreal x = 30 + 85 * k;
    weed.moveTo(x, 230);
    weed.cubicTo(x - 15, 200, x + 15, 180, x, 140);
    p.setBrush(Qt::NoBrush);
    p.drawPath(weed);
  }
  p.setPen(Stroke(Qt::white, 2));
  // The bubbles grow as they rise, from radius 3 at (60, 40) to radius 7 at (76, 8). They stay
  // hollow because the loop above left the painter without a brush.
  for (int k = 0; k < 5; ++k) p.drawEllipse(QPointF(60 + 4 * k, 40 - 8 * k), 3 + k, 3 + k);
}

void Rainbow(QPainter& p) {
  p.fillRect(0, 0, 320, 256, QColor(153, 204, 255));
  const QColor bands[] = {QColor(255, 0, 0), QColor(255, 153, 0), QColor(255, 255, 0),
                          QColor(0, 204, 0), QColor(0, 102, 255), QColor(102, 0, 204)};
  for (int k = 0; k < 6; ++k) {
    p.setPen(Stroke(bands[k], 12));
    p.setBrush(Qt::NoBrush);
    // The radius falls by 12 a band, which is the pen's width, so the bands touch without a gap:
    // the first covers radii 144 to 156, the second 132 to 144. The two numbers have to change
    // together.
    const qreal r = 150 - 12 * k;
    p.drawArc(QRectF(160 - r, 230 - r, 2 * r, 2 * r), 0, 180 * 16);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  for (const QPointF& c : {QPointF(40, 215), QPointF(280, 215)}) {
    p.drawEllipse(c, 40, 25);
    p.drawEllipse(c + QPointF(-25, 10), 30, 20);
    p.drawEllipse(c + QPointF(25, 12), 30, 20);
  }
  // The ground comes last because it cuts off the lower parts of the clouds, which reach down to y
  // = 247.
  p.fillRect(0, 236, 320, 20, QColor(51, 153, 0));
}

void Robot(QPainter& p) {
  p.fillRect(0, 0, 320, 256, QColor(255, 255, 255));
  p.setPen(Stroke(QColor(51, 51, 51), 3));
  p.setBrush(QColor(153, 153, 153));
  p.drawRect(QRectF(110, 40, 100, 80));
  p.drawRect(QRectF(95, 130, 130, 90));
  p.drawLine(QPointF(160, 40), QPointF(160, 15));
  p.setBrush(QColor(255, 0, 0));
  p.drawEllipse(QPointF(160, 12), 7, 7);
  p.setBrush(QColor(0, 255, 255));
  p.drawEllipse(QPointF(135, 75), 12, 12);
  p.drawEllipse(QPointF(185, 75), 12, 12);
  p.setBrush(QColor(51, 51, 51));
  p.drawRect(QRectF(135, 100, 50, 8));
  p.setPen(Stroke(QColor(102, 102, 102), 10));
  p.drawLine(QPointF(95, 145), QPointF(50, 190));
  p.drawLine(QPointF(225, 145), QPointF(270, 100));
  p.drawLine(QPointF(130, 220), QPointF(130, 250));
  p.drawLine(QPointF(190, 220), QPointF(190, 250));
  p.setPen(Stroke(QColor(51, 51, 51), 2));
  const QColor lights[] = {QColor(255, 255, 0), QColor(0, 204, 0), QColor(255, 0, 0)};
  for (int k = 0; k < 3; ++k) {
    p.setBrush(lights[k]);
    p.drawEllipse(QPointF(130 + 30 * k, 165), 9, 9);
  }
}

// Runs one drawing on a fresh canvas. The size has to match the loops in ToPalmPixels, which read
// 320 by 256 pixels.
QImage Paint(const Drawing& drawing) {
  QImage image(320, 256, QImage::Format_RGB32);
  // A new QImage holds uninitialised pixels, so a spot that a drawing leaves uncovered would
  // otherwise be random.
  image.fill(Qt::white);
  QPainter painter(&image);
  // Smoothed edges would bring in mixed colours, and ToPalmPixels would turn those into stray
  // table entries along the outlines.
  painter.setRenderHint(QPainter::Antialiasing, false);
  drawing(painter);
  return image;
}

// Each pixel becomes the nearest colour of the Palm system colour table.
fixture::Bytes ToPalmPixels(const QImage& image) {
  fixture::Bytes pixels(fixture::kPictureBytes);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 320; ++x) {
      const QRgb rgb = image.pixel(x, y);
      int best = 0;
      // Negative means that no entry has been compared yet, so entry 0 is taken whatever its
      // distance.
      long bestDistance = -1;
      for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = g_palmPalette[static_cast<std::size_t>(i)];
        const long dr = qRed(rgb) - e.red, dg = qGreen(rgb) - e.green, db = qBlue(rgb) - e.blue;
        // A squared distance in which green counts most and blue least: a difference of 10 costs
        // 400 in green and 200 in blue. The largest sum, 9 * 255 * 255 = 585225, fits a long, and
        // no root is needed because only the order matters.
        const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        // The comparison is strict, so of two equally near entries the one with the lower index
        // wins.
        if (bestDistance < 0 || distance < bestDistance) {
          bestDistance = distance;
          best = i;
        }
      }
      // Rows follow one another without padding, top row first: x = 5, y = 2 goes to index 645.
      pixels[static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(best);
    }
  }
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to exist before the drawings run, because Lettering uses fonts, and Qt needs the
  // application object for those.
  QGuiApplication app(argc, argv);
  const char* out = argc > 1 ? argv[1] : "samples/DaubrixProImagesHR.PDB";
  // The pictures are handed to the database builder in this order.
  const Drawing drawings[] = {Landscape, Face, Shapes, Lettering, House,   Flowers,
                              Sailboat,  Cat,  Night,  Aquarium,  Rainbow, Robot};
  std::vector<fixture::Bytes> pictures;
  for (const Drawing& drawing : drawings) pictures.push_back(ToPalmPixels(Paint(drawing)));
  const fixture::Bytes file = fixture::DatabaseBuilder::Standard(pictures);
  std::ofstream stream(out, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  // A stream that failed to open stays failed and write does nothing on it, so this one test
  // covers a bad path as well as a failed write.
  if (!stream) {
    std::fprintf(stderr, "cannot write %s\n", out);
    return 1;
  }
  return 0;
}
