// Draws every picture of the embedded resource bundle: the title-bar icons,
// the program icon (.ico and .icns) and the 109 trait pictures.
//
//   generate_pictures <resources dir> [--sheet <contact sheet.png>] [--desktop-icons <dir>]
//
// --desktop-icons writes the program icon as <dir>/hicolor/<N>x<N>/apps/dynast.png
// for the sizes desktops look up.
//
// Everything is painted here with QPainter; no font is used for the pictures
// themselves, so the output does not depend on the fonts of the machine. The
// optional contact sheet shows every trait picture at the size the trait
// buttons use, on the trait pages' grey, plain and with the checked fill.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>
#include <QTextStream>
#include <QtEndian>
#include <QtMath>

#include <functional>
#include <map>
#include <vector>

namespace {

using Glyph = std::function<void(QPainter &)>;

// The default colour of the drawing helpers below.
const QColor ink(250, 246, 236);
const QColor shade(0, 0, 0, 90);

// Round caps reach half the width past both ends: a line of width 4 from x = 14 to x = 22 covers
// 12 to 24. Coordinates near the badge's rim have to allow for that.
QPen pen(qreal width, const QColor &color = ink)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Leaves its pen set on the painter, as do disc() and ring(). A glyph that calls drawEllipse() or
// drawPath() itself after a helper therefore sets its own pen and brush first.
void line(QPainter &p, qreal x1, qreal y1, qreal x2, qreal y2, qreal width,
          const QColor &color = ink)
{
    p.setPen(pen(width, color));
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// The pen is switched off so that r is the exact outer radius. It stays off afterwards, together
// with the new brush.
void disc(QPainter &p, qreal x, qreal y, qreal r, const QColor &color = ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(x, y), r, r);
}

// The stroke lies half inside and half outside r: radius 15 with width 4 covers the distances 13
// to 17 from the centre.
void ring(QPainter &p, qreal x, qreal y, qreal r, qreal width, const QColor &color = ink)
{
    p.setPen(pen(width, color));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(x, y), r, r);
}

// fillPath() uses neither the painter's pen nor its brush and leaves both as they were, so fills
// can be mixed freely with code that has set them.
void fill(QPainter &p, const QPainterPath &path, const QColor &color = ink)
{
    p.fillPath(path, color);
}

void strokePath(QPainter &p, const QPainterPath &path, qreal width, const QColor &color = ink)
{
    p.strokePath(path, pen(width, color));
}

// The outline is closed explicitly because addPolygon() leaves it open. A fill would look the
// same, but a glyph that also strokes the shape, such as "wrathful", would miss its last edge.
QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QVector<QPointF>(points)));
    path.closeSubpath();
    return path;
}

QPainterPath circlePath(qreal x, qreal y, qreal r)
{
    QPainterPath path;
    path.addEllipse(QPointF(x, y), r, r);
    return path;
}

// A drop with its tip at (cx, top) and a round belly of radius r, whose centre is 2.3 * r below
// the tip; the whole is 3.3 * r high. For dropPath(25, 7, 12) the centre is at y = 34.6 and the
// lowest point at 46.6.
QPainterPath dropPath(qreal cx, qreal top, qreal r)
{
    const qreal cy = top + 2.3 * r;
    QPainterPath path;
    path.moveTo(cx, top);
    path.cubicTo(cx + 0.3 * r, top + 0.9 * r, cx + r, cy - 0.7 * r, cx + r, cy);
    // Qt counts positive angles counter-clockwise, so a sweep of -180 from the right-hand side
    // runs through the bottom to the left-hand side, where the closing curve begins.
    path.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), 0, -180);
    path.cubicTo(cx - r, cy - 0.7 * r, cx - 0.3 * r, top + 0.9 * r, cx, top);
    return path;
}

// The two halves mirror each other around x = 25, control points included (6 and 44, 9 and 41).
// The notch is at (25, 18) and the tip at (25, 39). Change a point on one side only together with
// its partner.
QPainterPath heartPath()
{
    QPainterPath path;
    path.moveTo(25, 39);
    path.cubicTo(6, 27, 9, 11, 18, 11.5);
    path.cubicTo(22, 12, 24.5, 15, 25, 18);
    path.cubicTo(25.5, 15, 28, 12, 32, 11.5);
    path.cubicTo(41, 11, 44, 27, 25, 39);
    return path;
}

// dy shifts the whole cloud. Its flat base ends at y = 29 + dy, and callers draw below that: with
// dy = -3 the base ends at 26, and the rain of "depressed_genetic" starts at 32.
QPainterPath cloudPath(qreal dy)
{
    QPainterPath path = circlePath(19, 21 + dy, 7);
    path = path.united(circlePath(28, 17 + dy, 8));
    path = path.united(circlePath(35, 23 + dy, 6));
    path.addRoundedRect(QRectF(12, 21 + dy, 29, 8), 4, 4);
    return path.simplified();
}

// Walks 2 * points corners, the even ones on the outer radius and the odd ones on the inner, 180 /
// points degrees apart. y grows downwards, so the default turn of -90 puts the first tip straight
// up. starPath(25, 25, 17, 8, 9) has 18 corners 20 degrees apart, beginning at (25, 8).
QPainterPath starPath(qreal cx, qreal cy, qreal outer, qreal inner, int points, qreal turn = -90)
{
    QPolygonF poly;
    for (int i = 0; i < 2 * points; ++i) {
        const qreal r = i % 2 ? inner : outer;
        const qreal a = qDegreesToRadians(turn + i * 180.0 / points);
        poly << QPointF(cx + r * qCos(a), cy + r * qSin(a));
    }
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    return path;
}

// Four tips joined by curves that bend in towards the centre. k sets how close the control points
// come to it: at r = 15 they are 2.7 away on both axes, and a larger factor would make a fatter
// star.
QPainterPath sparklePath(qreal cx, qreal cy, qreal r)
{
    QPainterPath path;
    const qreal k = 0.18 * r;
    path.moveTo(cx, cy - r);
    path.quadTo(cx + k, cy - k, cx + r, cy);
    path.quadTo(cx + k, cy + k, cx, cy + r);
    path.quadTo(cx - k, cy + k, cx - r, cy);
    path.quadTo(cx - k, cy - k, cx, cy - r);
    return path;
}

// The body ends at y = 32 and the tail runs down to (13, 40). Joining them gives one outline
// without a seam. The marks that glyphs put into the bubble stay between 10 and 32.
QPainterPath bubblePath()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(8, 10, 34, 22), 9, 9);
    path = path.united(polygon({{15, 28}, {13, 40}, {25, 29}}));
    return path.simplified();
}

// A sword drawn upright around the origin, tip up, about 40 long.
void sword(QPainter &p, qreal angle, const QColor &blade = ink, const QColor &hilt = ink)
{
    // The sword is rotated around its own origin and then moved to the middle of the canvas,
    // because the painter applies the call made last first. At 45 degrees the tip (0, -19) lands
    // at about (38.4, 11.6), the upper right. save() and restore() let "martial_prowess" draw two
    // swords at different angles in a row.
    p.save();
    p.translate(25, 25);
    p.rotate(angle);
    fill(p, polygon({{-3.2, 6}, {-3.2, -14}, {0, -19}, {3.2, -14}, {3.2, 6}}), blade);
    fill(
        p,
        [] {
            QPainterPath guard;
            guard.addRoundedRect(QRectF(-9, 5.5, 18, 4.5), 2, 2);
            return guard;
        }(),
        hilt);
    line(p, 0, 11, 0, 16, 4.5, hilt);
    disc(p, 0, 18.5, 3, hilt);
    p.restore();
}

// A quadratic curve goes only halfway to its control point, so the lids peak at y = 16.5 and 33.5,
// not at 8 and 42. An iris of radius 7 around (25, 25) just fits between them.
QPainterPath eyePath()
{
    QPainterPath path;
    path.moveTo(8, 25);
    path.quadTo(25, 8, 42, 25);
    path.quadTo(25, 42, 8, 25);
    return path;
}

// Head 10, gap 2 and body 18 add up to 30, times the scale, measured down from top. The dwarf,
// figure(25, 24, 0.6), is 18 high and ends at y = 42, on the ground line drawn there.
void figure(QPainter &p, qreal cx, qreal top, qreal scale, const QColor &color = ink)
{
    // A bold person silhouette: head over a rounded body, 'scale' = 1 is 30 high.
    const qreal headR = 5 * scale;
    disc(p, cx, top + headR, headR, color);
    QPainterPath body;
    const qreal w = 18 * scale, h = 18 * scale, y = top + 2 * headR + 2 * scale;
    body.addRoundedRect(QRectF(cx - w / 2, y, w, h), 6 * scale, 6 * scale);
    fill(p, body, color);
}

// ---------------------------------------------------------------------------
// Personality glyphs

const QColor gold(255, 206, 84);
const QColor goldDark(170, 120, 30);
const QColor pink(240, 96, 126);
const QColor iceBlue(180, 228, 255);
const QColor leafGreen(150, 226, 120);

