#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// One character on the sheet. Plain data: the MainWindow owns every record and
// the family-tree tokens only point at them.
struct Character
{
    QString id; // registry key; given once at registration, never changed
    QString name;
    QString sex; // "female", or empty for male
    QString dynasty;
    QString dna;
    QString religion;
    QString culture;
    bool disallowRandomTraits = false;
    QStringList traits;
    QString birth;
    QString death;
    QString fatherId;
    QString motherId;
    QStringList spouseIds;
    qint32 index = 0;
};

using CharacterMap = QMap<QString, Character *>;

// The name under which the script refers to a character, from its current
// dynasty and index.
QString scriptId(const Character &character);
