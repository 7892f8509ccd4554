#include "familytree/charactertoken.h"

#include "characters/character.h"
#include "characters/linkrules.h"
#include "familytree/familytree.h"
#include "familytree/treecells.h"

#include <QAbstractButton>
#include <QAction>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionGraphicsItem>

namespace {

const QRectF tokenRect(0, 0, 100, 50);
const QColor fillColour(78, 78, 78);
const QColor edgeColour(54, 54, 54);
const QColor highlightColour(238, 238, 238);
constexpr qreal highlightWidth = 3.0;
constexpr qreal minimumTextDetail = 0.35;

} // namespace

CharacterToken::CharacterToken(Character *character, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , character(character)
{
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsScenePositionChanges);
}

CharacterToken::~CharacterToken() = default;

QRectF CharacterToken::boundingRect() const
{
    return tokenRect;
}

QString CharacterToken::labelText(const Character &record)
{
    const QString sex = record.sex.isEmpty() ? QStringLiteral("male") : record.sex;
    // A character read from a file goes by its id as written, whatever its
    // dynasty and index.
    if (!record.fixedScriptId.isEmpty()) {
        if (record.name.isEmpty())
            return record.fixedScriptId;
        return QStringLiteral("%1\n%2\n%3").arg(record.fixedScriptId, record.name, sex);
    }
    const QString index = QString::number(record.index);
    if (record.dynasty.isEmpty())
        return QStringLiteral("character_%1").arg(index);
    // One multi-argument fill, so that a name containing "%1" shows as typed.
    if (record.sex.isEmpty())
        return QStringLiteral("%1_%2\n%3\nmale").arg(record.dynasty, index, record.name);
    return QStringLiteral("%1_%2\n%3\n%4").arg(record.dynasty, index, record.name, record.sex);
}

void CharacterToken::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setBrush(QBrush(fillColour));
    painter->setPen(QPen(edgeColour));
    painter->drawRect(boundingRect());
    if (highlighted) {
        // Inside the box, so that the bounds stay as they are.
        const qreal inset = highlightWidth / 2;
        painter->setBrush(Qt::NoBrush);
        painter->setPen(
            QPen(highlightColour, highlightWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter->drawRect(boundingRect().adjusted(inset, inset, -inset, -inset));
    }
    // Zoomed far out the text would be unreadable specks; leaving it out keeps
    // large trees smooth.
    if (QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform()) <
        minimumTextDetail)
        return;
    painter->setPen(Qt::white);
    painter->drawText(boundingRect(), Qt::AlignCenter, labelText(*character));
}

void CharacterToken::setHighlighted(bool on)
{
    if (highlighted == on)
        return;
    highlighted = on;
    update();
    TreeCell::memberChanged(this);
}

void CharacterToken::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsObject::mousePressEvent(event);
}

void CharacterToken::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsObject::mouseReleaseEvent(event);
    QGraphicsScene *scene = this->scene();
    if (!scene)
        return;

    // Only tokens matter under the pointer, and a removal chosen in the first
    // menu may delete lines of that list, so keep guarded tokens only.
    // The tree's cells know where tokens are; the scene would look through
    // every line across the point as well.
    QList<QPointer<CharacterToken>> tokens;
    const TreeCells *cells = TreeCells::of(scene);
    const QList<QGraphicsItem *> under =
        cells && parentItem() && TreeCells::isCell(parentItem())
            ? cells->tokensAt(event->scenePos())
            : scene->items(event->scenePos(), Qt::IntersectsItemBoundingRect, Qt::DescendingOrder,
                           QTransform());
    for (QGraphicsItem *item : under) {
        if (item->type() == Type)
            tokens.append(static_cast<CharacterToken *>(item));
    }

    const QPoint screenPos = event->screenPos();
    const bool rightButton = event->button() == Qt::RightButton;
    for (const QPointer<CharacterToken> &token : std::as_const(tokens)) {
        if (!token)
            continue;
        if (token == this) {
            if (rightButton && !offerRemoval(screenPos))
                return;
            continue;
        }
        offerLink(token, screenPos);
        return;
    }
}

