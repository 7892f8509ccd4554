/*
 * Keeps the positions of tokens in a side file next to a character file. outsideBlocks() builds
 * the list from the open characters, write() turns it into bytes and saves only when the file on
 * disk differs, and read() gives the places back as a hash. That hash is keyed by the id as
 * written, with its repeat suffix, while the positions given to outsideBlocks() are keyed by
 * Character::id. bytes() and parse() must agree on the line layout.
 */
#include "scriptfile/tokenplaces.h"

#include "documents/safewriter.h"
#include "scriptfile/charactersource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// The leading # is what makes parse() skip this line.
const QByteArray header = "# Dynast token places: id, x, y (tab-separated)\n";

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
double whole(double value)
{
    // + 0.0: no "-0".
    return std::round(value) + 0.0;
}

} // namespace

namespace TokenPlaces {

QPointF wholePixels(const QPointF &place)
{
    return QPointF(whole(place.x()), whole(place.y()));
}

QString pathFor(const QString &charactersPath)
{
    const QFileInfo info(charactersPath);
    return info.dir().filePath(QStringLiteral(".dynast/") + info.fileName() +
                               QStringLiteral(".places"));
}

QByteArray bytes(const QList<Place> &places)
{
    QByteArray out = header;
    out.reserve(header.size() + places.size() * 24);
    for (const Place &place : places) {
        out += place.id.toUtf8();
        out += '\t';
        out += QByteArray::number(whole(place.at.x()), 'f', 0);
        out += '\t';
        out += QByteArray::number(whole(place.at.y()), 'f', 0);
        out += '\n';
    }
    return out;
}

QHash<QString, QPointF> parse(const QByteArray &bytes)
{
    QHash<QString, QPointF> places;
    const QList<QByteArray> lines = bytes.split('\n');
    for (const QByteArray &line : lines) {
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        // Trimming drops a carriage return before the line feed. It also drops a leading tab, so a
        // line without an id is left with two fields and is skipped.
        const QList<QByteArray> fields = line.trimmed().split('\t');
        if (fields.size() != 3 || fields.at(0).isEmpty())
            continue;
        bool xOk = false, yOk = false;
        const double x = fields.at(1).toDouble(&xOk);
        const double y = fields.at(2).toDouble(&yOk);
        if (xOk && yOk && std::isfinite(x) && std::isfinite(y))
            places.insert(QString::fromUtf8(fields.at(0)), QPointF(x, y));
    }
    return places;
}

QHash<QString, QPointF> read(const QString &charactersPath)
{
    QFile file(pathFor(charactersPath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

QList<Place> outsideBlocks(const QList<Character *> &characters,
                           const QHash<QString, QPointF> &positions)
{
    QList<Place> places;
    QHash<QString, int> seen;
    for (const Character *character : characters) {
        if (!character)
            continue;
        QString id = scriptId(*character);
        // Counted before the position check below, so that listed and unlisted characters share
        // one numbering. Of two characters with script id 7, the second is 7#2 even when the first
        // holds its own position.
        const int repeat = ++seen[id];
        if (repeat > 1)
            id += QLatin1Char('#') + QString::number(repeat);
        if (character->source && character->source->hasPosition)
            continue;
        const auto found = positions.constFind(character->id);
        if (found != positions.cend())
            places.append({id, wholePixels(*found)});
    }
    return places;
}

QString write(const QString &charactersPath, const QList<Place> &places)
{
    const QString path = pathFor(charactersPath);
    QFile old(path);
    if (places.isEmpty()) {
        if (!old.exists() || old.remove())
            return {};
        return old.errorString();
    }
    const QByteArray content = bytes(places);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == content)
        return {};
    // The comparison above may have left the file open for reading.
    old.close();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QCoreApplication::translate("TokenPlaces", "the folder \"%1\" cannot be made")
            .arg(QDir::toNativeSeparators(folder));
    const SafeWriter::Result result = SafeWriter::write(path, content);
    return result.ok() ? QString() : result.errorMessage;
}

} // namespace TokenPlaces
