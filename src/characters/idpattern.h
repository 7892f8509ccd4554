#pragma once

#include "characters/character.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

// How the ids of a character file are numbered, so that a character added
// to it is numbered the same way: "10015" after "10014", "baux_0097" after
// "baux_0096".
namespace IdPattern {

// An id as a prefix and the number it ends in: "baux_0096" is "baux_" and
// 96 written in 4 digits, "10014" is "" and 10014 in 5.
struct Parts
{
    QString prefix;
    qint64 number = 0;
    qsizetype digits = 0;
};

// Nothing for an id that does not end in a number.
std::optional<Parts> split(QStringView id);

// The id after the greatest of ids in model's pattern: its prefix, then one
// more than the greatest number any id with that prefix ends in, with as
// many digits as that id writes it with (zeros in front). Ids taken() names
// are skipped. Empty when model does not end in a number.
QString next(const QString &model, const QStringList &ids,
             const std::function<bool(const QString &)> &taken = {});

// The id a character added beside the records takes when some of them were
// read from a file: the next one in the pattern of the active record's id,
// or else of the last record read from a file. Empty when none was read
// from a file, or none of their ids ends in a number.
QString nextFileId(const QList<Character *> &records, const Character *active,
                   const CharacterMap &map);

} // namespace IdPattern
