/*
 * Turns a scene into a PNG or SVG file. Both writers take their frame from the same source
 * rectangle and encode the picture into a byte array in memory, then hand the finished bytes to
 * one shared save step, so a failed encoding never reaches the disk. Failures travel back as
 * translated or system text rather than as codes. The PNG path checks the size before it allocates
 * the image.
 */
#include "familytree/treeexport.h"

#include "familytree/treecells.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#ifdef DYNAST_HAVE_SVG
#include <QSvgGenerator>
#endif

namespace TreeExport {

namespace {

constexpr int margin = 20;
// Larger pictures take minutes and gigabytes to draw and few programs open them.
constexpr qint64 maximumSide = 16384;
// Needed besides the side limit: 16384 × 16384 pixels at 4 bytes each take 1024 MB, while 16384 ×
// 8192 take exactly 512 MB and still pass.
constexpr qint64 maximumBytes = qint64(512) << 20;
const QColor background(33, 33, 33);

QRectF sourceRect(QGraphicsScene *scene)
{
    // The cells' bounds are the areas they stand for, not what is drawn.
    QRectF rect;
    const QList<QGraphicsItem *> items = scene->items();
    for (const QGraphicsItem *item : items) {
        if (!TreeCells::isCell(item))
            rect |= item->sceneBoundingRect();
    }
    // A scene with nothing to draw still gives 41 × 41 after the margins, so the picture is never
    // zero-sized.
    if (rect.isEmpty())
        rect = QRectF(0, 0, 1, 1);
    return rect.adjusted(-margin, -margin, margin, margin);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

QString save(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Flushing here brings out write errors still hidden in the buffer, such as a full disk,
    // before the commit.
    if (file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    // Only the commit puts the new bytes in place of the target file.
    if (!file.commit())
        return file.errorString();
    return QString();
}

} // namespace

// Applies no limit itself; writePng() asks pngSizeProblem() first. A failed allocation comes back
// as a null image.
QImage renderImage(QGraphicsScene *scene)
{
    const QRectF source = sourceRect(scene);
    QImage image(source.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Equal sizes make one scene unit one pixel; only the origin shifts.
    scene->render(&painter, QRectF(QPointF(0, 0), source.size()), source);
    painter.end();
    return image;
}

QString pngSizeProblem(QGraphicsScene *scene)
{
    const QSize size = sourceRect(scene).size().toSize();
    // Widened before multiplying: 50000 × 50000 × 4 would overflow an int.
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    if (size.width() <= maximumSide && size.height() <= maximumSide && bytes <= maximumBytes)
        return QString();
    return tr("The picture would be %1 × %2 pixels, more than a PNG export can hold (at most "
              "%3 × %3 pixels and %4 MB). Export the tree as SVG, which has no such limit, or "
              "move its tokens closer together.")
        .arg(size.width())
        .arg(size.height())
        .arg(maximumSide)
        .arg(maximumBytes >> 20);
}

QString writePng(QGraphicsScene *scene, const QString &path)
{
    const QString tooLarge = pngSizeProblem(scene);
    if (!tooLarge.isEmpty())
        return tooLarge;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QImage image = renderImage(scene);
    if (image.isNull())
        return tr("There is not enough memory for a picture of this size.");
    if (!image.save(&buffer, "PNG"))
        return tr("The picture could not be encoded.");
    return save(path, bytes);
}

QString writeSvg(QGraphicsScene *scene, const QString &path)
{
#ifdef DYNAST_HAVE_SVG
    const QRectF source = sourceRect(scene);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(source.size().toSize());
    // The size is written in millimetres from this; at 96 dpi one pixel of
    // the PNG is one CSS pixel, so both pictures show at the same size.
    generator.setResolution(96);
    generator.setViewBox(QRectF(QPointF(0, 0), source.size()));
    generator.setTitle(QStringLiteral("Family tree"));
    QPainter painter;
    if (!painter.begin(&generator))
        return tr("The drawing could not be encoded.");
    painter.fillRect(QRectF(QPointF(0, 0), source.size()), background);
    scene->render(&painter, QRectF(QPointF(0, 0), source.size()), source);
    // Ending the painter completes the SVG document, so bytes must not be saved earlier.
    painter.end();
    return save(path, bytes);
#else
    Q_UNUSED(scene)
    Q_UNUSED(path)
    return tr("This build has no SVG support.");
#endif
}

} // namespace TreeExport