bool CharacterToken::offerRemoval(const QPoint &screenPos)
{
    QMenu menu;
    QAction *removeSpouses = menu.addAction(tr("Remove spouses"));
    QAction *removeParents = menu.addAction(tr("Remove Parents"));
    QAction *removeCharacter = menu.addAction(tr("Remove character"));
    QAction *chosen = menu.exec(screenPos);
    if (chosen == removeSpouses) {
        emit removeSpousesRequested(character->id);
        emit relationshipsChanged();
    } else if (chosen == removeParents) {
        emit removeParentsRequested(character->id);
        emit relationshipsChanged();
    } else if (chosen == removeCharacter) {
        emit removeCharacterRequested(character->id);
        return false;
    }
    return true;
}

void CharacterToken::offerLink(CharacterToken *other, const QPoint &screenPos)
{
    QMenu menu;
    QAction *spouse = menu.addAction(tr("Set as spouse"));
    QAction *parent = menu.addAction(tr("Set as parent"));
    QAction *chosen = menu.exec(screenPos);
    if (chosen == spouse)
        linkAsSpouses(other);
    else if (chosen == parent)
        linkAsChildOf(other);
}

void CharacterToken::linkAsSpouses(CharacterToken *other)
{
    Character *a = character;
    Character *b = other->character;
    // A pair married already stays listed once; the token still goes beside.
    LinkRules::marry(*a, *b);
    // Left of the spouse with a gap of 20; the move re-routes this token's
    // lines before the new one is drawn.
    setPos(other->pos().x() - 120, other->pos().y());
    emit spousesSet(a->id, b->id);
    emit relationshipsChanged();
}

void CharacterToken::linkAsChildOf(CharacterToken *other)
{
    const Character *parent = other->character;
    static const CharacterMap none;
    const FamilyTree *tree = FamilyTree::of(scene());
    const CharacterMap &records = tree ? tree->characters() : none;
    const LinkRules::ParentLink link = LinkRules::checkParent(records, *character, *parent);
    const bool mother = link.role == LinkRules::ParentRole::Mother;
    QGraphicsView *view = scene() ? scene()->views().value(0) : nullptr;
    QWidget *window = view ? view->window() : nullptr;
    const QString child = LinkRules::nameOf(records, character->id);
    const QString chosen = LinkRules::nameOf(records, parent->id);
    if (link.outcome == LinkRules::ParentLink::MakesLoop) {
        QMessageBox::warning(window, tr("Link Refused"),
                             tr("%1 cannot be a parent of %2: %2 is an ancestor of %1, and "
                                "would become their own ancestor.")
                                 .arg(chosen, child));
        return;
    }
    if (link.outcome == LinkRules::ParentLink::Replaces) {
        const QString replaced = LinkRules::nameOf(records, link.replaced);
        QMessageBox box(QMessageBox::Question, tr("Replace Parent"),
                        (mother ? tr("%1 already has %2 as mother. Replace her with %3?")
                                : tr("%1 already has %2 as father. Replace him with %3?"))
                            .arg(child, replaced, chosen),
                        QMessageBox::Yes | QMessageBox::Cancel, window);
        box.button(QMessageBox::Yes)->setText(tr("Replace"));
        box.setDefaultButton(QMessageBox::Cancel);
        // The token may be gone when the box closes (the tree was cleared).
        const QPointer<CharacterToken> self(this);
        const QPointer<CharacterToken> target(other);
        if (box.exec() != QMessageBox::Yes || !self || !target)
            return;
    }
    LinkRules::setParent(*character, *parent);
    emit parentSet(character->id, parent->id);
    emit relationshipsChanged();
}

QVariant CharacterToken::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionHasChanged || change == ItemChildAddedChange ||
        change == ItemChildRemovedChange)
        TreeCell::memberChanged(this);
    // However it was moved, silently too, the token is kept in the cell of
    // its place.
    if (change == ItemPositionHasChanged)
        TreeCell::memberMoved(this);
    if (change == ItemPositionHasChanged)
        emit tokenMoved(character->id);
    return QGraphicsObject::itemChange(change, value);
}
