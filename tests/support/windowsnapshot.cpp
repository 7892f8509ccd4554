/*
 * Copies what a MainWindow holds about its characters into plain values and tells two such copies
 * apart in words. Taking a snapshot reads the record list, the token and line maps, the scene's
 * items and the script pane; no pointer into the window is kept, so later changes to the window
 * leave the snapshot as it was. difference() compares records first, then places and lines, then
 * item counts, then text, and its empty result is what operator== takes as equal.
 */
#include "support/windowsnapshot.h"

#include "characters/character.h"
#include "familytree/charactertoken.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"
#include "support/treefixture.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QPlainTextEdit>

namespace {

// An empty field still leaves its '|', so a value that moves to the neighbouring field changes the
// line.
QString recordLine(const Character &c)
{
    return QStringList{c.id,
                       c.name,
                       c.sex,
                       c.dynasty,
                       c.dna,
                       c.religion,
                       c.culture,
                       c.disallowRandomTraits ? "yes" : "no",
                       c.traits.join(','),
                       c.birth,
                       c.death,
                       c.fatherId,
                       c.motherId,
                       c.spouseIds.join(','),
                       QString::number(c.index),
                       c.fixedScriptId}
        .join('|');
}

// When the loop ends without a return, each key of mine has an equal value in theirs, so the maps
// can differ only by extra keys there: {a, b} against {a, b, c} gives "the second has more".
template <typename Map> QString mapDifference(const char *what, const Map &mine, const Map &theirs)
{
    if (mine == theirs)
        return QString();
    for (auto it = mine.cbegin(); it != mine.cend(); ++it) {
        if (!theirs.contains(it.key()))
            return QStringLiteral("%1 %2 only in the first").arg(what, it.key());
        if (theirs.value(it.key()) != it.value())
            return QStringLiteral("%1 %2 differs").arg(what, it.key());
    }
    return QStringLiteral("%1: the second has more").arg(what);
}

} // namespace

WindowSnapshot WindowSnapshot::of(const MainWindow &window)
{
    WindowSnapshot shot;
    for (const Character *record : window.characters)
        shot.records << recordLine(*record);
    for (auto it = window.tokenMap.cbegin(); it != window.tokenMap.cend(); ++it)
        shot.places.insert(it.key(), it.value()->pos());
    for (auto it = window.parentLines.cbegin(); it != window.parentLines.cend(); ++it)
        shot.parentLines.insert(it.key(), TreeFixture::pointsOf(it.value()));
    for (auto it = window.spouseLines.cbegin(); it != window.spouseLines.cend(); ++it)
        shot.spouseLines.insert(it.key(), TreeFixture::pointsOf(it.value()));
    // Counted from the scene and not from the maps, so a line or token left in the scene after its
    // map entry is gone still shows as a difference.
    const QList<QGraphicsItem *> items = window.scene->items();
    for (const QGraphicsItem *item : items) {
        if (item->type() == CharacterToken::Type)
            ++shot.tokens;
        else if (item->type() == QGraphicsPathItem::Type)
            ++shot.sceneLines;
    }
    shot.text = window.ui->characterSheet->toPlainText();
    return shot;
}

QString WindowSnapshot::difference(const WindowSnapshot &other) const
{
    if (records != other.records) {
        for (int i = 0; i < qMin(records.size(), other.records.size()); ++i) {
            // Both records go into one arg() call, so a "%3" inside the first cannot be taken for
            // a placeholder.
            if (records.at(i) != other.records.at(i))
                return QStringLiteral("record %1: %2 / %3")
                    .arg(i)
                    .arg(records.at(i), other.records.at(i));
        }
        // Reached when the shorter list is the start of the longer: three records against the
        // first two of them give "3 records / 2".
        return QStringLiteral("%1 records / %2").arg(records.size()).arg(other.records.size());
    }
    QString found = mapDifference("place", places, other.places);
    if (found.isEmpty())
        found = mapDifference("parent line", parentLines, other.parentLines);
    if (found.isEmpty())
        found = mapDifference("spouse line", spouseLines, other.spouseLines);
    if (!found.isEmpty())
        return found;
    if (tokens != other.tokens || sceneLines != other.sceneLines)
        return QStringLiteral("scene items: %1 tokens, %2 lines / %3, %4")
            .arg(tokens)
            .arg(sceneLines)
            .arg(other.tokens)
            .arg(other.sceneLines);
    if (text != other.text)
        return QStringLiteral("text differs");
    return QString();
}
