#pragma once

#include "characters/character.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

// Where the family tree's tokens stand, kept beside a character file in a
// file of Dynast's own, ".dynast/<file name>.places" in the file's folder, so
// that arranging the tree never changes the history file. One line per
// token, "<id as written>\t<x>\t<y>" in whole pixels, after a comment line.
// A token whose block holds a position comment keeps its place there and is
// not listed.
namespace TokenPlaces {

struct Place
{
    QString id;
    QPointF at; // whole pixels
    bool operator==(const Place &other) const { return id == other.id && at == other.at; }
};

// The places file of the character file at charactersPath.
QString pathFor(const QString &charactersPath);

QByteArray bytes(const QList<Place> &places);
// Lines that do not read are skipped.
QHash<QString, QPointF> parse(const QByteArray &bytes);

// The places file of charactersPath as read; empty when there is none or it
// cannot be read (the tokens are then placed anew).
QHash<QString, QPointF> read(const QString &charactersPath);

// The places of the tokens whose blocks hold no position comment, in list
// order, each under the id the saved file gives its character (a repeated
// script id with "#2", "#3" ... as the reader names it).
QList<Place> outsideBlocks(const QList<Character *> &characters,
                           const QHash<QString, QPointF> &positions);

// Brings the places file of charactersPath to places: written when it holds
// something else, removed when places is empty. Returns why it failed, or
// an empty text.
QString write(const QString &charactersPath, const QList<Place> &places);

// A place as the files keep it, in whole pixels; a token counts as moved
// when this changes.
QPointF wholePixels(const QPointF &place);

} // namespace TokenPlaces
