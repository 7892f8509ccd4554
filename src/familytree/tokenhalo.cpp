/*
 * Keeps at most one ring of each kind on a token, with the token's child items as the only record
 * that showing, hiding and asking consult.
 */
#include "familytree/tokenhalo.h"

#include <QBrush>
#include <QPen>

namespace {

// The drop ring is the wider one, so a found token that is also a drop
// target shows both.
QRectF ringRect(TokenHalo::Kind kind, const QRectF &token)
{
    const qreal width = kind == TokenHalo::DropTarget ? 7 : 4;
    // A 100 by 50 box gets a 114 by 64 drop ring; TreeCell::drawing() allows 8 units around
    // tokens, so a wider ring needs more there.
    return token.adjusted(-width, -width, width, width);
}

QColor ringColour(TokenHalo::Kind kind)
{
    return kind == TokenHalo::DropTarget ? QColor(80, 170, 255) : QColor(255, 176, 0);
}

} // namespace

TokenHalo::TokenHalo(QGraphicsItem *token, Kind kind)
    : QGraphicsRectItem(ringRect(kind, token->boundingRect()), token)
    , kind(kind)
{
    setFlag(ItemStacksBehindParent);
    setAcceptedMouseButtons(Qt::NoButton);
    setPen(Qt::NoPen);
    setBrush(ringColour(kind));
    // The narrower found ring must stack above, or the filled drop rectangle would cover it.
    setZValue(kind == Found ? 1 : 0);
}

TokenHalo *TokenHalo::of(const QGraphicsItem *token, Kind kind)
{
    const QList<QGraphicsItem *> children = token->childItems();
    for (QGraphicsItem *child : children) {
        if (child->type() == Type && static_cast<TokenHalo *>(child)->kind == kind)
            return static_cast<TokenHalo *>(child);
    }
    return nullptr;
}

void TokenHalo::show(QGraphicsItem *token, Kind kind)
{
    if (token && !of(token, kind))
        new TokenHalo(token, kind);
}

void TokenHalo::hide(QGraphicsItem *token, Kind kind)
{
    // With no such ring, of() gives null and the delete does nothing.
    if (token)
        delete of(token, kind);
}

bool TokenHalo::isShown(const QGraphicsItem *token, Kind kind)
{
    return token && of(token, kind);
}
