#pragma once

#include <QString>

class QGraphicsScene;
class QImage;

// Pictures of the whole family tree, drawn as the view draws it.
namespace TreeExport {

// The scene's items on the dark background, with a margin around them.
QImage renderImage(QGraphicsScene *scene);

// Why the tree cannot be exported as PNG (a picture larger than 16384
// pixels a side or 512 MB), or an empty string when it can.
QString pngSizeProblem(QGraphicsScene *scene);

// Writes the tree as PNG or SVG. Returns an empty string on success, else the
// reason the file could not be written. The old file stays intact on failure.
QString writePng(QGraphicsScene *scene, const QString &path);
QString writeSvg(QGraphicsScene *scene, const QString &path);

} // namespace TreeExport