// Maps a trait key to the function that paints its symbol. The functions use a 50 x 50 box and are
// called after the badge has been painted, so any gap in a symbol shows the badge. They may leave
// the painter's pen and brush changed, since each picture has a painter of its own. The keys must
// agree with personalityOrder in traitPictures(), which looks them up with at().
std::map<QString, Glyph> personalityGlyphs()
{
    std::map<QString, Glyph> g;
    g["ambitious"] = [](QPainter &p) {
        fill(p, polygon({{10, 35}, {10, 17}, {17.5, 25}, {25, 11}, {32.5, 25}, {40, 17}, {40, 35}}),
             gold);
        fill(p, polygon({{10, 36}, {40, 36}, {40, 40}, {10, 40}}), gold);
        disc(p, 25, 30, 2.8, QColor(200, 40, 60));
    };
    g["arbitrary"] = [](QPainter &p) {
        QPainterPath die;
        die.addRoundedRect(QRectF(12, 12, 26, 26), 5, 5);
        fill(p, die);
        const QColor dot(40, 40, 40);
        for (const QPointF &pt : {QPointF(18.5, 18.5), QPointF(31.5, 31.5), QPointF(25, 25),
                                  QPointF(31.5, 18.5), QPointF(18.5, 31.5)})
            disc(p, pt.x(), pt.y(), 2.8, dot);
    };
    g["arrogant"] = [](QPainter &p) {
        // A hand mirror.
        line(p, 25, 31, 25, 42, 6);
        p.setPen(pen(4));
        p.setBrush(QColor(170, 210, 240));
        p.drawEllipse(QPointF(25, 19), 9, 10);
        line(p, 21, 15, 23, 13, 2.5, Qt::white);
    };
    g["brave"] = [](QPainter &p) { sword(p, 45); };
    g["callous"] = [](QPainter &p) {
        // Three bars through the centre, 60 degrees apart, make the six arms. The inner loop adds
        // a pair of barbs to both ends of each bar, starting 9 from the centre.
        for (int i = 0; i < 3; ++i) {
            p.save();
            p.translate(25, 25);
            p.rotate(i * 60);
            line(p, 0, -15, 0, 15, 4, iceBlue);
            for (int s : {-1, 1}) {
                line(p, 0, s * 9, -5, s * 13.5, 3, iceBlue);
                line(p, 0, s * 9, 5, s * 13.5, 3, iceBlue);
            }
            p.restore();
        }
    };
    g["calm"] = [](QPainter &p) {
        // Three equal waves 8 apart. The control points lie 5 above the line in the first half and
        // 5 below it in the second, so the curve passes through y at x = 25.
        for (qreal y : {17.0, 25.0, 33.0}) {
            QPainterPath wave;
            wave.moveTo(11, y);
            wave.cubicTo(15, y - 5, 20, y - 5, 25, y);
            wave.cubicTo(30, y + 5, 35, y + 5, 39, y);
            strokePath(p, wave, 4, iceBlue);
        }
    };
    g["chaste"] = [](QPainter &p) {
        // Five petals, 72 degrees apart. Each ellipse reaches from 0.5 to 16.5 from the centre, so
        // the petals meet in the middle, where the gold disc painted last covers the join.
        for (int i = 0; i < 5; ++i) {
            p.save();
            p.translate(25, 25);
            p.rotate(i * 72);
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(QPointF(0, -8.5), 5, 8);
            p.restore();
        }
        disc(p, 25, 25, 4.5, gold);
    };
    g["compassionate"] = [](QPainter &p) {
        p.setPen(pen(2.5));
        p.setBrush(pink);
        p.drawPath(heartPath());
    };
    g["content"] = [](QPainter &p) {
        disc(p, 18.5, 19, 3.2);
        disc(p, 31.5, 19, 3.2);
        QPainterPath smile;
        smile.moveTo(14, 27);
        smile.quadTo(25, 41, 36, 27);
        strokePath(p, smile, 4.5);
    };
    g["craven"] = [](QPainter &p) {
        line(p, 15, 11, 15, 41, 4);
        QPainterPath flag;
        flag.moveTo(16, 12);
        flag.cubicTo(23, 8, 29, 17, 38, 12);
        flag.lineTo(38, 27);
        flag.cubicTo(29, 32, 23, 23, 16, 27);
        flag.closeSubpath();
        fill(p, flag);
    };
    g["cynical"] = [](QPainter &p) {
        line(p, 14, 20, 22, 20, 4);
        line(p, 28, 20, 36, 20, 4);
        disc(p, 18, 23, 2.3);
        disc(p, 32, 23, 2.3);
        line(p, 28, 13, 36, 10.5, 3.5);
        QPainterPath mouth;
        mouth.moveTo(16, 33);
        mouth.lineTo(30, 32);
        mouth.quadTo(34, 32, 35, 28);
        strokePath(p, mouth, 4);
    };
    g["deceitful"] = [](QPainter &p) {
        QPainterPath mask;
        mask.moveTo(8, 20);
        mask.cubicTo(13, 13, 21, 15, 25, 18);
        mask.cubicTo(29, 15, 37, 13, 42, 20);
        mask.cubicTo(43, 30, 33, 34, 25, 27);
        mask.cubicTo(17, 34, 7, 30, 8, 20);
        fill(p, mask);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 30, 40));
        p.drawEllipse(QPointF(17.5, 22.5), 4, 2.8);
        p.drawEllipse(QPointF(32.5, 22.5), 4, 2.8);
        QPainterPath grin;
        grin.moveTo(17, 34);
        grin.quadTo(25, 40, 33, 34);
        strokePath(p, grin, 3);
    };
    g["diligent"] = [](QPainter &p) {
        // The teeth start 9 from the centre, inside the rim at 10.5, so the union becomes a single
        // shape. The hub is cut out after the last tooth and lets the badge show through.
        QPainterPath gear = circlePath(25, 25, 10.5);
        for (int i = 0; i < 8; ++i) {
            QTransform t;
            t.translate(25, 25);
            t.rotate(i * 45);
            QPainterPath tooth;
            tooth.addRect(QRectF(-3.2, -15, 6.4, 6));
            gear = gear.united(t.map(tooth));
        }
        gear = gear.subtracted(circlePath(25, 25, 4.5));
        fill(p, gear);
    };
    g["eccentric"] = [](QPainter &p) {
        QPainterPath spiral;
        spiral.moveTo(25, 25);
        // 120 short segments approximate a spiral of 2.1 turns (4.2 * pi). The radius grows by
        // 1.07 per radian, to about 14.1 at the end. Neighbouring turns are about 6.7 apart, which
        // leaves a gap of roughly 2.9 beside the 3.8 wide stroke; a wider pen soon closes it.
        for (int i = 1; i <= 120; ++i) {
            const qreal t = i * 4.2 * M_PI / 120;
            const qreal r = 1.07 * t;
            spiral.lineTo(25 + r * qCos(t), 25 + r * qSin(t));
        }
        strokePath(p, spiral, 3.8);
    };
    g["fickle"] = [](QPainter &p) {
        line(p, 11, 18, 36, 18, 4);
        fill(p, polygon({{33, 11}, {41, 18}, {33, 25}}));
        line(p, 14, 32, 39, 32, 4);
        fill(p, polygon({{17, 25}, {9, 32}, {17, 39}}));
    };
    g["forgiving"] = [](QPainter &p) {
        // An olive branch.
        QPainterPath stem;
        stem.moveTo(11, 41);
        stem.quadTo(20, 27, 38, 10);
        strokePath(p, stem, 3.2, QColor(190, 150, 100));
        const QPointF leaves[] = {{17, 32}, {22.5, 25.5}, {28.5, 19}, {34.5, 13.5}};
        // Each point on the stem gets two leaves. An ellipse centred 6.5 above the origin with a
        // half-length of 6.5 has its foot exactly at the origin, so rotating it turns the leaf
        // around the place where it grows.
        for (int i = 0; i < 4; ++i) {
            for (qreal angle : {-25.0, 105.0}) {
                p.save();
                p.translate(leaves[i]);
                p.rotate(angle);
                p.setPen(Qt::NoPen);
                p.setBrush(leafGreen);
                p.drawEllipse(QPointF(0, -6.5), 3.6, 6.5);
                p.restore();
            }
        }
        disc(p, 38.5, 10, 3.5, QColor(120, 160, 60));
    };
    g["generous"] = [](QPainter &p) {
        fill(p, polygon({{13, 23}, {37, 23}, {37, 40}, {13, 40}}));
        fill(p, polygon({{10, 17}, {40, 17}, {40, 23}, {10, 23}}));
        const QColor ribbon(220, 50, 70);
        fill(p, polygon({{22.5, 17}, {27.5, 17}, {27.5, 40}, {22.5, 40}}), ribbon);
        p.setPen(pen(3, ribbon));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(20, 13), 5, 3.5);
        p.drawEllipse(QPointF(30, 13), 5, 3.5);
    };
    g["gluttonous"] = [](QPainter &p) {
        // The bone comes first, so the edge of the meat painted later covers its upper end.
        line(p, 27, 27, 37, 37, 5);
        disc(p, 39.5, 35, 3.2);
        disc(p, 35, 39.5, 3.2);
        p.save();
        p.translate(21, 21);
        p.rotate(45);
        p.setPen(pen(2, QColor(120, 60, 25)));
        p.setBrush(QColor(205, 125, 60));
        p.drawEllipse(QPointF(0, 0), 9, 12);
        p.restore();
    };
    g["gregarious"] = [](QPainter &p) {
        // The middle figure is last, larger and in another colour, because it overlaps the two
        // behind it.
        figure(p, 17, 11, 0.85);
        figure(p, 33, 11, 0.85);
        figure(p, 25, 17, 0.95, QColor(255, 214, 120));
    };
    g["honest"] = [](QPainter &p) {
        QPainterPath check;
        check.moveTo(12, 26);
        check.lineTo(21, 35);
        check.lineTo(38, 15);
        strokePath(p, check, 7);
    };
    g["humble"] = [](QPainter &p) {
        // A plain bowl.
        QPainterPath bowl;
        bowl.moveTo(10, 23);
        bowl.lineTo(40, 23);
        bowl.quadTo(39, 37, 25, 37);
        bowl.quadTo(11, 37, 10, 23);
        fill(p, bowl);
        line(p, 19, 40, 31, 40, 4);
        QPainterPath steam;
        steam.moveTo(25, 19);
        steam.cubicTo(21, 15, 29, 14, 25, 9);
        strokePath(p, steam, 2.8);
    };
    g["impatient"] = [](QPainter &p) {
        disc(p, 15, 14, 5);
        disc(p, 35, 14, 5);
        p.setPen(pen(4));
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawEllipse(QPointF(25, 27), 12, 12);
        line(p, 25, 27, 25, 19, 3.5);
        line(p, 25, 27, 31, 30, 3.5);
        line(p, 17, 38, 14, 42, 3.5);
        line(p, 33, 38, 36, 42, 3.5);
    };
    g["just"] = [](QPainter &p) {
        line(p, 25, 12, 25, 38, 3.5);
        line(p, 17, 39, 33, 39, 4);
        line(p, 11, 17, 39, 17, 3.5);
        for (qreal x : {14.0, 36.0}) {
            line(p, x, 17, x - 5, 28, 2);
            line(p, x, 17, x + 5, 28, 2);
            QPainterPath pan;
            pan.moveTo(x - 7, 28);
            // The arc starts at the left rim, the point reached by moveTo(), and sweeps
            // counter-clockwise through the bottom to the right rim. closeSubpath() then draws the
            // flat top.
            pan.arcTo(QRectF(x - 7, 22, 14, 12), 180, 180);
            pan.closeSubpath();
            fill(p, pan, gold);
        }
    };
    g["lazy"] = [](QPainter &p) {
        QPainterPath big;
        big.moveTo(10, 13);
        big.lineTo(26, 13);
        big.lineTo(10, 31);
        big.lineTo(26, 31);
        strokePath(p, big, 4.5);
        QPainterPath small;
        small.moveTo(29, 26);
        small.lineTo(39, 26);
        small.lineTo(29, 38);
        small.lineTo(39, 38);
        strokePath(p, small, 3.5);
    };
    g["lustful"] = [](QPainter &p) {
        QPainterPath upper;
        upper.moveTo(8, 25);
        upper.cubicTo(14, 15, 20, 14, 25, 19);
        upper.cubicTo(30, 14, 36, 15, 42, 25);
        upper.cubicTo(33, 27, 17, 27, 8, 25);
        QPainterPath lower;
        lower.moveTo(8, 26);
        lower.cubicTo(17, 29, 33, 29, 42, 26);
        lower.cubicTo(36, 39, 14, 39, 8, 26);
        const QColor lips(245, 70, 110);
        fill(p, upper, lips);
        fill(p, lower, lips);
        line(p, 17, 31, 20, 31, 2, QColor(255, 190, 205));
    };
    g["paranoid"] = [](QPainter &p) {
        fill(p, eyePath());
        disc(p, 25, 25, 6.5, QColor(50, 40, 50));
        disc(p, 25, 25, 2.5, QColor(255, 80, 80));
        line(p, 25, 6, 25, 11, 3);
        line(p, 14, 9, 17, 13, 3);
        line(p, 36, 9, 33, 13, 3);
        line(p, 14, 41, 17, 37, 3);
        line(p, 36, 41, 33, 37, 3);
    };
    g["patient"] = [](QPainter &p) {
        line(p, 13, 10, 37, 10, 4);
        line(p, 13, 40, 37, 40, 4);
        const QColor sand(255, 210, 110);
        // The sand goes below the glass outline, so the stroke painted last covers its edges. The
        // outline passes through (25, 25) twice, which makes the waist.
        fill(p, polygon({{20, 15}, {30, 15}, {25, 22}}), sand);
        fill(p, polygon({{25, 31}, {32.5, 38}, {17.5, 38}}), sand);
        QPainterPath glass;
        glass.moveTo(16, 11);
        glass.lineTo(34, 11);
        glass.lineTo(25, 25);
        glass.lineTo(34, 39);
        glass.lineTo(16, 39);
        glass.lineTo(25, 25);
        glass.closeSubpath();
        strokePath(p, glass, 3);
    };
    g["sadistic"] = [](QPainter &p) {
        line(p, 10, 40, 19, 31, 5.5);
        line(p, 19, 31, 27, 23, 2.2);
        // The disc has the star's inner radius, 6.5, so it covers the core and leaves the eight
        // spikes in the ink colour.
        const QPainterPath spikes = starPath(31, 19, 12, 6.5, 8);
        fill(p, spikes);
        disc(p, 31, 19, 6.5, QColor(210, 210, 215));
    };
    g["shy"] = [](QPainter &p) {
        for (qreal x : {18.5, 31.5}) {
            QPainterPath lid;
            lid.moveTo(x - 5, 20);
            lid.quadTo(x, 26, x + 5, 20);
            strokePath(p, lid, 3.5);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 130, 160));
        p.drawEllipse(QPointF(13.5, 29), 4.5, 3);
        p.drawEllipse(QPointF(36.5, 29), 4.5, 3);
        line(p, 22, 34, 28, 34, 3.5);
    };
    g["stubborn"] = [](QPainter &p) {
        // A row takes 7.2 plus a gap of 1.8, so rows start 9 apart, at 10, 19, 28 and 37.
        const qreal h = 7.2, gap = 1.8;
        for (int row = 0; row < 4; ++row) {
            const qreal y = 10 + row * (h + gap);
            // Every second row is shifted left by half of the 12-wide column. qMax and qMin cut
            // the bricks to the wall from 9 to 41: an even row has 9 to 19.2, 21 to 31.2 and 33 to
            // 41, and the first brick of an odd row shrinks from 3 to 13.2 down to 9 to 13.2.
            const qreal offset = row % 2 ? -6 : 0;
            for (int col = 0; col < 3; ++col) {
                const qreal x0 = qMax(9.0, 9 + offset + col * 12.0);
                const qreal x1 = qMin(41.0, 9 + offset + col * 12.0 + 12 - gap);
                if (x1 > x0)
                    fill(p, polygon({{x0, y}, {x1, y}, {x1, y + h}, {x0, y + h}}),
                         QColor(230, 150, 110));
            }
            // The shift moves the third brick of an odd row away from the right side, so one more
            // brick carries the row on to 41.
            if (row % 2)
                fill(p, polygon({{35.2, y}, {41, y}, {41, y + h}, {35.2, y + h}}),
                     QColor(230, 150, 110));
        }
    };
    g["temperate"] = [](QPainter &p) {
        QPainterPath bowl;
        bowl.moveTo(14, 10);
        bowl.lineTo(36, 10);
        bowl.quadTo(36, 28, 25, 28);
        bowl.quadTo(14, 28, 14, 10);
        fill(p, bowl);
        QPainterPath water;
        water.moveTo(15, 17);
        water.lineTo(35, 17);
        water.quadTo(35, 26, 25, 26);
        water.quadTo(15, 26, 15, 17);
        fill(p, water, QColor(110, 180, 240));
        line(p, 25, 28, 25, 37, 4);
        line(p, 17, 39, 33, 39, 4.5);
    };
    g["trusting"] = [](QPainter &p) {
        ring(p, 15, 25, 6.5, 4.5, gold);
        line(p, 22, 25, 41, 25, 4.5, gold);
        line(p, 34, 25, 34, 32, 4, gold);
        line(p, 40, 25, 40, 31, 4, gold);
    };
    g["vengeful"] = [](QPainter &p) {
        // A skull.
        fill(p, circlePath(25, 21, 12.5).united([] {
            QPainterPath jaw;
            jaw.addRoundedRect(QRectF(17.5, 26, 15, 13), 3, 3);
            return jaw;
        }()));
        const QColor hole(60, 15, 25);
        p.setPen(Qt::NoPen);
        p.setBrush(hole);
        p.drawEllipse(QPointF(19.5, 22), 4.2, 4.8);
        p.drawEllipse(QPointF(30.5, 22), 4.2, 4.8);
        fill(p, polygon({{25, 26.5}, {27.3, 31}, {22.7, 31}}), hole);
        for (qreal x : {21.5, 25.0, 28.5})
            line(p, x, 34, x, 38.5, 1.6, hole);
    };
    g["wrathful"] = [](QPainter &p) {
        p.setPen(pen(1.5, QColor(120, 60, 0)));
        p.setBrush(QColor(255, 200, 50));
        p.drawPath(polygon({{30, 7}, {13, 28}, {23, 28}, {18, 43}, {37, 21}, {27, 21}, {33, 7}}));
    };
    g["zealous"] = [](QPainter &p) {
        QPainterPath flame;
        flame.moveTo(25, 7);
        flame.cubicTo(34, 16, 39, 23, 37, 31);
        flame.cubicTo(36, 38, 30, 42, 25, 42);
        flame.cubicTo(19, 42, 13, 38, 13, 31);
        flame.cubicTo(13, 25, 17, 22, 19, 15);
        flame.cubicTo(22, 20, 23, 22, 25, 7);
        fill(p, flame, QColor(255, 150, 40));
        QPainterPath core;
        core.moveTo(25, 22);
        core.cubicTo(30, 28, 32, 31, 31, 35);
        core.cubicTo(30, 39, 20, 39, 19, 35);
        core.cubicTo(18, 31, 22, 28, 25, 22);
        fill(p, core, QColor(255, 235, 120));
    };
    g["greedy"] = [](QPainter &p) {
        // The coins are stacked from the bottom up, at y = 36, 29.5, 23 and 16.5, so each upper
        // one overlaps the coin below. The alternating offset of 2 makes the pile uneven.
        for (int i = 0; i < 4; ++i) {
            const qreal y = 36 - i * 6.5;
            const qreal x = 11 + (i % 2) * 2;
            QPainterPath coin;
            coin.addRoundedRect(QRectF(x, y - 3.5, 22, 7), 3.5, 3.5);
            p.setPen(pen(1.6, goldDark));
            p.setBrush(gold);
            p.drawPath(coin);
        }
        p.setPen(pen(2, goldDark));
        p.setBrush(gold);
        p.drawEllipse(QPointF(35, 28), 6.5, 6.5);
        line(p, 35, 24.5, 35, 31.5, 2, goldDark);
    };
    g["rude"] = [](QPainter &p) {
        fill(p, bubblePath());
        const QColor mark(200, 30, 50);
        line(p, 25, 14, 25, 22, 4.5, mark);
        disc(p, 25, 27.5, 2.6, mark);
    };
    g["authoritative"] = [](QPainter &p) {
        p.save();
        p.translate(21, 19);
        p.rotate(-45);
        QPainterPath head;
        head.addRoundedRect(QRectF(-10, -5, 20, 10), 2, 2);
        fill(p, head, QColor(210, 160, 110));
        p.restore();
        line(p, 23, 21, 37, 35, 4.5, QColor(210, 160, 110));
        QPainterPath block;
        block.addRoundedRect(QRectF(9, 36, 18, 5), 1.5, 1.5);
        fill(p, block);
    };
    g["inquisitive"] = [](QPainter &p) {
        line(p, 28, 28, 39, 39, 6.5);
        p.setPen(pen(4.5));
        p.setBrush(QColor(170, 215, 245, 150));
        p.drawEllipse(QPointF(21, 21), 9.5, 9.5);
    };
    return g;
}

