#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

struct CharacterSource;

// One character on the sheet. Plain data: the MainWindow owns every record and
// the family-tree tokens only point at them.
struct Character
{
    QString id; // registry key; given once at registration, never changed
    QString name;
    QString sex; // "female", or empty for male
    QString dynasty;
    QString house; // written as dynasty_house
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
    // Set for a character read from a file: its id as the file writes it,
    // which scriptId() returns from then on, whatever its dynasty or index.
    QString fixedScriptId;
    // The text it was read from (null for a character made on the sheet).
    std::shared_ptr<const CharacterSource> source;
};

using CharacterMap = QMap<QString, Character *>;

// The name under which the script refers to a character: its fixed id when
// it was read from a file, else from its current dynasty and index.
QString scriptId(const Character &character);
