// Draws the program's artwork: the button faces, the title banner, the logo, the about
// box picture and the application icon. Writes 24-bit uncompressed BMP files into
// <res>/bitmaps, the window's PNG icons into <res>/icons and the icons a desktop
// installs, one drawn for each size, into <data>/icons/<size>.png. The bitmaps and the
// window's icons are drawn a second time at twice the size for screens of more than one
// device pixel per logical pixel, as <name>@2x.bmp and <name>@2x.png.
//
//   cmake --build build/debug --target dxr_draw_artwork
//   QT_QPA_PLATFORM=offscreen build/debug/res/dxr_draw_artwork res data
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <functional>

namespace {

// The palette of the artwork.
const QColor kFace(239, 239, 239);  // the dialog's button face
// The two ends of the gradient that Panel() runs from the top of a button face to its bottom.
const QColor kPanelTop(252, 252, 252);
const QColor kPanelBottom(222, 226, 232);
const QColor kPanelEdge(160, 168, 180);
const QColor kBlue(0, 51, 204);
const QColor kBlueLight(51, 119, 255);
const QColor kInk(34, 34, 51);
const QColor kRed(204, 0, 0);
const QColor kYellow(255, 204, 0);
const QColor kGreen(0, 153, 51);

// The size is in pixels, not points, so a caption's size doesn't depend on the screen's
// resolution. At 2x the painter's own scale enlarges it along with everything else, and callers
// pass 1x sizes only.
QFont Font(const char* family, int pixels, bool bold, bool italic = false) {
  QFont font(QString::fromLatin1(family));
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setItalic(italic);
  font.setStyleStrategy(QFont::PreferAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

// Builds the whole file in memory, two headers and then the rows, and writes it in one go. The
// format holds no alpha, so any transparency in `source` is lost in the conversion. Returns false
// if the file can't be opened or takes fewer bytes than were built.
bool WriteBmp24(const QImage& source, const QString& path, int scale) {
  const QImage image = source.convertToFormat(QImage::Format_RGB888);
  const int w = image.width(), h = image.height();
  // BMP rows are padded to a multiple of four bytes. 23 pixels take 69 bytes: (69 + 3) & ~3 = 72,
  // so 3 bytes of padding; 140 pixels take 420, already a multiple, and stay 420.
  const int stride = (w * 3 + 3) & ~3;
  const quint32 pixelBytes = static_cast<quint32>(stride * h);
  QByteArray file;
  // BMP numbers are little-endian. Taking the bytes out by shifting, low byte first, gives the
  // same file whatever the byte order of the machine that runs this.
  auto put16 = [&file](quint32 v) {
    file.append(static_cast<char>(v & 0xFF));
    file.append(static_cast<char>((v >> 8) & 0xFF));
  };
  auto put32 = [&](quint32 v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  file.append("BM");
  // Size of the whole file: a 14-byte file header, a 40-byte info header and the pixels. For a 27
  // x 28 bitmap that is 54 + 84 * 28 = 2406.
  put32(14 + 40 + pixelBytes);
  put32(0);
  // Where the pixels start, counted from the start of the file. It is straight after the two
  // headers, as a 24-bit bitmap here has no colour table.
  put32(14 + 40);
  // The info header begins here with its own size; the fields up to the two closing zeros must add
  // up to these 40 bytes.
  put32(40);
  put32(static_cast<quint32>(w));
  put32(static_cast<quint32>(h));  // bottom row first
  // Colour planes, which the format fixes at 1, then bits per pixel.
  put16(1);
  put16(24);
  put32(0);  // uncompressed
  put32(pixelBytes);
  // Pixels per metre across, then down: 96 / 0.0254 is about 3780. At 2x it is 7560, so both
  // versions of a bitmap state the same physical size.
  put32(static_cast<quint32>(3780 * scale));  // 96 dots per inch at 1x
  put32(static_cast<quint32>(3780 * scale));
  // Colours in the table and colours that matter: zero, since there is no table.
  put32(0);
  put32(0);
  // The height above is positive, which tells a reader that the bottom row comes first, so the
  // rows have to be walked backwards.
  for (int y = h - 1; y >= 0; --y) {
    const uchar* row = image.constScanLine(y);
    // Starting from a zeroed line of `stride` bytes leaves the padding at zero; the loop below
    // fills only the first 3 * w bytes.
    QByteArray line(stride, '\0');
    for (int x = 0; x < w; ++x) {
      // Format_RGB888 keeps red first while BMP wants blue first, so the outer two bytes change
      // places.
      line[3 * x + 0] = static_cast<char>(row[3 * x + 2]);
      line[3 * x + 1] = static_cast<char>(row[3 * x + 1]);
      line[3 * x + 2] = static_cast<char>(row[3 * x + 0]);
    }
    file.append(line);
  }
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // write() gives -1 on an error and may give a smaller count, so comparing with the full size
  // catches both.
  return out.write(file) == file.size();
}

// A bitmap of w x h pixels at 1x, `scale` times as many each way.
QImage Canvas(int w, int h, const QColor& background, int scale) {
  QImage image(w * scale, h * scale, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it must be filled before anything is blended onto it.
  // For button faces the fill also shows outside the panel's rounded corners.
  image.fill(background);
  return image;
}

void Antialiased(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// Antialiased, drawing in the coordinates of the 1x bitmap.
void Start(QPainter& p, int scale) {
  Antialiased(p);
  // After this a pen of width 1 covers two device pixels at 2x, and gradients, fonts and paths
  // grow alike, so the drawing functions need no case for the scale.
  if (scale != 1) p.scale(scale, scale);
}

// A light, slightly raised panel with rounded corners.
void Panel(QPainter& p, const QRectF& r, qreal radius = 4) {
  QLinearGradient fill(r.topLeft(), r.bottomLeft());
  fill.setColorAt(0, kPanelTop);
  fill.setColorAt(1, kPanelBottom);
  p.setPen(QPen(kPanelEdge, 1));
  p.setBrush(fill);
  // The pen is centred on the outline, so the rectangle is drawn in by half a unit. For a panel
  // from x = 1 to 26 the outline runs from 1.5 to 25.5 and the edge fills 1 to 2 and 25 to 26
  // sharply, without spilling over two pixels.
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// ---- small pictures used on the faces ----------------------------------------------

// A framed little landscape: sky, sun, hills.
void LittlePicture(QPainter& p, const QRectF& r) {
  // Pen, brush and clip are all changed below. Callers go on drawing with their own, so the
  // matching restore() at the end must stay.
  p.save();
  p.setPen(QPen(QColor(90, 90, 90), 0.8));
  p.setBrush(Qt::white);
  p.drawRect(r);
  const QRectF in = r.adjusted(1.5, 1.5, -1.5, -1.5);
  // The sky, sun and hills are held inside the frame's line by this clip. It is set in the
  // painter's current coordinates, so it turns with the picture when the caller has rotated the
  // painter.
  p.setClipRect(in);
  QLinearGradient sky(in.topLeft(), in.bottomLeft());
  sky.setColorAt(0, QColor(102, 170, 255));
  sky.setColorAt(1, QColor(204, 230, 255));
  p.fillRect(in, sky);
  p.setPen(Qt::NoPen);
  p.setBrush(kYellow);
  // Both radii come from the height, which keeps the sun round whether the picture is wide or
  // tall.
  p.drawEllipse(QPointF(in.right() - in.width() * 0.28, in.top() + in.height() * 0.32),
                in.height() * 0.18, in.height() * 0.18);
  QPainterPath hills;
  // Two curves make the skyline, and the path then goes down and along the bottom edge so that it
  // can be filled. All points are fractions of the rectangle, as this is drawn both as a tiny 13 x
  // 10 picture and as the screen of Handheld().
  hills.moveTo(in.left(), in.bottom());
  hills.lineTo(in.left(), in.top() + in.height() * 0.70);
  hills.quadTo(in.left() + in.width() * 0.30, in.top() + in.height() * 0.35,
               in.left() + in.width() * 0.60, in.top() + in.height() * 0.72);
  hills.quadTo(in.left() + in.width() * 0.80, in.top() + in.height() * 0.55, in.right(),
               in.top() + in.height() * 0.66);
  hills.lineTo(in.right(), in.bottom());
  hills.closeSubpath();
  p.setBrush(kGreen);
  p.drawPath(hills);
  p.restore();
}

// Draws from back to front, each layer covering part of the one before. Pen and brush are left
// changed for the caller.
void Folder(QPainter& p, const QRectF& r) {
  // Back of the folder with its tab, a picture standing in it, the front flap.
  QPainterPath back;
  back.moveTo(r.left(), r.top() + 3);
  back.lineTo(r.left() + r.width() * 0.38, r.top() + 3);
  back.lineTo(r.left() + r.width() * 0.46, r.top() + 6);
  back.lineTo(r.right(), r.top() + 6);
  back.lineTo(r.right(), r.bottom());
  back.lineTo(r.left(), r.bottom());
  back.closeSubpath();
  p.setPen(QPen(QColor(153, 102, 0), 1));
  p.setBrush(QColor(255, 204, 51));
  p.drawPath(back);
  // The picture's lower end is meant to be hidden by the flap. In a folder 18 high it reaches from
  // 1 to about 12.2 below the top, and the flap starts at about 8.6.
  LittlePicture(p, QRectF(r.left() + 5, r.top() + 1, r.width() - 10, r.height() * 0.62));
  QPainterPath front;
  // The flap leans: its top edge is shifted right and its bottom edge left, so it goes one unit
  // outside `r` on either side. Leave that much room around a folder.
  front.moveTo(r.left() + 1, r.top() + r.height() * 0.48);
  front.lineTo(r.right() + 1, r.top() + r.height() * 0.48);
  front.lineTo(r.right() - 2, r.bottom());
  front.lineTo(r.left() - 1, r.bottom());
  front.closeSubpath();
  QLinearGradient flap(r.topLeft(), r.bottomLeft());
  flap.setColorAt(0, QColor(255, 230, 128));
  flap.setColorAt(1, QColor(255, 187, 34));
  // Only the brush is set; the flap's outline uses the brown pen chosen for the back, which
  // LittlePicture() has restored.
  p.setBrush(flap);
  p.drawPath(front);
}

// Sizes are mostly shares of `r`, but the cut corner is a fixed 3 units, which suits the 15 to 18
// units it is drawn at. Pen and brush are left changed.
void Disk(QPainter& p, const QRectF& r) {
  // A floppy disk: body, metal shutter, white label.
  QPainterPath body;
  body.moveTo(r.left(), r.top());
  body.lineTo(r.right() - 3, r.top());
  body.lineTo(r.right(), r.top() + 3);
  body.lineTo(r.right(), r.bottom());
  body.lineTo(r.left(), r.bottom());
  body.closeSubpath();
  QLinearGradient fill(r.topLeft(), r.bottomRight());
  fill.setColorAt(0, QColor(51, 102, 204));
  fill.setColorAt(1, QColor(0, 34, 136));
  p.setPen(QPen(QColor(0, 17, 85), 1));
  p.setBrush(fill);
  p.drawPath(body);
  const qreal w = r.width();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 205, 215));
  p.drawRect(QRectF(r.left() + w * 0.25, r.top() + 0.5, w * 0.48, r.height() * 0.32));
  p.setBrush(QColor(60, 70, 90));
  p.drawRect(QRectF(r.left() + w * 0.52, r.top() + 2, w * 0.12, r.height() * 0.22));
  p.setBrush(Qt::white);
  p.drawRoundedRect(
      QRectF(r.left() + w * 0.16, r.top() + r.height() * 0.50, w * 0.68, r.height() * 0.44), 1, 1);
  p.setPen(QPen(QColor(170, 180, 200), 0.8));
  for (int k = 1; k <= 2; ++k) {
    // The two lines on the label fall at 0.64 and 0.78 of the height, inside the label's 0.50 to
    // 0.94.
    const qreal y = r.top() + r.height() * (0.50 + 0.14 * k);
    p.drawLine(QPointF(r.left() + w * 0.24, y), QPointF(r.left() + w * 0.76, y));
  }
}

// Draws the words twice: a translucent white copy one unit lower, then the coloured one over it,
// so they look pressed into the face. The order matters, as the light copy would otherwise veil
// the letters. The painter's font and pen stay changed.
void FaceText(QPainter& p, const QRectF& r, const QString& text, int pixels, const QColor& color,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  p.setFont(Font("Liberation Sans", pixels, true));
  p.setPen(QColor(255, 255, 255, 180));
  p.drawText(r.translated(0, 1), align, text);
  p.setPen(color);
  p.drawText(r, align, text);
}

// ---- the bitmaps ----------------------------------------------------------------------

QImage SmallArrow(bool left, int scale) {
  QImage image = Canvas(27, 28, kFace, scale);
  QPainter p(&image);
  Start(p, scale);
  Panel(p, QRectF(1, 1, 25, 26), 5);
  QPainterPath arrow;
  // Points right; mirrored for left.
  arrow.moveTo(7, 11);
  arrow.lineTo(13, 11);
  arrow.lineTo(13, 6.5);
  arrow.lineTo(20.5, 14);
  arrow.lineTo(13, 21.5);
  arrow.lineTo(13, 17);
  arrow.lineTo(7, 17);
  arrow.closeSubpath();
  // Maps x to 27 - x, the canvas being 27 wide: the point at 20.5 goes to 6.5 and the tail at 7 to
  // 20. Only the path is mirrored, not the painter, so the panel is the same for both directions.
  // The 27 must follow the canvas width.
  if (left) arrow = QTransform(-1, 0, 0, 1, 27, 0).map(arrow);
  QLinearGradient fill(0, 6, 0, 22);
  fill.setColorAt(0, kBlueLight);
  fill.setColorAt(1, kBlue);
  p.setPen(QPen(QColor(0, 34, 136), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(fill);
  p.drawPath(arrow);
  return image;
}

QImage TallTriangle(bool left, int scale) {
  QImage image = Canvas(23, 64, kFace, scale);
  QPainter p(&image);
  Start(p, scale);
  QPainterPath triangle;
  triangle.moveTo(5, 6);
  triangle.lineTo(19, 32);
  triangle.lineTo(5, 58);
  triangle.closeSubpath();
  // The same mirroring for a canvas 23 wide: the point at 19 goes to 4. The slanting gradient
  // below is not mirrored, so both triangles are lit from the upper left.
  if (left) triangle = QTransform(-1, 0, 0, 1, 23, 0).map(triangle);
  QLinearGradient fill(0, 6, 23, 58);
  fill.setColorAt(0, kBlueLight);
  fill.setColorAt(1, kBlue);
  p.setPen(QPen(QColor(0, 34, 136), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(fill);
  p.drawPath(triangle);
  return image;
}

// `icon` is called after the panel is drawn and before the words, with the painter in 1x
// coordinates. It should stay left of x = 38, where the words begin. It needn't restore pen or
// brush, as FaceText() sets what it uses, but a changed transform or clip would carry over to the
// words.
QImage WideFace(const QString& words, const std::function<void(QPainter&)>& icon, int scale) {
  QImage image = Canvas(140, 28, kFace, scale);
  QPainter p(&image);
  Start(p, scale);
  Panel(p, QRectF(1, 1, 138, 26), 5);
  icon(p);
  FaceText(p, QRectF(38, 1, 100, 26), words, 14, kBlue);
  return image;
}

QImage OpenFace(int scale) {
  return WideFace(
      QStringLiteral("Open Images"), [](QPainter& p) { Folder(p, QRectF(8, 5, 24, 18)); }, scale);
}

QImage SaveFace(int scale) {
  return WideFace(
      QStringLiteral("Save Image"), [](QPainter& p) { Disk(p, QRectF(10, 5, 18, 18)); }, scale);
}

// Laid out separately from WideFace(): the words start at 34 instead of 38 and are 13 pixels high
// instead of 14, which leaves the longer caption more room.
QImage SaveAllFace(int scale) {
  QImage image = Canvas(140, 28, kFace, scale);
  QPainter p(&image);
  Start(p, scale);
  Panel(p, QRectF(1, 1, 138, 26), 5);
  // Two small pictures fanned out behind the disk.
  p.save();
  // Moving the origin first makes the picture turn about the point (11, 13); the rectangle below
  // is given around that point. The save() and restore() pairs keep the second tilt from adding to
  // the first.
  p.translate(11, 13);
  p.rotate(-14);
  LittlePicture(p, QRectF(-6, -9, 13, 10));
  p.restore();
  p.save();
  p.translate(19, 10);
  p.rotate(10);
  LittlePicture(p, QRectF(-6, -7, 13, 10));
  p.restore();
  // Comes after both pictures so that it covers their lower parts.
  Disk(p, QRectF(12, 9, 15, 15));
  FaceText(p, QRectF(34, 1, 104, 26), QStringLiteral("Save All Images"), 13, kBlue);
  return image;
}

QImage WordFace(const QString& word, int scale) {
  QImage image = Canvas(80, 28, kFace, scale);
  QPainter p(&image);
  Start(p, scale);
  Panel(p, QRectF(1, 1, 78, 26), 5);
  FaceText(p, QRectF(1, 1, 78, 26), word, 15, kInk, Qt::AlignCenter);
  return image;
}

// "Daubrix" in a slanted, blue-to-violet lettering with a soft shadow.
QPainterPath ProductLettering(const QPointF& baseline, int pixels) {
  QPainterPath path;
  // The letters are taken as outlines rather than drawn as text, so DrawLettering() can shift them
  // for a shadow, fill them with a gradient and stroke their edges.
  path.addText(baseline, Font("Liberation Serif", pixels, true, true), QStringLiteral("Daubrix"));
  return path;
}

void DrawLettering(QPainter& p, const QPainterPath& path) {
  // The gradient is stretched over the lettering's own bounds, so the colours run from corner to
  // corner at whatever size it is set.
  const QRectF box = path.boundingRect();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 60, 60));
  p.drawPath(path.translated(1.5, 1.5));
  QLinearGradient fill(box.topLeft(), box.bottomRight());
  fill.setColorAt(0, QColor(0, 102, 255));
  fill.setColorAt(0.55, QColor(51, 0, 204));
  fill.setColorAt(1, QColor(153, 0, 153));
  p.setPen(QPen(QColor(0, 0, 85), 0.8));
  p.setBrush(fill);
  p.drawPath(path);
}

// A brush stroke in the three paint colours under the lettering.
void Swoosh(QPainter& p, const QPointF& from, const QPointF& to, qreal bow) {
  const QColor colours[] = {kRed, kYellow, QColor(0, 102, 255)};
  for (int k = 0; k < 3; ++k) {
    QPainterPath stroke;
    stroke.moveTo(from + QPointF(0, 2.2 * k));
    // `bow` moves the control point, and a quadratic curve goes only half as far: in the banner a
    // bow of 4 lowers the middle by 2. The strokes lie 2.2 apart with a pen of 2, so a thin gap
    // shows between them; the lowest reaches about 33.4 of the banner's 34.
    stroke.quadTo((from + to) / 2 + QPointF(0, bow + 2.2 * k), to + QPointF(0, 2.2 * k));
    p.setPen(QPen(colours[k], 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(stroke);
  }
}

QImage TitleBanner(int scale) {
  QImage image = Canvas(254, 34, Qt::white, scale);
  QPainter p(&image);
  Start(p, scale);
  // Drawn before the lettering, which has to lie over the stroke.
  Swoosh(p, QPointF(6, 25), QPointF(118, 27), 4);
  DrawLettering(p, ProductLettering(QPointF(4, 25), 29));
  p.setFont(Font("Liberation Sans", 13, true));
  p.setPen(kInk);
  p.drawText(QRectF(124, 3, 128, 16), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Zerevor Erivaz"));
  p.setFont(Font("Liberation Sans", 12, false));
  p.setPen(QColor(204, 0, 0));
  // This box overlaps the one above by two units, but the text is centred in each, which puts the
  // lines around y = 11 and y = 24.5.
  p.drawText(QRectF(124, 17, 128, 15), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("1.0beta"));
  return image;
}

// A handheld whose screen shows a painted landscape, with a paint brush across it.
void Handheld(QPainter& p, const QRectF& r) {
  QLinearGradient body(r.topLeft(), r.topRight());
  body.setColorAt(0, QColor(110, 118, 130));
  body.setColorAt(0.5, QColor(170, 178, 190));
  body.setColorAt(1, QColor(96, 104, 116));
  p.setPen(QPen(QColor(40, 44, 52), 1));
  p.setBrush(body);
  p.drawRoundedRect(r, r.width() * 0.16, r.width() * 0.16);
  const QRectF screen(r.left() + r.width() * 0.14, r.top() + r.height() * 0.10, r.width() * 0.72,
                      r.height() * 0.58);
  LittlePicture(p, screen);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 66, 76));
  const qreal y = r.top() + r.height() * 0.80;
  for (int k = 0; k < 4; ++k) {
    // Four buttons at 0.2, 0.4, 0.6 and 0.8 of the width; the radius comes from the width both
    // ways, so they are round.
    p.drawEllipse(QPointF(r.left() + r.width() * (0.2 + 0.2 * k), y), r.width() * 0.06,
                  r.width() * 0.06);
  }
}

// The brush is laid out along the x axis with its tip at the origin and every measure a share of
// `length`, then turned about the tip. As y grows downwards, a negative angle raises the handle to
// the right.
void Brush(QPainter& p, const QPointF& tip, qreal angle, qreal length) {
  p.save();
  // Has to come before the rotation: the other way round, `tip` itself would be turned about the
  // painter's origin.
  p.translate(tip);
  p.rotate(angle);
  // Bristles with paint on the tip, the ferrule, the handle.
  QPainterPath bristles;
  bristles.moveTo(0, 0);
  bristles.quadTo(length * 0.10, -length * 0.07, length * 0.22, -length * 0.055);
  bristles.lineTo(length * 0.22, length * 0.055);
  bristles.quadTo(length * 0.10, length * 0.07, 0, 0);
  p.setPen(QPen(QColor(80, 0, 0), 0.8));
  p.setBrush(kRed);
  p.drawPath(bristles);
  p.setBrush(QColor(200, 205, 215));
  p.setPen(QPen(QColor(90, 95, 105), 0.8));
  p.drawRect(QRectF(length * 0.22, -length * 0.06, length * 0.16, length * 0.12));
  QLinearGradient handle(0, -length * 0.05, 0, length * 0.05);
  handle.setColorAt(0, QColor(255, 170, 60));
  handle.setColorAt(1, QColor(180, 90, 0));
  p.setBrush(handle);
  p.setPen(QPen(QColor(110, 50, 0), 0.8));
  QPainterPath stick;
  stick.moveTo(length * 0.38, -length * 0.045);
  stick.lineTo(length, -length * 0.03);
  stick.quadTo(length * 1.03, 0, length, length * 0.03);
  stick.lineTo(length * 0.38, length * 0.045);
  stick.closeSubpath();
  p.drawPath(stick);
  p.restore();
}

QImage Logo(int scale) {
  QImage image = Canvas(100, 64, Qt::white, scale);
  QPainter p(&image);
  Start(p, scale);
  // The gradient is a circle of radius 46, while the ellipse filled with it is only 30 high each
  // way. The glow thus fades to white at the left and right but ends slightly tinted at the top
  // and bottom.
  QRadialGradient glow(QPointF(50, 30), 46);
  glow.setColorAt(0, QColor(220, 232, 255));
  glow.setColorAt(1, QColor(255, 255, 255));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(QPointF(50, 30), 46, 30);
  Handheld(p, QRectF(30, 4, 34, 50));
  // The tip lies on the handheld's screen, which spans about 35 to 59 across and 9 to 38 down, and
  // the handle ends near (88, 2), just inside the canvas.
  Brush(p, QPointF(52, 30), -38, 46);
  p.setFont(Font("Liberation Sans", 10, true));
  p.setPen(kBlue);
  p.drawText(QRectF(0, 52, 100, 12), Qt::AlignCenter, QStringLiteral("DAUBRIX-PRO"));
  return image;
}

// A right hand drawing with a stylus: palm and back, thumb, index finger along the
// stylus, the other fingers curled under.
void DrawingHand(QPainter& p) {
  // All coordinates are fixed for the 320 x 206 picture of AboutPicture(). Depth comes only from
  // the drawing order: stylus, curled fingers, back of the hand, index finger, thumb and last the
  // cuff, each hiding what lies under it.
  const QColor skin(255, 214, 170), skinShade(230, 170, 120), outline(120, 70, 40);
  QPen edge(outline, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

  // Stylus first; the fingers lie over it.
  p.save();
  p.translate(170, 152);
  // The stylus is laid out along the x axis with its point at (-6, 0). Turned by -52 degrees about
  // (170, 152), the point lands near (166, 157), beside (160, 160), where the waves in
  // AboutPicture() end. Move the two together.
  p.rotate(-52);
  QLinearGradient barrel(0, -5, 0, 5);
  barrel.setColorAt(0, QColor(90, 110, 140));
  barrel.setColorAt(0.5, QColor(200, 210, 225));
  barrel.setColorAt(1, QColor(60, 72, 96));
  p.setPen(QPen(QColor(30, 36, 48), 1.2));
  p.setBrush(barrel);
  p.drawRoundedRect(QRectF(10, -4.5, 78, 9), 4, 4);
  QPainterPath tip;
  tip.moveTo(10, -4.5);
  tip.lineTo(-6, 0);
  tip.lineTo(10, 4.5);
  tip.closeSubpath();
  p.setBrush(QColor(40, 44, 52));
  p.drawPath(tip);
  p.restore();

  // Curled fingers under the hand.
  p.setPen(edge);
  QLinearGradient curl(180, 150, 230, 190);
  curl.setColorAt(0, skin);
  curl.setColorAt(1, skinShade);
  p.setBrush(curl);
  for (int k = 0; k < 3; ++k) {
    QPainterPath finger;
    // Each finger is 14 further right and 9 lower than the last, from (198, 150) to (226, 168),
    // and overlaps the one before it.
    const qreal x = 198 + 14 * k, y = 150 + 9 * k;
    finger.moveTo(x, y);
    finger.cubicTo(x - 14, y + 10, x - 8, y + 30, x + 10, y + 26);
    finger.cubicTo(x + 20, y + 22, x + 22, y + 10, x + 16, y + 2);
    finger.closeSubpath();
    p.drawPath(finger);
  }

  // Back of the hand and the wrist.
  QPainterPath hand;
  hand.moveTo(186, 138);
  hand.cubicTo(200, 112, 236, 96, 262, 104);
  hand.cubicTo(286, 112, 304, 134, 316, 150);
  hand.lineTo(316, 206);
  hand.lineTo(262, 206);
  hand.cubicTo(254, 188, 236, 176, 214, 170);
  hand.cubicTo(200, 166, 188, 156, 186, 138);
  hand.closeSubpath();
  QLinearGradient back(190, 100, 300, 200);
  back.setColorAt(0, skin);
  back.setColorAt(1, skinShade);
  p.setBrush(back);
  p.drawPath(hand);

  // Index finger along the stylus.
  QPainterPath index;
  index.moveTo(202, 122);
  index.cubicTo(196, 114, 186, 110, 176, 116);
  index.cubicTo(168, 122, 162, 130, 160, 138);
  index.cubicTo(158, 146, 166, 150, 172, 144);
  index.cubicTo(178, 138, 186, 134, 196, 138);
  index.closeSubpath();
  p.setBrush(skin);
  p.drawPath(index);
  // Fingernail.
  p.setPen(QPen(outline, 1));
  p.setBrush(QColor(255, 232, 214));
  p.drawEllipse(QPointF(166, 135), 4.5, 3.2);

  // Thumb pressing the stylus from below.
  QPainterPath thumb;
  thumb.moveTo(214, 168);
  thumb.cubicTo(200, 172, 184, 170, 176, 162);
  thumb.cubicTo(170, 156, 174, 148, 182, 150);
  thumb.cubicTo(192, 152, 204, 152, 216, 150);
  thumb.closeSubpath();
  p.setPen(edge);
  p.setBrush(skin);
  p.drawPath(thumb);

  // Knuckle lines.
  p.setPen(QPen(skinShade.darker(115), 1.2, Qt::SolidLine, Qt::RoundCap));
  // drawArc() counts in sixteenths of a degree, anticlockwise from three o'clock. From 200 through
  // 120 degrees passes the lowest point at 270, so each knuckle is a shallow line bending
  // downwards.
  p.drawArc(QRectF(214, 118, 18, 10), 200 * 16, 120 * 16);
  p.drawArc(QRectF(238, 116, 18, 10), 200 * 16, 120 * 16);
  // Cuff.
  QLinearGradient cuff(270, 150, 316, 206);
  cuff.setColorAt(0, QColor(51, 102, 204));
  cuff.setColorAt(1, QColor(0, 34, 136));
  p.setPen(QPen(QColor(0, 17, 85), 1.4));
  p.setBrush(cuff);
  QPainterPath sleeve;
  // Covers the wrist's raw end, which stops at x = 316, and runs on to the picture's right edge at
  // 320.
  sleeve.moveTo(292, 132);
  sleeve.cubicTo(300, 150, 306, 176, 300, 206);
  sleeve.lineTo(320, 206);
  sleeve.lineTo(320, 124);
  sleeve.closeSubpath();
  p.drawPath(sleeve);
}

QImage AboutPicture(int scale) {
  QImage image = Canvas(320, 206, Qt::white, scale);
  QPainter p(&image);
  Start(p, scale);
  QLinearGradient paper(0, 0, 0, 206);
  paper.setColorAt(0, QColor(255, 255, 255));
  paper.setColorAt(1, QColor(232, 238, 250));
  // image.rect() is in device pixels, so at 2x it reaches twice past the picture in these
  // coordinates and is cut off at the edge. The gradient's end at 206 is in 1x units and fits both
  // scales.
  p.fillRect(image.rect(), paper);

  // The line the stylus is drawing: a wave in the paint colours ending at its tip.
  const QColor colours[] = {kRed, kYellow, kGreen, QColor(0, 102, 255)};
  for (int k = 0; k < 4; ++k) {
    QPainterPath wave;
    wave.moveTo(14, 150 + 5 * k);
    // The four lines run 5 apart until x = 128 and then close up: the last control points are 3
    // apart and all end at (160, 160), at the stylus.
    wave.cubicTo(50, 110 + 5 * k, 90, 190 + 5 * k, 128, 160 + 5 * k);
    wave.cubicTo(142, 150 + 5 * k, 152, 156 + 3 * k, 160, 160);
    p.setPen(QPen(colours[k], 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
  }
  // After the waves, so that the hand and stylus lie over their ends.
  DrawingHand(p);

  DrawLettering(p, ProductLettering(QPointF(14, 58), 52));
  p.setFont(Font("Liberation Sans", 26, true, true));
  p.setPen(kRed);
  p.drawText(QRectF(196, 22, 120, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("-PRO"));
  p.setFont(Font("Liberation Sans", 13, true));
  p.setPen(kInk);
  p.drawText(QRectF(16, 66, 300, 18), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Zerevor Erivaz 1.0beta"));
  p.setFont(Font("Liberation Sans", 11, false));
  p.setPen(QColor(85, 85, 102));
  p.drawText(QRectF(16, 84, 300, 16), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Paint on your Palm"));
  return image;
}

// The drawing is laid out on a 32 x 32 grid and drawn anew for each size rather than resampled:
// size 16 gives a scale of 0.5, 24 gives 0.75 and 256 gives 8. Start() takes whole scales only,
// hence the scaling here.
QImage Icon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  Antialiased(p);
  const qreal s = size / 32.0;
  p.scale(s, s);
  Handheld(p, QRectF(6, 1.5, 20, 29));
  Brush(p, QPointF(15, 17), -40, 24);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt needs the application object before fonts can be used, so it must exist before anything is
  // drawn.
  QGuiApplication app(argc, argv);
  const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("res");
  const QString data = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("data");
  // mkpath() also makes missing parents and is content with a folder that exists. Its result isn't
  // looked at; a folder that can't be made shows up below as files that can't be written.
  QDir().mkpath(root + "/bitmaps");
  QDir().mkpath(root + "/icons");
  QDir().mkpath(data + "/icons");

  struct Bitmap {
    int id;
    std::function<QImage(int scale)> draw;
  };
  const Bitmap bitmaps[] = {
      {156, [](int s) { return SmallArrow(true, s); }},
      {153, [](int s) { return SmallArrow(false, s); }},
      {148, [](int s) { return TallTriangle(true, s); }},
      {147, [](int s) { return TallTriangle(false, s); }},
      {151, OpenFace},
      {150, SaveFace},
      {152, SaveAllFace},
      {155, [](int s) { return WordFace(QStringLiteral("Exit"), s); }},
      {154, [](int s) { return WordFace(QStringLiteral("About"), s); }},
      {1011, TitleBanner},
      {140, Logo},
      {136, AboutPicture},
  };
  // Cleared by any failed write, but the loops go on, so one run attempts every file and the exit
  // status still tells of the failure.
  bool ok = true;
  for (const Bitmap& bitmap : bitmaps) {
    for (const int scale : {1, 2}) {
      const QString path = QStringLiteral("%1/bitmaps/%2%3.bmp")
                               .arg(root)
                               .arg(bitmap.id)
                               .arg(scale == 1 ? QString() : QStringLiteral("@2x"));
      if (!WriteBmp24(bitmap.draw(scale), path, scale)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ok = false;
      }
    }
  }
  // Icon 128: 16 x 16 in full colour, 32 x 32 in 256 colours; each also at 2x.
  for (const int scale : {1, 2}) {
    const QString suffix = scale == 1 ? QString() : QStringLiteral("@2x");
    const QImage small = Icon(16 * scale).convertToFormat(QImage::Format_ARGB32);
    // ThresholdDither takes the nearest of the palette's colours instead of scattering dots, which
    // would show badly in so small a picture.
    const QImage large =
        Icon(32 * scale)
            .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    // save() stands before `&& ok` on purpose: with the two swapped, an earlier failure would keep
    // this file from being written at all.
    ok = small.save(root + "/icons/128-16" + suffix + ".png") && ok;
    ok = large.save(root + "/icons/128-32" + suffix + ".png") && ok;
  }
  // The desktop's icons, in full colour with transparency.
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const QString path = QStringLiteral("%1/icons/%2.png").arg(data).arg(size);
    if (!Icon(size).convertToFormat(QImage::Format_ARGB32).save(path)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