// Works like personalityGlyphs(). The keys must include the five that traitPictures() lists for
// the education folder.
std::map<QString, Glyph> childhoodGlyphs()
{
    std::map<QString, Glyph> g;
    g["bossy"] = [](QPainter &p) {
        fill(p, polygon({{10, 20}, {18, 20}, {34, 11}, {34, 39}, {18, 30}, {10, 30}}));
        line(p, 18, 31, 21, 39, 4);
        QPainterPath wave;
        wave.moveTo(38, 19);
        wave.quadTo(42, 25, 38, 31);
        strokePath(p, wave, 3);
    };
    g["curious"] = [](QPainter &p) {
        QPainterPath q;
        q.moveTo(16, 18);
        q.cubicTo(16, 8, 34, 8, 34, 18);
        q.cubicTo(34, 25, 25, 24, 25, 31);
        strokePath(p, q, 5.5);
        disc(p, 25, 38.5, 3.5);
    };
    g["pensive"] = [](QPainter &p) {
        fill(p, cloudPath(0));
        disc(p, 16, 34, 3.2);
        disc(p, 11, 40, 2.3);
    };
    g["rowdy"] = [](QPainter &p) {
        p.setPen(pen(1.5, QColor(150, 60, 0)));
        p.setBrush(QColor(255, 200, 60));
        p.drawPath(starPath(25, 25, 17, 8, 9));
        disc(p, 25, 25, 4.5, QColor(240, 80, 40));
    };
    g["charming"] = [](QPainter &p) {
        fill(p, sparklePath(23, 27, 15));
        fill(p, sparklePath(36, 13, 6), gold);
    };
    return g;
}

