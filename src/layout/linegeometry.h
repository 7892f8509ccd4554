#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QString>

class FamilyGraph;

// The connector lines of a laid-out tree, routed exactly as the family-tree
// view routes them, and the two measures of a layout that depend on them.
namespace TreeLayout {

struct ConnectorLine
{
    QPolygonF route;
    // Persons whose tokens the route touches: for a parent line the father,
    // the mother and the child; for a spouse line the two spouses and -1.
    int ends[3] = {-1, -1, -1};
    // Lines of one source meet by design (brothers and sisters share the
    // start and the bar of their parents' line); lines of different sources
    // should not.
    qint64 source = 0;
};

// Top-left corners by person number; a person without a place has NaN
// coordinates and no lines.
using Placement = QList<QPointF>;

Placement placementOf(const FamilyGraph &graph, const QHash<QString, QPointF> &topLeft);

// One line per child with a parent (from the middle of the couple when both
// parents are known) and one per pair of spouses.
QList<ConnectorLine> connectorLines(const FamilyGraph &graph, const Placement &topLeft);

// Places where two lines of different sources cross: a horizontal piece of
// one passing through a vertical piece of another, or two pieces lying on
// top of each other for some length. Touching at an end does not count.
int countCrossings(const QList<ConnectorLine> &lines);
int countCrossings(const FamilyGraph &graph, const QHash<QString, QPointF> &topLeft);

struct TokenHit
{
    int line = -1;   // in the list of lines
    int person = -1; // whose token the line passes through
    // The token clears the line once its left edge is past this x.
    qreal clearX = 0;
};

// Every line that runs through the inside of a token; running along an edge
// does not count.
QList<TokenHit> linesThroughTokens(const FamilyGraph &graph, const Placement &topLeft,
                                   const QList<ConnectorLine> &lines);
int countLinesThroughTokens(const FamilyGraph &graph, const QHash<QString, QPointF> &topLeft);

} // namespace TreeLayout
