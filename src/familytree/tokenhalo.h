#pragma once

#include <QGraphicsRectItem>

// A coloured ring around a token, drawn behind it: the token a dragged one
// would be dropped on, or the character Find found. It belongs to the token
// (moves and goes with it) but takes no room: its shape is empty, so it
// meets no other item, catches no click and is never in the way of a new
// token's place.
class TokenHalo : public QGraphicsRectItem
{
public:
    enum Kind { DropTarget, Found };
    enum { Type = UserType + 2 };

    static void show(QGraphicsItem *token, Kind kind);
    static void hide(QGraphicsItem *token, Kind kind);
    static bool isShown(const QGraphicsItem *token, Kind kind);

    int type() const override { return Type; }
    QPainterPath shape() const override { return QPainterPath(); }

    const Kind kind;

private:
    TokenHalo(QGraphicsItem *token, Kind kind);
    static TokenHalo *of(const QGraphicsItem *token, Kind kind);
};