// ---------------------------------------------------------------------------
// Education glyphs, drawn in the same 50 x 50 box and shrunk above the level bars.

std::map<QString, Glyph> skillGlyphs()
{
    std::map<QString, Glyph> g;
    g["diplomacy"] = [](QPainter &p) {
        // A scroll.
        fill(p, polygon({{14, 12}, {36, 12}, {36, 38}, {14, 38}}));
        QPainterPath rolls;
        rolls.addRoundedRect(QRectF(10, 8, 30, 7), 3.5, 3.5);
        rolls.addRoundedRect(QRectF(10, 35, 30, 7), 3.5, 3.5);
        fill(p, rolls, QColor(225, 210, 170));
        // The last line of writing stops at 27 instead of 32, like the end of a paragraph.
        for (qreal y : {20.0, 25.5, 31.0})
            line(p, 18, y, y > 30 ? 27 : 32, y, 2.6, QColor(60, 60, 60));
    };
    g["intrigue"] = [](QPainter &p) {
        // A flask of poison.
        fill(p, polygon({{21.5, 8}, {28.5, 8}, {28.5, 18}, {21.5, 18}}), QColor(190, 150, 110));
        fill(p, circlePath(25, 29, 12));
        // The liquid is a smaller circle with everything above y = 27 cut away. The rectangle's
        // lower edge is the surface, so its height sets how full the flask looks.
        QPainterPath liquid = circlePath(25, 29, 9.5);
        QPainterPath top;
        top.addRect(QRectF(10, 10, 30, 17));
        fill(p, liquid.subtracted(top), QColor(110, 230, 80));
        disc(p, 21, 32, 2, QColor(230, 255, 200));
    };
    g["learning"] = [](QPainter &p) {
        QPainterPath left;
        left.moveTo(24, 15);
        left.quadTo(17, 10, 8, 12);
        left.lineTo(8, 37);
        left.quadTo(17, 35, 24, 40);
        left.closeSubpath();
        QPainterPath right;
        right.moveTo(26, 15);
        right.quadTo(33, 10, 42, 12);
        right.lineTo(42, 37);
        right.quadTo(33, 35, 26, 40);
        right.closeSubpath();
        fill(p, left);
        fill(p, right);
        const QColor text(70, 70, 90);
        for (qreal y : {19.0, 25.0, 31.0}) {
            line(p, 12, y, 20, y + 1, 2.2, text);
            line(p, 30, y + 1, 38, y, 2.2, text);
        }
    };
    g["martial"] = [](QPainter &p) {
        QPainterPath shield;
        shield.moveTo(25, 7);
        shield.lineTo(40, 12);
        shield.lineTo(40, 23);
        shield.quadTo(39, 36, 25, 43);
        shield.quadTo(11, 36, 10, 23);
        shield.lineTo(10, 12);
        shield.closeSubpath();
        fill(p, shield);
        const QColor cross(180, 40, 40);
        line(p, 25, 13, 25, 36, 5, cross);
        line(p, 15, 21, 35, 21, 5, cross);
    };
    g["stewardship"] = [](QPainter &p) {
        line(p, 25, 43, 25, 12, 3);
        disc(p, 25, 10, 3.5);
        // Four pairs of grains, mirrored around the stalk at x = 25 by side, which flips both the
        // offset and the tilt.
        for (int i = 0; i < 4; ++i) {
            const qreal y = 17 + i * 6.5;
            for (int side : {-1, 1}) {
                p.save();
                p.translate(25 + side * 4.5, y);
                p.rotate(side * 35);
                p.setPen(Qt::NoPen);
                p.setBrush(ink);
                p.drawEllipse(QPointF(0, 0), 3.2, 5.5);
                p.restore();
            }
        }
    };
    g["martial_prowess"] = [](QPainter &p) {
        // The two blades cross at the centre of the canvas, the second lying over the first.
        sword(p, 45);
        sword(p, -45);
    };
    return g;
}

// ---------------------------------------------------------------------------
// Congenital glyphs

std::map<QString, Glyph> gradedGlyphs()
{
    // The keys are the three quality names that traitPictures() walks through. upperGlyph()
    // shrinks these symbols, so thin strokes come out thinner than in the personality pictures.
    std::map<QString, Glyph> g;
    g["beauty"] = [](QPainter &p) {
        // A cut gem.
        const QPainterPath gem = polygon({{15, 13}, {35, 13}, {42, 21}, {25, 41}, {8, 21}});
        fill(p, gem);
        const QColor facet(120, 120, 150);
        line(p, 8, 21, 42, 21, 2, facet);
        line(p, 20, 13, 17, 21, 2, facet);
        line(p, 30, 13, 33, 21, 2, facet);
        line(p, 17, 21, 25, 41, 2, facet);
        line(p, 33, 21, 25, 41, 2, facet);
    };
    g["intellect"] = [](QPainter &p) {
        // A light bulb.
        fill(p, circlePath(25, 20, 11).united(polygon({{18, 26}, {32, 26}, {30, 33}, {20, 33}})));
        QPainterPath base;
        base.addRoundedRect(QRectF(19.5, 34, 11, 8), 2, 2);
        fill(p, base, QColor(170, 170, 180));
        line(p, 21, 22, 25, 27, 2.2, QColor(200, 150, 40));
        line(p, 29, 22, 25, 27, 2.2, QColor(200, 150, 40));
    };
    g["physique"] = [](QPainter &p) {
        // A dumbbell.
        line(p, 12, 25, 38, 25, 4.5);
        QPainterPath weights;
        weights.addRoundedRect(QRectF(7, 13, 8, 24), 2.5, 2.5);
        weights.addRoundedRect(QRectF(35, 13, 8, 24), 2.5, 2.5);
        weights.addRoundedRect(QRectF(15, 17, 4, 16), 1.5, 1.5);
        weights.addRoundedRect(QRectF(31, 17, 4, 16), 1.5, 1.5);
        fill(p, weights);
    };
    return g;
}

