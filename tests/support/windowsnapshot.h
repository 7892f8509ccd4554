#pragma once

#include <QList>
#include <QMap>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QStringList>

class MainWindow;

// Everything the user sees of the characters in the window: every record
// field in list order, every token's place, every connector line's points
// by its key, and the script pane's text. Two snapshots compare equal when
// nothing of it differs; difference() names the first thing that does.
struct WindowSnapshot
{
    static WindowSnapshot of(const MainWindow &window);

    QStringList records; // one line per record, all fields
    QMap<QString, QPointF> places;
    QMap<QString, QPolygonF> parentLines;
    QMap<QString, QPolygonF> spouseLines;
    int tokens = 0;
    int sceneLines = 0; // path items in the scene, stored or not
    QString text;

    bool operator==(const WindowSnapshot &other) const { return difference(other).isEmpty(); }
    QString difference(const WindowSnapshot &other) const;
};