std::map<QString, Glyph> congenitalGlyphs()
{
    // Here the map itself is the list: traitPictures() makes one picture per entry and uses the
    // key as file name and caption. Adding an entry adds a file, and renaming a key renames one.
    // The pictures come out in the map's alphabetical order.
    std::map<QString, Glyph> g;
    g["albino"] = [](QPainter &p) {
        fill(p, eyePath(), Qt::white);
        disc(p, 25, 25, 7, QColor(245, 150, 175));
        disc(p, 25, 25, 3, QColor(200, 30, 70));
        line(p, 9, 20, 13, 16, 2.5, Qt::white);
        line(p, 41, 20, 37, 16, 2.5, Qt::white);
    };
    g["bleeder"] = [](QPainter &p) {
        p.setPen(pen(2, QColor(255, 200, 200)));
        p.setBrush(QColor(220, 30, 45));
        p.drawPath(dropPath(25, 7, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawEllipse(QPointF(20, 31), 2.5, 4.5);
    };
    g["clubfooted"] = [](QPainter &p) {
        // A footprint turned inwards.
        p.save();
        p.translate(27, 27);
        p.rotate(-30);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        QPainterPath sole;
        sole.moveTo(-7, -4);
        sole.cubicTo(-8, -12, 8, -12, 7, -4);
        sole.cubicTo(6, 2, 3, 4, 4.5, 10);
        sole.cubicTo(5.5, 16, -6, 17, -5.5, 10);
        sole.cubicTo(-5, 4, -6.5, 1, -7, -4);
        p.drawPath(sole);
        const QPointF toes[] = {{-7.5, -14}, {-2.8, -16.5}, {1.8, -16.8}, {5.8, -15.3}, {9, -12.5}};
        const qreal radii[] = {3.4, 2.7, 2.5, 2.2, 2};
        // The positions and radii are parallel arrays of five. The loop count is written out, so
        // all three have to change together.
        for (int i = 0; i < 5; ++i)
            p.drawEllipse(toes[i], radii[i], radii[i]);
        p.restore();
    };
    g["depressed_genetic"] = [](QPainter &p) {
        fill(p, cloudPath(-3), QColor(190, 195, 210));
        const QColor rain(110, 170, 255);
        line(p, 17, 32, 15, 39, 3, rain);
        line(p, 25, 32, 23, 41, 3, rain);
        line(p, 33, 32, 31, 39, 3, rain);
    };
    g["dwarf"] = [](QPainter &p) {
        figure(p, 25, 24, 0.6);
        fill(p, polygon({{17, 9}, {33, 9}, {25, 18}}), QColor(255, 200, 90));
        line(p, 12, 42, 38, 42, 2.5);
    };
    g["fecund"] = [](QPainter &p) {
        line(p, 25, 41, 25, 20, 3.5, leafGreen);
        QPainterPath leaves;
        leaves.moveTo(25, 27);
        leaves.cubicTo(18, 29, 10, 22, 11, 14);
        leaves.cubicTo(19, 14, 25, 19, 25, 27);
        leaves.moveTo(25, 23);
        leaves.cubicTo(29, 13, 37, 9, 41, 11);
        leaves.cubicTo(41, 19, 33, 24, 25, 23);
        fill(p, leaves, leafGreen);
        line(p, 13, 42, 37, 42, 3, QColor(205, 160, 110));
        disc(p, 35, 34, 4, QColor(255, 235, 200));
    };
    g["giant"] = [](QPainter &p) {
        figure(p, 25, 11, 1.05);
        fill(p, polygon({{6, 19}, {12, 9}, {18, 19}}), QColor(255, 200, 90));
        line(p, 8, 42, 42, 42, 2.5);
    };
    g["hunchbacked"] = [](QPainter &p) {
        QPainterPath back;
        back.moveTo(30, 24);
        back.cubicTo(24, 11, 11, 17, 15, 31);
        strokePath(p, back, 7);
        line(p, 15, 31, 12, 42, 4.5);
        line(p, 16, 31, 21, 42, 4.5);
        line(p, 25, 23, 32, 31, 3.5);
        line(p, 33, 30, 35, 42, 2.5, QColor(210, 160, 110));
        disc(p, 33.5, 25, 4.8);
    };
    g["infertile"] = [](QPainter &p) {
        const QColor dull(150, 150, 150);
        line(p, 25, 40, 25, 22, 3.5, dull);
        QPainterPath leaves;
        leaves.moveTo(25, 28);
        leaves.cubicTo(19, 30, 13, 27, 13, 19);
        leaves.cubicTo(20, 19, 25, 22, 25, 28);
        leaves.moveTo(25, 26);
        leaves.cubicTo(30, 29, 37, 26, 37, 19);
        leaves.cubicTo(30, 18, 25, 21, 25, 26);
        fill(p, leaves, dull);
        const QColor no(255, 70, 70);
        ring(p, 25, 25, 15, 4, no);
        line(p, 14.5, 35.5, 35.5, 14.5, 4, no);
    };
    g["lisping"] = [](QPainter &p) {
        fill(p, bubblePath());
        QPainterPath wave;
        wave.moveTo(14, 21);
        // 40 short segments from x = 14 to x = 36. The sine's argument runs to 6 * pi, which gives
        // three full waves of height 3.5 above and below y = 21, the middle of the bubble.
        for (int i = 1; i <= 40; ++i) {
            const qreal x = 14 + i * 22.0 / 40;
            wave.lineTo(x, 21 + 3.5 * qSin(i * 3 * M_PI / 20));
        }
        strokePath(p, wave, 3, QColor(70, 50, 110));
    };
    g["lunatic_genetic"] = [](QPainter &p) {
        // A crescent: the second circle, moved up and to the right, is cut out of the first.
        fill(p, circlePath(24, 25, 15).subtracted(circlePath(31, 20, 12.5)), QColor(255, 235, 140));
        fill(p, sparklePath(37, 35, 5.5), QColor(255, 235, 140));
    };
    g["possessed_genetic"] = [](QPainter &p) {
        const QColor horn(240, 70, 60);
        QPainterPath horns;
        horns.moveTo(13, 21);
        horns.quadTo(8, 12, 11, 5);
        horns.quadTo(15, 13, 21, 16);
        horns.closeSubpath();
        horns.moveTo(37, 21);
        horns.quadTo(42, 12, 39, 5);
        horns.quadTo(35, 13, 29, 16);
        horns.closeSubpath();
        fill(p, horns, horn);
        // The face follows the horns because its edge has to cover their feet. The foot at (13,
        // 21) is about 13.9 from the face's centre, just inside the radius of 14.
        fill(p, circlePath(25, 28, 14), QColor(35, 20, 40));
        const QColor glow(255, 230, 60);
        fill(p, polygon({{15, 24}, {23, 27}, {16, 29}}), glow);
        fill(p, polygon({{35, 24}, {27, 27}, {34, 29}}), glow);
        QPainterPath grin;
        grin.moveTo(17, 34);
        grin.quadTo(25, 39, 33, 34);
        strokePath(p, grin, 2.5, glow);
    };
    g["pure_blooded"] = [](QPainter &p) {
        p.setPen(pen(2, QColor(150, 110, 20)));
        p.setBrush(gold);
        p.drawPath(dropPath(23, 10, 11));
        fill(p, sparklePath(37, 14, 7), Qt::white);
        fill(p, sparklePath(21, 32, 4.5), Qt::white);
    };
    g["scaly"] = [](QPainter &p) {
        QPainterPath clip = circlePath(25, 25, 17);
        p.save();
        // Everything until restore() is cut to the round patch, so the rows may overshoot it on
        // all sides. Without the save() and restore() pair the clip would stay on the painter.
        p.setClipPath(clip);
        const QColor scale(110, 200, 150);
        // Each row is 7 lower than the one before, and odd rows are shifted by half a scale. A
        // scale reaches 9 below its y, so the next row, drawn later, overlaps its tip by 2.
        // Starting at column -1 fills the left side of the patch.
        for (int row = 0; row < 5; ++row) {
            const qreal y = 12 + row * 7;
            const qreal offset = row % 2 ? 5 : 0;
            for (int col = -1; col < 5; ++col) {
                const qreal x = 5 + offset + col * 10;
                QPainterPath s;
                s.moveTo(x, y);
                s.arcTo(QRectF(x, y - 5, 10, 14), 180, 180);
                p.setPen(pen(2.2, QColor(30, 70, 50)));
                p.setBrush(scale);
                p.drawPath(s);
            }
        }
        p.restore();
    };
    g["spindly"] = [](QPainter &p) {
        disc(p, 25, 10, 4.5);
        line(p, 25, 14, 25, 29, 2.2);
        line(p, 25, 18, 13, 28, 2.2);
        line(p, 25, 18, 37, 28, 2.2);
        line(p, 25, 29, 17, 43, 2.2);
        line(p, 25, 29, 33, 43, 2.2);
    };
    g["stuttering"] = [](QPainter &p) {
        fill(p, bubblePath());
        const QColor dash(70, 50, 110);
        for (qreal x : {14.0, 22.5, 31.0})
            line(p, x, 21, x + 4.5, 21, 4, dash);
    };
    g["wheezing"] = [](QPainter &p) {
        const QColor lung(245, 160, 175);
        QPainterPath lungs;
        lungs.addRoundedRect(QRectF(9, 16, 13, 25), 6.5, 6.5);
        lungs.addRoundedRect(QRectF(28, 16, 13, 25), 6.5, 6.5);
        fill(p, lungs, lung);
        line(p, 25, 8, 25, 20, 3.5);
        line(p, 25, 20, 19, 25, 3);
        line(p, 25, 20, 31, 25, 3);
        QPainterPath air;
        air.moveTo(38, 9);
        air.cubicTo(41, 11, 36, 13, 39, 15);
        strokePath(p, air, 2, iceBlue);
    };
    return g;
}

// ---------------------------------------------------------------------------
// Badges and pictures

QImage blank(int size)
{
    // A new QImage holds undefined pixels, so the fill is needed before painting; with it,
    // whatever stays unpainted is transparent. The premultiplied format is the one QPainter blends
    // in most efficiently.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage finish(const QImage &image)
{
    // Turns the premultiplied colours back into plain ones with separate alpha. The formats
    // differ, so this makes a new image that no longer depends on a painter still open on the
    // source.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Every trait picture is drawn on a 50 x 50 canvas that is then shrunk into
// the middle of the image, leaving a transparent margin all around. The trait
// buttons draw their checked frame in their outer pixels, under the icon; a
// picture reaching the edges would cover it, and a checked button would look
// like an unchecked one. 8 of 50 pixels leave about 4 pixels of the frame
// visible on the 25-pixel buttons, and 3 where the icon is 27 pixels.
constexpr qreal traitMargin = 8;

// Must run on a new painter before anything is drawn. Afterwards the badge and glyph code can go
// on using 0 to 50: the scale is (50 - 16) / 50 = 0.68, which maps 0 to 8 and 50 to 42 and leaves
// the centre at 25. traitMargin is a qreal, so the division is not an integer one.
void beginTraitPicture(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(traitMargin, traitMargin);
    const qreal scale = (50 - 2 * traitMargin) / 50;
    p.scale(scale, scale);
}

enum class Mood { Virtue, Vice, Neutral };

// Anything in neither list counts as a vice, which covers 16 of the 39 personality keys. A new or
// misspelt key gets the red badge without any message.
Mood moodOf(const QString &key)
{
    static const QStringList virtues = {"brave",      "calm",      "chaste",    "compassionate",
                                        "content",    "diligent",  "forgiving", "generous",
                                        "gregarious", "honest",    "humble",    "just",
                                        "patient",    "temperate", "trusting"};
    static const QStringList neutral = {"ambitious", "cynical", "eccentric",     "shy",
                                        "stubborn",  "zealous", "authoritative", "inquisitive"};
    if (virtues.contains(key))
        return Mood::Virtue;
    if (neutral.contains(key))
        return Mood::Neutral;
    return Mood::Vice;
}

// The radius of 22.5 plus half of the 3 wide border reaches from 1 to 49, so the rim is not cut by
// the box. The gradient uses the same coordinates and shrinks with the picture.
void roundBadge(QPainter &p, const QColor &top, const QColor &bottom, const QColor &border)
{
    QLinearGradient gradient(0, 2, 0, 48);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.setPen(QPen(border, 3));
    p.setBrush(gradient);
    p.drawEllipse(QPointF(25, 25), 22.5, 22.5);
}

QImage personalityPicture(const QString &key, const Glyph &glyph)
{
    // The order matters: the margin's transform first, then the badge, then the glyph on top of
    // it.
    QImage image = blank(50);
    QPainter p(&image);
    beginTraitPicture(p);
    switch (moodOf(key)) {
    case Mood::Virtue:
        roundBadge(p, QColor(60, 120, 200), QColor(28, 62, 120), QColor(150, 195, 245));
        break;
    case Mood::Vice:
        roundBadge(p, QColor(190, 50, 60), QColor(100, 20, 30), QColor(245, 150, 150));
        break;
    case Mood::Neutral:
        roundBadge(p, QColor(130, 90, 190), QColor(65, 40, 110), QColor(200, 175, 240));
        break;
    }
    glyph(p);
    return finish(image);
}

QImage childhoodPicture(const Glyph &glyph)
{
    QImage image = blank(50);
    QPainter p(&image);
    beginTraitPicture(p);
    // One fixed teal badge for all childhood traits, which sets them apart from the three
    // personality moods; no mood is looked up.
    roundBadge(p, QColor(20, 170, 160), QColor(8, 90, 85), QColor(150, 240, 225));
    glyph(p);
    return finish(image);
}

QColor scaled(const QColor &color, qreal factor)
{
    return QColor::fromRgbF(qMin(1.0f, float(color.redF() * factor)),
                            qMin(1.0f, float(color.greenF() * factor)),
                            qMin(1.0f, float(color.blueF() * factor)));
}

// Draws the glyph shrunk into the upper part of the picture.
void upperGlyph(QPainter &p, const Glyph &glyph)
{
    // Read from the last call to the first: move the glyph's centre to the origin, shrink it to
    // 0.78, and put it at (25, 19). A symbol spanning y = 8 to 42 lands on about 5.7 to 32.3,
    // above the level bars, the tallest of which starts at 33.6, and above the grade arrows, which
    // start at 35.
    p.save();
    p.translate(25, 19);
    p.scale(0.78, 0.78);
    p.translate(-25, -25);
    glyph(p);
    p.restore();
}

// level runs from 1 to 5. It sets the brightness, the border and the number of lit bars, so the
// five pictures of one skill differ only in these.
QImage educationPicture(const QColor &skill, int level, const Glyph &glyph)
{
    QImage image = blank(50);
    QPainter p(&image);
    beginTraitPicture(p);

    // Higher levels: brighter badge and a heavier, lighter border; the top
    // level is framed in gold.
    const qreal light = 0.45 + 0.14 * level;
    QLinearGradient gradient(0, 2, 0, 48);
    gradient.setColorAt(0, scaled(skill, light));
    gradient.setColorAt(1, scaled(skill, light * 0.55));
    const QColor border = level == 5 ? gold : scaled(QColor(200, 200, 200), 0.6 + 0.12 * level);
    // 2 at level 1 and 4 at level 5. The rectangle below is moved in by half of it, so the outer
    // edge stays at 1 and 49 whatever the border's width.
    const qreal borderWidth = 1.5 + 0.5 * level;
    p.setPen(QPen(border, borderWidth));
    p.setBrush(gradient);
    p.drawRoundedRect(
        QRectF(1 + borderWidth / 2, 1 + borderWidth / 2, 48 - borderWidth, 48 - borderWidth), 9, 9);
    upperGlyph(p, glyph);

    // Level bars, rising left to right; the first 'level' of them lit.
    for (int i = 0; i < 5; ++i) {
        // Five bars and four gaps take 5 * 5.2 + 4 * 1.6 = 32.4, so centring them on 25 puts the
        // first at x = 8.8 and the others 6.8 apart. They stand on y = 44 with heights of 4, 5.6,
        // 7.2, 8.8 and 10.4.
        const qreal w = 5.2, gap = 1.6;
        const qreal x = 25 - (5 * w + 4 * gap) / 2 + i * (w + gap);
        const qreal h = 4 + i * 1.6;
        // Unlit bars are still painted, in translucent black, so the level can be read against the
        // full five.
        const QColor color = i < level ? (level == 5 ? gold : ink) : QColor(0, 0, 0, 110);
        p.fillRect(QRectF(x, 44 - h, w, h), color);
    }
    return finish(image);
}

void congenitalBadge(QPainter &p, const QColor &top, const QColor &bottom, const QColor &border)
{
    QLinearGradient gradient(0, 2, 0, 48);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.setPen(QPen(border, 2.5));
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(2.25, 2.25, 45.5, 45.5), 15, 15);
}

// grade must be from 1 to 3, because grade - 1 indexes both colour tables. Grade 3 is the
// strongest on either side: the best when good is set, the worst when it is not.
QImage gradedPicture(bool good, int grade, const Glyph &glyph)
{
    QImage image = blank(50);
    QPainter p(&image);
    beginTraitPicture(p);
    if (good) {
        // Green for the first grades, turning to gold at the top.
        static const QColor tops[] = {{60, 150, 70}, {110, 160, 40}, {200, 160, 30}};
        const QColor top = tops[grade - 1];
        congenitalBadge(p, top, scaled(top, 0.5),
                        grade == 3 ? QColor(255, 230, 130) : QColor(190, 240, 170));
    } else {
        // Dull brownish red, darker and redder the worse the grade.
        static const QColor tops[] = {{135, 95, 85}, {140, 65, 55}, {135, 35, 35}};
        const QColor top = tops[grade - 1];
        congenitalBadge(p, top, scaled(top, 0.5), QColor(120, 100, 100));
    }
    upperGlyph(p, glyph);
    if (!good) {
        // Dim the glyph too, without touching the transparent corners.
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        // The veil gets denser with the grade: its alpha is 65, 90 and 115. SourceAtop paints only
        // where the picture already has pixels and keeps their alpha, so the rounded corners and
        // the margin stay clear.
        p.fillRect(QRectF(0, 0, 50, 50), QColor(60, 40, 40, 40 + 25 * grade));
        // The mode is put back before the arrows, which are painted after the veil so that they
        // keep their full colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    // Grade marks: down arrows for the bad grades, up arrows for the good ones.
    const qreal w = 11.5, gap = 2;
    const qreal start = 25 - (grade * w + (grade - 1) * gap) / 2;
    const QColor mark =
        good ? (grade == 3 ? QColor(255, 235, 120) : QColor(200, 255, 170)) : QColor(255, 120, 100);
    for (int i = 0; i < grade; ++i) {
        const qreal x = start + i * (w + gap);
        // Both triangles occupy y = 35 to 46; only the side on which the point lies is exchanged.
        const QPainterPath arrow = good ? polygon({{x, 46}, {x + w / 2, 35}, {x + w, 46}})
                                        : polygon({{x, 35}, {x + w, 35}, {x + w / 2, 46}});
        p.setPen(pen(1.2, QColor(0, 0, 0, 140)));
        p.setBrush(mark);
        p.drawPath(arrow);
    }
    return finish(image);
}

QImage congenitalPicture(const Glyph &glyph)
{
    QImage image = blank(50);
    QPainter p(&image);
    beginTraitPicture(p);
    // These traits have no grade, so there is one badge colour, and the glyph keeps its full size
    // because no marks need room below.
    congenitalBadge(p, QColor(95, 85, 150), QColor(45, 40, 80), QColor(175, 165, 220));
    glyph(p);
    return finish(image);
}

// ---------------------------------------------------------------------------
// Title bar and program icons

const QColor titleInk(235, 235, 235);

// Gives draw a 64 x 64 canvas with a pen already set: 8 wide, with square ends and sharp corners.
// Square caps add half the width at each end, so the minimize line from 16 to 48 covers 12 to 52.
// The callback may replace the pen, as the close cross does. There is no trait margin here.
QImage titleIcon(const std::function<void(QPainter &)> &draw)
{
    QImage image = blank(64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(titleInk, 8, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    draw(p);
    p.end();
    return finish(image);
}

// A dark rounded square with a crown over a little family tree.
QImage programIcon(int size)
{
    // The design is laid out on 64 units and scaled to the requested size, so it is painted afresh
    // for each size instead of being shrunk from one image.
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    // Below 24 pixels thin parts would blur away. At size 16 one pixel is 4 units, so the border
    // goes from 2 to 4 units, or from half a pixel to a whole one, and the links from 4 to 6. Size
    // 24 itself already uses the detailed layout.
    const bool tiny = size < 24;

    QLinearGradient gradient(0, 0, 0, 64);
    gradient.setColorAt(0, QColor(70, 70, 86));
    gradient.setColorAt(1, QColor(30, 30, 40));
    p.setPen(QPen(QColor(150, 150, 170), tiny ? 4 : 2));
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    const QColor link(220, 220, 230);
    const qreal linkWidth = tiny ? 6 : 4;
    // The links come before the boxes, which then cover the line ends that run into them.
    line(p, 32, 30, 32, 38, linkWidth, link);
    line(p, 17, 38, 47, 38, linkWidth, link);
    line(p, 17, 38, 17, 42, linkWidth, link);
    line(p, 47, 38, 47, 42, linkWidth, link);

    const QColor boxColor(120, 180, 240);
    QPainterPath boxes;
    if (tiny) {
        boxes.addRoundedRect(QRectF(20, 10, 24, 20), 4, 4);
        boxes.addRoundedRect(QRectF(5, 40, 24, 18), 4, 4);
        boxes.addRoundedRect(QRectF(35, 40, 24, 18), 4, 4);
        fill(p, boxes, boxColor);
        // In the tiny layout the crown sits on the upper box, which is 20 units high; in the
        // detailed one it floats above a lower box. This saves height where every pixel counts.
        fill(p, polygon({{23, 23}, {23, 13}, {28, 18}, {32, 11}, {36, 18}, {41, 13}, {41, 23}}),
             gold);
    } else {
        boxes.addRoundedRect(QRectF(22, 19, 20, 13), 3, 3);
        boxes.addRoundedRect(QRectF(7, 42, 20, 14), 3, 3);
        boxes.addRoundedRect(QRectF(37, 42, 20, 14), 3, 3);
        fill(p, boxes, boxColor);
        fill(p, polygon({{21, 16}, {21, 6}, {26.5, 11}, {32, 4}, {37.5, 11}, {43, 6}, {43, 16}}),
             gold);
    }
    p.end();
    return finish(image);
}

// Encodes in memory, because the same bytes either become a file of their own or are packed into
// the .icns container.
QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The little-endian helpers serve the .ico format and putBE32() the .icns format. Converting
// explicitly makes the files the same on any host byte order. The length is passed to append()
// because the bytes may contain zeros, which would otherwise end the text early.
void putLE16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void putLE32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putBE32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// A 32-bit device-independent bitmap as stored in icon files: header with
// twice the height, bottom-up BGRA rows, then the 1-bit AND mask.
QByteArray iconBitmap(const QImage &source)
{
    // The loops below read the rows as QRgb, which is valid only for a 32-bit format, and the icon
    // needs colours that are not premultiplied.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    // Mask rows hold one bit per pixel and are padded to whole groups of 4 bytes: a width of 16 or
    // 32 gives 4 bytes, a width of 48 gives 8.
    const int maskStride = ((w + 31) / 32) * 4;
    QByteArray out;
    // The 40 byte bitmap header. Its height counts the colour rows and the mask rows, hence 2 * h.
    // Then come one plane, 32 bits per pixel and no compression.
    putLE32(out, 40);
    putLE32(out, quint32(w));
    putLE32(out, quint32(2 * h));
    putLE16(out, 1);
    putLE16(out, 32);
    putLE32(out, 0);
    // The size of the pixel data without the header. For 48 x 48 it is 9216 bytes of colour plus
    // 384 of mask, 9600 in all.
    putLE32(out, quint32(w * h * 4 + maskStride * h));
    putLE32(out, 0);
    putLE32(out, 0);
    putLE32(out, 0);
    putLE32(out, 0);
    // Bitmap rows are stored from the bottom up. The channels are appended one by one, so their
    // order does not depend on how the host lays out a QRgb.
    for (int y = h - 1; y >= 0; --y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.append(char(qBlue(row[x])));
            out.append(char(qGreen(row[x])));
            out.append(char(qRed(row[x])));
            out.append(char(qAlpha(row[x])));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QByteArray mask(maskStride, '\0');
        for (int x = 0; x < w; ++x) {
            // A set bit marks a pixel as transparent. Only fully transparent pixels get one; soft
            // edges rely on their alpha. The leftmost pixel is the highest bit, so x = 10 sets
            // 0x20 in byte 1.
            if (qAlpha(row[x]) == 0)
                mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(mask);
    }
    return out;
}

// Builds the directory first and the bitmaps after it. Each directory entry holds its bitmap's
// size and position, so the payloads have to be made before any entry is written. Entries and
// payloads keep the order of images.
QByteArray icoFile(const std::vector<QImage> &images)
{
    QByteArray out;
    putLE16(out, 0);
    putLE16(out, 1);
    putLE16(out, quint16(images.size()));
    std::vector<QByteArray> payloads;
    for (const QImage &image : images)
        payloads.push_back(iconBitmap(image));
    // The file header takes 6 bytes and each entry 16, so with three images the first bitmap
    // starts at 54. For sizes 48, 32 and 16 the bitmaps are 9640, 4264 and 1128 bytes long, which
    // gives the offsets 54, 9694 and 13958.
    quint32 offset = quint32(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // The format has one byte for each dimension and writes 256 as 0, which the remainder
        // produces. Larger images cannot be described here.
        out.append(char(images[i].width() % 256));
        out.append(char(images[i].height() % 256));
        out.append('\0');
        out.append('\0');
        putLE16(out, 1);
        putLE16(out, 32);
        putLE32(out, quint32(payloads[i].size()));
        putLE32(out, offset);
        offset += quint32(payloads[i].size());
    }
    for (const QByteArray &payload : payloads)
        out.append(payload);
    return out;
}

QByteArray icnsFile()
{
    struct Entry
    {
        const char *type;
        int size;
    };
    // The four-letter type tells a reader the pixel size, so the two columns must match. All four
    // types accept PNG data.
    const Entry entries[] = {{"icp4", 16}, {"icp5", 32}, {"ic07", 128}, {"ic08", 256}};
    QByteArray body;
    for (const Entry &entry : entries) {
        const QByteArray png = pngBytes(programIcon(entry.size));
        body.append(entry.type, 4);
        // A length in this format counts its own 8 byte header: a PNG of 1000 bytes is announced
        // as 1008. The same holds for the whole file below, where body is complete before its
        // length is written.
        putBE32(body, quint32(png.size() + 8));
        body.append(png);
    }
    QByteArray out("icns", 4);
    putBE32(out, quint32(body.size() + 8));
    out.append(body);
    return out;
}

// ---------------------------------------------------------------------------

struct Picture
{
    QString path; // relative to the resources folder
    // The text under the picture on the contact sheet. It is the trait's key, except for graded
    // education traits, which use a shorter code.
    QString caption;
    QImage image;
};

// Paints all 109 pictures into memory: 39 personality, 5 childhood, 30 education, 18 graded and 17
// other congenital ones. The order here is the order on the contact sheet. main() writes the files
// from the returned list, so the sheet and the files show the same images.
std::vector<Picture> traitPictures()
{
    std::vector<Picture> pictures;
    const QString personality = QStringLiteral("traits/personality traits/assets/");
    const QString education = QStringLiteral("traits/education traits/assets/");
    const QString congenital = QStringLiteral("traits/congenital traits/assets/");

    const auto personalityMap = personalityGlyphs();
    // Fixes the order, which the map alone would make alphabetical. at() throws when a key listed
    // here has no glyph; a glyph whose key is missing here is simply never drawn.
    const QStringList personalityOrder = {
        "ambitious",  "arbitrary",     "arrogant",   "brave",     "callous",  "calm",
        "chaste",     "compassionate", "content",    "craven",    "cynical",  "deceitful",
        "diligent",   "eccentric",     "fickle",     "forgiving", "generous", "gluttonous",
        "gregarious", "honest",        "humble",     "impatient", "just",     "lazy",
        "lustful",    "paranoid",      "patient",    "sadistic",  "shy",      "stubborn",
        "temperate",  "trusting",      "vengeful",   "wrathful",  "zealous",  "greedy",
        "rude",       "authoritative", "inquisitive"};
    for (const QString &key : personalityOrder)
        pictures.push_back(
            {personality + key + ".png", key, personalityPicture(key, personalityMap.at(key))});

    const auto childhood = childhoodGlyphs();
    for (const QString &key : QStringList{"bossy", "curious", "pensive", "rowdy", "charming"})
        pictures.push_back({education + key + ".png", key, childhoodPicture(childhood.at(key))});

    struct Skill
    {
        // Used twice: as the key into skillGlyphs() and as part of the file name. The code beside
        // it appears only in the caption.
        const char *name;
        const char *code;
        QColor color;
    };
    const Skill skills[] = {{"diplomacy", "d_e", QColor(70, 190, 90)},
                            {"intrigue", "i_e", QColor(160, 80, 210)},
                            {"learning", "l_e", QColor(60, 140, 240)},
                            {"martial", "m_e", QColor(225, 60, 55)},
                            {"stewardship", "s_e", QColor(235, 185, 40)},
                            {"martial_prowess", "e_m_p", QColor(235, 120, 40)}};
    const auto skillMap = skillGlyphs();
    for (const Skill &skill : skills) {
        for (int level = 1; level <= 5; ++level) {
            // Diplomacy at level 3 becomes education_diplomacy_3.png with the caption d_e_3.
            const QString name = QStringLiteral("education_%1_%2").arg(skill.name).arg(level);
            pictures.push_back({education + name + ".png",
                                QStringLiteral("%1_%2").arg(skill.code).arg(level),
                                educationPicture(skill.color, level, skillMap.at(skill.name))});
        }
    }

    const auto graded = gradedGlyphs();
    for (const char *quality : {"beauty", "intellect", "physique"}) {
        for (int i = 0; i < 6; ++i) {
            const bool good = i >= 3;
            // i runs from worst to best: 0, 1 and 2 give bad 3, bad 2 and bad 1, then 3, 4 and 5
            // give good 1, good 2 and good 3.
            const int grade = good ? i - 2 : 3 - i;
            const QString key = QStringLiteral("%1_%2_%3")
                                    .arg(QLatin1String(quality), good ? "good" : "bad")
                                    .arg(grade);
            pictures.push_back(
                {congenital + key + ".png", key, gradedPicture(good, grade, graded.at(quality))});
        }
    }
    const auto others = congenitalGlyphs();
    for (const auto &entry : others)
        pictures.push_back(
            {congenital + entry.first + ".png", entry.first, congenitalPicture(entry.second)});
    return pictures;
}

// Creates missing folders and replaces an existing file. The result of mkpath() is not looked at,
// because a missing folder makes open() fail and is reported there. The caller gets false and
// carries on with the next file.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        QTextStream(stderr) << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

// Every trait picture at the trait buttons' icon size, plain and on the
// checked fill, with its key below; then the sheet once more magnified.
QImage contactSheet(const std::vector<Picture> &pictures)
{
    const int columns = 10, cellW = 78, cellH = 46;
    // Rounds up, so a last row that is only partly filled still counts: 109 pictures in 10 columns
    // need 11 rows, and the sheet is 780 x 506 pixels.
    const int rows = int(pictures.size() + columns - 1) / columns;
    QImage sheet(columns * cellW, rows * cellH, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(48, 48, 48));
    QPainter p(&sheet);
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int x = int(i % columns) * cellW, y = int(i / columns) * cellH;
        // The pictures are square, so keeping the aspect ratio inside 25 x 27 yields 25 x 25. The
        // spare height is shared out above and below when the icon is drawn.
        const QImage icon =
            pictures[i].image.scaled(QSize(25, 27), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Told apart by the folder in the path. Congenital traits get only the frame in the
        // right-hand copy, without the coloured fill.
        const bool congenital = pictures[i].path.contains(QLatin1String("congenital"));
        p.drawImage(x + 8, y + 4 + (27 - icon.height()) / 2, icon);
        const QRect checked(x + 40, y + 3, 25, 25);
        if (!congenital)
            p.fillRect(checked, QColor(255, 0, 255));
        p.setPen(QPen(QColor(186, 186, 186), 2));
        p.drawRoundedRect(checked.adjusted(1, 1, -1, -1), 4, 4);
        // Drawn last, over the fill and the frame, as on a button. If a picture's transparent
        // margin were too small, it would visibly hide the frame here.
        p.drawImage(x + 40, y + 3 + (25 - icon.height()) / 2, icon);
        p.setPen(QColor(230, 230, 230));
        p.drawText(QRect(x, y + 31, cellW, 14), Qt::AlignCenter, pictures[i].caption);
    }
    // Painting has to be finished before the sheet is converted and returned.
    p.end();
    return sheet.convertToFormat(QImage::Format_RGB32);
}

} // namespace

int main(int argc, char **argv)
{
    // An application object has to exist before text can be painted, which the contact sheet does.
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString sheetPath;
    const int sheetIndex = int(args.indexOf(QStringLiteral("--sheet")));
    // An option is taken only if a value follows it. With "out --sheet" both words stay in args,
    // so the check for exactly one argument fails and the usage text appears.
    if (sheetIndex >= 0 && sheetIndex + 1 < args.size()) {
        sheetPath = args.at(sheetIndex + 1);
        args.remove(sheetIndex, 2);
    }
    QString desktopIcons;
    // Searched only after the first option was removed, so the index fits the shortened list and
    // the two options may come in either order.
    const int desktopIndex = int(args.indexOf(QStringLiteral("--desktop-icons")));
    if (desktopIndex >= 0 && desktopIndex + 1 < args.size()) {
        desktopIcons = args.at(desktopIndex + 1);
        args.remove(desktopIndex, 2);
    }
    if (args.size() != 1) {
        QTextStream(stderr) << "usage: generate_pictures <resources dir> [--sheet <file.png>] "
                               "[--desktop-icons <dir>]\n";
        return 2;
    }
    const QDir root(args.first());
    // Collects the outcome of all writes. &= always evaluates its right-hand side, so one failure
    // does not stop the later files, but it does make the exit code 1. A wrong command line gives
    // 2 before anything is painted or written.
    bool ok = true;

    const std::vector<Picture> pictures = traitPictures();
    for (const Picture &picture : pictures)
        ok &= writeFile(root.filePath(picture.path), pngBytes(picture.image));

    const QString icons = QStringLiteral("icons/iconthingy/");
    ok &= writeFile(root.filePath(icons + "close_light.png"), pngBytes(titleIcon([](QPainter &p) {
                        // Replaces the pen from titleIcon(): a slightly wider one with round ends
                        // for the diagonal strokes.
                        p.setPen(QPen(titleInk, 9, Qt::SolidLine, Qt::RoundCap));
                        p.drawLine(QPointF(18, 18), QPointF(46, 46));
                        p.drawLine(QPointF(46, 18), QPointF(18, 46));
                    })));
    ok &= writeFile(
        root.filePath(icons + "minimize_light.png"),
        pngBytes(titleIcon([](QPainter &p) { p.drawLine(QPointF(16, 33), QPointF(48, 33)); })));
    ok &= writeFile(root.filePath(icons + "maximize_light.png"),
                    pngBytes(titleIcon([](QPainter &p) { p.drawRect(QRectF(17, 17, 30, 30)); })));
    ok &= writeFile(root.filePath(icons + "default_size_light.png"),
                    pngBytes(titleIcon([](QPainter &p) {
                        // The rear window is an open path with only its visible part. The brush is
                        // off, so the front square painted afterwards would not hide lines running
                        // behind it.
                        QPainterPath back;
                        back.moveTo(23, 19);
                        back.lineTo(23, 13);
                        back.lineTo(51, 13);
                        back.lineTo(51, 41);
                        back.lineTo(45, 41);
                        p.drawPath(back);
                        p.drawRect(QRectF(13, 23, 28, 28));
                    })));
    ok &= writeFile(root.filePath(icons + "favicon.ico"),
                    icoFile({programIcon(48), programIcon(32), programIcon(16)}));
    ok &= writeFile(root.filePath(icons + "favicon.icns"), icnsFile());

    if (!desktopIcons.isEmpty()) {
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            // %2 occurs twice and both places receive the size, so 48 gives
            // hicolor/48x48/apps/dynast.png. Both arguments go into one arg() call, so a percent
            // sign followed by a digit in the folder name is not taken for a placeholder.
            const QString path = QStringLiteral("%1/hicolor/%2x%2/apps/dynast.png")
                                     .arg(desktopIcons, QString::number(size));
            QDir().mkpath(QFileInfo(path).path());
            ok &= writeFile(path, pngBytes(programIcon(size)));
        }
    }

    if (!sheetPath.isEmpty()) {
        const QImage sheet = contactSheet(pictures);
        ok &= sheet.save(sheetPath);
        // The magnified copy lies beside the sheet and is always a PNG. completeBaseName() drops
        // only the last suffix: sheet.v2.png leads to sheet.v2_3x.png.
        const QString big =
            QFileInfo(sheetPath).path() + "/" + QFileInfo(sheetPath).completeBaseName() + "_3x.png";
        // The fast transformation repeats pixels without smoothing, so each one becomes a 3 x 3
        // block and can be examined exactly as it appears on a button.
        ok &=
            sheet.scaled(sheet.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(big);
    }
    return ok ? 0 : 1;
}
